#include "route_focus.h"

#include "ui/element.h"
#include "ui/focus/focus.h"
#include "ui/stage.h"

namespace ui {
namespace {

class RouteFocusScopeView final : public StatefulView {
 public:
  RouteFocusScopeView(RouteFocusOptions o, Ref page) : o(o), page(std::move(page)) {}
  std::unique_ptr<StateBase> createState() const override;
  const RouteFocusOptions o;
  const Ref page;
};

class RouteFocusScopeState final : public State<RouteFocusScopeView> {
 public:
  void initState() override {
    if (view().o.top && view().o.pushed && view().o.takesFocus) later([this] { arrive(); });
  }

  void didUpdateView(const RouteFocusScopeView& old) override {
    if (!view().o.top) {
      _node.descendantsAreFocusable = false;
    } else if (!old.o.top && view().o.takesFocus) {
      later([this] { comeBack(); });
    }
  }

  Ref build(Context&) override {
    _node.descendantsAreFocusable = view().o.top;
    return FocusScope({.node = &_node, .debugLabel = "route", .edge = TraversalEdge::stop}, view().page);
  }

 private:
  void later(std::function<void()> fn) {
    context().stage().scheduler().addPostFrameCallback([fn = std::move(fn), alive = _alive.guard()] {
      if (alive) fn();
    });
  }

  // A pushed page holds the focus itself until a view inside asks for it (autofocus) or Tab
  // moves into it, so no control shows a ring the viewer did not put there.
  void arrive() {
    FocusManager* m = _node.manager();
    if (!m || !view().o.top) return;
    if (_node.hasFocus()) return;
    m->setPrimary(&_node);
  }

  void comeBack() {
    FocusManager* m = _node.manager();
    if (!m || !view().o.top) return;
    const FocusNode* now = m->primaryFocus();
    // Focus that a view on this page or elsewhere took meanwhile stays there.
    if (now && now->focusable() && now->manager()) return;
    if (FocusNode* was = _node.focusedChild(); was && was->focusable()) return was->requestFocus();
    m->setPrimary(&_node);
  }

  FocusScopeNode _node{FocusNodeOptions{.debugLabel = "route"}, TraversalEdge::stop};
  base::AliveFlag _alive;
};

std::unique_ptr<StateBase> RouteFocusScopeView::createState() const { return std::make_unique<RouteFocusScopeState>(); }

}  // namespace

Ref RouteFocusScope(RouteFocusOptions o, Ref page) { return make<RouteFocusScopeView>(o, std::move(page)); }

}  // namespace ui
