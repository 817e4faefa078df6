// The shown child is the first; those that went follow it until the idle turns unmount them, one
// a step, the last to go first.
#include "ui/handover.h"

#include <algorithm>

#include "base/observe/subscription.h"
#include "ui/element.h"
#include "ui/idle_work.h"
#include "ui/stage.h"

namespace ui {

namespace {

class HandoverView final : public View {
 public:
  explicit HandoverView(Ref child) : child(std::move(child)) {}
  const Ref child;
  std::unique_ptr<Element> createElement() const override;
};

// Only the first child counts. The others keep the sizes they had, so no search for opaque
// cover may look through this box at them.
struct RenderHandover final : RenderBox {
  bool paintsOnlyChildren() const override { return true; }
  bool passesChildrenThrough() const override { return false; }
  void performLayout() override { layoutChildAndTakeSize(constraints()); }
  void paint(PaintContext& cx, Offset offset) override {
    if (RenderBox* c = child()) cx.paintChild(*c, offset + c->parentData.offset);
  }
  bool hitTestChildren(HitTestResult& r, Offset p) override {
    RenderBox* c = child();
    return c && c->hitTest(r, {p.x - c->parentData.offset.x, p.y - c->parentData.offset.y});
  }
  bool childHasSemantics(const RenderBox& c) const override { return &c == child(); }
};

class HandoverElement final : public RenderElement {
 public:
  void mount(Element* parent, Stage* stage) override {
    shownView();
    RenderElement::mount(parent, stage);
  }
  void unmount() override {
    _dropping.reset();
    RenderElement::unmount();
  }
  // The children that went are neither shown nor reached.
  bool childTakesFocus(const Element& child) const override { return &child == _children.front().get(); }

 protected:
  std::unique_ptr<RenderBox> createRenderBox() override { return std::make_unique<RenderHandover>(); }
  void updateRenderBox(RenderBox&) override { shownView(); }
  const Refs& childViews() const override { return _views; }

  std::vector<std::unique_ptr<Element>> reconcile(std::vector<std::unique_ptr<Element>> kids) override {
    const Ref next = _views.empty() ? nullptr : _views.front();
    if (kids.empty() || !next) return updateChildren(std::move(kids), _views);
    if (canUpdate(*kids.front()->viewRef(), *next)) {
      kids.front() = updateChild(std::move(kids.front()), next);
      return kids;
    }
    leave(*kids.front(), true);
    auto back = std::find_if(kids.begin() + 1, kids.end(), [&](auto& k) { return canUpdate(*k->viewRef(), *next); });
    std::unique_ptr<Element> shown;
    if (back != kids.end()) {
      shown = std::move(*back);
      kids.erase(back);
      leave(*shown, false);
      shown = updateChild(std::move(shown), next);
    } else {
      shown = updateChild(nullptr, next);
    }
    kids.insert(kids.begin(), std::move(shown));
    dropWhenIdle();
    return kids;
  }

 private:
  void shownView() {
    const Ref& child = static_cast<const HandoverView&>(*_view).child;
    _views = child ? Refs{child} : Refs{};
  }
  static void leave(Element& e, bool going) {
    if (RenderBox* b = firstRenderBox(e)) markGoing(*b, going);
  }
  void dropWhenIdle() {
    if (_dropping) return;
    _dropping = IdleWork::post([this] { return dropOne(); });
  }
  bool dropOne() {
    if (_children.size() > 1) {
      _children.back()->unmount();
      _children.pop_back();
      relink();
      if (_stage) _stage->flushRelinks();
    }
    if (_children.size() > 1) return true;
    _dropping.reset();  // ends this work: touches nothing after
    return false;
  }

  Refs _views;
  base::Subscription _dropping;
};

std::unique_ptr<Element> HandoverView::createElement() const { return std::make_unique<HandoverElement>(); }

}  // namespace

Ref Handover(Ref child) { return make<HandoverView>(std::move(child)); }

}  // namespace ui
