// The shown child is the first; those that went follow it until the idle turns unmount them, one
// a step, the last to go first. Held, the one coming stands second, laid out but hidden.
#include "ui/handover.h"

#include <algorithm>
#include <optional>

#include "base/async/alive.h"
#include "base/observe/subscription.h"
#include "ui/built_in_turns.h"
#include "ui/element.h"
#include "ui/focus/focus.h"
#include "ui/idle_work.h"
#include "ui/stage.h"

namespace ui {

namespace {

class HandoverView : public View {
 public:
  HandoverView(Ref child, bool holds) : child(std::move(child)), holds(holds) {}
  const Ref child;
  const bool holds;
  std::unique_ptr<Element> createElement() const override;
};
// Of its own type: an element never turns from one kind into the other.
class HoldingHandoverView final : public HandoverView {
 public:
  explicit HoldingHandoverView(Ref child) : HandoverView(std::move(child), true) {}
};

// One held child: hidden, it is laid out as it will show, out of the keys' reach, and once
// `ahead` a layer painted ahead between frames.
class HeldSlot final : public View {
 public:
  HeldSlot(Ref child, bool hidden, bool ahead = false) : child(std::move(child)), hidden(hidden), ahead(ahead) {}
  const Ref child;
  const bool hidden, ahead;
  std::unique_ptr<Element> createElement() const override {
    return std::make_unique<ProxyElement>([](const View& v) {
      const auto& s = static_cast<const HeldSlot&>(v);
      return UnseenPaintedAhead(s.hidden, ExcludeFocus(s.child, s.hidden), s.ahead);
    });
  }
};

const Ref& heldChild(const View& v) { return static_cast<const HeldSlot&>(v).child; }
const Ref& heldChild(const Element& e) { return heldChild(*e.viewRef()); }
// The element of a slot's child, below the slot's own wrappers.
Element& heldElement(Element& slot) {
  Element* e = &slot;
  while (e && e->viewRef() != heldChild(slot)) {
    Element* below = nullptr;
    e->visitChildren([&](Element& c) { below = &c; });
    e = below;
  }
  return e ? *e : slot;
}

// Only the first child counts; a second one coming is laid out beside it, left unpainted by the
// frames. The others keep the sizes they had, so no search for opaque cover may look through
// this box at them.
struct RenderHandover final : RenderBox {
  bool coming = false;
  RenderBox* comingBox() const { return coming && children().size() > 1 ? children()[1] : nullptr; }
  bool paintsOnlyChildren() const override { return true; }
  bool passesChildrenThrough() const override { return false; }
  void performLayout() override {
    layoutChildAndTakeSize(constraints());
    if (RenderBox* c = comingBox()) {
      c->layout(constraints());
      positionChild(*c, {});
    }
  }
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
    _arriving.reset();
    _settling.reset();
    RenderElement::unmount();
  }
  // The children that went (or come) are neither shown nor reached.
  bool childTakesFocus(const Element& child) const override { return &child == _children.front().get(); }

 protected:
  std::unique_ptr<RenderBox> createRenderBox() override { return std::make_unique<RenderHandover>(); }
  void updateRenderBox(RenderBox&) override { shownView(); }
  const Refs& childViews() const override { return _views; }

  std::vector<std::unique_ptr<Element>> reconcile(std::vector<std::unique_ptr<Element>> kids) override {
    if (holds() && !kids.empty()) return reconcileHeld(std::move(kids));
    const Ref next = _views.empty() ? nullptr : _views.front();
    if (kids.empty() || !next) return updateChildren(std::move(kids), _views);
    if (canUpdate(*kids.front()->viewRef(), *next)) {
      kids.front() = updateChild(std::move(kids.front()), next);
      return kids;
    }
    std::optional<FocusPlace> focus = focusPlaceBelow(*kids.front());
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
    if (focus && _stage) {
      // After the frame: the new child laid out, and its nodes told of the focus outside a build.
      _stage->scheduler().addPostFrameCallback(
          [this, shown = shown.get(), focus = std::move(*focus), alive = _alive.guard()] {
            if (alive && _children.front().get() == shown) focusAtPlace(focus, *shown);
          });
    }
    kids.insert(kids.begin(), std::move(shown));
    dropWhenIdle();
    return kids;
  }

 private:
  const HandoverView& handover() const { return static_cast<const HandoverView&>(*_view); }
  bool holds() const { return handover().holds; }
  void shownView() {
    const Ref& child = handover().child;
    if (holds())
      _views = {make<HeldSlot>(child ? child : Nothing(), false)};
    else
      _views = child ? Refs{child} : Refs{};
  }
  static void leave(Element& e, bool going) {
    if (RenderBox* b = firstRenderBox(e)) markGoing(*b, going);
  }
  RenderHandover& box() const { return static_cast<RenderHandover&>(*_box); }

  // ---- held: [shown, coming?, going...]
  std::vector<std::unique_ptr<Element>> reconcileHeld(std::vector<std::unique_ptr<Element>> kids) {
    const Ref next = heldChild(*_views.front());
    auto matches = [&](const Element& e) { return canUpdate(*heldChild(e), *next); };
    if (matches(*kids.front())) {
      kids.front() = updateChild(std::move(kids.front()), _views.front());
      stopComing(kids);
      return kids;
    }
    if (_comingMounted && matches(*kids[1])) {
      kids[1] = updateChild(std::move(kids[1]), make<HeldSlot>(next, true, _ahead));
      return kids;
    }
    if (_nextChild && canUpdate(*_nextChild, *next)) {
      _nextChild = next;
      return kids;
    }
    stopComing(kids);
    auto back = std::find_if(kids.begin() + 1, kids.end(), [&](auto& k) { return matches(*k); });
    if (back == kids.end()) {
      // Mounted and laid out in an idle turn, not in this frame.
      _nextChild = next;
      _arriving = IdleWork::post([this] {
        arrive();
        return false;
      });
      return kids;
    }
    std::unique_ptr<Element> coming = std::move(*back);
    kids.erase(back);
    leave(*coming, false);
    kids.insert(kids.begin() + 1, updateChild(std::move(coming), make<HeldSlot>(next, true)));
    beginComing();
    return kids;
  }
  // The one coming (or waiting to) goes, as the others that went.
  void stopComing(std::vector<std::unique_ptr<Element>>& kids) {
    _nextChild = nullptr;
    _arriving.reset();
    _settling.reset();
    if (!std::exchange(_comingMounted, false)) return;
    leave(*kids[1], true);
    box().coming = false;
    _box->markNeedsLayout();
    dropWhenIdle();
  }
  void beginComing() {
    _comingMounted = true;
    _ahead = false;
    box().coming = true;
    if (_stage) _stage->layOutAhead();
    settleComing();
  }
  // Waited for after it was laid out, so the waits its own parts began then end just before this
  // one: what they changed is built and laid out at once, before a frame could. Then it is painted
  // ahead into a layer (not before: boxes painted there and replaced as it built would damage the
  // window), and once that settles too, an idle turn shows it.
  void settleComing() {
    _settling = IdleWork::whenSettled([this] {
      if (_stage) _stage->layOutAhead();
      _ahead = true;
      _children[1] = updateChild(std::move(_children[1]), make<HeldSlot>(heldChild(*_children[1]), true, true));
      _settling = IdleWork::whenSettled([this] {
        _settling = IdleWork::post([this] {
          showComing();
          return false;
        });
      });
    });
  }
  void arrive() {
    const Ref next = std::exchange(_nextChild, nullptr);
    if (!next || !_stage) return;
    _children.insert(_children.begin() + 1, updateChild(nullptr, make<HeldSlot>(next, true)));
    relink();
    beginComing();
  }
  void showComing() {
    _settling.reset();
    _comingMounted = false;
    box().coming = false;
    std::unique_ptr<Element> shown = std::move(_children[1]);
    _children.erase(_children.begin() + 1);
    std::optional<FocusPlace> focus = focusPlaceBelow(heldElement(*_children.front()));
    leave(*_children.front(), true);
    shown = updateChild(std::move(shown), make<HeldSlot>(heldChild(*shown), false));
    _children.insert(_children.begin(), std::move(shown));
    relink();
    _box->markNeedsLayout();
    if (_stage) _stage->layOutAhead();
    if (focus) focusAtPlace(*focus, heldElement(*_children.front()));
    dropWhenIdle();
  }

  void dropWhenIdle() {
    if (_dropping) return;
    _dropping = IdleWork::post([this] { return dropOne(); });
  }
  bool dropOne() {
    const std::size_t kept = _comingMounted ? 2 : 1;
    if (_children.size() > kept) {
      _children.back()->unmount();
      _children.pop_back();
      relink();
      if (_stage) _stage->flushRelinks();
    }
    if (_children.size() > kept) return true;
    _dropping.reset();  // ends this work: touches nothing after
    return false;
  }

  Refs _views;
  base::Subscription _dropping, _arriving, _settling;
  Ref _nextChild;  // coming, not mounted yet
  bool _comingMounted = false, _ahead = false;
  base::AliveFlag _alive;
};

std::unique_ptr<Element> HandoverView::createElement() const { return std::make_unique<HandoverElement>(); }

}  // namespace

Ref Handover(Ref child) { return make<HandoverView>(std::move(child), false); }
Ref HandoverWhenReady(Ref child) { return make<HoldingHandoverView>(std::move(child)); }

}  // namespace ui
