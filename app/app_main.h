#pragma once
// The logic's start-up: services up in a fixed order, the first stores loaded
// within a 5 s bound, then the root view.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "ui/embed/logic_context.h"
#include "ui/key.h"
#include "ui/navigation/navigator.h"
#include "ui/view.h"

namespace bl {

// The entry: completes when the root view has been handed to the window.
base::Task<void> appMain(ui::LogicContext& context);

// Pictures are decoded and answers read on short-lived worker threads, each of which would keep a
// malloc arena of its own holding what it freed: the process keeps two (appMain's first step).
void limitAllocatorArenas();

// The first screen's first-use costs, paid before its first frame with content so that frame
// does not: its faces matched and its text shaped, on a worker beside the first stores (appMain
// starts it first), then, once the stores are in and the root view is set, its icons parsed and
// rastered in the look the stores gave. The home holds its content until endFirstScreenWarmUp
// ends; the window does not wait.
base::Task<void> warmUpFirstScreen(ui::Stage* stage);
base::Task<void> endFirstScreenWarmUp(base::Task<void> text, double pixelRatio);
void warmUpFirstScreenIcons(double pixelRatio);
double warmUpPixelRatio(ui::Stage* stage);

// What waits until the first frame is on screen; appMain schedules it.
void afterFirstFrame();

// The start-up steps in the order they ran, each named as its call.
const std::vector<std::string>& startupSteps();

// The root navigator's key: what must show above every screen without a view context uses it.
const ui::GlobalKey& appNavigatorKey();
// The root navigator, which holds the overlay above every route; nullptr while it does not exist.
ui::NavigatorState* appRootOverlay();

class TrailNavigatorObserver;
// The snack-bar host above the root navigator: notices shown on it stay visible when a sheet closes.
const ui::GlobalKey& appScaffoldMessengerKey();
// The one observer of the root navigator.
TrailNavigatorObserver& rootTrailObserver();

// How long after the first frame the video library is loaded.
inline constexpr std::int64_t kVideoLibraryDelayMs = 1000;

// Larger system text scales are held at this, so the layouts keep their shape.
inline constexpr double kMaxTextScale = 1.2;

// The root view: the one root navigator, its first screen the profile gate (which shows the app shell).
class BrisaluneApp : public ui::StatelessView {
 public:
  ui::Ref build(ui::Context& cx) const override;
};

}  // namespace bl
