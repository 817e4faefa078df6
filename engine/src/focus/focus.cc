/*
 * Keeps one primary node per manager in a tree of focus nodes and sends keys and focus moves
 * through it. Each focus view's state attaches its node on build under the nearest focus node
 * above it in the element tree. Candidates for Tab and the arrows are gathered by walking
 * elements, so their order follows the element tree, and are then filtered by node ancestry. Moves
 * and detaches both end in notifyChanged, which compares cached focus flags with the present state
 * before it tells listeners. Scopes remember their last focused child, which lets focus return to
 * where it was.
 */
#include "ui/focus/focus.h"

#include <algorithm>
#include <cmath>

#include "ui/element.h"
#include "ui/input/input_hub.h"
#include "ui/scroll/scrollable.h"
#include "ui/stage.h"
#include "ui/view_error.h"

namespace ui {

// ---- FocusNode

FocusNode::FocusNode(FocusNodeOptions o)
    : debugLabel(std::move(o.debugLabel)),
      canRequestFocus(o.canRequestFocus),
      skipTraversal(o.skipTraversal),
      descendantsAreFocusable(o.descendantsAreFocusable),
      onKey(std::move(o.onKey)) {}

FocusNode::~FocusNode() { detach(); }

bool FocusNode::hasPrimaryFocus() const { return _manager && _manager->primaryFocus() == this; }

// Walks up from the primary node, so a node has focus when it or anything below it is primary.
bool FocusNode::hasFocus() const {
  if (!_manager) return false;
  for (const FocusNode* n = _manager->primaryFocus(); n; n = n->_parent) {
    if (n == this) return true;
  }
  return false;
}

// A scope starts at its parent and so yields the scope around it, never itself; focusInDirection
// relies on this to climb outwards.
FocusScopeNode* FocusNode::nearestScope() {
  for (FocusNode* n = isScope() ? _parent : this; n; n = n->_parent) {
    if (n->isScope()) return static_cast<FocusScopeNode*>(n);
  }
  return nullptr;
}

std::optional<Rect> FocusNode::rect() const {
  if (!_element) return std::nullopt;
  return _element->rect();
}

// The node's own descendantsAreFocusable has no say here; only the flags of its ancestors can bar
// it.
bool FocusNode::focusable() const {
  if (!_manager || !canRequestFocus) return false;
  for (const FocusNode* p = _parent; p; p = p->_parent) {
    if (!p->descendantsAreFocusable) return false;
  }
  return true;
}

// A scope passes the request on: first to its remembered child, then to the first Tab stop inside,
// and takes the focus itself only when there is neither. A plain node that may not take focus
// ignores the request.
void FocusNode::requestFocus() {
  if (!_manager) return;
  if (isScope()) {
    auto* scope = static_cast<FocusScopeNode*>(this);
    // Back to where the focus was inside, through the scopes below.
    if (FocusNode* c = scope->_focusedChild; c && c->focusable()) {
      // A remembered scope with a memory of its own is followed down; one without becomes primary
      // itself.
      if (c->isScope() && static_cast<FocusScopeNode*>(c)->_focusedChild) return c->requestFocus();
      return _manager->setPrimary(c);
    }
    // The loop body returns on its first pass: it takes the first stop, or falls through when the
    // order is empty.
    for (FocusNode* n : _manager->traversalOrder(*this)) return _manager->setPrimary(n);
    if (focusable()) _manager->setPrimary(this);
    return;
  }
  if (focusable()) _manager->setPrimary(this);
}

// Clears the memory of each scope above before dropping the focus, as setPrimary(nullptr) leaves
// those memories alone and a later request on such a scope would come straight back here.
void FocusNode::unfocus() {
  if (!hasFocus()) return;
  for (FocusNode* n = _parent; n; n = n->_parent) {
    if (n->isScope()) static_cast<FocusScopeNode*>(n)->_focusedChild = nullptr;
  }
  _manager->setPrimary(nullptr);
}

void FocusNode::attach(FocusManager* manager, FocusNode* parent, Element* element) {
  // Set before the early return, so the node follows its element even when manager and parent stay
  // the same.
  _element = element;
  if (_manager == manager && _parent == parent) return;
  // Must be read before the links change, because hasFocus depends on the manager and the parent
  // chain.
  const bool hadFocus = hasFocus();
  if (_parent) std::erase(_parent->_children, this);
  _manager = manager;
  _parent = parent;
  if (parent) parent->_children.push_back(this);
  // A move can put the node under an ancestor that bars focus; the focus is then dropped rather
  // than left on a node that may not hold it.
  if (hadFocus && !focusable()) manager->setPrimary(nullptr);
}

void FocusNode::detach() {
  if (!_manager) return;
  FocusManager* m = _manager;
  // Comes before any unlinking: the manager needs the parent chain intact to clear scope memories
  // and to tell the ancestors that they lost the focus.
  m->nodeDetached(this);
  if (_parent) std::erase(_parent->_children, this);
  for (FocusNode* c : _children) c->_parent = nullptr;
  _children.clear();
  _parent = nullptr;
  _manager = nullptr;
  _element = nullptr;
  // nodeDetached has already cleared this flag if the focus was at or below the node; a flag still
  // set here means listeners have yet to hear of the loss.
  if (_hadFocus) {
    _hadFocus = false;
    _changes.notify();
  }
}

// ---- FocusManager

FocusManager::FocusManager() : _root(std::make_unique<FocusScopeNode>(FocusNodeOptions{.debugLabel = "root"})) {
  _root->_manager = this;
}

FocusManager::~FocusManager() {
  for (FocusNode* c : _root->_children) c->_parent = nullptr;
  _root->_children.clear();
  // With no manager, the root's own destructor returns from detach at once instead of calling back
  // into a manager that is being destroyed.
  _root->_manager = nullptr;
  _primary = nullptr;
}

void FocusManager::setHighlightMode(FocusHighlightMode m) {
  if (m == _mode) return;
  _mode = m;
  _modeChanges.notify();
}

// Does not check whether the node may take focus; callers do that first. Null clears the focus.
void FocusManager::setPrimary(FocusNode* node) {
  if (node == _primary) return;
  FocusNode* old = _primary;
  _primary = node;
  FocusNode* below = node;
  // Each scope above remembers the next scope down, and the innermost one the node itself. With b
  // in scope inner in scope outer, inner keeps b and outer keeps inner, the chain requestFocus
  // follows back. Scopes on the old chain keep their memories.
  for (FocusNode* n = node ? node->_parent : nullptr; n; n = n->_parent) {
    if (n->isScope()) {
      static_cast<FocusScopeNode*>(n)->_focusedChild = below;
      below = n;
    }
  }
  notifyChanged(old);
}

// Gathers both the old and the new chain. An ancestor common to both is listed twice but its flag
// does not change, so moving from a to b in one scope notifies a and b and not the scope. All
// flags are settled before the first listener runs; the manager's own listeners hear of every
// move.
void FocusManager::notifyChanged(FocusNode* oldPrimary) {
  std::vector<FocusNode*> touched;
  for (FocusNode* n = oldPrimary; n; n = n->_parent) touched.push_back(n);
  for (FocusNode* n = _primary; n; n = n->_parent) touched.push_back(n);
  std::vector<FocusNode*> changed;
  for (FocusNode* n : touched) {
    const bool has = n->hasFocus();
    if (has != n->_hadFocus) {
      n->_hadFocus = has;
      changed.push_back(n);
    }
  }
  for (FocusNode* n : changed) n->_changes.notify();
  _changes.notify();
}

void FocusManager::nodeDetached(FocusNode* node) {
  for (FocusNode* n = node->_parent; n; n = n->_parent) {
    if (n->isScope()) {
      auto* s = static_cast<FocusScopeNode*>(n);
      if (s->_focusedChild == node) s->_focusedChild = nullptr;
    }
  }
  // True also when the primary is further down, so removing a container drops the focus held
  // inside it.
  if (node->hasFocus()) {
    FocusNode* old = _primary;
    _primary = nullptr;
    notifyChanged(old);
  }
}

namespace {

class FocusStateBase : public StateBase {
 public:
  virtual FocusNode* node() const = 0;
};

// Preorder: a node comes before the nodes inside it. Subtrees that childTakesFocus refuses are
// left out whole.
void collect(Element& e, std::vector<FocusNode*>& out) {
  if (auto* se = dynamic_cast<StatefulElement*>(&e)) {
    if (auto* fs = dynamic_cast<FocusStateBase*>(se->state())) {
      if (FocusNode* n = fs->node()) out.push_back(n);
    }
  }
  e.visitChildren([&](Element& c) {
    if (e.childTakesFocus(c)) collect(c, out);
  });
}

bool isBelow(const FocusNode* n, const FocusNode* ancestor) {
  for (const FocusNode* p = n->parent(); p; p = p->parent()) {
    if (p == ancestor) return true;
  }
  return false;
}

Offset centerOf(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// A node Tab may land on.
bool tabStop(const FocusNode& n) {
  if (n.isScope() || !n.focusable() || n.skipTraversal) return false;
  // A node without an element or with an empty rect is no stop. Whatever passes here has a rect,
  // which focusInDirection depends on.
  auto r = n.rect();
  return r && !r->isEmpty();
}

}  // namespace

// Nodes in nested scopes are included, since isBelow accepts any depth. A scope without an element
// is searched from the root element, and the ancestry test then narrows the result.
std::vector<FocusNode*> FocusManager::traversalOrder(FocusNode& scope) {
  std::vector<FocusNode*> all;
  Element* start = &scope == _root.get() ? rootElement : scope.element();
  if (!start) start = rootElement;
  if (start) collect(*start, all);
  std::vector<FocusNode*> out;
  for (FocusNode* n : all) {
    if (n != &scope && isBelow(n, &scope) && tabStop(*n)) out.push_back(n);
  }
  return out;
}

namespace {
// The keys from top (its own left out) down to e, outermost first; none when e is not below top.
std::optional<std::vector<Key>> keysBetween(const Element& top, const Element* e) {
  std::vector<Key> keys;
  for (; e && e != &top; e = e->parent()) {
    // Elements without a key leave no trace, so an unkeyed wrapper added in between does not
    // change the place.
    if (!e->viewRef()->key.empty()) keys.push_back(e->viewRef()->key);
  }
  if (!e) return std::nullopt;
  std::reverse(keys.begin(), keys.end());
  return keys;
}
}  // namespace

std::optional<FocusPlace> focusPlaceBelow(Element& top) {
  FocusNode* p = focusManagerOf(top).primaryFocus();
  if (!p) return std::nullopt;
  auto keys = keysBetween(top, p->element());
  if (!keys) return std::nullopt;
  // The guard travels with the raw pointer, so that focusAtPlace can tell whether the node still
  // exists.
  return FocusPlace{.node = p, .alive = p->alive(), .keys = std::move(*keys)};
}

void focusAtPlace(const FocusPlace& place, Element& top) {
  FocusManager& m = focusManagerOf(top);
  const bool stayed = place.alive && m.primaryFocus() == place.node;
  // Focus that has since gone to another node is left there.
  if (!stayed && m.primaryFocus()) return;
  std::vector<FocusNode*> below;
  collect(top, below);
  auto at = std::find_if(below.begin(), below.end(), [&](FocusNode* n) {
    // An empty key path matches nothing; otherwise any focusable node without keys above it would
    // pass for the old place.
    return !place.keys.empty() && n->focusable() && keysBetween(top, n->element()) == place.keys;
  });
  // With no node at the same keys, the first Tab stop of what came: the user goes on from where
  // they were, not from an ancestor that may hold the whole page.
  if (at == below.end()) at = std::find_if(below.begin(), below.end(), [](FocusNode* n) { return tabStop(*n); });
  if (at != below.end()) (*at)->requestFocus();
}

bool FocusManager::nextFocus(bool forward) {
  // A scope that holds the focus itself (a page that just came in) starts the walk inside it.
  FocusNode* scope = !_primary             ? _root.get()
                     : _primary->isScope() ? _primary
                                           : static_cast<FocusNode*>(_primary->nearestScope());
  if (!scope) scope = _root.get();
  std::vector<FocusNode*> order = traversalOrder(*scope);
  if (order.empty()) return false;
  auto it = std::find(order.begin(), order.end(), _primary);
  FocusNode* next;
  // The primary is missing from the order when it is null, a scope or a node that Tab skips; the
  // walk then starts at the near end.
  if (it == order.end()) {
    next = forward ? order.front() : order.back();
  } else if (forward) {
    // Wraps around: in a, b, c, forward from c gives a, and backward from a gives c.
    next = ++it == order.end() ? order.front() : *it;
  } else {
    next = it == order.begin() ? order.back() : *(--it);
  }
  setPrimary(next);
  return true;
}

// With no plain node to measure from, any direction acts as a forward Tab.
bool FocusManager::focusInDirection(TraversalDirection d) {
  if (!_primary || _primary->isScope()) return nextFocus(true);
  const std::optional<Rect> cur = _primary->rect();
  if (!cur) return false;
  const Offset c0 = centerOf(*cur);
  // Tries the innermost scope first and widens to the enclosing one only when nothing lies that
  // way.
  for (FocusScopeNode* scope = _primary->nearestScope(); scope; scope = scope->nearestScope()) {
    FocusNode* best = nullptr;
    double bestScore = 0;
    for (FocusNode* n : traversalOrder(*scope)) {
      if (n == _primary) continue;
      const Rect r = *n->rect();
      const Offset c = centerOf(r);
      double along = 0, across = 0;
      bool overlap = false;
      switch (d) {
        case TraversalDirection::right:
          along = c.x - c0.x;
          across = std::abs(c.y - c0.y);
          // Strict comparisons: boxes that merely share an edge line are not in line.
          overlap = r.y < cur->bottom() && r.bottom() > cur->y;
          break;
        case TraversalDirection::left:
          along = c0.x - c.x;
          across = std::abs(c.y - c0.y);
          overlap = r.y < cur->bottom() && r.bottom() > cur->y;
          break;
        case TraversalDirection::down:
          along = c.y - c0.y;
          across = std::abs(c.x - c0.x);
          overlap = r.x < cur->right() && r.right() > cur->x;
          break;
        case TraversalDirection::up:
          along = c0.y - c.y;
          across = std::abs(c.x - c0.x);
          overlap = r.x < cur->right() && r.right() > cur->x;
          break;
      }
      // The centre must lie more than half a unit ahead, so a node straight below is no candidate
      // for right.
      if (along <= 0.5) continue;
      // Nodes in line with the current one come first, then the nearest.
      const double score = (overlap ? 0 : 1e9) + along + 2 * across;
      if (!best || score < bestScore) {
        best = n;
        bestScore = score;
      }
    }
    if (best) {
      setPrimary(best);
      return true;
    }
    if (scope->edge == TraversalEdge::stop) return false;
  }
  return false;
}

FocusNode* FocusManager::keyTarget() {
  if (_primary) return _primary;
  // With nothing focused, follows first children down to a leaf, so handlers along that path still
  // hear keys.
  FocusNode* n = _root.get();
  while (!n->_children.empty()) n = n->_children.front();
  return n;
}

namespace {
// A handler that fails ends the key there, as if it had taken it.
KeyResult runKeyHandler(FocusNode& n, const KeyHandler& h, const KeyEvent& e) {
  KeyResult r = KeyResult::handled;
  // Taken before the handler runs, as the handler may destroy the node that the error text would
  // name.
  const base::AliveGuard alive = n.alive();
  runContained(
      [&] {
        std::string where = alive ? ownerName(n.element()) : "a view that went";
        if (alive && !n.debugLabel.empty()) where += " (" + n.debugLabel + ")";
        return "handling the key " + e.key + " in " + where;
      },
      [&] { r = h(e); });
  return r;
}
}  // namespace

// Previews run from the root down to just above the target, then onKey from the target up.
// Built-in Tab and arrow moves come last, and only if no handler answered handled or
// skipRemaining.
bool FocusManager::dispatchKey(const KeyEvent& e) {
  std::vector<FocusNode*> chain;
  for (FocusNode* n = keyTarget(); n; n = n->_parent) chain.push_back(n);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!(*it)->onKeyPreview || *it == chain.front()) continue;
    // A copy, because the handler may cause a rebuild that assigns a new function to this member
    // while the old one is running.
    KeyHandler h = (*it)->onKeyPreview;
    KeyResult r = runKeyHandler(**it, h, e);
    if (r == KeyResult::handled) return true;
    if (r == KeyResult::skipRemaining) return false;
  }
  for (FocusNode* n : chain) {
    if (!n->onKey) continue;
    KeyHandler h = n->onKey;
    KeyResult r = runKeyHandler(*n, h, e);
    if (r == KeyResult::handled) return true;
    if (r == KeyResult::skipRemaining) return false;
  }
  if (!e.down) return false;
  const Modifiers& m = e.modifiers;
  const bool plain = !m.control && !m.alt && !m.meta;
  // Tab goes forward; Shift+Tab and ISO_Left_Tab go back.
  if ((e.key == "Tab" || e.key == "ISO_Left_Tab") && plain) return nextFocus(!m.shift && e.key == "Tab");
  if (plain && !m.shift) {
    if (e.key == "Left") return focusInDirection(TraversalDirection::left);
    if (e.key == "Right") return focusInDirection(TraversalDirection::right);
    if (e.key == "Up") return focusInDirection(TraversalDirection::up);
    if (e.key == "Down") return focusInDirection(TraversalDirection::down);
  }
  return false;
}

// ---- views

namespace {

class FocusView final : public StatefulView {
 public:
  FocusView(FocusOptions o, Ref child, bool scope, TraversalEdge edge)
      : o(std::move(o)), child(std::move(child)), scope(scope), edge(edge) {}
  std::unique_ptr<StateBase> createState() const override;
  const FocusOptions o;
  const Ref child;
  const bool scope;
  const TraversalEdge edge;
};

// Ties a node to a place in the element tree. The node is the caller's, if the options name one,
// or else one this state owns.
class FocusState final : public FocusStateBase {
 public:
  FocusNode* node() const override { return _attached; }

  const FocusView& v() const { return static_cast<const FocusView&>(viewBase()); }

  void dispose() override {
    // Dropped before the detach, so the change that detach announces does not reach onFocusChange
    // of a state on its way out.
    _sub = {};
    if (_attached) _attached->detach();
    _attached = nullptr;
    _own.reset();
  }

  Ref build(Context& cx) override {
    const FocusView& view = v();
    FocusNode* want = view.o.node;
    if (!want) {
      // Made once and kept over rebuilds, so a rebuild does not lose the focus.
      if (!_own) {
        if (view.scope)
          _own = std::make_unique<FocusScopeNode>(FocusNodeOptions{.debugLabel = view.o.debugLabel}, view.edge);
        else
          _own = std::make_unique<FocusNode>(FocusNodeOptions{.debugLabel = view.o.debugLabel});
      }
      want = _own.get();
    }
    if (_attached && _attached != want) {
      _sub = {};
      _attached->detach();
    }
    // Options left unset do not touch the node, which keeps what its owner gave it.
    if (view.o.canRequestFocus) want->canRequestFocus = *view.o.canRequestFocus;
    if (view.o.skipTraversal) want->skipTraversal = *view.o.skipTraversal;
    if (view.o.descendantsAreFocusable) want->descendantsAreFocusable = *view.o.descendantsAreFocusable;
    if (view.o.onKey) want->onKey = view.o.onKey;
    if (view.o.onKeyPreview) want->onKeyPreview = view.o.onKeyPreview;
    if (view.scope && want->isScope()) static_cast<FocusScopeNode*>(want)->edge = view.edge;
    auto* self = dynamic_cast<Element*>(&cx);
    FocusManager& m = focusManagerOf(cx);
    FocusNode* parent = nullptr;
    // Looks for the nearest focus state that has a node; the manager's root scope stands in when
    // there is none.
    for (Element* p = self ? self->parent() : nullptr; p && !parent; p = p->parent()) {
      if (auto* se = dynamic_cast<StatefulElement*>(p)) {
        if (auto* fs = dynamic_cast<FocusStateBase*>(se->state())) parent = fs->node();
      }
    }
    want->attach(&m, parent ? parent : &m.rootScope(), self);
    if (_attached != want) {
      _attached = want;
      _sub = want->focusChanges().listen([this] {
        if (_attached && _attached->hasPrimaryFocus()) revealForKeyboard();
        // Reads the view at call time, so the callback of the latest build is the one that runs.
        if (auto fn = v().o.onFocusChange) fn(_attached && _attached->hasFocus());
      });
      if (view.o.autofocus && !_autofocused) {
        _autofocused = true;
        // Waits for the end of the frame, and yields if the scope already remembers a child: of
        // several autofocus nodes in one scope, the first to run wins. The guard covers a state
        // destroyed in the meantime.
        cx.stage().scheduler().addPostFrameCallback([this, alive = _alive.guard()] {
          if (!alive || !_attached) return;
          FocusScopeNode* s = _attached->nearestScope();
          if (s && s->focusedChild()) return;
          _attached->requestFocus();
        });
      }
    }
    return view.child;
  }

 private:
  // What the keyboard moves to comes into view in every scroll view around it.
  void revealForKeyboard() {
    if (_attached->isScope() || !mounted()) return;
    if (_attached->manager()->highlightMode() != FocusHighlightMode::keyboard) return;
    ensureVisible(context());
  }

  std::unique_ptr<FocusNode> _own;
  FocusNode* _attached = nullptr;
  base::Subscription _sub;
  bool _autofocused = false;
  base::AliveFlag _alive;
};

std::unique_ptr<StateBase> FocusView::createState() const { return std::make_unique<FocusState>(); }

}  // namespace

Ref Focus(FocusOptions o, Ref child) {
  Key k;
  return make<FocusView>(std::move(o), std::move(child), false, TraversalEdge::leave);
}

Ref FocusScope(FocusScopeOptions o, Ref child) {
  FocusOptions f{.node = o.node, .autofocus = o.autofocus, .debugLabel = o.debugLabel, .onKey = o.onKey};
  return make<FocusView>(std::move(f), std::move(child), true, o.edge);
}

Ref ExcludeFocus(Ref child, bool excluding) {
  // The flag is passed in both cases because build writes only options that are set; leaving it
  // out would not lift an earlier exclusion.
  return Focus({.canRequestFocus = false, .skipTraversal = true, .descendantsAreFocusable = !excluding},
               std::move(child));
}

// The search starts at the context's own element, so a focus view finds its own node.
FocusNode& focusNodeOf(Context& cx) {
  for (Element* p = dynamic_cast<Element*>(&cx); p; p = p->parent()) {
    if (auto* se = dynamic_cast<StatefulElement*>(p)) {
      if (auto* fs = dynamic_cast<FocusStateBase*>(se->state())) {
        if (FocusNode* n = fs->node()) return *n;
      }
    }
  }
  return focusManagerOf(cx).rootScope();
}

FocusManager& focusManagerOf(Context& cx) { return cx.stage().input().focus(); }

}  // namespace ui
