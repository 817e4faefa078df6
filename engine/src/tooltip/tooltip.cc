#include "ui/tooltip/tooltip.h"

#include <algorithm>

#include "base/async/clock.h"
#include "ui/decoration.h"
#include "ui/input/input_hub.h"
#include "ui/input/pointer.h"
#include "ui/render_view.h"
#include "ui/semantics.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace ui {

namespace {

// The child, and the bubble placed outside it (painted over what is around, never hit).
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
    const Size b = bubble->size();
    double x = (size().width - b.width) / 2;
    const Offset origin = localToGlobal({0, 0});
    const Size window = stage() ? stage()->size() : Size{kInfinity, kInfinity};
    // Keep it inside the window sideways, and flip it when the preferred side has no room.
    x = std::clamp(x, 8 - origin.x, std::max(8 - origin.x, window.width - 8 - origin.x - b.width));
    const double below = size().height + _p.gap, above = -b.height - _p.gap;
    double y = _p.side == TooltipSide::below ? below : above;
    if (_p.side == TooltipSide::below && origin.y + below + b.height > window.height) y = above;
    if (_p.side == TooltipSide::above && origin.y + above < 0) y = below;
    positionChild(*bubble, {x, y});
  }
  bool hitTestChildren(HitTestResult& result, Offset position) override {
    return !children().empty() && children()[0]->hitTest(result, position);
  }
  Props _p;
};

class TooltipView final : public StatefulView {
 public:
  TooltipView(TooltipOptions o, Ref child) : o(std::move(o)), child(std::move(child)) {}
  std::unique_ptr<StateBase> createState() const override;
  const TooltipOptions o;
  const Ref child;
};

class TooltipState final : public State<TooltipView> {
 public:
  void dispose() override { _timer.cancel(); }
  void initState() override {
    _downs = context().stage().input().pointerDowns().connect([this](const PointerDetails&) { hide(); });
  }
  Ref build(Context&) override {
    const TooltipOptions& o = view().o;
    // A reader hears the message as part of what it wraps, not as the bubble.
    Refs kids{Semantics({.tooltip = o.message}, MouseRegion({.onEnter = [this](const PointerDetails&) { arm(); },
                                                             .onExit = [this](const PointerDetails&) { hide(); },
                                                             .behavior = HitBehavior::deferToChild},
                                                            view().child))};
    if (_shown && !o.message.empty()) {
      kids.push_back(ExcludeSemantics(
          Box({.padding = Insets::symmetric(8, 5), .decoration = {.color = Color(0xe6303033), .radius = 6}},
              Text(o.message, {.style = {.size = 12, .color = Color(0xfff5f2ea)}}))));
    }
    return make<RenderView<RenderTooltipAnchor>>(RenderTooltipAnchor::Props{o.preferred, o.gap}, kids);
  }

 private:
  void arm() {
    _timer = base::Timer::once(view().o.waitMs, [this] {
      if (mounted()) setState([&] { _shown = true; });
    });
  }
  void hide() {
    _timer.cancel();
    if (_shown && mounted()) setState([&] { _shown = false; });
  }
  bool _shown = false;
  base::Timer _timer;
  base::Subscription _downs;
};

std::unique_ptr<StateBase> TooltipView::createState() const { return std::make_unique<TooltipState>(); }

}  // namespace

Ref Tooltip(TooltipOptions o, Ref child) { return make<TooltipView>(std::move(o), std::move(child)); }

}  // namespace ui
