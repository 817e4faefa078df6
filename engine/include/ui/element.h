#pragma once
// Elements: the live tree. Each element holds its current view, its children and, for render
// views, the render object. Screens rarely touch this header; new kinds of views do.

#include <functional>
#include <memory>
#include <vector>

#include "ui/render_box.h"
#include "ui/view.h"

namespace ui {

class InheritedElement;

class Element : public Context {
 public:
  Element() = default;
  ~Element() override;
  // Makes the element for view (not yet mounted).
  static std::unique_ptr<Element> inflate(const Ref& view);

  const Ref& viewRef() const { return _view; }
  Element* parent() const { return _parent; }
  int depth() const { return _depth; }
  Stage* owner() const { return _stage; }
  bool isDirty() const { return _dirty; }

  virtual void mount(Element* parent, Stage* stage);
  // Takes a new view of the same type and key.
  virtual void update(Ref view);
  virtual void unmount();
  virtual void visitChildren(const std::function<void(Element&)>& fn) {}
  // Whether the keyboard may reach what lies in child (one that shows something it does not
  // stand for may keep it out).
  virtual bool childTakesFocus(const Element& child) const { return true; }
  // This element's own render object (render views only).
  virtual RenderBox* ownRenderBox() const { return nullptr; }
  // Parent-data views write into the render object below them.
  virtual void applyParentData(ParentData& data) const {}
  // Something about dependencies changed (inherited views).
  virtual void didChangeDependencies() { markNeedsBuild(); }

  void rebuild();
  void markDirty();

  static bool canUpdate(const View& a, const View& b);
  // Reconciles one child slot: keeps, updates, replaces or removes child for view.
  std::unique_ptr<Element> updateChild(std::unique_ptr<Element> child, const Ref& view);
  // Reconciles a list of children by type and key.
  std::vector<std::unique_ptr<Element>> updateChildren(std::vector<std::unique_ptr<Element>> old, const Refs& views);

  // The render element whose render object holds this subtree's render object.
  Element* renderParent() const;

 protected:
  friend class Context;
  friend class Stage;
  friend class InheritedElement;
  const Context* parentContext() const override { return _parent; }
  virtual void performRebuild() {}
  // This subtree's top render object changed: the render parent must relink.
  void renderChildChanged();

  Ref _view;
  Element* _parent = nullptr;
  Stage* _stage = nullptr;
  int _depth = 0;
  bool _dirty = false;
  bool _mounted = false;
  bool _isInherited = false;
  // The nearest inherited element above this one, set on mount: lookups walk only those.
  InheritedElement* _inheritedAbove = nullptr;
  std::vector<InheritedElement*> _dependencies;
};

// An element with one built child (stateless, stateful, inherited, keyed, parent data).
class ComponentElement : public Element {
 public:
  using Element::Element;
  void mount(Element* parent, Stage* stage) override;
  void update(Ref view) override;
  void unmount() override;
  void visitChildren(const std::function<void(Element&)>& fn) override {
    if (_child) fn(*_child);
  }
  Element* child() const { return _child.get(); }

 protected:
  virtual Ref build() = 0;
  void performRebuild() override;
  std::unique_ptr<Element> _child;
};

class StatelessElement : public ComponentElement {
 public:
  using ComponentElement::ComponentElement;

 protected:
  Ref build() override;
};

class StatefulElement : public ComponentElement {
 public:
  void mount(Element* parent, Stage* stage) override;
  void update(Ref view) override;
  void unmount() override;
  void didChangeDependencies() override;
  StateBase* state() const { return _state.get(); }

 protected:
  StateBase* stateBase() const override { return _state.get(); }
  Ref build() override;
  void performRebuild() override;

 private:
  // Runs a lifecycle call of the state; when it throws, answers the error view for its place.
  Ref contained(const char* doing, const std::function<void()>& fn);

  std::unique_ptr<StateBase> _state;
  bool _dependenciesChanged = false;
  bool _started = false;  // initState returned
  Ref _failed;
};

// A component whose child is a field of its view (inherited, keyed and parent-data views).
class ProxyElement : public ComponentElement {
 public:
  explicit ProxyElement(std::function<Ref(const View&)> childOf) : _childOf(std::move(childOf)) {}

 protected:
  Ref build() override { return _childOf(*_view); }

 private:
  std::function<Ref(const View&)> _childOf;
};

class InheritedElement : public ProxyElement {
 public:
  InheritedElement();
  void update(Ref view) override;
  void unmount() override;
  void addDependant(Element* e);
  void removeDependant(Element* e);

 private:
  std::vector<Element*> _dependants;
};

// A view that sets its child's parent data (Expanded, Positioned).
class ParentDataView : public View {
 public:
  ParentDataView(Ref child, Key key = {}) : View(std::move(key)), child(std::move(child)) {}
  const Ref child;
  virtual void apply(ParentData& data) const = 0;
  std::unique_ptr<Element> createElement() const override;
};

// Owns a render object; its children's render objects become the render object's children.
class RenderElement : public Element {
 public:
  using Element::Element;
  ~RenderElement() override;
  void mount(Element* parent, Stage* stage) override;
  void update(Ref view) override;
  void unmount() override;
  void visitChildren(const std::function<void(Element&)>& fn) override {
    for (auto& c : _children) fn(*c);
  }
  RenderBox* ownRenderBox() const override { return _box.get(); }
  // Collects the children's render objects (and their parent data) into the render object.
  void relink();
  const std::vector<std::unique_ptr<Element>>& childElements() const { return _children; }

 protected:
  virtual std::unique_ptr<RenderBox> createRenderBox() = 0;
  virtual void updateRenderBox(RenderBox& box) = 0;
  virtual const Refs& childViews() const = 0;
  void setChildElements(std::vector<std::unique_ptr<Element>> children) { _children = std::move(children); }
  // Brings the children up to date with childViews() on update; by type and key unless overridden.
  virtual std::vector<std::unique_ptr<Element>> reconcile(std::vector<std::unique_ptr<Element>> old) {
    return updateChildren(std::move(old), childViews());
  }
  // A box kept mounted but no longer shown damages where it painted now, not again when it goes;
  // one shown again owes that damage once more.
  static void markGoing(RenderBox& box, bool going);

  std::unique_ptr<RenderBox> _box;
  std::vector<std::unique_ptr<Element>> _children;
};

// The render box below e (its own, or the first one found through components).
RenderBox* firstRenderBox(const Element& e);

}  // namespace ui
