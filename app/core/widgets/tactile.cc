/*
 * Wraps a child with press feedback, gestures, hover, keyboard focus and semantics. Pointer events
 * set the pressed state, which build() turns into a shrink or a dimming depending on the device.
 * build() also settles whether the view is focusable and passes that to watchFocus(), which
 * subscribes to the focus node. Focus changes and changes of the manager's highlight mode both end
 * in updateRing(). Keyboard activation runs the same onTap as a tap does.
 */
#include "tactile.h"

#include <algorithm>

#include "core/theme/app_colors.h"
#include "core/widgets/desktop_layout.h"
#include "ui/animation/curves.h"
#include "ui/animation/implicit.h"
#include "ui/animation/reduced_motion.h"
#include "ui/canvas.h"
#include "ui/focus/focus_ring.h"
#include "ui/focus/shortcuts.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/input/input_hub.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/stage.h"

namespace bl {

namespace {

const ui::Curve& pressCurve() {
  // Built once and shared; it starts fast and eases out.
  static const ui::Curve curve = ui::Cubic(0.22, 0.61, 0.36, 1.0);
  return curve;
}

}  // namespace

std::unique_ptr<ui::StateBase> TactileView::createState() const { return std::make_unique<TactileState>(); }

ui::Ref Tactile(TactileOptions o, ui::Ref child, ui::Key key) {
  return ui::make<TactileView>(std::move(o), std::move(child), std::move(key));
}

void TactileState::initState() {
  // The state owns the node, and the Focus view in build() gets only a raw pointer to it, so it
  // has to exist before the first build.
  _node = std::make_unique<ui::FocusNode>(ui::FocusNodeOptions{.debugLabel = "Tactile"});
}

void TactileState::didChangeDependencies() {
  AnimatedState::didChangeDependencies();
  ui::FocusManager* manager = &context().stage().input().focus();
  // This can run many times with the same manager, so the listener is replaced only when the
  // manager differs.
  if (manager != _manager) {
    _manager = manager;
    _highlightChanges = manager->highlightChanges().listen([this] { updateRing(); });
  }
}

void TactileState::dispose() {
  // These listeners capture this, so they are dropped before the state goes away.
  _focusChanges = {};
  _highlightChanges = {};
  _mouseDowns = {};
}

bool TactileState::interactive() const {
  const TactileOptions& o = view().options;
  // A hover handler alone does not make the view interactive.
  return o.onTap || o.onLongPress || o.onSecondaryTapUp;
}

double TactileState::targetScale() const {
  // Only a press that is not from a mouse or touchpad shrinks the child, and not under reduced
  // motion; a mouse press is shown by opacity() instead.
  return _pressed && !_byMouse && !ui::reducedMotion() ? view().options.scale : 1.0;
}

double TactileState::opacity() const { return _pressed && _byMouse && interactive() ? 0.78 : 1.0; }

void TactileState::setPressed(bool pressed, bool byMouse) {
  // A release while nothing is pressed changes nothing, so an up followed by a cancel rebuilds
  // once.
  if (pressed == _pressed && (!pressed || byMouse == _byMouse)) return;
  setState([&] {
    _pressed = pressed;
    if (pressed) _byMouse = byMouse;
  });
}

void TactileState::updateRing() {
  // The manager is null until didChangeDependencies() has run, hence the check. Focus gained by a
  // click shows no ring while the window is not in keyboard mode.
  const bool ring = _focusable && _node->hasPrimaryFocus() && _manager &&
                    _manager->highlightMode() == ui::FocusHighlightMode::keyboard;
  // Also keeps onRingChange to real changes.
  if (ring == _ring) return;
  setState([&] { _ring = ring; });
  if (view().options.onRingChange) view().options.onRingChange(ring);
}

void TactileState::watchFocus(bool focusable) {
  // Called on each build, so it acts only when the answer changes.
  if (focusable == _focusable) return;
  _focusable = focusable;
  if (!focusable) {
    _focusChanges = {};
    _mouseDowns = {};
    if (_node->hasFocus()) _node->unfocus();
    return;
  }
  _focusChanges = _node->focusChanges().listen([this] {
    // Mouse users never keep a ring: a mouse press anywhere takes the focus away.
    if (_node->hasPrimaryFocus()) {
      // Connected only while this node has the primary focus, so views without it do not listen to
      // each press in the window.
      _mouseDowns = context().stage().input().pointerDowns().connect([this](const ui::PointerDetails& d) {
        if ((d.device == ui::PointerDevice::mouse) && _node->hasPrimaryFocus()) _node->unfocus();
      });
    } else {
      _mouseDowns = {};
    }
    updateRing();
  });
}

ui::Ref TactileState::build(ui::Context& cx) {
  const TactileOptions& o = view().options;
  // An explicit option wins; otherwise focus is for the desktop layout outside a NoTactileFocus.
  const bool focusable = o.focusable.value_or(desktopLayout(cx) && !NoTactileFocus::of(cx));
  watchFocus(focusable);
  // Activation by key runs onTap, so a view with only a long press or a secondary tap takes no
  // focus.
  _node->canRequestFocus = focusable && static_cast<bool>(o.onTap);
  _node->skipTraversal = !_node->canRequestFocus;

  // The scale is the innermost layer, so the ring drawn around it keeps its size while the child
  // shrinks.
  ui::Ref content = ui::AnimatedScale(targetScale(), {.durationMs = 130, .curve = pressCurve()}, view().child);
  content = ui::Opacity(opacity(), std::move(content));
  content = ui::FocusRing({.shown = _ring && o.paintRing, .color = c(cx).ring}, std::move(content));

  ui::GestureOptions g{.behavior = ui::HitBehavior::opaque};
  if (o.onTap) g.onTap = o.onTap;
  if (o.onLongPress) g.onLongPress = o.onLongPress;
  if (o.onSecondaryTapUp) {
    g.onSecondaryTapUp = [fn = o.onSecondaryTapUp](const ui::TapDetails& d) { fn(d.global); };
  } else if (o.onLongPress) {
    // With no secondary handler, a secondary tap stands in for the long press.
    g.onSecondaryTapUp = [fn = o.onLongPress](const ui::TapDetails&) { fn(); };
  }
  content = ui::GestureDetector(std::move(g), std::move(content));
  // Raw pointer events show the press at first contact, without waiting for the detector to
  // recognise a tap.
  content = ui::Listener(
      {.behavior = ui::HitBehavior::opaque,
       .onDown =
           [this](const ui::PointerDetails& d) {
             // A touchpad counts as a mouse here, so it dims the child and does not shrink it.
             setPressed(true, d.device == ui::PointerDevice::mouse || d.device == ui::PointerDevice::touchpad);
           },
       .onUp = [this](const ui::PointerDetails&) { setPressed(false, _byMouse); },
       .onCancel = [this](const ui::PointerDetails&) { setPressed(false, _byMouse); }},
      std::move(content));
  // A view that does nothing leaves the cursor to whatever else is under the pointer.
  ui::MouseRegionOptions region{.cursor = interactive() ? ui::MouseCursor::click : ui::MouseCursor::defer,
                                .opaque = false};
  if (o.onHover) {
    region.onEnter = [fn = o.onHover](const ui::PointerDetails&) { fn(true); };
    region.onExit = [fn = o.onHover](const ui::PointerDetails&) { fn(false); };
  }
  content = ui::MouseRegion(std::move(region), std::move(content));

  content = ui::Focus({.node = _node.get(), .autofocus = o.autofocus && _node->canRequestFocus}, std::move(content));
  content = ui::Semantics(
      {.label = o.semanticLabel,
       .role = o.semanticRole,
       .flags = {.selected = o.selected,
                 .toggled = o.toggled,
                 .enabled = interactive() ? std::nullopt : std::optional<bool>(false),
                 .focused = _node->hasPrimaryFocus(),
                 .focusable = _node->canRequestFocus},
       .actions = {.focus =
                       _node->canRequestFocus ? std::function<void()>([this] { _node->requestFocus(); }) : nullptr}},
      std::move(content));
  // Outermost, so that keys reaching the focused node find the activation action on their way up.
  return ui::Shortcuts(ui::defaultShortcuts(),
                       ui::Actions({ui::action<ui::ActivateIntent>(
                                       [this](const ui::ActivateIntent&) {
                                         // Reads the handler when the key arrives, so a rebuilt
                                         // view runs its newest one.
                                         if (view().options.onTap) view().options.onTap();
                                       },
                                       [this](const ui::ActivateIntent&) {
                                         // Needs the primary focus, not just focus somewhere
                                         // inside, so Enter in a focused descendant is not taken
                                         // as a tap on this view.
                                         return _focusable && view().options.onTap && _node->hasPrimaryFocus();
                                       })},
                                   std::move(content)),
                       "Tactile");
}

}  // namespace bl
