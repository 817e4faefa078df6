#pragma once
// Views: immutable descriptions of the interface. The element tree (element.h) keeps the live
// instances; a new view for the same place continues the old element when type and key match.
//
//   class Greeting : public ui::StatelessView {
//    public:
//     explicit Greeting(std::string name) : _name(std::move(name)) {}
//     ui::Ref build(ui::Context& cx) const override { return ui::Text("Hi " + _name); }
//    private:
//     std::string _name;
//   };
//   ui::Ref v = ui::make<Greeting>("Ada");

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "ui/geometry.h"
#include "ui/key.h"

namespace ui {

class Element;
class Stage;
class RenderBox;
class View;
class InheritedView;
class StateBase;

// What screens pass around: a shared, immutable view. A null Ref shows nothing.
using Ref = std::shared_ptr<const View>;
using Refs = std::vector<Ref>;

template <typename V, typename... A>
std::shared_ptr<const V> make(A&&... args) {
  return std::make_shared<const V>(std::forward<A>(args)...);
}

class View {
 public:
  explicit View(Key key = {}) : key(std::move(key)) {}
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  const Key key;

  virtual std::unique_ptr<Element> createElement() const = 0;
  // The text this view shows, for finders (Text views answer).
  virtual const std::string* shownText() const { return nullptr; }
  // A short name for debugging and tree dumps.
  virtual std::string debugName() const;
};

// The build context: where in the tree a view is being built.
class Context {
 public:
  virtual ~Context() = default;

  const View& view() const;
  Stage& stage() const;
  bool mounted() const;

  // The nearest InheritedView of type T above this place, registering a dependency:
  // this place rebuilds when that view is replaced and says the change matters.
  template <typename T>
  const T* dependOn() {
    return static_cast<const T*>(inherited(typeid(T), true));
  }
  // The same without a dependency.
  template <typename T>
  const T* find() {
    return static_cast<const T*>(inherited(typeid(T), false));
  }
  // The state of the nearest StatefulView above whose state is S.
  template <typename S>
  S* findAncestorState() const {
    for (const Context* c = parentContext(); c; c = c->parentContext()) {
      if (auto* s = dynamic_cast<S*>(c->stateBase())) return s;
    }
    return nullptr;
  }

  // The nearest render box at or below this place, and its rectangle in window coordinates.
  RenderBox* renderBox() const;
  std::optional<Rect> rect() const;

  void markNeedsBuild();

 protected:
  virtual const Context* parentContext() const = 0;
  virtual StateBase* stateBase() const { return nullptr; }

 private:
  const InheritedView* inherited(const std::type_info& type, bool depend);
};

// A view made of other views, without state.
class StatelessView : public View {
 public:
  using View::View;
  virtual Ref build(Context& cx) const = 0;
  std::unique_ptr<Element> createElement() const override;
};

// A view whose State lives with its element across rebuilds.
class StatefulView : public View {
 public:
  using View::View;
  virtual std::unique_ptr<StateBase> createState() const = 0;
  std::unique_ptr<Element> createElement() const override;
};

class StateBase {
 public:
  virtual ~StateBase() = default;

  virtual void initState() {}
  // The inherited views this state depends on changed (also once after initState).
  virtual void didChangeDependencies() {}
  virtual void dispose() {}
  virtual Ref build(Context& cx) = 0;

  // Runs fn and schedules a rebuild for the next frame.
  void setState(const std::function<void()>& fn = {});
  bool mounted() const { return _element != nullptr; }
  Context& context() const;

 protected:
  virtual void didUpdateViewBase(const View& oldView) {}
  const View& viewBase() const { return *_view; }

 private:
  friend class StatefulElement;
  Element* _element = nullptr;
  std::shared_ptr<const View> _view;
};

// State of a view of type V: view() is the current view, didUpdateView gets the previous one.
template <typename V>
class State : public StateBase {
 public:
  const V& view() const { return static_cast<const V&>(viewBase()); }
  virtual void didUpdateView(const V& oldView) {}

 private:
  void didUpdateViewBase(const View& oldView) final { didUpdateView(static_cast<const V&>(oldView)); }
};

// Shares a value with the subtree. Dependants (Context::dependOn) rebuild when a new view
// replaces this one and updateShouldNotify says so.
class InheritedView : public View {
 public:
  InheritedView(Ref child, Key key = {}) : View(std::move(key)), child(std::move(child)) {}
  const Ref child;
  virtual bool updateShouldNotify(const InheritedView& oldView) const = 0;
  std::unique_ptr<Element> createElement() const override;
};

// A view built by a function, for a context right here: `ui::Builder([](ui::Context& cx) {...})`.
Ref Builder(std::function<Ref(Context&)> build);

// Gives a view made by a factory function a key: `ui::Keyed(id, ui::Text(name))`.
Ref Keyed(Key key, Ref child);

// An empty box that takes no space: what a null Ref shows.
Ref Nothing();

}  // namespace ui
