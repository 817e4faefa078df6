// A box whose delegate lays out its children by id.
#include "ui/custom_layout.h"

#include <cmath>
#include <stdexcept>
#include <typeinfo>

#include "ui/render_view.h"

namespace ui {

// An axis with no upper bound takes its minimum instead, since a box can't be infinitely large:
// width 0 to infinity and height 0 to 50 give 0 by 50.
Size MultiChildLayoutDelegate::sizeFor(const Constraints& constraints) const {
  Size s = constraints.biggest();
  if (!std::isfinite(s.width)) s.width = constraints.minWidth;
  if (!std::isfinite(s.height)) s.height = constraints.minHeight;
  return s;
}

namespace {

struct RenderCustomLayout final : RenderBox, MultiChildLayoutContext {
  struct Props {
    std::shared_ptr<const MultiChildLayoutDelegate> delegate;
    std::vector<std::string> ids;
    // A new delegate of the same type counts as the same unless it asks to lay out again.
    bool operator==(const Props& x) const {
      // A null delegate or differing ids end here in a plain comparison, so the typeid line below
      // has two real delegates to dereference.
      if (ids != x.ids || !delegate || !x.delegate) return ids == x.ids && delegate == x.delegate;
      if (delegate == x.delegate) return true;
      // The right-hand delegate is asked about the left-hand one, so the comparison isn't
      // symmetric and the order of operands matters.
      return typeid(*delegate) == typeid(*x.delegate) && !x.delegate->shouldRelayout(*delegate);
    }
  };
  explicit RenderCustomLayout(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsLayout();
    // Delegates that compare equal may still be different objects. Storing the newest makes a
    // later layout, whatever causes it, run with its data.
    _p.delegate = p.delegate;
  }

  RenderBox* childOf(const std::string& id) const {
    // Ids and children pair up by index, and both bounds are checked. With duplicate ids the first
    // match wins.
    for (std::size_t i = 0; i < _p.ids.size() && i < children().size(); ++i)
      if (_p.ids[i] == id) return children()[i];
    return nullptr;
  }
  bool hasChild(const std::string& id) const override { return childOf(id) != nullptr; }
  Size layoutChild(const std::string& id, const Constraints& constraints) override {
    RenderBox* k = childOf(id);
    // Laying out an unknown id has no size to return, so it throws, while positioning one is
    // ignored.
    if (!k) throw std::logic_error("no child with the id " + id);
    k->layout(constraints);
    return k->size();
  }
  void positionChild(const std::string& id, Offset offset) override {
    if (RenderBox* k = childOf(id)) RenderBox::positionChild(*k, offset);
  }

  void performLayout() override {
    const Size s = constraints().constrain(_p.delegate->sizeFor(constraints()));
    setSize(s);
    // Offsets start from zero on each layout, so a child the delegate leaves unpositioned doesn't
    // keep its earlier place.
    for (RenderBox* k : children()) RenderBox::positionChild(*k, {});
    _p.delegate->performLayout(*this, s);
  }
  Props _p;
};

}  // namespace

Ref CustomMultiChildLayout(std::shared_ptr<const MultiChildLayoutDelegate> delegate,
                           std::vector<std::pair<std::string, Ref>> children) {
  RenderCustomLayout::Props props{std::move(delegate), {}};
  Refs refs;
  for (auto& [id, child] : children) {
    props.ids.push_back(id);
    refs.push_back(std::move(child));
  }
  return make<RenderView<RenderCustomLayout>>(std::move(props), std::move(refs));
}

}  // namespace ui
