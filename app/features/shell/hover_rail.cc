/*
 * Runs a rail on one animation value, 0 for closed and 1 for open. Mouse events, their timers and
 * focus changes set flags, sync() turns the flags into a target, and a spring carries the value
 * there. build() layers page, scrim and rail, and the last two follow the value on each tick.
 * RailWords hands the late part of the same animation down to each RailLabel, so labels need no
 * link to the state.
 */
#include "features/shell/hover_rail.h"

#include <algorithm>

#include "core/mac_window.h"
#include "core/theme/app_colors.h"
#include "ui/animation/curves.h"
#include "ui/animation/reduced_motion.h"
#include "ui/animation/simulation.h"
#include "ui/animation/transitions.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"

namespace bl {

namespace {

// Carries the labels' share of the opening to the RailLabels inside the rail.
class RailWords final : public ui::InheritedView {
 public:
  RailWords(ui::AnimationRef<double> words, ui::Ref child) : InheritedView(std::move(child)), words(std::move(words)) {}
  const ui::AnimationRef<double> words;
  bool updateShouldNotify(const InheritedView& old) const override {
    // Compares which animation is carried, not its value; the ticks reach the labels through their
    // own AnimatedBuilder.
    return static_cast<const RailWords&>(old).words != words;
  }
};

// Other devices, such as touch, are ignored by enter(), hover() and exit(), so they never open the
// rail by hovering.
bool isMouse(const ui::PointerDetails& d) {
  return d.device == ui::PointerDevice::mouse || d.device == ui::PointerDevice::touchpad;
}

}  // namespace

std::unique_ptr<ui::StateBase> HoverRail::createState() const { return std::make_unique<HoverRailState>(); }

void HoverRailState::initState() {
  // Starts at its resting value, so a rail that is pinned from the start shows open without
  // animating.
  _open = ui::AnimationController::make({.value = view().options.pinned ? 1.0 : 0.0, .vsync = vsync()});
  // Labels stay invisible for the first 45% of the opening. At 0.725 they are halfway through
  // their interval, before easing.
  _words = ui::curved(_open, ui::Interval(0.45, 1.0, ui::Curves::easeOutCubic));
  // panel() picks its form from isDismissed(), which is a status and not a value, so a status
  // change also asks for a rebuild.
  _status = _open->listenStatus([this](ui::AnimationStatus) {
    if (mounted()) setState();
  });
}

// Timers and listeners capture this, so they go first; with _status released, stopping the
// animation cannot call back into setState().
void HoverRailState::dispose() {
  cancelTimers();
  _focusChanges.reset();
  _status.reset();
  _open->stop();
}

bool HoverRailState::isOpenOverPage() const { return !view().options.pinned && (_hoverOpen || _focusOpen); }

// With the mouse still on the rail, _suppressed keeps it shut until the pointer leaves; otherwise
// the next enter event could reopen it. Focus is not moved here: while it stays inside, the next
// focus change opens the rail again, so releaseFocus() is the companion call.
bool HoverRailState::dismiss() {
  if (!isOpenOverPage()) return false;
  cancelTimers();
  _hoverOpen = false;
  _focusOpen = false;
  _suppressed = _inside;
  sync();
  return true;
}

// _focus cannot take focus itself, so hasFocus() means a control below it has it. That control is
// what must be unfocused.
void HoverRailState::releaseFocus() {
  if (!_focus.hasFocus()) return;
  if (ui::FocusNode* focused = _manager ? _manager->primaryFocus() : nullptr) focused->unfocus();
}

void HoverRailState::cancelTimers() {
  _openTimer.cancel();
  _closeTimer.cancel();
}

// _inside is kept up to date even while pinned or suppressed, because dismiss() and
// didUpdateView() read it. Entering again during the closing delay only cancels that delay.
void HoverRailState::enter(const ui::PointerDetails& d) {
  if (!isMouse(d)) return;
  _inside = true;
  if (view().options.pinned || _suppressed) return;
  cancelTimers();
  if (_hoverOpen) return;
  // Already partly open, for example still closing or held by focus, so there is no wait.
  if (_open->value() > 0) {
    openForHover();
    return;
  }
  // Two timers race: the first restarts with every move, the second does not. A mouse at rest
  // opens the rail after 60 ms, one that keeps moving after 140 ms. _closeTimer serves as the
  // deadline here, as nothing is due to close.
  _openTimer = base::Timer::once(kOpenRestMs, [this] { openForHover(); });
  _closeTimer = base::Timer::once(kOpenDeadlineMs, [this] { openForHover(); });
}

// The rest timer is active only between enter() and the opening, so later moves do nothing.
void HoverRailState::hover(const ui::PointerDetails& d) {
  if (!isMouse(d) || !_openTimer.active()) return;
  _openTimer = base::Timer::once(kOpenRestMs, [this] { openForHover(); });
}

// Cancels a pending opening too, so a mouse that merely crosses the rail leaves it closed. An open
// rail waits 160 ms, in which enter() can still keep it.
void HoverRailState::exit(const ui::PointerDetails& d) {
  if (!isMouse(d)) return;
  _inside = false;
  _suppressed = false;
  cancelTimers();
  if (!view().options.pinned && _hoverOpen) {
    _closeTimer = base::Timer::once(kCloseMs, [this] {
      if (!mounted()) return;
      _hoverOpen = false;
      sync();
    });
  }
}

// Whichever timer fires first cancels the other.
void HoverRailState::openForHover() {
  cancelTimers();
  // While a player is open the rail never opens on hover.
  if (!mounted() || MacWindow::playerAttached()) return;
  _hoverOpen = true;
  sync();
}

// Called for every focus change the manager reports; moves that stay inside or outside the rail
// end at the first check.
void HoverRailState::onFocusMoved() {
  if (!mounted() || _focus.hasFocus() == _focusOpen) return;
  _focusOpen = _focus.hasFocus();
  if (_focusOpen) cancelTimers();
  sync();
}

void HoverRailState::sync() {
  const double target = (view().options.pinned || _hoverOpen || _focusOpen) ? 1 : 0;
  if (ui::reducedMotion()) {
    _open->setValue(target);
    return;
  }
  const bool running = _open->isRunning();
  if (!running && _open->value() == target) return;
  // A spring already heading for the target is left to finish; restarting it on each call would
  // disturb its motion.
  if (running && ((target == 1 && _open->status() == ui::AnimationStatus::forward) ||
                  (target == 0 && _open->status() == ui::AnimationStatus::reverse)))
    return;
  // A turn midway starts from the current value and velocity, so the rail does not jump. Damping
  // 60 is 2 × sqrt(900 × 1), critical damping, so from rest it does not swing past the target.
  auto spring = std::make_shared<ui::SpringSimulation>(
      ui::SpringDescription{.mass = 1, .stiffness = 900, .damping = 60}, _open->value(), target,
      running ? _open->velocity() : 0.0, ui::Tolerance{.distance = 0.004, .time = 0.001, .velocity = 0.1}, true);
  _open->animateWith(spring, target == 0);
}

void HoverRailState::didUpdateView(const HoverRail& old) {
  const bool pinned = view().options.pinned;
  if (old.options.pinned == pinned) return;
  cancelTimers();
  _suppressed = false;
  // Unpinned under the mouse or with focus inside, the rail stays open over the page; otherwise
  // sync() closes it from full width.
  _hoverOpen = pinned ? false : _inside;
  _focusOpen = pinned ? false : _focus.hasFocus();
  if (pinned) {
    _open->setValue(1);
  } else {
    sync();
  }
}

ui::Ref HoverRailState::panel(ui::Context& cx) {
  const HoverRailOptions& o = view().options;
  const AppColors& c = AppColors::of(cx);
  const double t = _open->value();
  // With the default widths, t = 0.5 gives 62 + 178 × 0.5 = 151.
  const double width = o.collapsedWidth + (o.expandedWidth - o.collapsedWidth) * t;
  // The full form is used from the first tick of opening until the rail is fully closed. It is
  // laid out at expandedWidth and clipped by the box, so its rows do not reflow as the width
  // changes.
  const bool collapsedForm = !o.pinned && _open->isDismissed();
  std::vector<ui::BoxShadow> shadows;
  if (!o.pinned && t > 0)
    shadows.push_back({.color = ui::Color(0xFF000000).withOpacity(0.55 * t), .offset = {8, 0}, .blur = 32});
  ui::Ref sidebar = o.sidebarBuilder ? o.sidebarBuilder(cx, collapsedForm) : ui::Nothing();
  return ui::Keyed(
      "hover-rail-panel",
      ui::Box(
          {.width = width,
           .decoration = {.border = {.right = {.color = c.line, .width = 1}}, .shadows = std::move(shadows)}},
          ui::Stack({.fit = ui::StackFit::expand, .clip = true},
                    {ui::Positioned(
                        {.left = 0, .top = 0, .bottom = 0, .width = collapsedForm ? o.collapsedWidth : o.expandedWidth},
                        std::make_shared<const RailWords>(_words, sidebar))})));
}

ui::Ref HoverRailState::build(ui::Context& cx) {
  // The manager is looked up through a context, so the listener is attached on the first build,
  // and once only.
  if (!_manager) {
    _manager = &ui::focusManagerOf(cx);
    _focusChanges = _manager->changes().listen([this] { onFocusMoved(); });
  }
  const HoverRailOptions& o = view().options;
  auto open = _open;
  // Takes no pointer events, so the darkened page below can still be clicked.
  ui::Ref scrim = ui::IgnorePointer(ui::Keyed(
      "hover-rail-scrim", ui::AnimatedBuilder(open, [open, pinned = o.pinned](ui::Context&, const ui::Ref&) -> ui::Ref {
        const double opacity = pinned ? 0 : open->value();
        if (opacity <= 0) return ui::Nothing();
        return ui::Opacity(
            opacity,
            ui::DecoratedBox({.gradient = ui::Gradient::linear({ui::Color(0x99000000), ui::Color(0x00000000)})}));
      })));
  ui::Ref rail = ui::MouseRegion(
      {.onEnter = [this](const ui::PointerDetails& d) { enter(d); },
       .onExit = [this](const ui::PointerDetails& d) { exit(d); },
       .onHover = [this](const ui::PointerDetails& d) { hover(d); }},
      ui::Focus({.node = &_focus},
                ui::AnimatedBuilder(open, [this](ui::Context& cx, const ui::Ref&) { return panel(cx); })));
  // Hidden, the page keeps its place in the tree so it keeps its state.
  const double pageLeft = o.hidden ? 0 : o.pinned ? o.expandedWidth : o.collapsedWidth;
  // Later children paint on top: page, scrim, rail. The page's left edge ignores the animation, so
  // opening the rail never lays the page out at a new width.
  return ui::Stack(
      {.fit = ui::StackFit::expand},
      {
          ui::Positioned({.left = pageLeft, .top = 0, .right = 0, .bottom = 0}, ui::RepaintBoundary(o.page)),
          o.hidden ? ui::Nothing()
                   : ui::Positioned({.left = o.collapsedWidth, .top = 0, .bottom = 0, .width = kScrimWidth}, scrim),
          o.hidden ? ui::Nothing() : ui::Positioned({.left = 0, .top = 0, .bottom = 0}, rail),
      });
}

ui::Ref RailLabel(ui::Ref text) {
  return ui::Builder([text](ui::Context& cx) -> ui::Ref {
    const auto* words = cx.dependOn<RailWords>();
    if (!words) return text;
    auto w = words->words;
    return ui::AnimatedBuilder(
        w,
        [w](ui::Context&, const ui::Ref& child) -> ui::Ref {
          // Keeps the opacity within range whatever the curve yields. At v = 0.4 the text sits 6
          // to the left of its place.
          const double v = std::clamp(w->value(), 0.0, 1.0);
          return ui::Opacity(v, ui::Transform({.translate = {(1 - v) * -10, 0}}, child));
        },
        text);
  });
}

}  // namespace bl
