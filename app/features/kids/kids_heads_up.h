#pragma once
// The kids profile's "5 minutes left today" banner over the whole app, and
// the route depth the kids shell publishes.
//
//   showKidsHeadsUp();   // 7 s at the top, taps go through it

#include <memory>

#include "base/observe/slot.h"
#include "base/observe/value.h"
#include "ui/navigation/route_stack.h"
#include "ui/view.h"

namespace ui {
class NavigatorState;
class FrameScheduler;
}

namespace bl {

struct KidsDoors {
  // The root navigator, whose overlay shows the banner; none before it exists.
  static inline base::Slot<ui::NavigatorState*()> rootOverlay{"KidsDoors.rootOverlay", [] {
                                                                return static_cast<ui::NavigatorState*>(nullptr);
                                                              }};
};

inline constexpr std::int64_t kKidsHeadsUpMs = 7000;

void showKidsHeadsUp();
// The banner alone (tests and the gallery).
ui::Ref KidsHeadsUpBanner();

// Counts the routes of the kids shell's navigator: the depth is routes − 1 from two routes on, else 0,
// published after the frame.
class KidsDepthObserver : public ui::NavigatorObserver {
 public:
  // Without frames the depth is published at once.
  explicit KidsDepthObserver(base::Value<int>& depth, ui::FrameScheduler* frames = nullptr)
      : _depth(depth), _frames(frames) {}
  void didPush(ui::Route&, ui::Route*) override { moved(+1); }
  void didPop(ui::Route&, ui::Route*) override { moved(-1); }
  void didRemove(ui::Route&, ui::Route*) override { moved(-1); }
  int routes() const { return _routes; }

 private:
  void moved(int by);
  base::Value<int>& _depth;
  ui::FrameScheduler* _frames;
  int _routes = 0;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace bl
