// The controls' touch drags (a vertical drag on the right half sets the
// volume, a horizontal one slides to seek), the volume column that fades in
// beside the picture after each change, the readout shown while the controls
// are hidden, and the badge of a hold for speed.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "features/player/controls/controls_state.h"
#include "features/player/widgets/level_column.h"
#include "features/player/widgets/player_glyphs.h"
#include "ui/animation/curves.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr std::int64_t kReadoutMs = 700;
constexpr std::int64_t kLevelsMs = 1400;
constexpr std::int64_t kLevelsFadeMs = 220;
constexpr double kFromTop = 48;  // a vertical drag this near the top keeps slides off
// A slide over the full width moves this far, whatever the length of the film.
constexpr double kSlideFullWidthMs = 120'000;
// Smaller moves neither start a slide nor, at its end, cause a seek.
constexpr std::int64_t kSlideMinMs = 1000;
constexpr double kLevelRight = 18;
constexpr double kLevelTopBelowClearance = 54;

bool touch(ui::PointerDevice d) { return d == ui::PointerDevice::touch; }

ui::Ref safeArea(ui::Context& cx, ui::Ref child) {
  return ui::Padding(ui::Edges::from(ui::MediaQuery::of(cx).padding), std::move(child));
}

}  // namespace

// Trims "%.2f" to its shortest form. "1.00" loses three characters, the point among them, and
// gives "1x"; "1.50" loses one and gives "1.5x"; "1.25" stays whole.
std::string rateLabel(double rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", rate);
  std::string s = text;
  if (s.ends_with("00")) {
    s.resize(s.size() - 3);
  } else if (s.ends_with('0')) {
    s.pop_back();
  }
  return s + "x";
}

bool isNormalRate(double rate) { return std::fabs(rate - 1) < 0.01; }

// Locked controls get no handlers, so the detector is left without drags. The area is captured by
// value: handlers keep the size they were built with until the next build.
void PlayerControlsState::addDrags(ui::GestureOptions& g, ui::Size area) {
  if (_chrome->locked()) return;
  g.onVerticalDragStart = [this](const ui::DragStartDetails& d) { noteDragOrigin(d); };
  g.onVerticalDragUpdate = [this, area](const ui::DragUpdateDetails& d) { onDrag(d, area); };
  g.onHorizontalDragStart = [this](const ui::DragStartDetails& d) { slideStart(d); };
  g.onHorizontalDragUpdate = [this, area](const ui::DragUpdateDetails& d) { slideUpdate(d, area); };
  g.onHorizontalDragEnd = [this](const ui::DragEndDetails&) { slideEnd(); };
  g.onHorizontalDragCancel = [this] { slideCancel(); };
}

void PlayerControlsState::noteDragOrigin(const ui::DragStartDetails& d) {
  _pointerKind = d.device;
  _dragFromTop = d.local.y < kFromTop;
}

void PlayerControlsState::onDrag(const ui::DragUpdateDetails& d, ui::Size area) {
  if (PlayerControlMetrics::strip(area) || !touch(_pointerKind) || _scrubValue) return;
  if (d.local.x < area.width / 2) return;
  // y grows downwards, so the minus makes an upward drag louder. A drag over the full height
  // changes the volume by half: 72 pixels up on a 720-high area adds 0.05.
  _volume->setVolume(std::clamp(_volume->volume() - d.delta.y / (2 * area.height), 0.0, 1.0));
}

// Only records where the slide starts; nothing shows until slideUpdate sets a target. Without a
// known duration there is no range to clamp a target to, so the slide is refused.
void PlayerControlsState::slideStart(const ui::DragStartDetails& d) {
  _pointerKind = d.device;
  if (!touch(d.device) || _scrubValue || _dragFromTop) return;
  if (_src->duration() <= 0) return;
  _slideFrom = _src->position();
  _slideStartX = d.local.x;
}

void PlayerControlsState::slideUpdate(const ui::DragUpdateDetails& d, ui::Size area) {
  if (!_slideFrom || area.width <= 0) return;
  // On a 1200-wide area 100 pixels make 10,000 ms, measured from the start of the slide and not
  // added up move by move, so clamping at either end loses nothing.
  const double moved = (d.local.x - _slideStartX) / area.width * kSlideFullWidthMs;
  const std::int64_t target = std::clamp<std::int64_t>(*_slideFrom + std::llround(moved), 0, _src->duration());
  // The threshold holds back only the first target, 10 pixels on a 1200-wide area. Once a slide is
  // showing, it follows the finger back to its start as well.
  if (!_slideTarget && std::llabs(target - *_slideFrom) < kSlideMinMs) return;
  const bool began = !_slideTarget;
  setState([&] { _slideTarget = target; });
  // Reported once per slide and after the target is set, so that the chrome finds the slide
  // already under way when it asks.
  if (began) _chrome->slidingChanged();
}

// _slideFrom is cleared at once, which makes any later update do nothing, but _slideTarget stays
// until the seek reports that it is done.
void PlayerControlsState::slideEnd() {
  const std::optional<std::int64_t> target = _slideTarget, from = _slideFrom;
  _slideFrom.reset();
  if (!target || !from) return;
  auto cleared = [this] {
    setState([&] { _slideTarget.reset(); });
    _chrome->slidingChanged();
    if (_chrome->visible()) wake();
  };
  // Dragging back to within a second of the start calls the slide off without a seek.
  if (std::llabs(*target - *from) < kSlideMinMs) return cleared();
  _runs->endRuns();
  base::spawn(base::launch([this, at = *target, cleared, alive = _alive.guard()]() -> base::Task<> {
    const bool done = co_await _src->seekSafely(at);
    // The state may be destroyed during the wait, so the guard is tested before any member is
    // used.
    if (!alive || !done) co_return;
    if (o().onSeeked) o().onSeeked(at);
    // onSeeked has been told by now, mounted or not; only the setState in cleared needs the
    // controls to be in the tree.
    if (!mounted()) co_return;
    cleared();
  }));
}

void PlayerControlsState::slideCancel() {
  _slideFrom.reset();
  if (!_slideTarget) return;
  setState([&] { _slideTarget.reset(); });
  _chrome->slidingChanged();
}

// Two timers run from here: the readout value goes after 700 ms, the column fades after 1400.
// Another change within that time replaces both and starts the counts afresh.
void PlayerControlsState::showGesture(double level) {
  wakeLevels();
  setState([&] { _gestureValue = level; });
  _gestureTimer = base::Timer::once(kReadoutMs, [this] {
    if (mounted()) setState([&] { _gestureValue.reset(); });
  });
}

void PlayerControlsState::wakeLevels() {
  // Rebuilds only when the column was asleep; a drag calls this over and over and otherwise just
  // puts the fade off.
  if (!_levelsAwake) setState([&] { _levelsAwake = true; });
  _levelsTimer = base::Timer::once(kLevelsMs, [this] {
    if (mounted()) setState([&] { _levelsAwake = false; });
  });
}

// The faded column stays in the tree, so it must ignore the pointer while asleep or it would take
// touches unseen.
ui::Ref PlayerControlsState::fadeLevels(ui::Ref column) {
  return ui::IgnorePointer(
      ui::AnimatedOpacity(_levelsAwake ? 1 : 0, {.durationMs = kLevelsFadeMs, .curve = ui::Curves::easeOut},
                          std::move(column)),
      !_levelsAwake);
}

// With the controls up, unlocked and not scrubbing, levelColumn is the one to show the level, and
// a second meter would lie over it.
bool PlayerControlsState::readoutIsDuplicate() const {
  return _gestureValue && _chrome->visible() && !_chrome->locked() && !_scrubValue;
}

ui::Ref PlayerControlsState::levelColumn(ui::Size area) {
  if (PlayerControlMetrics::strip(area)) return ui::Nothing();
  const double top = PlayerControlMetrics::gestureClearance(context()).top + kLevelTopBelowClearance;
  ui::Ref column = LevelColumnView({.value = _volume->volume(), .onChanged = [this](double v) {
                                      _volume->setVolume(std::clamp(v, 0.0, 1.0));
                                      wakeLevels();
                                      wake();
                                    }});
  return safeArea(context(), ui::Stack({.fit = ui::StackFit::expand},
                                       {ui::Positioned({.top = top, .right = kLevelRight},
                                                       ui::Keyed("player-level-column", fadeLevels(column)))}));
}

// Past this test, visible controls are locked or scrubbing, and the meter takes the column's own
// place. With hidden controls it carries a readout and moves 14 up and 10 to the right: 40 below
// the clearance and 8 from the edge.
ui::Ref PlayerControlsState::dragMeter() {
  if (!_gestureValue || _slideTarget || readoutIsDuplicate()) return ui::Nothing();
  const double top = PlayerControlMetrics::gestureClearance(context()).top + kLevelTopBelowClearance;
  const bool shown = _chrome->visible();
  ui::Ref meter = LevelColumnView({.value = *_gestureValue, .readout = !shown});
  ui::PositionedOptions at = shown ? ui::PositionedOptions{.top = top, .right = kLevelRight}
                                   : ui::PositionedOptions{.top = top - 14, .right = kLevelRight - 10};
  return ui::IgnorePointer(
      safeArea(context(), ui::Stack({.fit = ui::StackFit::expand},
                                    {ui::Positioned(at, ui::Keyed("player-level-readout", std::move(meter)))})));
}

// Has no condition of its own, so the caller decides when a hold is on. The text is the rate from
// the options at the time of the build.
ui::Ref PlayerControlsState::holdBadge() {
  ui::Ref pill = ui::Box(
      {.padding = ui::Insets::symmetric(16, 8),
       .decoration = {.color = ui::Color::black.withOpacity(0.78),
                      .radius = ui::Radius(999),
                      .border = ui::Border::all(ui::Color::white.withOpacity(0.15), 1)}},
      ui::Row(
          {.mainAxisSize = ui::MainAxisSize::min},
          {ui::Text(rateLabel(o().rate), {.style = AppTypography::head(
                                              15, {.color = ui::Color::white, .letterSpacing = -0.2, .weight = 700})}),
           ui::Gap(6), AppIcon(PlayerGlyphs::fastForward, {.size = 16, .color = ui::Color::white})}));
  return ui::IgnorePointer(
      safeArea(context(), ui::Align({.alignment = ui::Alignment::topCenter},
                                    ui::Padding({.top = 14}, ui::Keyed("player-hold-badge", pill)))));
}

}  // namespace bl
