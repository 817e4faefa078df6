// LayoutBuilder: its child is built during layout, from the constraints it receives.
#include "ui/element.h"
#include "ui/layout.h"
#include "ui/render_view.h"
#include "ui/stage.h"
#include "ui/view_error.h"

namespace ui {

namespace {

using LayoutBuildFn = std::function<Ref(Context&, const Constraints&)>;

class LayoutBuilderElement;

struct RenderLayoutBuilder final : RenderBox {
  bool paintsOnlyChildren() const override { return true; }
  explicit RenderLayoutBuilder(LayoutBuilderElement* e) : _owner(e) {}
  void performLayout() override;
  LayoutBuilderElement* _owner;
  // The constraints of the last build; together with _rebuild they decide whether a layout runs
  // the builder again.
  std::optional<Constraints> _built;
  bool _rebuild = true;
};

class LayoutBuilderView final : public View {
 public:
  explicit LayoutBuilderView(LayoutBuildFn b) : builder(std::move(b)) {}
  const LayoutBuildFn builder;
  std::unique_ptr<Element> createElement() const override;
};

class LayoutBuilderElement final : public RenderElement {
 public:
  // Runs in the middle of the layout. The relinks are flushed at once so that performLayout, which
  // asks for its child right after this, finds the new render box.
  void buildFor(const Constraints& c) {
    const auto& v = static_cast<const LayoutBuilderView&>(*_view);
    _views = {buildContained(v, [&] { return v.builder(*this, c); })};
    _children = updateChildren(std::move(_children), _views);
    relink();
    if (_stage) _stage->flushRelinks();
  }

 protected:
  std::unique_ptr<RenderBox> createRenderBox() override { return std::make_unique<RenderLayoutBuilder>(this); }
  void updateRenderBox(RenderBox& box) override { requestRebuild(box); }
  const Refs& childViews() const override { return _views; }
  // Nothing is built here, because the constraints are known only in layout. The request is left
  // on the render box, if there is one yet.
  void performRebuild() override {
    if (_box) requestRebuild(*_box);
  }

 private:
  static void requestRebuild(RenderBox& box) {
    static_cast<RenderLayoutBuilder&>(box)._rebuild = true;
    // A screen built here rebuilds on every change; only what changes under it is damaged.
    box.markNeedsRelayout();
  }
  Refs _views;
};

std::unique_ptr<Element> LayoutBuilderView::createElement() const { return std::make_unique<LayoutBuilderElement>(); }

void RenderLayoutBuilder::performLayout() {
  // A layout with unchanged constraints and no request keeps the child it has; a window going from
  // 700 to 500 wide builds again.
  if (_rebuild || !_built || !(*_built == constraints())) {
    // Cleared before the build, so a request made while building survives for the next layout.
    _rebuild = false;
    _built = constraints();
    _owner->buildFor(constraints());
  }
  if (RenderBox* c = child()) {
    c->layout(constraints());
    positionChild(*c, {});
    setSize(constraints().constrain(c->size()));
  } else {
    // With no child the box shrinks to the least its parent allows.
    setSize(constraints().smallest());
  }
}

}  // namespace

Ref LayoutBuilder(LayoutBuildFn builder) { return make<LayoutBuilderView>(std::move(builder)); }

}  // namespace ui
