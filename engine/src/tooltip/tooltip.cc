#include "ui/tooltip/tooltip.h"

#include <algorithm>
#include <memory>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "ui/decoration.h"
#include "ui/input/input_hub.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/render_view.h"
#include "ui/semantics.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace ui {

namespace {

constexpr double kWindowMargin = 8;

// Where the bubble goes beside its anchor (both in window coordinates): on the preferred side
// when it fits in the window, else on the other, and never past the window's sides.
Offset placeBubble(const Rect& anchor, Size bubble, Size window, TooltipSide side, double gap) {
  double x = anchor.x + (anchor.width - bubble.width) / 2;
  x = std::clamp(x, kWindowMargin, std::max(kWindowMargin, window.width - kWindowMargin - bubble.width));
  const double below = anchor.bottom() + gap, above = anchor.y - gap - bubble.height;
  double y = side == TooltipSide::below ? below : above;
  if (side == TooltipSide::below && below + bubble.height > window.height) y = above;
  if (side == TooltipSide::above && above < 0) y = below;
  return {x, y};
}

// The overlay's layer for one bubble: as big as the overlay, never hit, the bubble placed by its
// anchor's place in the window.
struct RenderTooltipLayer final : RenderBox {
  struct Props {
    Rect anchor;
    TooltipSide side = TooltipSide::below;
    double gap = 6;
    bool operator==(const Props&) const = default;
  };
  explicit RenderTooltipLayer(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsLayout();
  }
  void performLayout() override {
    setSize(constraints().biggest());
    RenderBox* bubble = children().empty() ? nullptr : children()[0];
    if (!bubble) return;
    bubble->layout(Constraints{0, 360, 0, kInfinity});
    const Offset origin = localToGlobal({0, 0});
    const Size window = stage() ? stage()->size() : size();
    const Offset at = placeBubble(_p.anchor, bubble->size(), window, _p.side, _p.gap);
    positionChild(*bubble, {at.x - origin.x, at.y - origin.y});
  }
  bool hitTestChildren(HitTestResult&, Offset) override { return false; }
  Props _p;
};

// Without a navigator around (no overlay), the bubble is placed beside the child inside it.
struct RenderTooltipAnchor final : RenderBox {
  struct Props {
    TooltipSide side = TooltipSide::below;
    double gap = 6;
    bool operator==(const Props&) const = default;
  };
  explicit RenderTooltipAnchor(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsLayout();
  }
  void performLayout() override {
    RenderBox* c = children().empty() ? nullptr : children()[0];
    if (c) {
      c->layout(constraints());
      positionChild(*c, {});
      setSize(constraints().constrain(c->size()));
    } else {
      setSize(constraints().smallest());
    }
    if (children().size() < 2) return;
    RenderBox* bubble = children()[1];
    bubble->layout(Constraints{0, 360, 0, kInfinity});
    const Offset origin = localToGlobal({0, 0});
    const Size window = stage() ? stage()->size() : Size{kInfinity, kInfinity};
    const Offset at =
        placeBubble({origin.x, origin.y, size().width, size().height}, bubble->size(), window, _p.side, _p.gap);
    positionChild(*bubble, {at.x - origin.x, at.y - origin.y});
  }
  bool hitTestChildren(HitTestResult& result, Offset position) override {
    return !children().empty() && children()[0]->hitTest(result, position);
  }
  Props _p;
};

Ref bubble(const std::string& message) {
  return Box({.padding = Insets::symmetric(8, 5), .decoration = {.color = Color(0xe6303033), .radius = 6}},
             Text(message, {.style = {.size = 12, .color = Color(0xfff5f2ea)}}));
}

class TooltipView final : public StatefulView {
 public:
  TooltipView(TooltipOptions o, Ref child) : o(std::move(o)), child(std::move(child)) {}
  std::unique_ptr<StateBase> createState() const override;
  const TooltipOptions o;
  const Ref child;
};

class TooltipState final : public State<TooltipView> {
 public:
  void dispose() override {
    _timer.cancel();
    removeEntry();
  }
  void initState() override {
    _downs = context().stage().input().pointerDowns().connect([this](const PointerDetails&) { hide(); });
  }
  // Only a changed bubble builds the overlay's entry again: the entry's own build may rebuild the
  // page under it, and with it this view, every frame.
  void didUpdateView(const TooltipView& old) override {
    const TooltipOptions& o = view().o;
    const bool same = old.o.message == o.message && old.o.preferred == o.preferred && old.o.gap == o.gap;
    if (_entry && !same) _entry->markNeedsBuild();
  }
  Ref build(Context&) override {
    const TooltipOptions& o = view().o;
    // A reader hears the message as part of what it wraps, not as the bubble.
    Ref region = Semantics({.tooltip = o.message}, MouseRegion({.onEnter = [this](const PointerDetails&) { arm(); },
                                                                .onExit = [this](const PointerDetails&) { hide(); },
                                                                .behavior = HitBehavior::deferToChild},
                                                               view().child));
    Refs kids{std::move(region)};
    if (_shown && !_entry && !o.message.empty()) kids.push_back(ExcludeSemantics(bubble(o.message)));
    return make<RenderView<RenderTooltipAnchor>>(RenderTooltipAnchor::Props{o.preferred, o.gap}, kids);
  }

 private:
  void arm() {
    _timer = base::Timer::once(view().o.waitMs, [this] {
      if (mounted()) show();
    });
  }

  // Shown in the outermost navigator's overlay, so no clipping ancestor cuts it and no neighbour
  // painted later covers it.
  void show() {
    NavigatorState* nav = Navigator::maybeOf(context());
    const std::optional<Rect> anchor = context().rect();
    if (!nav || !anchor || view().o.message.empty()) return setState([&] { _shown = true; });
    while (nav->parent()) nav = nav->parent();
    _anchor = *anchor;
    _entry = std::make_shared<OverlayEntry>([this, alive = _alive.guard()](Context&) -> Ref {
      if (!alive) return Nothing();
      const TooltipOptions& o = view().o;
      return make<RenderView<RenderTooltipLayer>>(RenderTooltipLayer::Props{_anchor, o.preferred, o.gap},
                                                  Refs{ExcludeSemantics(bubble(o.message))});
    });
    nav->insertOverlay(_entry);
    _shown = true;
  }

  void removeEntry() {
    if (_entry) _entry->remove();
    _entry.reset();
  }

  void hide() {
    _timer.cancel();
    removeEntry();
    if (_shown && mounted()) setState([&] { _shown = false; });
  }

  bool _shown = false;
  Rect _anchor;
  std::shared_ptr<OverlayEntry> _entry;
  base::Timer _timer;
  base::Subscription _downs;
  base::AliveFlag _alive;
};

std::unique_ptr<StateBase> TooltipView::createState() const { return std::make_unique<TooltipState>(); }

}  // namespace

Ref Tooltip(TooltipOptions o, Ref child) { return make<TooltipView>(std::move(o), std::move(child)); }

}  // namespace ui
