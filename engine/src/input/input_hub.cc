/*
 * Routes pointer, key and typed-text events to render boxes, the focus tree and the current text
 * client. A press hit tests once and keeps its targets in _pressed, so its moves and its release
 * or cancel reach those same targets wherever the pointer goes; hover and wheel events hit test
 * afresh. The gesture arena is closed after the down has been delivered and swept after the up or
 * cancel. Handlers may remove views or presses while they run, which is why targets carry alive
 * guards and are copied or moved out of _pressed first.
 */
#include "ui/input/input_hub.h"

#include "ui/input/key_handlers.h"

#include <algorithm>
#include <cmath>

#include "base/async/clock.h"
#include "ui/focus/focus.h"
#include "ui/stage.h"
#include "ui/view_error.h"

namespace ui {

namespace detail {
void setCurrentResolver(PointerSignalResolver* r);
}

namespace {
const char* eventName(PointerPhase p) {
  switch (p) {
    case PointerPhase::down:
      return "a pointer down";
    case PointerPhase::move:
      return "a pointer move";
    case PointerPhase::up:
      return "a pointer up";
    case PointerPhase::cancel:
      return "a pointer cancel";
    case PointerPhase::hover:
      return "a hover";
    case PointerPhase::enter:
      return "a hover enter";
    case PointerPhase::exit:
      return "a hover exit";
    case PointerPhase::scroll:
      return "a wheel";
  }
  return "a pointer event";
}

// "handling a pointer up on bl::PosterCard", asked only when a handler failed.
std::string handling(PointerPhase p, const RenderBox* box, const base::AliveGuard& alive) {
  // The box may be read only while the guard holds, since the failed handler can have destroyed
  // its view.
  return std::string("handling ") + eventName(p) + " on " + (alive ? ownerName(box->element()) : "a view that went");
}
}  // namespace

InputHub::InputHub(Stage& stage) : _stage(stage), _focus(std::make_unique<FocusManager>()) {}

InputHub::~InputHub() = default;

PointerDetails InputHub::detailsOf(const PointerEvent& e, PointerPhase phase, int id, Offset delta) const {
  PointerDetails d;
  d.phase = phase;
  d.pointer = id;
  d.position = {e.x, e.y};
  d.delta = delta;
  d.button = e.button;
  d.buttons = e.buttons;
  d.device = e.device;
  d.modifiers = e.modifiers;
  d.timeMs = e.timeMs;
  // A touchpad always counts as precise; another device does only when a step is fractional, so 1
  // is not precise and 0.25 is.
  d.precise =
      e.device == PointerDevice::touchpad || e.scrollX != std::round(e.scrollX) || e.scrollY != std::round(e.scrollY);
  d.scrollDelta = {e.scrollX * kWheelStepPixels, e.scrollY * kWheelStepPixels};
  return d;
}

// Keeps the hit entries that are pointer targets, in path order. They are raw pointers, so each
// guard is taken here and has to be checked before every later use.
std::vector<InputHub::Target> InputHub::targetsAt(Offset position, HitTestResult* out) {
  HitTestResult path = _stage.hitTest(position);
  std::vector<Target> targets;
  for (const HitTestEntry& h : path.path) {
    if (auto* t = dynamic_cast<PointerTarget*>(h.target)) targets.push_back({t, h.target, t->targetAlive()});
  }
  if (out) *out = std::move(path);
  return targets;
}

// A target whose handler fails loses the rest of this event; the others and the arena still see
// it, so no gesture is left half decided.
const InputHub::Target* InputHub::deliver(std::vector<Target>& targets, PointerDetails d,
                                          const PointerSignalResolver* resolver) {
  // The first target after whose handler the resolver is taken. It points into targets, so the
  // caller must keep that vector while using it.
  const Target* taker = nullptr;
  for (Target& t : targets) {
    if (!t.alive) continue;
    // Worked out for each target, after the handlers before it have run: a box at (100, 40) sees a
    // pointer at (130, 50) as (30, 10).
    Offset origin = t.box->localToGlobal({0, 0});
    d.local = {d.position.x - origin.x, d.position.y - origin.y};
    runContained([&] { return handling(d.phase, t.box, t.alive); }, [&] { t.target->handlePointer(d); });
    if (resolver && !taker && resolver->taken()) taker = &t;
  }
  return taker;
}

void InputHub::handlePointer(const PointerEvent& e, int devicePointer) {
  if (e.device == PointerDevice::mouse && !mouseSeen().get()) mouseSeen().set(true);
  const Offset pos{e.x, e.y};
  switch (e.kind) {
    case PointerEvent::Kind::down: {
      // A second down with no up between them cancels the old press first, so its targets and
      // arena are finished before the entry is overwritten.
      if (_pressed.count(devicePointer)) cancelPointer(devicePointer);
      Pressed p{_nextId++, targetsAt(pos), pos, e.buttons, e.device};
      _focus->setHighlightMode(FocusHighlightMode::pointer);
      PointerDetails d = detailsOf(e, PointerPhase::down, p.id, {});
      const int id = p.id;
      auto& stored = _pressed[devicePointer] = std::move(p);
      // A copy, because a handler may call cancelPointer, which erases the stored entry while
      // deliver is still walking the targets.
      auto targets = stored.targets;
      runContained("handling a pointer down", [&] { _downs.emit(d); });
      deliver(targets, d);
      // Closed only now, so that whatever joins the arena while the down is handled is in before
      // it closes.
      _arena.close(id);
      if (e.device != PointerDevice::touch) {
        _mouse = pos;
        updateHover(&e, false);
      }
      break;
    }
    case PointerEvent::Kind::move: {
      auto it = _pressed.find(devicePointer);
      if (it != _pressed.end()) {
        const Offset delta{pos.x - it->second.last.x, pos.y - it->second.last.y};
        it->second.last = pos;
        // Copied for the same reason as on a down; the id is read before the first handler runs.
        auto targets = it->second.targets;
        deliver(targets, detailsOf(e, PointerPhase::move, it->second.id, delta));
      } else if (e.device != PointerDevice::touch) {
        const Offset delta = _mouse ? Offset{pos.x - _mouse->x, pos.y - _mouse->y} : Offset{};
        auto targets = targetsAt(pos);
        deliver(targets, detailsOf(e, PointerPhase::hover, 0, delta));
      }
      // Regions follow the pointer even while a button is held, though the moves themselves stay
      // with the pressed targets.
      if (e.device != PointerDevice::touch) {
        _mouse = pos;
        _mouseDevice = e.device;
        updateHover(&e, false);
      }
      break;
    }
    case PointerEvent::Kind::up: {
      auto it = _pressed.find(devicePointer);
      // The press may already have ended through cancelPointer, and then the up is dropped.
      if (it == _pressed.end()) break;
      // Taken out before delivery, so a handler that cancels this pointer finds nothing and the
      // targets get no cancel on top of the up.
      Pressed p = std::move(it->second);
      _pressed.erase(it);
      deliver(p.targets, detailsOf(e, PointerPhase::up, p.id, {pos.x - p.last.x, pos.y - p.last.y}));
      _arena.sweep(p.id);
      if (e.device != PointerDevice::touch) {
        _mouse = pos;
        updateHover(&e, false);
      }
      break;
    }
    case PointerEvent::Kind::enter:
      _mouse = pos;
      _mouseDevice = e.device;
      updateHover(&e, false);
      break;
    case PointerEvent::Kind::leave:
      // While a button is held the pointer is grabbed: hover ends at the release.
      if (_pressed.count(devicePointer)) break;
      _mouse.reset();
      updateHover(&e, true);
      break;
    case PointerEvent::Kind::scroll: {
      auto targets = targetsAt(pos);
      PointerSignalResolver resolver;
      // Lets listeners reach this event's resolver while they run. It lives on the stack, so the
      // pointer has to be cleared before this case ends.
      detail::setCurrentResolver(&resolver);
      const Target* taker = deliver(targets, detailsOf(e, PointerPhase::scroll, 0, {}), &resolver);
      detail::setCurrentResolver(nullptr);
      runContained(
          [&] {
            return taker ? handling(PointerPhase::scroll, taker->box, taker->alive) : std::string("handling a wheel");
          },
          [&] { resolver.resolve(); });
      // The content moved under a still pointer: once the wheel rests and what it moved is laid
      // out, hover follows what is there now.
      _wheelRest = base::Timer::once(kHoverAfterWheelMs, [this] {
        _stage.scheduler().addPostFrameCallback([this] { refreshHover(); });
        // The callback waits for a frame, and nothing else may be asking for one by then.
        _stage.requestFrame();
      });
      break;
    }
  }
}

// Ends a press without a raw event: the details come from the stored press and the clock. An
// unknown pointer is ignored, and erasing the entry first makes a nested call for the same pointer
// return at once.
void InputHub::cancelPointer(int devicePointer) {
  auto it = _pressed.find(devicePointer);
  if (it == _pressed.end()) return;
  Pressed p = std::move(it->second);
  _pressed.erase(it);
  PointerDetails d;
  d.phase = PointerPhase::cancel;
  d.pointer = p.id;
  d.position = p.last;
  d.device = p.device;
  d.timeMs = base::clock().nowMs();
  deliver(p.targets, d);
  _arena.sweep(p.id);
}

// Replays a move at the last known mouse position. It does nothing without one, or while any
// pointer is pressed, touch included.
void InputHub::refreshHover() {
  if (!_mouse || !_pressed.empty()) return;
  PointerEvent e;
  e.kind = PointerEvent::Kind::move;
  e.x = _mouse->x;
  e.y = _mouse->y;
  e.device = _mouseDevice;
  e.timeMs = base::clock().nowMs();
  updateHover(&e, false);
}

// The path lists children before their parents, so the innermost region that does not defer
// decides.
MouseCursor InputHub::cursorOf(const HitTestResult& path) {
  for (const HitTestEntry& h : path.path) {
    auto* r = dynamic_cast<RenderMouseRegion*>(h.target);
    if (r && r->options().cursor != MouseCursor::defer) return r->options().cursor;
  }
  return MouseCursor::basic;
}

void InputHub::refreshCursor() {
  if (_mouse) _cursor.set(cursorOf(_stage.hitTest(*_mouse)));
}

// Compares the regions under the pointer with those of the last call. Going from {A, B} to {B, C},
// A exits, C enters, then B and C get onHover; when leaving, the new set is empty and all of the
// old ones exit.
void InputHub::updateHover(const PointerEvent* e, bool leaving) {
  std::vector<Hovered> now;
  MouseCursor cursor = MouseCursor::basic;
  if (!leaving && e) {
    HitTestResult path = _stage.hitTest({e->x, e->y});
    for (const HitTestEntry& h : path.path) {
      if (auto* r = dynamic_cast<RenderMouseRegion*>(h.target)) now.push_back({r, r->alive()});
    }
    cursor = cursorOf(path);
  }
  auto contains = [](const std::vector<Hovered>& v, RenderMouseRegion* r) {
    // A dead entry never matches, since a new region may have been given the address of a
    // destroyed one.
    return std::any_of(v.begin(), v.end(), [&](const Hovered& h) { return h.region == r && h.alive; });
  };
  PointerDetails d;
  if (e) d = detailsOf(*e, PointerPhase::exit, 0, {});
  auto localFor = [&](RenderMouseRegion* r) {
    Offset o = r->localToGlobal({0, 0});
    PointerDetails x = d;
    x.local = {d.position.x - o.x, d.position.y - o.y};
    return x;
  };
  std::vector<Hovered> old = std::move(_hovered);
  // Stored before the callbacks, so a nested update compares against the new set.
  _hovered = now;
  auto call = [&](const Hovered& h, const PointerCallback& fn, PointerPhase phase) {
    if (!fn) return;
    PointerDetails x = localFor(h.region);
    x.phase = phase;
    runContained([&] { return handling(phase, h.region, h.alive); }, [&] { fn(x); });
  };
  for (Hovered& h : old) {
    if (h.alive && !contains(now, h.region)) call(h, h.region->options().onExit, PointerPhase::exit);
  }
  // Walked backwards so a parent is entered before the child inside it; exits run child first.
  for (auto it = now.rbegin(); it != now.rend(); ++it) {
    if (it->alive && !contains(old, it->region)) call(*it, it->region->options().onEnter, PointerPhase::enter);
  }
  for (Hovered& h : now) {
    if (h.alive && !leaving) call(h, h.region->options().onHover, PointerPhase::hover);
  }
  _cursor.set(cursor);
}

void InputHub::setTextInputClient(TextInputClient* c) {
  if (_textClient == c) return;
  _textClient = c;
  _textClientChanged.emit();
}

// Clears only its own registration, so a field that lets go late does not remove the one that took
// over.
void InputHub::clearTextInputClient(TextInputClient* c) {
  if (_textClient == c) setTextInputClient(nullptr);
}

bool InputHub::handleKey(const KeyEvent& e) {
  bool taken = true;  // a key whose handling failed ends there
  runContained([&] { return "handling the key " + e.key; },
               [&] {
                 if (dispatchGlobalKey(e, _textClient != nullptr)) return;
                 // Not reached for a key that a global handler took, so such a key leaves the
                 // highlight mode alone.
                 if (e.down) _focus->setHighlightMode(FocusHighlightMode::keyboard);
                 _focus->rootElement = _stage.rootElement();
                 taken = _focus->dispatchKey(e);
               });
  return taken;
}

void InputHub::withTextClient(const char* what, const std::function<void(TextInputClient&)>& fn) {
  TextInputClient* c = _textClient;
  if (!c) return;
  FocusNode* focused = _focus->primaryFocus();
  // Taken before fn runs, because fn may destroy the focused node and the failure text is built
  // after that.
  const base::AliveGuard alive = focused ? focused->alive() : base::AliveGuard();
  runContained([&] { return std::string(what) + (alive ? " in " + ownerName(focused->element()) : ""); },
               [&] { fn(*c); });
}

void InputHub::imPreedit(const std::string& text, int cursor) {
  withTextClient("handling typed text", [&](TextInputClient& c) { c.imPreedit(text, cursor); });
}

void InputHub::imCommit(const std::string& text) {
  withTextClient("handling typed text", [&](TextInputClient& c) { c.imCommit(text); });
}

void InputHub::replaceText(const std::string& text) {
  withTextClient("handling entered text", [&](TextInputClient& c) { c.replaceAll(text); });
}

}  // namespace ui
