#pragma once
// The side panels of both player screens: the presenter that slides a panel in
// at the right edge over the picture and answers what the panel closed with,
// the frame every panel is drawn in, the sleep-timer choice, and the
// full-window season picker of narrow layouts.
//
//   auto speed = co_await showPlayerPanel<double>(cx, [](ui::Context&) { return speedPanel(); });
//   if (speed) apply(*speed);           // none: closed, tapped outside, Escape

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "core/api/premium_stream_api.h"
#include "features/player/data/player_prefs.h"
#include "ui/navigation/route.h"
#include "ui/view.h"

namespace bl {

inline constexpr double kPlayerPanelWidth = 440;
// Wide enough for "End of this episode" beside the selected mark.
inline constexpr double kSleepPanelWidth = 240;

// min(greatest width, 0.46 of the window).
double playerPanelWidthFor(double maxWidth, double windowWidth);
// The width an open panel covers at the right of the window, for captions to keep clear of.
double playerPanelCover(ui::Context& cx, double panelWidth);

// Pushes the panel on the root navigator; answers the value it closed with,
// an empty value when it was dismissed.
base::Task<std::any> showPlayerPanelValue(ui::Context& cx, std::function<ui::Ref(ui::Context&)> builder,
                                          double maxWidth = kPlayerPanelWidth);
template <typename T>
base::Task<std::optional<T>> showPlayerPanel(ui::Context& cx, std::function<ui::Ref(ui::Context&)> builder,
                                             double maxWidth = kPlayerPanelWidth) {
  auto shown = showPlayerPanelValue(cx, std::move(builder), maxWidth);
  std::any value = co_await shown;
  if (T* v = std::any_cast<T>(&value)) co_return std::move(*v);
  co_return std::nullopt;
}
// Closes the panel that holds cx with a value (an empty one answers nothing).
void closePlayerPanel(ui::Context& cx, std::any value = {});

struct PlayerPanelOptions {
  std::string title;
  std::optional<std::string> subtitle;
  ui::Ref content;
};
// The card a panel is drawn in: title, optional subtitle line, close button,
// and the content, which scrolls when it is taller than the window allows.
ui::Ref PlayerPanel(PlayerPanelOptions o);

// What the sleep-timer panel answers: a choice, or none for "Off".
struct SleepTimerPick {
  std::optional<SleepTimerChoice> choice;
};
struct SleepTimerPanelOptions {
  std::optional<SleepTimerChoice> current;
  bool series = false;
  std::optional<std::int64_t> remainingMs;
};
ui::Ref SleepTimerPanel(SleepTimerPanelOptions o);
base::Task<std::optional<SleepTimerPick>> showSleepTimerPanel(ui::Context& cx, SleepTimerPanelOptions o);

// The season picker over the whole window; none when closed without a pick.
base::Task<std::optional<SeasonVariant>> showSeasonOverlay(ui::Context& cx, std::optional<int> currentSeason,
                                                           std::vector<SeasonVariant> seasons);
inline constexpr double kSeasonRowHeight = 62.4;
// Where the season list opens: the current season's row at the top of the middle.
double seasonOverlayOffset(std::optional<int> currentSeason, const std::vector<SeasonVariant>& seasons);

// A full-window page over the player: not opaque, fading in and out (ease-out
// cubic in, ease-in cubic out), in the always-dark look.
std::shared_ptr<ui::Route> playerPageRoute(std::function<ui::Ref(ui::Context&)> builder, std::int64_t openMs,
                                           std::int64_t closeMs, std::string barrierLabel = {});

}  // namespace bl
