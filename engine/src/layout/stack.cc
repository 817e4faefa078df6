// Stacks (positioned children and fit), indexed stacks and wrap runs.
#include <cmath>

#include "ui/element.h"
#include "ui/layout.h"
#include "ui/render_view.h"

namespace ui {

namespace {

// Lays out, paints and hit-tests two kinds of multi-child box, and offers the factory functions
// that build them. The factories pack options into a Props value and hand it with the children to
// a RenderView; PositionedView instead writes its edges and sizes into a child's ParentData, which
// the stack reads back during layout. Stack layout first sizes the box from its non-positioned
// children, then places the positioned ones against that size. An optional index turns the same
// box into one that lays out all children but shows one. Wrap layout gathers children into runs,
// then spreads the spare space within and between them.
struct RenderStack final : RenderBox {
  struct Props {
    StackOptions o;
    std::optional<int> index;  // an indexed stack shows only this child
    // Each option that layout or painting reads has to take part here, or a change to it alone
    // compares as equal.
    bool operator==(const Props& x) const {
      return o.alignment == x.o.alignment && o.fit == x.o.fit && o.clip == x.o.clip && index == x.index;
    }
  };
  explicit RenderStack(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsLayout();
  }
  bool shown(std::size_t i) const { return !_p.index || int(i) == *_p.index; }
  // An index outside the child list matches no child; a negative one becomes a huge unsigned value
  // and fails the same bounds test.
  bool childHasSemantics(const RenderBox& child) const override {
    if (!_p.index) return true;
    const auto& kids = children();
    return std::size_t(*_p.index) < kids.size() && kids[*_p.index] == &child;
  }

  void performLayout() override {
    const Constraints& c = constraints();
    Constraints nonPositioned = c.loosen();
    if (_p.o.fit == StackFit::expand) nonPositioned = Constraints::tight(c.biggest());
    if (_p.o.fit == StackFit::passthrough) nonPositioned = c;
    double w = c.minWidth, h = c.minHeight;
    bool any = false;
    for (RenderBox* k : children()) {
      // With an index set, positioned children are laid out here too and their edges are ignored.
      // The hidden children count towards the size as well, so switching the index does not by
      // itself resize the box.
      if (k->parentData.isPositioned() && !_p.index) continue;
      k->layout(nonPositioned);
      any = true;
      w = std::max(w, k->size().width);
      h = std::max(h, k->size().height);
    }
    // With no child measured in the first pass, the stack takes the largest size allowed.
    Size s = any ? c.constrain({w, h}) : c.biggest();
    // That largest size can be infinite when the parent sets no upper bound, so the box falls back
    // to the measured extent, or to zero raised to the minimum.
    if (!std::isfinite(s.width) || !std::isfinite(s.height)) s = c.constrain({any ? w : 0, any ? h : 0});
    setSize(s);
    for (RenderBox* k : children()) {
      const ParentData& d = k->parentData;
      if (!d.isPositioned() || _p.index) {
        positionChild(*k, _p.o.alignment.inscribe(s, k->size()));
        continue;
      }
      Constraints kc;
      // Opposite edges win over an explicit width: in a stack 200 wide, left 20 and right 30 force
      // the child to 150. Edges that overlap give zero, not a negative width.
      if (d.left && d.right) {
        kc.minWidth = kc.maxWidth = std::max(0.0, s.width - *d.left - *d.right);
      } else if (d.width) {
        kc.minWidth = kc.maxWidth = *d.width;
      }
      if (d.top && d.bottom) {
        kc.minHeight = kc.maxHeight = std::max(0.0, s.height - *d.top - *d.bottom);
      } else if (d.height) {
        kc.minHeight = kc.maxHeight = *d.height;
      }
      k->layout(kc);
      // Alignment supplies the position on any axis with no edge set; the edges below override it
      // one axis at a time.
      Offset at = _p.o.alignment.inscribe(s, k->size());
      if (d.left) {
        at.x = *d.left;
      } else if (d.right) {
        // The right edge needs the child's measured width, so this must follow its layout: 200
        // wide, right 30 and child 50 give x = 120. When both edges are set, left decides.
        at.x = s.width - *d.right - k->size().width;
      }
      if (d.top) {
        at.y = *d.top;
      } else if (d.bottom) {
        at.y = s.height - *d.bottom - k->size().height;
      }
      positionChild(*k, at);
    }
  }
  void paint(PaintContext& cx, Offset offset) override {
    cairo_t* cr = cx.cr();
    if (_p.o.clip) {
      // Save and restore test the same flag, so they stay paired and the clip does not reach
      // whatever is painted after this box.
      cairo_save(cr);
      cairo_rectangle(cr, offset.x, offset.y, size().width, size().height);
      cairo_clip(cr);
    }
    for (std::size_t i = 0; i < children().size(); ++i) {
      if (shown(i)) cx.paintChild(*children()[i], offset + children()[i]->parentData.offset);
    }
    if (_p.o.clip) cairo_restore(cr);
  }
  bool clipsChildren() const override { return _p.o.clip; }
  bool paintsOnlyChildren() const override { return !_p.index; }
  // Walks backwards through the paint order so the topmost child gets the first chance. Testing i
  // before decrementing it keeps the unsigned index from wrapping, even with no children.
  bool hitTestChildren(HitTestResult& r, Offset p) override {
    for (std::size_t i = children().size(); i-- > 0;) {
      RenderBox* k = children()[i];
      if (shown(i) && k->hitTest(r, p - k->parentData.offset)) return true;
    }
    return false;
  }
  double maxIntrinsicHeight(double w) const override {
    double h = 0;
    for (RenderBox* k : children()) {
      if (!k->parentData.isPositioned()) h = std::max(h, k->maxIntrinsicHeight(w));
    }
    return h;
  }
  double minIntrinsicHeight(double w) const override { return maxIntrinsicHeight(w); }
  double maxIntrinsicWidth(double h) const override {
    double w = 0;
    for (RenderBox* k : children()) {
      if (!k->parentData.isPositioned()) w = std::max(w, k->maxIntrinsicWidth(h));
    }
    return w;
  }
  double minIntrinsicWidth(double h) const override { return maxIntrinsicWidth(h); }
  Props _p;
};

class PositionedView final : public ParentDataView {
 public:
  PositionedView(Ref child, PositionedOptions o) : ParentDataView(std::move(child)), _o(o) {}
  // Copies unset values too, so an edge dropped from the options also clears the one stored
  // earlier.
  void apply(ParentData& d) const override {
    d.left = _o.left, d.top = _o.top, d.right = _o.right, d.bottom = _o.bottom;
    d.width = _o.width, d.height = _o.height;
  }

 private:
  PositionedOptions _o;
};

// ---- wrap

struct RenderWrap final : RenderBox {
  struct Props {
    WrapOptions o;
    bool operator==(const Props& x) const {
      return o.direction == x.o.direction && o.spacing == x.o.spacing && o.runSpacing == x.o.runSpacing &&
             o.alignment == x.o.alignment && o.runAlignment == x.o.runAlignment && o.crossAxis == x.o.crossAxis;
    }
  };
  explicit RenderWrap(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsLayout();
  }
  bool horizontal() const { return _p.o.direction == Axis::horizontal; }
  double mainOf(Size s) const { return horizontal() ? s.width : s.height; }
  double crossOf(Size s) const { return horizontal() ? s.height : s.width; }

  // Splits free space into a lead before the first item and an extra gap between neighbours, which
  // callers add on top of the fixed spacing. With free 60 and three items, spaceBetween gives gaps
  // of 30, spaceAround a lead of 10 and gaps of 20, and spaceEvenly 15 for both.
  static void distribute(WrapAlignment a, double free, std::size_t n, double& lead, double& between) {
    lead = 0, between = 0;
    switch (a) {
      case WrapAlignment::start:
        break;
      case WrapAlignment::end:
        lead = free;
        break;
      case WrapAlignment::center:
        lead = free / 2;
        break;
      case WrapAlignment::spaceBetween:
        // The n > 1 test avoids dividing by zero for one item, which then sits at the start, and
        // unsigned wrap-around for none.
        between = n > 1 ? free / double(n - 1) : 0;
        break;
      case WrapAlignment::spaceAround:
        between = n ? free / double(n) : 0;
        lead = between / 2;
        break;
      case WrapAlignment::spaceEvenly:
        between = free / double(n + 1);
        lead = between;
        break;
    }
  }

  void performLayout() override {
    const Constraints& c = constraints();
    const double maxMain = horizontal() ? c.maxWidth : c.maxHeight;
    // Children are capped along the main axis but unbounded across it, and have no minimum on
    // either.
    Constraints kc =
        horizontal() ? Constraints{0, c.maxWidth, 0, kInfinity} : Constraints{0, kInfinity, 0, c.maxHeight};
    struct Run {
      std::size_t first, count;
      double main, cross;
    };
    std::vector<Run> runs;
    Run cur{0, 0, 0, 0};
    const auto& kids = children();
    for (std::size_t i = 0; i < kids.size(); ++i) {
      kids[i]->layout(kc);
      double m = mainOf(kids[i]->size());
      // A run closes only once it holds a child, so an oversized child gets a run of its own and
      // no empty run is stored. With a limit of 100, spacing 10 and three children of 40, the
      // first two use 90; the third would make 140 and starts a new run. The small tolerance keeps
      // rounding error from breaking a run that fits exactly.
      if (cur.count > 0 && cur.main + _p.o.spacing + m > maxMain + 1e-9) {
        runs.push_back(cur);
        cur = {i, 0, 0, 0};
      }
      cur.main += (cur.count ? _p.o.spacing : 0) + m;
      cur.cross = std::max(cur.cross, crossOf(kids[i]->size()));
      cur.count++;
    }
    // The loop stores a run only when the next one begins, so the last is added here; without
    // children there is none.
    if (cur.count) runs.push_back(cur);
    double mainSize = 0, crossSize = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
      mainSize = std::max(mainSize, runs[r].main);
      crossSize += runs[r].cross + (r ? _p.o.runSpacing : 0);
    }
    Size s = c.constrain(horizontal() ? Size{mainSize, crossSize} : Size{crossSize, mainSize});
    setSize(s);
    const double fullMain = mainOf(s), fullCross = crossOf(s);
    double runLead, runBetween;
    // The constrained size can be smaller than the content. Clamping to zero then keeps the runs
    // starting at the origin instead of at a negative lead.
    distribute(_p.o.runAlignment, std::max(0.0, fullCross - crossSize), runs.size(), runLead, runBetween);
    double crossPos = runLead;
    for (const Run& run : runs) {
      double lead, between;
      distribute(_p.o.alignment, std::max(0.0, fullMain - run.main), run.count, lead, between);
      double mainPos = lead;
      for (std::size_t i = run.first; i < run.first + run.count; ++i) {
        RenderBox* k = kids[i];
        double kcross = crossOf(k->size()), inRun = 0;
        // Offsets are measured against this run's own cross extent, not the whole box. Other
        // crossAxis values leave the child at the run's start without stretching it.
        if (_p.o.crossAxis == CrossAxisAlignment::end) inRun = run.cross - kcross;
        if (_p.o.crossAxis == CrossAxisAlignment::center) inRun = (run.cross - kcross) / 2;
        Offset at = horizontal() ? Offset{mainPos, crossPos + inRun} : Offset{crossPos + inRun, mainPos};
        positionChild(*k, at);
        // Spacing is also added after the last child, harmlessly, because mainPos starts afresh
        // for each run.
        mainPos += mainOf(k->size()) + _p.o.spacing + between;
      }
      crossPos += run.cross + _p.o.runSpacing + runBetween;
    }
  }
  Props _p;
};

}  // namespace

Ref Stack(Refs children) { return Stack({}, std::move(children)); }
Ref Stack(StackOptions o, Refs children) {
  return make<RenderView<RenderStack>>(RenderStack::Props{o, std::nullopt}, std::move(children));
}
// A null child is replaced by Nothing(), so the view always wraps an element.
Ref Positioned(PositionedOptions o, Ref child) { return make<PositionedView>(child ? child : Nothing(), o); }
Ref PositionedFill(Ref child, double inset) {
  // Setting all four edges fixes both dimensions: an inset of 10 in a 200 by 100 stack gives a
  // child of 180 by 80.
  return Positioned({.left = inset, .top = inset, .right = inset, .bottom = inset}, std::move(child));
}
Ref IndexedStack(int index, Refs children, Alignment alignment) {
  return make<RenderView<RenderStack>>(RenderStack::Props{{.alignment = alignment}, index}, std::move(children));
}
Ref Wrap(WrapOptions o, Refs children) {
  return make<RenderView<RenderWrap>>(RenderWrap::Props{o}, std::move(children));
}

}  // namespace ui
