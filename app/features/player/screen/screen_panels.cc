// The panels the screen opens itself: the speed panel and the keyboard
// shortcuts, shown through the screen's panel presenter and counted as open
// over the picture while they show; and the rate with its hold for speed.
#include <cctype>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/player/controls/desktop_input.h"
#include "features/player/screen/screen_state.h"
#include "features/player/sheets/caption_style.h"
#include "features/player/sheets/panel_rows.h"
#include "features/player/sheets/player_panels.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/text.h"

namespace bl {

namespace {

// Works byte by byte. The cast matters because toupper is undefined for negative values other than
// EOF: where char is signed, the byte 0xC3 would otherwise go in as -61.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// The marked row follows the rate passed in, not later changes to it. Each row is keyed by its
// label, so two speeds in the ladder must not share a label.
ui::Ref SpeedPanelBody(double rate, std::function<void(double)> onPick) {
  ui::Refs rows;
  for (double speed : kSpeedLadder) {
    const bool selected = speedSelected(speed, rate);
    rows.push_back(PickerRow({.label = speedLabel(speed),
                              .selected = selected,
                              .onTap = [onPick, speed] { onPick(speed); },
                              .leadingSlot = true,
                              .leading = SpeedDial(speed, selected)},
                             ui::Key("speed-" + speedLabel(speed))));
  }
  return ui::Padding({.left = 14, .top = 14, .right = 14, .bottom = 16},
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                std::move(rows)));
}

// Builds one flat column: a heading for each section, then its rows. The keys get a fixed width of
// 148 so that the actions line up, and rows align at the top so that the keys stay level with the
// first line of a longer action.
ui::Ref PlayerShortcutsBody(const AppColors& c) {
  ui::Refs lines;
  for (const ShortcutHelpSection& section : desktopShortcutHelp()) {
    lines.push_back(ui::Padding(
        {.top = 12, .bottom = 6},
        ui::Text(upper(section.title),
                 {.style = AppTypography::body(11, {.color = c.mutedText, .letterSpacing = 0.8, .weight = 700})})));
    for (const ShortcutHelpRow& row : section.rows) {
      lines.push_back(ui::Padding(
          {.vertical = 5},
          ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
                  {ui::Sized({.width = 148},
                             ui::Text(row.keys, {.style = AppTypography::body(13, {.color = c.text, .weight = 600})})),
                   ui::Expanded(ui::Text(
                       row.action, {.style = AppTypography::body(13, {.color = c.mutedText, .weight = 400})}))})));
    }
  }
  return ui::Padding({.left = 16, .top = 12, .right = 16, .bottom = 18},
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                std::move(lines)));
}

// An empty result can mean that the panel could not open at all: the presenter is not joined yet
// or the screen is not mounted. The count over the picture lasts until the answer is in, as it
// lives in this task.
base::Task<std::optional<base::Json>> PlayerScreenState::showPanel(PlayerPanelRequest request) {
  if (!_panelCalls.present || !mounted()) co_return std::nullopt;
  OverPicture over(*this);
  auto showing = _panelCalls.present(std::move(request));
  co_return co_await showing;
}

base::Task<> PlayerScreenState::pickSpeed() {
  if (!mounted()) co_return;
  auto a = alive();
  PlayerPanelRequest request{.title = tr("Playback speed"),
                             .maxWidth = TracksPanelMetrics::maxWidthOf(context()),
                             .body = [rate = _rate](std::function<void(base::Json)> close) {
                               // The speed travels as a JSON number through the general close
                               // function, which is why the answer is tested and turned back into
                               // a double below.
                               return SpeedPanelBody(rate, [close](double speed) { close(speed); });
                             }};
  auto showing = showPanel(std::move(request));
  std::optional<base::Json> answer = co_await showing;
  // No answer, or one that is not a number, leaves the rate alone. The number test has to come
  // before the conversion.
  if (!a || !answer || !answer->is_number()) co_return;
  co_await setRate(answer->get<double>());
}

// The new rate is stored before the player answers, so the controls show it at once and keep it
// even if the player refuses. An unmounted screen keeps its old stored rate, though the player is
// still asked.
base::Task<> PlayerScreenState::setRate(double rate) {
  if (mounted()) setState([&] { _rate = rate; });
  try {
    co_await _player->setRate(rate);
  } catch (...) {
    // A player shut for closing takes no rate.
  }
}

// The helper is made on first use and then kept, so a press and its release reach the same one.
// Its changes go through setRate and so also alter _rate, which is passed in afresh each time.
void PlayerScreenState::holdSpeed(bool held) {
  if (!_speedHold) _speedHold.emplace([this](double rate) { base::spawn(setRate(rate)); });
  _speedHold->held(held, _rate);
}

// The body ignores the close function it is given and the answer is dropped, since this panel only
// informs.
base::Task<> PlayerScreenState::showShortcuts() {
  _link.wake();
  PlayerPanelRequest request{.title = tr("Keyboard shortcuts"), .body = [this](std::function<void(base::Json)>) {
                               return PlayerShortcutsBody(AppColors::of(context()));
                             }};
  auto showing = showPanel(std::move(request));
  co_await showing;
}

base::Task<> PlayerScreenState::showDetails() {
  if (!_contentId || !mounted()) co_return;
  _link.wake();
  std::optional<TitleLink> link;
  {
    // Counted here directly because this panel does not go through showPanel. The block ends
    // before the link is opened.
    OverPicture over(*this);
    auto shown = showTitleDetailsPanel(context(), {.contentId = *_contentId, .heading = heading()});
    link = co_await shown;
  }
  if (!link || !mounted() || !TitleDetailsHooks::openLink) co_return;
  auto a = alive();
  auto opening = TitleDetailsHooks::openLink(context(), *link, [this, a]() -> base::Task<bool> {
    // The opener decides when to call this. False tells it that the player was not closed by this
    // call, and the routeLeaving test keeps a route already on its way out from being closed
    // twice.
    if (!a || !mounted() || routeLeaving()) co_return false;
    closePlayer();
    co_return true;
  });
  co_await opening;
}

}  // namespace bl
