#include "ui/input/input_hub.h"

#include <algorithm>
#include <cmath>

#include "base/async/clock.h"
#include "ui/focus/focus.h"
#include "ui/stage.h"

namespace ui {

namespace detail {
void setCurrentResolver(PointerSignalResolver* r);
}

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
  d.precise =
      e.device == PointerDevice::touchpad || e.scrollX != std::round(e.scrollX) || e.scrollY != std::round(e.scrollY);
  d.scrollDelta = {e.scrollX * kWheelStepPixels, e.scrollY * kWheelStepPixels};
  return d;
}

std::vector<InputHub::Target> InputHub::targetsAt(Offset position, HitTestResult* out) {
  HitTestResult path = _stage.hitTest(position);
  std::vector<Target> targets;
  for (const HitTestEntry& h : path.path) {
    if (auto* t = dynamic_cast<PointerTarget*>(h.target)) targets.push_back({t, h.target, t->targetAlive()});
  }
  if (out) *out = std::move(path);
  return targets;
}

void InputHub::deliver(std::vector<Target>& targets, PointerDetails d) {
  for (Target& t : targets) {
    if (!t.alive) continue;
    Offset origin = t.box->localToGlobal({0, 0});
    d.local = {d.position.x - origin.x, d.position.y - origin.y};
    t.target->handlePointer(d);
  }
}

void InputHub::handlePointer(const PointerEvent& e, int devicePointer) {
  if (e.device == PointerDevice::mouse && !mouseSeen().get()) mouseSeen().set(true);
  const Offset pos{e.x, e.y};
  switch (e.kind) {
    case PointerEvent::Kind::down: {
      if (_pressed.count(devicePointer)) cancelPointer(devicePointer);
      Pressed p{_nextId++, targetsAt(pos), pos, e.buttons, e.device};
      _focus->setHighlightMode(FocusHighlightMode::pointer);
      PointerDetails d = detailsOf(e, PointerPhase::down, p.id, {});
      const int id = p.id;
      auto& stored = _pressed[devicePointer] = std::move(p);
      auto targets = stored.targets;
      _downs.emit(d);
      deliver(targets, d);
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
        auto targets = it->second.targets;
        deliver(targets, detailsOf(e, PointerPhase::move, it->second.id, delta));
      } else if (e.device != PointerDevice::touch) {
        const Offset delta = _mouse ? Offset{pos.x - _mouse->x, pos.y - _mouse->y} : Offset{};
        auto targets = targetsAt(pos);
        deliver(targets, detailsOf(e, PointerPhase::hover, 0, delta));
      }
      if (e.device != PointerDevice::touch) {
        _mouse = pos;
        _mouseDevice = e.device;
        updateHover(&e, false);
      }
      break;
    }
    case PointerEvent::Kind::up: {
      auto it = _pressed.find(devicePointer);
      if (it == _pressed.end()) break;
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
      HitTestResult path;
      auto targets = targetsAt(pos, &path);
      PointerSignalResolver resolver;
      detail::setCurrentResolver(&resolver);
      deliver(targets, detailsOf(e, PointerPhase::scroll, 0, {}));
      detail::setCurrentResolver(nullptr);
      resolver.resolve();
      break;
    }
  }
}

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

void InputHub::updateHover(const PointerEvent* e, bool leaving) {
  std::vector<Hovered> now;
  MouseCursor cursor = MouseCursor::basic;
  if (!leaving && e) {
    HitTestResult path = _stage.hitTest({e->x, e->y});
    bool cursorSet = false;
    for (const HitTestEntry& h : path.path) {
      if (auto* r = dynamic_cast<RenderMouseRegion*>(h.target)) {
        now.push_back({r, r->alive()});
        if (!cursorSet && r->options().cursor != MouseCursor::defer) {
          cursor = r->options().cursor;
          cursorSet = true;
        }
      }
    }
  }
  auto contains = [](const std::vector<Hovered>& v, RenderMouseRegion* r) {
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
  _hovered = now;
  for (Hovered& h : old) {
    if (!h.alive || contains(now, h.region)) continue;
    if (auto fn = h.region->options().onExit) {
      PointerDetails x = localFor(h.region);
      x.phase = PointerPhase::exit;
      fn(x);
    }
  }
  for (auto it = now.rbegin(); it != now.rend(); ++it) {
    if (!it->alive || contains(old, it->region)) continue;
    if (auto fn = it->region->options().onEnter) {
      PointerDetails x = localFor(it->region);
      x.phase = PointerPhase::enter;
      fn(x);
    }
  }
  for (Hovered& h : now) {
    if (!h.alive || leaving) continue;
    if (auto fn = h.region->options().onHover) {
      PointerDetails x = localFor(h.region);
      x.phase = PointerPhase::hover;
      fn(x);
    }
  }
  _cursor.set(cursor);
}

void InputHub::setTextInputClient(TextInputClient* c) {
  if (_textClient == c) return;
  _textClient = c;
  _textClientChanged.emit();
}

void InputHub::clearTextInputClient(TextInputClient* c) {
  if (_textClient == c) setTextInputClient(nullptr);
}

bool InputHub::handleKey(const KeyEvent& e) {
  if (e.down) _focus->setHighlightMode(FocusHighlightMode::keyboard);
  _focus->rootElement = _stage.rootElement();
  return _focus->dispatchKey(e);
}

}  // namespace ui
