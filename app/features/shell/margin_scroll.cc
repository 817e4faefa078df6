/*
 * Watches scroll events over its child and, where nothing under the pointer scrolls, sends a copy
 * to a point that does. onSignal() asks targetFor() for that point, which probes sideways by hit
 * testing, and send() dispatches the copy after the current event.
 */
#include "features/shell/margin_scroll.h"

#include <optional>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "ui/input/pointer.h"
#include "ui/render_box.h"
#include "ui/stage.h"

namespace bl {

namespace {

class MarginScrollState final : public ui::State<MarginScroll> {
 public:
  ui::Ref build(ui::Context&) override {
    return ui::Listener(
        {.behavior = ui::HitBehavior::translucent, .onScroll = [this](const ui::PointerDetails& d) { onSignal(d); }},
        view().child);
  }

 private:
  void onSignal(const ui::PointerDetails& d) {
    // A copy this view sent is never moved again.
    if (_sending) return;
    if (auto target = targetFor(d.position)) send(d, *target);
  }

  // True when something at the point takes wheel events (a scrolling area or another wheel listener).
  bool scrollsAt(ui::Stage& stage, ui::Offset point, const ui::RenderBox* own) {
    const ui::HitTestResult hit = stage.hitTest(point);
    for (const ui::HitTestEntry& e : hit.path) {
      // This view's own listener has a scroll handler as well and would otherwise match at every
      // point.
      if (e.target == own) continue;
      if (const auto* l = dynamic_cast<const ui::RenderPointerListener*>(e.target); l && l->hasScrollHandler())
        return true;
    }
    return false;
  }

  std::optional<ui::Offset> targetFor(ui::Offset at) {
    if (!mounted()) return std::nullopt;
    ui::Context& cx = context();
    const ui::RenderBox* own = cx.renderBox();
    // Hit testing relies on finished layout, so an event that arrives before it is left alone.
    if (!own || !own->stage() || own->needsLayout()) return std::nullopt;
    const auto rect = cx.rect();
    if (!rect) return std::nullopt;
    ui::Stage& stage = cx.stage();
    if (scrollsAt(stage, at, own)) return std::nullopt;
    const double middle = rect->x + rect->width / 2;
    // Starts at 1 because the pointer's own spot was just tested. From x = 100 with the middle at
    // 700 the step is 50: 150, 200, up to 700. The same sum walks left from the right margin.
    for (int i = 1; i <= MarginScroll::kProbes; ++i) {
      const ui::Offset probe{at.x + i * (middle - at.x) / MarginScroll::kProbes, at.y};
      if (scrollsAt(stage, probe, own)) return probe;
    }
    return std::nullopt;
  }

  // Hands the copy to the window's dispatch right after the current event, as if the device sent it there.
  void send(const ui::PointerDetails& d, ui::Offset at) {
    ui::PointerEvent e;
    e.kind = ui::PointerEvent::Kind::scroll;
    e.x = at.x;
    e.y = at.y;
    e.buttons = d.buttons;
    // The details hold pixels but a raw event holds wheel steps, so the conversion is undone here.
    e.scrollX = d.scrollDelta.x / ui::kWheelStepPixels;
    e.scrollY = d.scrollDelta.y / ui::kWheelStepPixels;
    e.device = d.device;
    e.modifiers = d.modifiers;
    e.timeMs = d.timeMs;
    // The view may be gone by the time this runs, hence the guard.
    base::clock().schedule(0, [this, e, alive = _alive.guard()] {
      if (!alive || !mounted()) return;
      // The copy can pass through this listener again; the flag stops it from being sent on a
      // second time.
      _sending = true;
      context().stage().dispatchPointer(e);
      _sending = false;
    });
  }

  bool _sending = false;
  base::AliveFlag _alive;
};

}  // namespace

std::unique_ptr<ui::StateBase> MarginScroll::createState() const { return std::make_unique<MarginScrollState>(); }

}  // namespace bl
