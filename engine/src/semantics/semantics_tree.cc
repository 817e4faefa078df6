// Gathering the semantics tree from the render tree, and bringing it up to date after frames.
#include "ui/semantics_tree.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_set>

#include "ui/element.h"
#include "ui/focus/focus.h"
#include "ui/idle_work.h"
#include "ui/input/input_hub.h"
#include "ui/render_box.h"
#include "ui/stage.h"

#include "../core/tree/transform_rect.h"

namespace ui {

using detail::transformRect;

namespace {

// An open-addressed map of non-zero keys (ids, box addresses) that the tree keeps from walk to
// walk: a frame that builds rows dirties thousands of boxes, and hash tables made anew for each
// walk spent most of it allocating. clear() empties it at once (slots of older walks count as empty).
template <typename V>
class KeyMap {
 public:
  KeyMap() : _slots(64), _mask(63) {}
  void clear() {
    _count = 0;
    if (++_generation == 0) {
      std::fill(_slots.begin(), _slots.end(), Slot{});
      _generation = 1;
    }
  }
  // Adds k with v; false (and v not stored) when k is there already.
  bool insert(std::uintptr_t k, V v = {}) {
    if ((_count + 1) * 2 > _slots.size()) grow();
    for (std::size_t i = slot(k);; i = (i + 1) & _mask) {
      Slot& s = _slots[i];
      if (s.generation != _generation) {
        s = {k, _generation, std::move(v)};
        ++_count;
        return true;
      }
      if (s.key == k) return false;
    }
  }
  bool insert(const void* p, V v = {}) { return insert(reinterpret_cast<std::uintptr_t>(p), std::move(v)); }
  const V* find(std::uintptr_t k) const {
    for (std::size_t i = slot(k);; i = (i + 1) & _mask) {
      const Slot& s = _slots[i];
      if (s.generation != _generation) return nullptr;
      if (s.key == k) return &s.value;
    }
  }
  const V* find(const void* p) const { return find(reinterpret_cast<std::uintptr_t>(p)); }
  bool count(std::uintptr_t k) const { return find(k); }
  bool count(const void* p) const { return find(p); }

 private:
  struct Slot {
    std::uintptr_t key = 0;
    std::uint32_t generation = 0;
    V value{};
  };
  std::size_t slot(std::uintptr_t k) const { return std::size_t((k * 0x9E3779B97F4A7C15ull) >> 32) & _mask; }
  void grow() {
    std::vector<Slot> old(_slots.size() * 2);
    old.swap(_slots);
    _mask = _slots.size() - 1;
    _count = 0;
    for (Slot& s : old)
      if (s.generation == _generation) insert(s.key, std::move(s.value));
  }
  std::vector<Slot> _slots;
  std::size_t _mask;
  std::size_t _count = 0;
  std::uint32_t _generation = 1;
};
using KeySet = KeyMap<bool>;

// From box's space to the window's, and the clips above it there.
cairo_matrix_t windowMatrix(const RenderBox& box, Rect& clip) {
  std::vector<const RenderBox*> chain;
  for (const RenderBox* b = &box; b; b = b->parent()) chain.push_back(b);
  cairo_matrix_t m;
  cairo_matrix_init_identity(&m);
  for (std::size_t i = chain.size(); i-- > 1;) {
    const RenderBox& parent = *chain[i];
    if (parent.clipsChildren()) clip = clip.intersect(transformRect(m, parent.paintBounds()));
    parent.applyPaintTransform(*chain[i - 1], m);
  }
  return m;
}

bool conflicts(const SemanticsConfig& above, const SemanticsConfig& below) {
  return (above.role != SemanticsRole::none && below.role != SemanticsRole::none) ||
         (!above.label.empty() && !below.label.empty()) || (!above.value.empty() && !below.value.empty()) ||
         (above.editable && below.editable) || below.container || below.merge || above.excludeChildren;
}

bool sameHeard(const SemanticsOptions& a, const SemanticsOptions& b) {
  auto acts = [](const SemanticsActions& x) {
    return std::tuple(bool(x.tap), bool(x.longPress), bool(x.increase), bool(x.decrease), bool(x.dismiss),
                      bool(x.focus), bool(x.scroll));
  };
  return a.label == b.label && a.value == b.value && a.increasedValue == b.increasedValue &&
         a.decreasedValue == b.decreasedValue && a.hint == b.hint && a.tooltip == b.tooltip && a.role == b.role &&
         a.flags == b.flags && acts(a.actions) == acts(b.actions) && a.current == b.current && a.minimum == b.minimum &&
         a.maximum == b.maximum && a.step == b.step && a.editable == b.editable && a.live == b.live;
}

// Roles read as one piece with what they hold.
bool mergesByRole(SemanticsRole r) {
  switch (r) {
    case SemanticsRole::button:
    case SemanticsRole::toggleButton:
    case SemanticsRole::checkBox:
    case SemanticsRole::link:
    case SemanticsRole::tab:
    case SemanticsRole::menuItem:
    case SemanticsRole::heading:
    case SemanticsRole::alert:
      return true;
    default:
      return false;
  }
}

// A node a reader can act on keeps its own place inside a node that merges.
bool standsAlone(const SemanticsNode& n) {
  return n.data.actions.any() || n.data.editable || n.isRange() ||
         (n.data.role != SemanticsRole::none && n.data.role != SemanticsRole::text &&
          n.data.role != SemanticsRole::image);
}

// Moves a node kept from the last walk, and what lies below it, to its box's rect now; false when
// the box was scaled or resized (its boxes changed after all).
bool moveKept(SemanticsNode& n, const Rect& now, const Rect& clip, SemanticsUpdate& update, KeySet& seen,
              std::vector<SemanticsId>& seenIds) {
  if (std::abs(now.width - n.rect.width) > 1e-6 || std::abs(now.height - n.rect.height) > 1e-6) return false;
  const Offset by{now.x - n.rect.x, now.y - n.rect.y};
  std::vector<SemanticsNode*> stack{&n};
  while (!stack.empty()) {
    SemanticsNode* k = stack.back();
    stack.pop_back();
    k->rect = k->rect.translate(by);
    // A move alone is not told; coming into sight or going out of it is.
    if (const bool shown = clip.overlaps(k->rect); shown != k->onScreen) {
      k->onScreen = shown;
      update.changed.push_back(k->id);
    }
    if (seen.insert(k->id)) seenIds.push_back(k->id);
    stack.insert(stack.end(), k->children.begin(), k->children.end());
  }
  return true;
}

}  // namespace

std::string SemanticsNode::description() const {
  std::string d = data.hint;
  if (!data.tooltip.empty() && !data.label.empty() && data.tooltip != data.label) {
    d += (d.empty() ? "" : ". ") + data.tooltip;
  }
  return d;
}

struct SemanticsTree::Pending {
  SemanticsConfig config;
  const RenderBox* top = nullptr;
  Rect rect;
  bool onScreen = true;
  int chainLength = 0;
  bool empty() const { return !top; }
};

struct SemanticsTree::Scratch {
  KeySet seen, removed;
  KeyMap<SemanticsNode*> dirtyWithin;
};

struct SemanticsTree::Walk {
  explicit Walk(Scratch& s) : seen(s.seen), dirtyWithin(s.dirtyWithin) {
    seen.clear();
    dirtyWithin.clear();
  }
  SemanticsUpdate update;
  KeySet& seen;  // ids
  std::vector<SemanticsId> seenIds;
  void see(SemanticsId id) {
    if (seen.insert(id)) seenIds.push_back(id);
  }
  // The boxes changed since the last walk and those above them: a node whose boxes are none of
  // these is kept as it is and only moved.
  // With the nearest node at or above each of them.
  KeyMap<SemanticsNode*>& dirtyWithin;
  bool keepsClean = false;
  int walked = 0;
};

SemanticsTree::SemanticsTree(Stage& stage) : _stage(stage), _scratch(std::make_unique<Scratch>()) {
  _focusChanges = stage.input().focus().changes().listen([this] {
    _focusMoved = true;
    _stage.requestFrame();
  });
}
SemanticsTree::~SemanticsTree() = default;

SemanticsNode* SemanticsTree::find(SemanticsId id) const {
  auto it = _nodes.find(id);
  return it == _nodes.end() ? nullptr : it->second.get();
}

const SemanticsNode* SemanticsTree::node(SemanticsId id) const { return find(id); }

void SemanticsTree::markDirty(const RenderBox* box) { _dirty.insert(box); }

void SemanticsTree::forget(const RenderBox* box) {
  _dirty.erase(box);
  _waiting.erase(box);
  _walkNow.erase(box);
  _under.erase(box);
  auto it = _idOfBox.find(box);
  if (it == _idOfBox.end()) return;
  SemanticsNode* n = find(it->second);
  _idOfBox.erase(it);
  if (!n) return;
  n->box = nullptr;
  // The node goes with the next walk of the node above it.
  if (!n->parent || !n->parent->box) {
    _all = true;
  } else {
    _dirty.insert(n->parent->box);
  }
}

SemanticsNode* SemanticsTree::nodeAbove(const RenderBox* box) const {
  for (const RenderBox* b = box; b; b = b->parent()) {
    if (auto it = _idOfBox.find(b); it != _idOfBox.end()) return find(it->second);
  }
  return nullptr;
}

void SemanticsTree::update() {
  struct Timed {
    double& ms;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    ~Timed() { ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count(); }
  } timed{_walkMs};
  RenderBox* rootBox = _stage.rootBox();
  if (!rootBox) return;
  if (_root && !_root->box) _all = true;
  if (!_all && _dirty.empty() && !_focusMoved) {
    _walked = 0;
    return;
  }
  // The focus may have gone into a subtree that waits: the reader must hear its node.
  if (_focusMoved && !_waiting.empty()) {
    for (const auto& [box, under] : _waiting) _walkNow.insert(box), _dirty.insert(box);
    _waiting.clear();
  }
  Walk walk(*_scratch);
  ++_walkNumber;
  const bool firstWalk = !_root;
  std::vector<SemanticsNode*> roots;
  if (_all || !_root) {
    _dirty.clear();
    _all = false;
    recollect(_root, walk);
  } else {
    walk.keepsClean = true;
    std::vector<const RenderBox*> path;
    for (const RenderBox* b : _dirty) {
      // Up to a box met before: each box is looked at once, however many dirty boxes lie below it.
      path.clear();
      const RenderBox* up = b;
      for (; up && !walk.dirtyWithin.count(up); up = up->parent()) path.push_back(up);
      SemanticsNode* above = up ? *walk.dirtyWithin.find(up) : nullptr;
      for (std::size_t i = path.size(); i-- > 0;) {
        if (auto it = _idOfBox.find(path[i]); it != _idOfBox.end())
          if (SemanticsNode* own = find(it->second)) above = own;
        walk.dirtyWithin.insert(path[i], above);
      }
    }
    for (const RenderBox* b : _dirty) {
      SemanticsNode* n = *walk.dirtyWithin.find(b);
      // A box that made its node and still tells something keeps it: that node alone is walked.
      if (n && n->box == b && n->parent) {
        SemanticsConfig c;
        b->describeSemantics(c);
        if (c.isEmpty() && !c.excludeChildren) n = n->parent;
      }
      while (n && !n->box) n = n->parent;
      if (!n) n = _root;
      roots.push_back(n);
    }
    // Only the highest of nested roots is walked.
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    std::unordered_set<SemanticsNode*> set(roots.begin(), roots.end());
    std::erase_if(roots, [&](SemanticsNode* n) {
      for (SemanticsNode* p = n->parent; p; p = p->parent)
        if (set.count(p)) return true;
      return false;
    });
  }
  _dirty.clear();
  std::vector<SemanticsId> ids;
  for (SemanticsNode* r : roots) ids.push_back(r->id);
  // A walk may drop a node another root lies in: each is looked up again.
  for (SemanticsId id : ids)
    if (SemanticsNode* r = find(id)) recollect(r, walk);
  _walked = walk.walked;
  settleFocus(walk);
  // A node made and merged away in the same walk was never there.
  KeySet& removed = _scratch->removed;
  removed.clear();
  for (SemanticsId id : walk.update.removed) removed.insert(id);
  std::erase_if(walk.update.added, [&](SemanticsId id) {
    if (!removed.count(id)) return false;
    std::erase(walk.update.removed, id);
    return true;
  });
  std::erase_if(walk.update.changed, [&](SemanticsId id) { return !find(id); });
  std::erase_if(walk.update.childrenChanged, [&](SemanticsId id) { return !find(id); });
  if (!_liveLines.empty()) announceLive(walk.update, firstWalk);
  _walkNow.clear();
  if (!_waiting.empty()) settleWhenIdle();
  _walkMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - timed.started).count();
  if (!walk.update.empty()) _updated.emit(walk.update);
}

void SemanticsTree::walkAfterFrames(bool on) {
  _afterFrames = on;
  if (!on) flush();
}

void SemanticsTree::frameDone() {
  if (!_afterFrames) {
    update();
    return;
  }
  if (_owedWalk || (!_all && _dirty.empty() && !_focusMoved)) return;
  _owedWalk = IdleWork::post([this] {
    auto owed = std::move(_owedWalk);
    update();
    return false;
  });
}

void SemanticsTree::flush() {
  if (!_owedWalk) return;
  _owedWalk.reset();
  update();
}

void SemanticsTree::deferOffscreen(bool on) {
  _defers = on;
  if (!on) settle();
}

bool SemanticsTree::waits(SemanticsId under) const {
  if (!under) return !_waiting.empty();
  return std::any_of(_waiting.begin(), _waiting.end(), [&](const auto& w) { return w.second == under; });
}

void SemanticsTree::settle(SemanticsId under) {
  if (!waits(under)) return;
  for (auto it = _waiting.begin(); it != _waiting.end();) {
    if (under && it->second != under) {
      ++it;
      continue;
    }
    _walkNow.insert(it->first);
    _dirty.insert(it->first);
    it = _waiting.erase(it);
  }
  update();
}

void SemanticsTree::settleWhenIdle() {
  if (_idleWalk) return;
  // One list's waiting subtrees a turn: each walk moves the list's other rows along.
  _idleWalk = IdleWork::post([this] {
    if (!_waiting.empty()) settle(_waiting.begin()->second);
    if (!_waiting.empty()) return true;
    _idleWalk.reset();
    return false;
  });
}

bool SemanticsTree::letWait(const RenderBox& box, const cairo_matrix_t& m, const Rect& clip,
                            const SemanticsNode& parent) {
  // Only a subtree never walked (a walked one has nodes or a record of none), in a scroll view,
  // whose rows a reader reaches by asking for the list's children.
  if (!_defers || parent.data.role != SemanticsRole::list || _walkNow.count(&box) || _under.count(&box)) return false;
  if (clip.overlaps(transformRect(m, Rect::fromOffsetSize({}, box.size())))) return false;
  _waiting[&box] = parent.id;
  return true;
}

void SemanticsTree::recollect(SemanticsNode* node, Walk& walk) {
  // What was below it before: whatever the walk does not meet again goes.
  std::vector<SemanticsId> old;
  std::vector<SemanticsNode*> stack = node ? node->children : std::vector<SemanticsNode*>{};
  while (!stack.empty()) {
    SemanticsNode* n = stack.back();
    stack.pop_back();
    old.push_back(n->id);
    stack.insert(stack.end(), n->children.begin(), n->children.end());
  }
  RenderBox* box = node ? const_cast<RenderBox*>(node->box) : _stage.rootBox();
  SemanticsNode* parent = node ? node->parent : nullptr;
  const bool isRoot = !node || node == _root;
  if (isRoot) box = _stage.rootBox();
  Rect clip = Rect::fromOffsetSize({}, _stage.size());
  cairo_matrix_t m = windowMatrix(*box, clip);
  Pending p;
  if (isRoot) {
    p.config.container = true;
    p.top = box;
    p.rect = transformRect(m, Rect::fromOffsetSize({}, box->size()));
  }
  // The node is walked in its place: its parent's list of children stays as it is.
  std::vector<SemanticsNode*> keep = parent ? parent->children : std::vector<SemanticsNode*>{};
  visit(*box, m, clip, std::move(p), parent, walk);
  if (parent) parent->children = keep;
  if (isRoot) {
    auto it = _idOfBox.find(box);
    _root = it == _idOfBox.end() ? nullptr : find(it->second);
    if (_root) _root->parent = nullptr;
  }
  for (SemanticsId id : old) {
    if (SemanticsNode* n = find(id); n && !walk.seen.count(id)) drop(*n, walk);
  }
  if (node && !isRoot && !walk.seen.count(node->id)) {
    // It is no node any more (hidden, or its box has nothing to tell): the node above is walked
    // instead. Its own list still names the rows just dropped, so it is emptied first.
    node->children.clear();
    if (parent) recollect(parent, walk);
  }
}

void SemanticsTree::visit(RenderBox& box, const cairo_matrix_t& m, Rect clip, Pending pending, SemanticsNode* parent,
                          Walk& walk) {
  ++walk.walked;
  // A node none of whose boxes changed is kept, moved to where its box is now; so are the nodes
  // below a box that makes none.
  const auto own = _idOfBox.find(&box);
  if (pending.empty() && walk.keepsClean && !walk.dirtyWithin.count(&box)) {
    SemanticsNode* kept = own == _idOfBox.end() ? nullptr : find(own->second);
    if (kept && !walk.seen.count(kept->id) &&
        moveKept(*kept, transformRect(m, Rect::fromOffsetSize({}, box.size())), clip, walk.update, walk.seen,
                 walk.seenIds)) {
      kept->parent = parent;
      if (parent) parent->children.push_back(kept);
      return;
    }
    if (!kept && parent && keepUnder(box, m, clip, parent, walk)) return;
  }
  if (pending.empty() && parent && own == _idOfBox.end() && letWait(box, m, clip, *parent)) return;
  const bool records = pending.empty() && parent;
  const std::size_t first = records ? parent->children.size() : 0;
  visitBox(box, m, clip, std::move(pending), parent, walk);
  if (!records || _idOfBox.count(&box) || parent->children.size() < first) {
    _under.erase(&box);
    return;
  }
  std::vector<SemanticsId>& under = _under[&box];
  under.clear();
  for (std::size_t i = first; i < parent->children.size(); ++i) under.push_back(parent->children[i]->id);
}

bool SemanticsTree::keepUnder(const RenderBox& box, const cairo_matrix_t& m, const Rect& clip, SemanticsNode* parent,
                              Walk& walk) {
  auto it = _under.find(&box);
  if (it == _under.end()) return false;
  struct Move {
    SemanticsNode* node;
    Rect rect, clip;
  };
  std::vector<Move> moves;
  std::vector<const RenderBox*> chain;
  for (SemanticsId id : it->second) {
    SemanticsNode* n = find(id);
    if (!n || !n->box || walk.seen.count(id)) return false;
    // From box down to the node's own box, as the walk would have gone.
    chain.clear();
    const RenderBox* b = n->box;
    for (; b && b != &box; b = b->parent()) chain.push_back(b);
    if (!b) return false;
    cairo_matrix_t km = m;
    Rect kc = clip;
    for (std::size_t i = chain.size(); i-- > 0;) {
      if (b->clipsChildren()) kc = kc.intersect(transformRect(km, b->paintBounds()));
      b->applyPaintTransform(*chain[i], km);
      b = chain[i];
    }
    const Rect rect = transformRect(km, Rect::fromOffsetSize({}, n->box->size()));
    if (std::abs(rect.width - n->rect.width) > 1e-6 || std::abs(rect.height - n->rect.height) > 1e-6) return false;
    moves.push_back({n, rect, kc});
  }
  for (const Move& mv : moves) {
    moveKept(*mv.node, mv.rect, mv.clip, walk.update, walk.seen, walk.seenIds);
    mv.node->parent = parent;
    parent->children.push_back(mv.node);
  }
  return true;
}

void SemanticsTree::visitBox(RenderBox& box, const cairo_matrix_t& m, Rect clip, Pending pending, SemanticsNode* parent,
                             Walk& walk) {
  SemanticsConfig c;
  box.describeSemantics(c);
  SemanticsNode* formedAbove = nullptr;
  if (c.flags.hidden) {
    if (!pending.empty()) finish(*form(pending, parent, walk), walk);
    return;
  }
  // Nothing below an exclusion is read, and it makes no node of its own.
  if (pending.empty() && c.excludeChildren && c.isEmpty()) return;
  if (!c.isEmpty() || c.excludeChildren) {
    if (!pending.empty() && (pending.top == &box || !conflicts(pending.config, c))) {
      pending.config.absorb(c);
      pending.config.excludeChildren = pending.config.excludeChildren || c.excludeChildren;
    } else {
      if (!pending.empty()) parent = formedAbove = form(pending, parent, walk);
      const Rect rect = transformRect(m, Rect::fromOffsetSize({}, box.size()));
      pending = Pending{.config = std::move(c), .top = &box, .rect = rect, .onScreen = clip.overlaps(rect)};
    }
  }
  if (!pending.empty()) ++pending.chainLength;
  const bool exclude = !pending.empty() && pending.config.excludeChildren;
  // The children a reader hears, counted without a list of them: this runs for every box walked.
  RenderBox* only = nullptr;
  int heard = 0;
  if (!exclude) {
    for (RenderBox* k : box.children())
      if (box.childHasSemantics(*k)) only = k, ++heard;
  }
  Rect inner = clip;
  if (heard && box.clipsChildren()) inner = clip.intersect(transformRect(m, box.paintBounds()));
  auto childMatrix = [&](RenderBox& k) {
    cairo_matrix_t km = m;
    box.applyPaintTransform(k, km);
    return km;
  };
  auto visitEach = [&](SemanticsNode* under) {
    if (heard == 1) {
      visit(*only, childMatrix(*only), inner, Pending{}, under, walk);
      return;
    }
    for (RenderBox* k : box.children())
      if (heard && box.childHasSemantics(*k)) visit(*k, childMatrix(*k), inner, Pending{}, under, walk);
  };
  if (!pending.empty() && heard == 1) {
    visit(*only, childMatrix(*only), inner, std::move(pending), parent, walk);
  } else if (!pending.empty()) {
    SemanticsNode* n = form(pending, parent, walk);
    visitEach(n);
    finish(*n, walk);
  } else {
    visitEach(parent);
  }
  if (formedAbove) finish(*formedAbove, walk);
}

SemanticsNode* SemanticsTree::form(Pending& p, SemanticsNode* parent, Walk& walk) {
  SemanticsNode* n;
  if (auto it = _idOfBox.find(p.top); it != _idOfBox.end() && find(it->second)) {
    n = find(it->second);
    if (!sameHeard(n->data, p.config) || n->rect != p.rect || n->onScreen != p.onScreen)
      walk.update.changed.push_back(n->id);
  } else {
    auto made = std::make_unique<SemanticsNode>();
    n = made.get();
    n->id = _nextId++;
    n->box = p.top;
    _idOfBox[p.top] = n->id;
    _nodes[n->id] = std::move(made);
    walk.update.added.push_back(n->id);
  }
  n->data = static_cast<SemanticsOptions&&>(std::move(p.config));
  if (n->data.live != SemanticsLive::off) {
    _liveLines.try_emplace(n->id);
  } else if (!_liveLines.empty()) {
    _liveLines.erase(n->id);
  }
  // A field that nothing labels is called by its hint, the words shown in it while it is empty.
  if (n->data.role == SemanticsRole::textField && n->data.label.empty()) n->data.label = std::move(n->data.hint);
  n->rect = p.rect;
  n->onScreen = p.onScreen;
  n->chainLength = std::max(1, p.chainLength);
  n->parent = parent;
  if (n->beforeWalk != _walkNumber) {
    n->beforeWalk = _walkNumber;
    n->before = std::move(n->children);
  }
  n->children.clear();
  walk.see(n->id);
  if (parent) parent->children.push_back(n);
  return n;
}

void SemanticsTree::finish(SemanticsNode& n, Walk& walk) {
  const bool merges = n.data.merge || mergesByRole(n.data.role) ||
                      (n.data.role == SemanticsRole::none && n.data.actions.any() && n.data.label.empty());
  if (merges && !n.children.empty()) {
    std::vector<SemanticsNode*> kids = std::move(n.children);
    n.children.clear();
    std::vector<std::string> labels;
    for (SemanticsNode* k : kids) mergeInto(n, *k, labels, walk);
    if (n.data.label.empty()) {
      for (const auto& l : labels) n.data.label += (n.data.label.empty() ? "" : " ") + l;
      // The merged label is what a reader hears: a change in it is a change of this node.
      if (!n.data.label.empty() &&
          std::find(walk.update.changed.begin(), walk.update.changed.end(), n.id) == walk.update.changed.end())
        walk.update.changed.push_back(n.id);
    }
  }
  if (n.beforeWalk == _walkNumber && n.before != n.children) walk.update.childrenChanged.push_back(n.id);
}

void SemanticsTree::mergeInto(SemanticsNode& n, SemanticsNode& k, std::vector<std::string>& labels, Walk& walk) {
  if (standsAlone(k)) {
    k.parent = &n;
    n.children.push_back(&k);
    return;
  }
  if (!k.name().empty()) labels.push_back(k.name());
  std::vector<SemanticsNode*> below = std::move(k.children);
  k.children.clear();
  for (SemanticsNode* b : below) mergeInto(n, *b, labels, walk);
  drop(k, walk);
}

void SemanticsTree::drop(SemanticsNode& n, Walk& walk) {
  if (n.box) _idOfBox.erase(n.box);
  walk.update.removed.push_back(n.id);
  n.beforeWalk = 0;
  if (_root == &n) _root = nullptr;
  if (n.data.live != SemanticsLive::off) _liveLines.erase(n.id);
  _nodes.erase(n.id);
}

namespace {

// What a region reads, one line per node that has a name, in reading order: its words, not the
// values and states of its controls (a field's text is the viewer's own).
void linesOf(const SemanticsNode& n, std::vector<std::string>& out) {
  if (!n.name().empty()) out.push_back(n.name());
  for (const SemanticsNode* k : n.children) linesOf(*k, out);
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) {
    // A line that ends its own sentence (an ellipsis too) gets no second stop.
    const bool ended =
        !text.empty() && (std::string(".!?:").find(text.back()) != std::string::npos || text.ends_with("\u2026"));
    if (!text.empty()) text += ended ? " " : ". ";
    text += l;
  }
  return text;
}

}  // namespace

void SemanticsTree::announceLive(SemanticsUpdate& update, bool firstWalk) {
  // The regions where something appeared or changed: each change belongs to the nearest region
  // around it.
  std::vector<SemanticsNode*> regions;
  auto claim = [&](SemanticsId id) {
    for (SemanticsNode* n = find(id); n; n = n->parent) {
      if (n->data.live == SemanticsLive::off) continue;
      if (std::find(regions.begin(), regions.end(), n) == regions.end()) regions.push_back(n);
      return;
    }
  };
  for (const auto* list : {&update.added, &update.changed, &update.childrenChanged})
    for (SemanticsId id : *list) claim(id);
  for (SemanticsNode* r : regions) {
    std::vector<std::string> now;
    linesOf(*r, now);
    std::vector<std::string>& was = _liveLines[r->id];
    // Lines that were there already are not told again.
    std::vector<std::string> fresh, left = was;
    for (const std::string& l : now) {
      if (auto it = std::find(left.begin(), left.end(), l); it != left.end()) {
        left.erase(it);
      } else {
        fresh.push_back(l);
      }
    }
    was = std::move(now);
    // What is on the screen when a reader starts listening is not news.
    if (!fresh.empty() && !firstWalk) update.announcements.push_back({r->id, r->data.live, joinLines(fresh)});
  }
}

void SemanticsTree::settleFocus(Walk& walk) {
  // The focus manager is the one truth: a view's own focused flag may be a build behind it.
  SemanticsNode* holder = nullptr;
  if (FocusNode* f = _stage.input().focus().primaryFocus(); f && f->element() && !f->isScope()) {
    if (RenderBox* box = firstRenderBox(*f->element())) holder = nodeAbove(box);
  }
  // A key handler around a whole page or window is no control: a reader would hear an unnamed
  // panel (or a page without a title). The view itself holds the focus then, as it does before any control takes it.
  const bool plain = holder && (holder->data.role == SemanticsRole::none || holder->data.role == SemanticsRole::page);
  if (plain && !holder->data.flags.focusable && holder->name().empty() && !holder->data.actions.any()) holder = nullptr;
  if (holder == _root) holder = nullptr;
  const SemanticsId id = holder ? holder->id : 0;
  auto mark = [&](SemanticsNode* n, bool on) {
    if (!n || n->data.flags.focused == on) return;
    n->data.flags.focused = on;
    if (std::find(walk.update.changed.begin(), walk.update.changed.end(), n->id) == walk.update.changed.end() &&
        std::find(walk.update.added.begin(), walk.update.added.end(), n->id) == walk.update.added.end())
      walk.update.changed.push_back(n->id);
  };
  for (SemanticsId s : walk.seenIds)
    if (s != id) mark(find(s), false);
  if (_focused != id) mark(find(_focused), false);
  mark(holder, true);
  walk.update.focusMoved = _focused != id;
  _focused = id;
  _focusMoved = false;
}

SemanticsConfig SemanticsTree::describeNow(const SemanticsNode& n) const {
  SemanticsConfig c;
  const RenderBox* b = n.box;
  for (int i = 0; b && i < n.chainLength; ++i) {
    SemanticsConfig own;
    b->describeSemantics(own);
    c.absorb(own);
    std::vector<const RenderBox*> kids;
    for (const RenderBox* k : b->children())
      if (b->childHasSemantics(*k)) kids.push_back(k);
    b = kids.size() == 1 ? kids[0] : nullptr;
  }
  return c;
}

bool SemanticsTree::perform(SemanticsId id, SemanticsAction action) {
  const SemanticsNode* n = find(id);
  if (!n || !n->box) return false;
  const SemanticsConfig c = describeNow(*n);
  const SemanticsActions& a = c.actions;
  auto run = [](const auto& fn, auto... args) {
    if (!fn) return false;
    fn(args...);
    return true;
  };
  switch (action) {
    case SemanticsAction::tap:
      return run(a.tap);
    case SemanticsAction::longPress:
      return run(a.longPress);
    case SemanticsAction::increase:
      return run(a.increase);
    case SemanticsAction::decrease:
      return run(a.decrease);
    case SemanticsAction::dismiss:
      return run(a.dismiss);
    case SemanticsAction::focus:
      return run(a.focus);
    case SemanticsAction::scrollForward:
      return run(a.scroll, true);
    case SemanticsAction::scrollBackward:
      return run(a.scroll, false);
  }
  return false;
}

bool SemanticsTree::setText(SemanticsId id, const std::string& text) {
  const SemanticsNode* n = find(id);
  if (!n || !n->box) return false;
  const SemanticsConfig c = describeNow(*n);
  if (!c.editable || !c.editable->setText) return false;
  c.editable->setText(text);
  return true;
}

bool SemanticsTree::setSelection(SemanticsId id, int base, int extent) {
  const SemanticsNode* n = find(id);
  if (!n || !n->box) return false;
  const SemanticsConfig c = describeNow(*n);
  if (!c.editable || !c.editable->setSelection) return false;
  c.editable->setSelection(base, extent);
  return true;
}

namespace {

void dumpNode(const SemanticsNode& n, int depth, std::string& out) {
  out.append(std::size_t(depth) * 2, ' ');
  out += roleName(n.data.role);
  if (!n.name().empty()) out += " \"" + n.name() + "\"";
  if (!n.data.value.empty()) out += " value=\"" + n.data.value + "\"";
  if (!n.description().empty()) out += " hint=\"" + n.description() + "\"";
  if (n.data.live != SemanticsLive::off)
    out += n.data.live == SemanticsLive::assertive ? " live=assertive" : " live=polite";
  if (n.data.editable) out += " text=\"" + n.data.editable->text + "\"";
  std::vector<std::string> states;
  const SemanticsFlags& f = n.data.flags;
  auto tri = [&](const std::optional<bool>& v, const char* yes, const char* no) {
    if (v) states.push_back(*v ? yes : no);
  };
  tri(f.selected, "selected", "not selected");
  tri(f.checked, "checked", "not checked");
  tri(f.toggled, "toggled", "not toggled");
  tri(f.expanded, "expanded", "collapsed");
  if (f.enabled == false) states.push_back("disabled");
  if (f.focused) states.push_back("focused");
  const SemanticsActions& a = n.data.actions;
  for (auto [has, name] : {std::pair{bool(a.tap), "tap"},
                           {bool(a.longPress), "long press"},
                           {bool(a.increase), "increase"},
                           {bool(a.decrease), "decrease"},
                           {bool(a.scroll), "scroll"},
                           {bool(a.dismiss), "dismiss"},
                           {bool(a.focus), "focus"}}) {
    if (has) states.push_back(name);
  }
  if (!states.empty()) {
    out += " [";
    for (std::size_t i = 0; i < states.size(); ++i) out += (i ? ", " : "") + states[i];
    out += "]";
  }
  out += "\n";
  for (const SemanticsNode* c : n.children) dumpNode(*c, depth + 1, out);
}

}  // namespace

std::string SemanticsTree::dump(const SemanticsNode* from) const {
  std::string out;
  if (const SemanticsNode* n = from ? from : _root) dumpNode(*n, 0, out);
  return out;
}

// ---- the stage's side

SemanticsTree& Stage::semantics() {
  if (!_semantics) {
    _semantics = std::make_unique<SemanticsTree>(*this);
    _semantics->update();
  }
  return *_semantics;
}

void Stage::stopSemantics() { _semantics.reset(); }

void Stage::semanticsChanged(RenderBox* box) {
  if (!_semantics) return;
  _semantics->markDirty(box);
  requestFrame();
}

void RenderBox::markNeedsSemanticsUpdate() {
  if (_stage) _stage->semanticsChanged(this);
}

}  // namespace ui
