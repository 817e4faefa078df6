#pragma once
// Shortcuts turn key combinations into intents; actions answer intents. Both nest: the key goes
// from the focused node outwards, the nearest shortcut map that knows the key gives its intent, and
// the nearest enabled action for that intent (from the focused place outwards) runs. A disabled
// action leaves the key to the rest of the tree.
//
//   struct SearchIntent : ui::Intent {};
//   ui::Shortcuts({{ui::Activator::key("f", {.control = true}), ui::intent<SearchIntent>()}},
//     ui::Actions({ui::action<SearchIntent>([&](const SearchIntent&) { openSearch(); })}, page))

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "ui/embed/input_events.h"
#include "ui/focus/focus.h"
#include "ui/view.h"

namespace ui {

struct Intent {
  virtual ~Intent() = default;
};
using IntentRef = std::shared_ptr<const Intent>;
template <typename I, typename... A>
IntentRef intent(A&&... args) {
  return std::make_shared<const I>(std::forward<A>(args)...);
}

// The activate keys (Enter, Space, keypad Enter) give this by default.
struct ActivateIntent : Intent {};
// Escape inside a modal route gives this; the route closes when it may.
struct DismissIntent : Intent {};

// A key combination: a key by its GDK name with exactly these modifiers, or a typed character.
struct Activator {
  std::string key;        // "Escape", "f", "Left", "F5", "comma", "1"
  std::string character;  // or the character typed: "?" (Shift is then free)
  Modifiers modifiers;
  bool includeRepeats = true;

  static Activator of(std::string key, Modifiers m = {}, bool includeRepeats = true) {
    return {std::move(key), {}, m, includeRepeats};
  }
  static Activator typed(std::string character, bool includeRepeats = false) {
    return {{}, std::move(character), {}, includeRepeats};
  }
  bool accepts(const KeyEvent& e) const;
};

using ShortcutMap = std::vector<std::pair<Activator, IntentRef>>;

class ActionBase {
 public:
  virtual ~ActionBase() = default;
  virtual std::type_index intentType() const = 0;
  virtual bool isEnabled(const Intent&) const { return true; }
  // Answers whether it consumed the intent (an enabled action normally does).
  virtual bool invoke(const Intent& i) = 0;
};
using ActionRef = std::shared_ptr<ActionBase>;

template <typename I>
class CallbackAction final : public ActionBase {
 public:
  CallbackAction(std::function<void(const I&)> fn, std::function<bool(const I&)> enabled)
      : _fn(std::move(fn)), _enabled(std::move(enabled)) {}
  std::type_index intentType() const override { return typeid(I); }
  bool isEnabled(const Intent& i) const override { return !_enabled || _enabled(static_cast<const I&>(i)); }
  bool invoke(const Intent& i) override {
    if (_fn) _fn(static_cast<const I&>(i));
    return true;
  }

 private:
  std::function<void(const I&)> _fn;
  std::function<bool(const I&)> _enabled;
};

template <typename I>
ActionRef action(std::function<void(const I&)> fn, std::function<bool(const I&)> enabled = {}) {
  return std::make_shared<CallbackAction<I>>(std::move(fn), std::move(enabled));
}

// Answers intents for the subtree.
Ref Actions(std::vector<ActionRef> actions, Ref child);
// Maps keys reaching this place (from the focused node below) to intents.
Ref Shortcuts(ShortcutMap shortcuts, Ref child, std::string debugLabel = "Shortcuts");

// The nearest enabled action for the intent above cx; nullptr when none.
ActionBase* findAction(Context& cx, const Intent& i);
// Runs it; false when no enabled action took the intent.
bool maybeInvoke(Context& cx, const Intent& i);

// Enter, Space and keypad Enter to ActivateIntent.
ShortcutMap defaultShortcuts();

}  // namespace ui
