/*
 * Turns views into a tree of live elements and keeps that tree in step as the views change. A
 * parent passes each new view to updateChild, which keeps, updates or replaces the element in that
 * slot. Component elements then build the next view down, while render elements own a box and
 * gather the boxes below them in relink. Changes of state start from markDirty, which queues the
 * element with the stage for a later rebuild. mount has to come first, because it sets the parent,
 * the stage and the nearest inherited element that the other calls rely on.
 */
#include "ui/element.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "ui/render_view.h"
#include "ui/stage.h"
#include "ui/view_error.h"
#include "view_error_box.h"

namespace ui {

// ---- Key

std::size_t Key::hash() const {
  return std::visit(
      [](const auto& v) -> std::size_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return 0;
        } else {
          // A global key holds a shared_ptr, which hashes by the slot's address, so copies of one
          // key hash alike.
          return std::hash<T>{}(v);
        }
      },
      _v);
}

// Quotes keep text and numbers apart: the string key 7 prints as '7', the integer key 7 as plain
// 7.
std::string Key::debugString() const {
  if (auto* s = std::get_if<std::string>(&_v)) return "'" + *s + "'";
  if (auto* n = std::get_if<std::int64_t>(&_v)) return std::to_string(*n);
  if (isGlobal()) return "[GlobalKey]";
  return "";
}

// Null when the key's element is not a StatefulElement; dynamic_cast passes a null element through
// as null.
StateBase* GlobalKey::currentStateBase() const {
  auto* e = dynamic_cast<StatefulElement*>(currentElement());
  return e ? e->state() : nullptr;
}

std::optional<Rect> GlobalKey::rect() const {
  Element* e = currentElement();
  return e ? e->rect() : std::nullopt;
}

// ---- View

std::string View::debugName() const { return detail::typeName(typeid(*this)); }

std::unique_ptr<Element> StatelessView::createElement() const { return std::make_unique<StatelessElement>(); }
std::unique_ptr<Element> StatefulView::createElement() const { return std::make_unique<StatefulElement>(); }
std::unique_ptr<Element> InheritedView::createElement() const { return std::make_unique<InheritedElement>(); }
std::unique_ptr<Element> ParentDataView::createElement() const {
  class ParentDataElement final : public ProxyElement {
   public:
    ParentDataElement() : ProxyElement([](const View& v) { return static_cast<const ParentDataView&>(v).child; }) {}
    void applyParentData(ParentData& data) const override { static_cast<const ParentDataView&>(*_view).apply(data); }
    void update(Ref view) override {
      ProxyElement::update(std::move(view));
      // The data may change while the child view stays the same. The render parent reads it only
      // in relink, so without this call new data would wait for some unrelated relink.
      renderChildChanged();
    }
  };
  return std::make_unique<ParentDataElement>();
}

namespace {

// Gives a child a key without touching the child's own view. As canUpdate compares keys, a new key
// here replaces the whole subtree below.
class KeyedView final : public View {
 public:
  KeyedView(Key key, Ref child) : View(std::move(key)), child(std::move(child)) {}
  const Ref child;
  std::unique_ptr<Element> createElement() const override {
    return std::make_unique<ProxyElement>([](const View& v) { return static_cast<const KeyedView&>(v).child; });
  }
};

struct RenderEmpty final : RenderBox {
  bool paintsOnlyChildren() const override { return true; }
  struct Props {
    bool operator==(const Props&) const = default;
  };
  explicit RenderEmpty(const Props&) {}
  void setProps(const Props&) {}
  void performLayout() override { setSize(constraints().smallest()); }
};

class BuilderView final : public StatelessView {
 public:
  explicit BuilderView(std::function<Ref(Context&)> fn) : _fn(std::move(fn)) {}
  Ref build(Context& cx) const override { return _fn ? _fn(cx) : nullptr; }

 private:
  std::function<Ref(Context&)> _fn;
};

}  // namespace

Ref Builder(std::function<Ref(Context&)> build) { return make<BuilderView>(std::move(build)); }

Ref Keyed(Key key, Ref child) { return make<KeyedView>(std::move(key), std::move(child)); }

// One shared view serves every empty slot, so updateChild sees the very same view on the next
// build and leaves the slot alone.
Ref Nothing() {
  static const Ref empty = make<RenderView<RenderEmpty>>(RenderEmpty::Props{});
  return empty;
}

// ---- Context

const View& Context::view() const { return *static_cast<const Element*>(this)->viewRef(); }

Stage& Context::stage() const {
  Stage* s = static_cast<const Element*>(this)->owner();
  if (!s) throw std::logic_error("ui::Context::stage: the element is not mounted");
  return *s;
}

bool Context::mounted() const { return static_cast<const Element*>(this)->owner() != nullptr; }

const InheritedView* Context::inherited(const std::type_info& type, bool depend) {
  auto* self = static_cast<Element*>(this);
  // Hops from one inherited element to the next, skipping what lies between, and starts above
  // self, so an inherited element never finds itself. The type must match exactly: a view of a
  // derived class is passed over.
  for (InheritedElement* ie = self->_inheritedAbove; ie; ie = ie->_inheritedAbove) {
    if (typeid(*ie->viewRef()) == type) {
      if (depend) ie->addDependant(self);
      return static_cast<const InheritedView*>(ie->viewRef().get());
    }
  }
  return nullptr;
}

RenderBox* Context::renderBox() const { return firstRenderBox(*static_cast<const Element*>(this)); }

std::optional<Rect> Context::rect() const {
  RenderBox* box = renderBox();
  // Until layout has run, the box would answer with a stale place, so there is no rectangle rather
  // than a wrong one.
  if (!box || box->needsLayout() || !box->stage()) return std::nullopt;
  return box->globalRect();
}

void Context::markNeedsBuild() { static_cast<Element*>(this)->markDirty(); }

// ---- StateBase

void StateBase::setState(const std::function<void()>& fn) {
  // Runs before the element is marked, so if fn throws, this call schedules no build. Once the
  // state is unmounted fn still runs, but nothing is scheduled.
  if (fn) fn();
  if (_element) _element->markDirty();
}

Context& StateBase::context() const {
  if (!_element) throw std::logic_error("ui::State::context: the state is not mounted");
  return *_element;
}

// ---- Element

Element::~Element() = default;

std::unique_ptr<Element> Element::inflate(const Ref& view) {
  auto e = view->createElement();
  e->_view = view;
  return e;
}

// Decides whether an element, with its state and everything below, lives on under a new view.
// Text("a") followed by Text("b") updates in place; the same views wrapped in Keyed with keys 1
// and 2 are replaced.
bool Element::canUpdate(const View& a, const View& b) { return typeid(a) == typeid(b) && a.key == b.key; }

void Element::mount(Element* parent, Stage* stage) {
  _parent = parent;
  _stage = stage;
  _depth = parent ? parent->_depth + 1 : 0;
  // Copies the parent's link instead of searching the ancestors, so the parent must already be
  // mounted.
  _inheritedAbove = !parent                ? nullptr
                    : parent->_isInherited ? static_cast<InheritedElement*>(parent)
                                           : parent->_inheritedAbove;
  _mounted = true;
  if (_view->key.isGlobal()) {
    auto& slot = std::get<std::shared_ptr<detail::GlobalKeySlot>>(_view->key._v);
    if (slot->element && slot->element != this) throw std::logic_error("ui: a GlobalKey is used twice in the tree");
    slot->element = this;
  }
}

void Element::update(Ref view) { _view = std::move(view); }

void Element::unmount() {
  // Otherwise the inherited element would later notify an element that has been freed.
  for (auto* dep : _dependencies) dep->removeDependant(this);
  _dependencies.clear();
  if (_view->key.isGlobal()) {
    auto& slot = std::get<std::shared_ptr<detail::GlobalKeySlot>>(_view->key._v);
    // An element refused in mount because its key was taken also passes through here, and must not
    // clear the slot of the element that holds the key.
    if (slot->element == this) slot->element = nullptr;
  }
  if (_stage) _stage->forgetElement(this);
  _stage = nullptr;
  _mounted = false;
}

void Element::markDirty() {
  // The flag stays set until rebuild, so many calls before then queue the element once. Off the
  // stage there is nowhere to queue it.
  if (_dirty || !_stage) return;
  _dirty = true;
  _stage->scheduleBuild(this);
}

void Element::rebuild() {
  if (!_mounted) return;
  // Cleared before the build, so a markDirty during it queues another one instead of being
  // dropped.
  _dirty = false;
  performRebuild();
}

// Takes over child and returns what now fills the slot. The result is never null, since a null
// view stands for Nothing().
std::unique_ptr<Element> Element::updateChild(std::unique_ptr<Element> child, const Ref& view) {
  const Ref& v = view ? view : Nothing();
  if (child) {
    if (child->_view == v) return child;  // the very same view: nothing changed below
    if (canUpdate(*child->_view, *v)) {
      child->update(v);
      return child;
    }
    // The old element goes before the new one mounts, so a global key it held is free for its
    // replacement.
    child->unmount();
    child.reset();
  }
  auto e = inflate(v);
  try {
    e->mount(this, _stage);
  } catch (...) {
    // A failure outside any build (a GlobalKey used twice, a state that cannot be made): what was
    // mounted goes again and an error view takes the place.
    Ref failed = failedView("mounting " + v->debugName(), std::current_exception());
    e->unmount();
    e = inflate(failed);
    e->mount(this, _stage);
  }
  return e;
}

std::vector<std::unique_ptr<Element>> Element::updateChildren(std::vector<std::unique_ptr<Element>> old,
                                                              const Refs& views) {
  std::vector<std::unique_ptr<Element>> out;
  out.reserve(views.size());
  // Fast path: same length and every slot continues in place.
  bool inPlace = old.size() == views.size();
  for (std::size_t i = 0; inPlace && i < views.size(); ++i) {
    const View& nv = views[i] ? *views[i] : *Nothing();
    inPlace = canUpdate(*old[i]->_view, nv);
  }
  if (inPlace) {
    for (std::size_t i = 0; i < views.size(); ++i) out.push_back(updateChild(std::move(old[i]), views[i]));
    return out;
  }
  struct KeyHash {
    std::size_t operator()(const Key& k) const { return k.hash(); }
  };
  // Matches by key whatever the order. With old keys a, b, c and new views c, a, the elements of c
  // and a move over with their state and b is unmounted at the end. If two old elements share a
  // key, emplace keeps the first and the second is never matched.
  std::unordered_map<Key, std::size_t, KeyHash> keyed;
  std::vector<std::size_t> unkeyed;
  for (std::size_t i = 0; i < old.size(); ++i) {
    if (old[i]->_view->key.empty()) {
      unkeyed.push_back(i);
    } else {
      keyed.emplace(old[i]->_view->key, i);
    }
  }
  std::size_t nextUnkeyed = 0;
  for (const Ref& view : views) {
    const Ref& v = view ? view : Nothing();
    std::unique_ptr<Element> match;
    if (!v->key.empty()) {
      // A matched entry of old is left null by the move, so a second new view with the same key
      // gets a new element.
      if (auto it = keyed.find(v->key);
          it != keyed.end() && old[it->second] && canUpdate(*old[it->second]->_view, *v)) {
        match = std::move(old[it->second]);
      }
    } else if (nextUnkeyed < unkeyed.size()) {
      auto& cand = old[unkeyed[nextUnkeyed]];
      if (cand && canUpdate(*cand->_view, *v)) {
        match = std::move(cand);
        ++nextUnkeyed;
      }
    }
    out.push_back(updateChild(std::move(match), v));
  }
  for (auto& rest : old) {
    // Entries still set here found no view to continue with.
    if (rest) rest->unmount();
  }
  return out;
}

Element* Element::renderParent() const {
  for (Element* e = _parent; e; e = e->_parent) {
    if (e->ownRenderBox()) return e;
  }
  return nullptr;
}

void Element::renderChildChanged() {
  if (!_stage) return;
  if (Element* rp = renderParent()) {
    _stage->scheduleRelink(rp);
  } else {
    // No box lies above, so the change is at the top of the tree, which the stage is told with
    // null.
    _stage->scheduleRelink(nullptr);
  }
}

RenderBox* firstRenderBox(const Element& e) {
  const Element* cur = &e;
  while (cur) {
    if (RenderBox* b = cur->ownRenderBox()) return b;
    const Element* next = nullptr;
    // visitChildren is not const; the cast only reads. At each level the first child alone is
    // followed.
    const_cast<Element*>(cur)->visitChildren([&](Element& c) {
      if (!next) next = &c;
    });
    cur = next;
  }
  return nullptr;
}

// ---- ComponentElement

void ComponentElement::mount(Element* parent, Stage* stage) {
  Element::mount(parent, stage);
  rebuild();
}

void ComponentElement::update(Ref view) {
  Element::update(std::move(view));
  rebuild();
}

void ComponentElement::unmount() {
  if (_child) {
    _child->unmount();
    _child.reset();
  }
  Element::unmount();
}

void ComponentElement::performRebuild() {
  Ref built = buildContained(*_view, [this] { return build(); });
  const View& next = built ? *built : *Nothing();
  // Decide before the old child goes: a freed element or box may come back at the same address.
  const bool replaced = !_child || (_child->viewRef().get() != &next && !canUpdate(*_child->viewRef(), next));
  _child = updateChild(std::move(_child), built);
  // A new child brings another box, which the render parent must pick up. A child updated in place
  // keeps its element and reports changes further down itself.
  if (replaced) renderChildChanged();
}

Ref StatelessElement::build() { return static_cast<const StatelessView&>(*_view).build(*this); }

// ---- StatefulElement

void StatefulElement::mount(Element* parent, Stage* stage) {
  Element::mount(parent, stage);
  _state = static_cast<const StatefulView&>(*_view).createState();
  // Both links are set before initState, so that it can already use context() and the view.
  _state->_element = this;
  _state->_view = _view;
  // A state that failed to start never builds: its error view stays.
  _failed = contained("initialising", [this] {
    _state->initState();
    _state->didChangeDependencies();
  });
  _started = !_failed;
  rebuild();
}

void StatefulElement::update(Ref view) {
  Ref old = std::exchange(_view, std::move(view));
  // The state sees the new view before it is told of the change; old keeps the previous view alive
  // for the comparison.
  _state->_view = _view;
  if (_started) _failed = contained("updating", [&] { _state->didUpdateViewBase(*old); });
  rebuild();
}

// Returns null when fn succeeds and an error view when it throws, so a failing lifecycle call does
// not unwind the tree work around it.
Ref StatefulElement::contained(const char* doing, const std::function<void()>& fn) {
  try {
    fn();
    return nullptr;
  } catch (...) {
    return failedView(std::string(doing) + " " + _view->debugName(), std::current_exception());
  }
}

void StatefulElement::didChangeDependencies() {
  // Only notes the change. The state hears of it in performRebuild, once, however many inherited
  // views changed in the meantime.
  _dependenciesChanged = true;
  markDirty();
}

void StatefulElement::performRebuild() {
  if (_dependenciesChanged && _started) {
    _dependenciesChanged = false;
    // Assigned only on failure: a success here must not wipe out an error view that update has
    // just stored.
    if (Ref failed = contained("updating", [this] { _state->didChangeDependencies(); })) _failed = failed;
  }
  ComponentElement::performRebuild();
}

Ref StatefulElement::build() {
  if (!_started) return _failed;
  // A lifecycle call failed just now: its error view shows until the next build.
  if (Ref failed = std::exchange(_failed, nullptr)) return failed;
  return _state->build(*this);
}

void StatefulElement::unmount() {
  ComponentElement::unmount();
  // Runs after the children are gone and the stage link is cleared, but while context() still
  // works. A setState from dispose therefore schedules nothing.
  if (_started) contained("disposing", [this] { _state->dispose(); });
  // The state is null if createState threw, because updateChild unmounts the half-mounted element
  // too.
  if (_state) _state->_element = nullptr;
}

// ---- InheritedElement

InheritedElement::InheritedElement()
    : ProxyElement([](const View& v) { return static_cast<const InheritedView&>(v).child; }) {
  _isInherited = true;
}

void InheritedElement::update(Ref view) {
  Ref old = _view;
  Element::update(std::move(view));
  if (static_cast<const InheritedView&>(*_view).updateShouldNotify(static_cast<const InheritedView&>(*old))) {
    // A copy, so the loop holds even if a dependant adds or removes itself while being notified.
    auto deps = _dependants;
    for (Element* d : deps) d->didChangeDependencies();
  }
  rebuild();
}

void InheritedElement::unmount() {
  // Dependants may outlast this element; dropping their links keeps their own unmount from calling
  // into it.
  for (Element* d : _dependants) std::erase(d->_dependencies, this);
  _dependants.clear();
  ProxyElement::unmount();
}

void InheritedElement::addDependant(Element* e) {
  // A build may look up the same view many times. The pair is recorded once, and always in both
  // lists, so that either side can undo it.
  if (std::find(_dependants.begin(), _dependants.end(), e) != _dependants.end()) return;
  _dependants.push_back(e);
  e->_dependencies.push_back(this);
}

void InheritedElement::removeDependant(Element* e) { std::erase(_dependants, e); }

// ---- RenderElement

RenderElement::~RenderElement() = default;

void RenderElement::mount(Element* parent, Stage* stage) {
  Element::mount(parent, stage);
  _box = createRenderBox();
  _box->_element = this;
  _box->attach(stage);
  std::vector<std::unique_ptr<Element>> kids;
  for (const Ref& v : childViews()) kids.push_back(updateChild(nullptr, v));
  _children = std::move(kids);
  // Comes after all children are mounted, as each box is found by walking down through them.
  relink();
}

void RenderElement::update(Ref view) {
  Element::update(std::move(view));
  updateRenderBox(*_box);
  _box->retryIfFailed();
  _children = reconcile(std::move(_children));
  relink();
}

void RenderElement::markGoing(RenderBox& box, bool going) {
  if (going) {
    box.beginDetach();
  } else {
    box._detachDamaged = false;
  }
}

void RenderElement::unmount() {
  // The box begins to detach before its children go and finishes after them. It is null if
  // createRenderBox threw during mount.
  if (_box) _box->beginDetach();
  for (auto& c : _children) c->unmount();
  _children.clear();
  if (_stage) _stage->forgetElement(this);
  if (_box) _box->detach();
  Element::unmount();
}

void RenderElement::relink() {
  std::vector<RenderBox*> boxes;
  boxes.reserve(_children.size());
  for (auto& c : _children) {
    // Walk down to the child's render box, applying parent data on the way.
    Element* cur = c.get();
    std::vector<Element*> path;
    RenderBox* box = nullptr;
    while (cur) {
      if ((box = cur->ownRenderBox())) break;
      path.push_back(cur);
      Element* next = nullptr;
      cur->visitChildren([&](Element& k) {
        if (!next) next = &k;
      });
      cur = next;
    }
    if (!box) continue;
    // Starts from defaults, so values from a ParentDataView that is no longer there fall away. The
    // offset is carried over and so never counts as a difference.
    ParentData data;
    data.offset = box->parentData.offset;
    // Runs from the outermost element inwards: where two nested ParentDataViews set the same
    // field, the inner one wins.
    for (Element* p : path) p->applyParentData(data);
    // Equal data asks for no layout, which keeps a relink that changes nothing cheap.
    if (!(data == box->parentData)) {
      box->parentData = data;
      // A box that paints nothing of its own only lays out again: a child that moves damages
      // where it was and where it lands (positionChild), and a new one paints where it lands.
      if (_box->paintsNothingOfItsSize()) {
        _box->markNeedsRelayout();
      } else {
        _box->markNeedsLayout();
      }
    }
    boxes.push_back(box);
  }
  _box->setChildren(std::move(boxes));
}

}  // namespace ui
