#pragma once
// Keys tell the reconciler which old element a new view continues.
//
//   ui::Key("row-7"), ui::Key(42)            local value keys, compared by value among siblings
//   ui::GlobalKey k;                         unique in the whole tree; reaches the live element:
//   k.currentState<MyState>(), k.rect()

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "ui/geometry.h"

namespace ui {

class Element;
class StateBase;

namespace detail {
struct GlobalKeySlot {
  Element* element = nullptr;
};
}  // namespace detail

class Key {
 public:
  Key() = default;
  Key(const char* s) : _v(std::string(s)) {}
  Key(std::string s) : _v(std::move(s)) {}
  Key(std::int64_t n) : _v(n) {}
  Key(int n) : _v(std::int64_t(n)) {}

  bool empty() const { return std::holds_alternative<std::monostate>(_v); }
  bool isGlobal() const { return std::holds_alternative<std::shared_ptr<detail::GlobalKeySlot>>(_v); }
  bool operator==(const Key& o) const { return _v == o._v; }
  std::size_t hash() const;
  std::string debugString() const;

 protected:
  friend class GlobalKey;
  friend class Element;
  std::variant<std::monostate, std::int64_t, std::string, std::shared_ptr<detail::GlobalKeySlot>> _v;
};

// A key with identity: copies name the same key. While a view carrying it is mounted,
// the key reaches that view's element, state and on-screen rectangle.
class GlobalKey : public Key {
 public:
  GlobalKey() { _v = std::make_shared<detail::GlobalKeySlot>(); }

  Element* currentElement() const { return slot()->element; }
  StateBase* currentStateBase() const;
  template <typename S>
  S* currentState() const {
    return dynamic_cast<S*>(currentStateBase());
  }
  // The rectangle on screen (logical pixels, window coordinates), once laid out.
  std::optional<Rect> rect() const;

 private:
  detail::GlobalKeySlot* slot() const { return std::get<std::shared_ptr<detail::GlobalKeySlot>>(_v).get(); }
};

}  // namespace ui
