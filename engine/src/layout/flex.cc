// Rows and columns: fixed children first, the free space shared by flex, then alignment.
#include <cmath>

#include "ui/element.h"
#include "ui/layout.h"
#include "ui/paint_order.h"
#include "ui/render_view.h"

namespace ui {

namespace {

// Lays its children out along one axis in three passes: fixed children and shares of the free
// space, then the cross size, then positions. The helpers below turn main and cross extents into
// widths and heights, so one algorithm serves rows and columns.
struct RenderFlex final : RenderBox {
  bool paintsOnlyChildren() const override { return true; }
  struct Props {
    Axis axis = Axis::horizontal;
    FlexOptions o;
    PaintOrder order = PaintOrder::forward;
    bool operator==(const Props& x) const {
      return axis == x.axis && o.mainAxis == x.o.mainAxis && o.crossAxis == x.o.crossAxis &&
             o.mainAxisSize == x.o.mainAxisSize && o.spacing == x.o.spacing && order == x.order;
    }
  };
  explicit RenderFlex(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    Props laidOutAlike = p;
    laidOutAlike.order = _p.order;
    if (assignChanged(_p, p)) laidOutAlike == _p ? markNeedsPaint() : markNeedsLayout();
  }
  void paint(PaintContext& cx, Offset offset) override {
    if (_p.order == PaintOrder::forward) return RenderBox::paint(cx, offset);
    const auto& kids = children();
    // Walking from last to first paints the first child last, so it ends up on top. Offsets come
    // from the layout and are the same in either order.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) cx.paintChild(**it, offset + (*it)->parentData.offset);
  }

  bool horizontal() const { return _p.axis == Axis::horizontal; }
  double mainOf(Size s) const { return horizontal() ? s.width : s.height; }
  double crossOf(Size s) const { return horizontal() ? s.height : s.width; }
  Size sizeOf(double main, double cross) const { return horizontal() ? Size{main, cross} : Size{cross, main}; }
  Offset offsetOf(double main, double cross) const { return horizontal() ? Offset{main, cross} : Offset{cross, main}; }

  Constraints childConstraints(double minMain, double maxMain, double maxCross, bool stretch) const {
    double minCross = stretch ? maxCross : 0;
    return horizontal() ? Constraints{minMain, maxMain, minCross, maxCross}
                        : Constraints{minCross, maxCross, minMain, maxMain};
  }

  void performLayout() override {
    const Constraints& c = constraints();
    const double maxMain = horizontal() ? c.maxWidth : c.maxHeight;
    const double maxCross = horizontal() ? c.maxHeight : c.maxWidth;
    const bool bounded = std::isfinite(maxMain);
    // Stretching under an unbounded cross axis would give children an infinite minimum, so it is
    // dropped there and they keep their own cross size.
    const bool stretch = _p.o.crossAxis == CrossAxisAlignment::stretch && std::isfinite(maxCross);
    const auto& kids = children();
    // Spacing lies between children, so n children have n - 1 gaps. The empty case is split off
    // because size() - 1 would wrap around at zero.
    const double spacing = kids.empty() ? 0 : _p.o.spacing * double(kids.size() - 1);

    double allocated = spacing;
    int totalFlex = 0;
    for (RenderBox* k : kids) {
      // Without a bound on the main axis there is no free space to share, so a flexible child is
      // then laid out like a fixed one.
      if (k->parentData.flex > 0 && bounded) {
        totalFlex += k->parentData.flex;
        continue;
      }
      // Fixed children get no main limit, so together they can take more than maxMain. The free
      // space is then clamped to zero below.
      k->layout(childConstraints(0, kInfinity, maxCross, stretch));
      allocated += mainOf(k->size());
    }
    if (totalFlex > 0) {
      // For a width of 400, a fixed child of 100 and flex factors 1 and 3, free is 300 and perFlex
      // 75, which gives shares of 75 and 225.
      const double free = std::max(0.0, maxMain - allocated);
      double perFlex = free / totalFlex;
      for (RenderBox* k : kids) {
        if (k->parentData.flex <= 0) continue;
        double space = perFlex * k->parentData.flex;
        bool tight = k->parentData.fit == FlexFit::tight;
        // A tight child must fill its share, a loose one may be smaller. What a loose child leaves
        // is not handed to its siblings, as perFlex is already settled; it stays in the remaining
        // space used for alignment.
        k->layout(childConstraints(tight ? space : 0, space, maxCross, stretch));
        allocated += mainOf(k->size());
      }
    }

    // Cross size, with baselines when aligning by them.
    double crossSize = 0, maxAbove = 0, maxBelow = 0;
    // Baselines are horizontal lines, so a column asked to align by them places its children at
    // cross offset 0 instead.
    const bool byBaseline = _p.o.crossAxis == CrossAxisAlignment::baseline && horizontal();
    for (RenderBox* k : kids) {
      if (byBaseline) {
        // A child without a baseline counts as standing on the line with its bottom edge.
        double b = k->baseline().value_or(k->size().height);
        maxAbove = std::max(maxAbove, b);
        maxBelow = std::max(maxBelow, k->size().height - b);
      } else {
        crossSize = std::max(crossSize, crossOf(k->size()));
      }
    }
    // The highest rise and the deepest drop may come from different children. Heights 40 and 30
    // with baselines at 30 and 10 give 30 above and 20 below, so 50, more than either child.
    if (byBaseline) crossSize = maxAbove + maxBelow;
    if (stretch) crossSize = maxCross;

    double mainSize = (_p.o.mainAxisSize == MainAxisSize::max && bounded) ? maxMain : allocated;
    Size s = c.constrain(sizeOf(mainSize, crossSize));
    setSize(s);
    // The constraints may have changed the wished size, so alignment works from the size really
    // taken.
    mainSize = mainOf(s);
    crossSize = crossOf(s);

    // When the children overflow, this is zero rather than negative, so they start at the leading
    // edge and run past the far one.
    const double remaining = std::max(0.0, mainSize - allocated);
    const std::size_t n = kids.size();
    double lead = 0, between = _p.o.spacing;
    switch (_p.o.mainAxis) {
      case MainAxisAlignment::start:
        break;
      case MainAxisAlignment::end:
        lead = remaining;
        break;
      case MainAxisAlignment::center:
        lead = remaining / 2;
        break;
      case MainAxisAlignment::spaceBetween:
        // Three children of 100 in 400 leave 100, so 50 goes into each of the two gaps. A single
        // child has no gap and stays at the start.
        between += n > 1 ? remaining / double(n - 1) : 0;
        break;
      case MainAxisAlignment::spaceAround:
        // Each child gets half a portion on both sides: two children of 100 in 400 leave 200,
        // giving a lead of 50 and 100 between them.
        lead = n ? remaining / double(n) / 2 : 0;
        between += n ? remaining / double(n) : 0;
        break;
      case MainAxisAlignment::spaceEvenly:
        // The ends count as spaces too, so 200 left around two children makes three spaces of
        // 66.7. Even with no children the divisor is 1.
        lead = remaining / double(n + 1);
        between += remaining / double(n + 1);
        break;
    }
    double pos = lead;
    for (RenderBox* k : kids) {
      double cross = 0;
      const double kc = crossOf(k->size());
      switch (_p.o.crossAxis) {
        case CrossAxisAlignment::start:
        case CrossAxisAlignment::stretch:
          break;
        case CrossAxisAlignment::end:
          cross = crossSize - kc;
          break;
        case CrossAxisAlignment::center:
          cross = (crossSize - kc) / 2;
          break;
        case CrossAxisAlignment::baseline:
          cross = byBaseline ? maxAbove - k->baseline().value_or(k->size().height) : 0;
          break;
      }
      positionChild(*k, offsetOf(pos, cross));
      pos += mainOf(k->size()) + between;
    }
  }

  std::optional<double> baseline() const override {
    // The first child that reports a baseline speaks for the whole box. Its offset is added, so
    // the children must have been positioned before this is asked.
    for (RenderBox* k : children()) {
      if (auto b = k->baseline()) return *b + k->parentData.offset.y;
    }
    return std::nullopt;
  }

  // Extent is the size given on the other axis. Along the main axis the children's own intrinsic
  // sizes are added up, flexible ones included, without regard to their flex factors.
  double intrinsic(bool mainAxis, bool maxi, double extent) const {
    if (!mainAxis) return crossIntrinsic(maxi, extent);
    double total = _p.o.spacing * double(children().empty() ? 0 : children().size() - 1);
    for (RenderBox* k : children()) {
      total += horizontal() ? (maxi ? k->maxIntrinsicWidth(extent) : k->minIntrinsicWidth(extent))
                            : (maxi ? k->maxIntrinsicHeight(extent) : k->minIntrinsicHeight(extent));
    }
    return total;
  }

  // The cross size for a main extent. Flexible children are measured at the share of it that a
  // layout gives them (what the fixed ones leave), so text that wraps in a share counts its lines.
  double crossIntrinsic(bool maxi, double extent) const {
    auto cross = [&](RenderBox* k, double main) {
      return horizontal() ? (maxi ? k->maxIntrinsicHeight(main) : k->minIntrinsicHeight(main))
                          : (maxi ? k->maxIntrinsicWidth(main) : k->minIntrinsicWidth(main));
    };
    const auto& kids = children();
    double fixed = _p.o.spacing * double(kids.empty() ? 0 : kids.size() - 1), best = 0;
    int totalFlex = 0;
    for (RenderBox* k : kids) {
      if (k->parentData.flex > 0 && std::isfinite(extent)) {
        totalFlex += k->parentData.flex;
        continue;
      }
      // Fixed children are measured with no main limit, just as performLayout lays them out, so
      // their cross size is the unwrapped one.
      fixed += horizontal() ? k->maxIntrinsicWidth(kInfinity) : k->maxIntrinsicHeight(kInfinity);
      best = std::max(best, cross(k, kInfinity));
    }
    if (totalFlex == 0) return best;
    // With an extent of 340, 40 fixed and flex 1 and 2, perFlex is 100 and the children are
    // measured at 100 and 200. If the fixed ones already exceed the extent, the shares are zero.
    const double perFlex = std::max(0.0, extent - fixed) / totalFlex;
    for (RenderBox* k : kids) {
      if (k->parentData.flex > 0) best = std::max(best, cross(k, perFlex * k->parentData.flex));
    }
    return best;
  }
  // Width is the main axis of a row and the cross axis of a column, and height the reverse, hence
  // the negation in the two height methods.
  double minIntrinsicWidth(double h) const override { return intrinsic(horizontal(), false, h); }
  double maxIntrinsicWidth(double h) const override { return intrinsic(horizontal(), true, h); }
  double minIntrinsicHeight(double w) const override { return intrinsic(!horizontal(), false, w); }
  double maxIntrinsicHeight(double w) const override { return intrinsic(!horizontal(), true, w); }

  Props _p;
};

// Empty space along the axis of the flex that holds it. It adds nothing to the cross size there.
struct RenderGap final : RenderBox {
  bool paintsOnlyChildren() const override { return true; }
  struct Props {
    double size = 0;
    bool operator==(const Props&) const = default;
  };
  explicit RenderGap(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsLayout();
  }
  std::optional<Axis> axis() const {
    // Only the direct parent is looked at. Under another kind of box there is no axis, and the gap
    // then takes its size in both directions.
    if (auto* f = dynamic_cast<const RenderFlex*>(parent())) return f->_p.axis;
    return std::nullopt;
  }
  void performLayout() override {
    auto a = axis();
    double w = a == Axis::vertical ? 0 : _p.size, h = a == Axis::horizontal ? 0 : _p.size;
    setSize(constraints().constrain({w, h}));
  }
  double minIntrinsicWidth(double) const override { return axis() == Axis::vertical ? 0 : _p.size; }
  double maxIntrinsicWidth(double) const override { return axis() == Axis::vertical ? 0 : _p.size; }
  double minIntrinsicHeight(double) const override { return axis() == Axis::horizontal ? 0 : _p.size; }
  double maxIntrinsicHeight(double) const override { return axis() == Axis::horizontal ? 0 : _p.size; }
  Props _p;
};

// Carries the flex factor and fit to the render child's parent data, where RenderFlex reads them.
// It does no sizing itself.
class FlexChildView final : public ParentDataView {
 public:
  FlexChildView(Ref child, int flex, FlexFit fit) : ParentDataView(std::move(child)), _flex(flex), _fit(fit) {}
  void apply(ParentData& d) const override {
    d.flex = _flex;
    d.fit = _fit;
  }

 private:
  int _flex;
  FlexFit _fit;
};

}  // namespace

Ref Flex(Axis axis, FlexOptions o, Refs children) {
  return make<RenderView<RenderFlex>>(RenderFlex::Props{axis, o}, std::move(children));
}
Ref Row(Refs children) { return Flex(Axis::horizontal, {}, std::move(children)); }
Ref Row(FlexOptions o, Refs children) { return Flex(Axis::horizontal, o, std::move(children)); }
Ref Column(Refs children) { return Flex(Axis::vertical, {}, std::move(children)); }
Ref Column(FlexOptions o, Refs children) { return Flex(Axis::vertical, o, std::move(children)); }
Ref Column(FlexOptions o, PaintOrder order, Refs children) {
  return make<RenderView<RenderFlex>>(RenderFlex::Props{Axis::vertical, o, order}, std::move(children));
}
// A null child is replaced by an empty view, so the wrapper has something to hold.
Ref Expanded(Ref child, int flex) { return make<FlexChildView>(child ? child : Nothing(), flex, FlexFit::tight); }
Ref Flexible(Ref child, int flex, FlexFit fit) { return make<FlexChildView>(child ? child : Nothing(), flex, fit); }
// The tight fit stretches this zero-sized box along the main axis to its whole share, while it
// adds nothing across.
Ref Spacer(int flex) { return Expanded(Sized({.width = 0, .height = 0}), flex); }
Ref Gap(double size) { return make<RenderView<RenderGap>>(RenderGap::Props{size}); }

}  // namespace ui
