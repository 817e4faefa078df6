/*
 * Turns key events into intents and intents into actions. A shortcut map is a focus view whose key
 * handler hears keys that bubble up from the focused node; on a match it looks for an action from
 * the focused element upwards. The map that names an intent and the action that runs it may
 * therefore sit at different levels, and an action below the map can win over one above it.
 */
#include "ui/focus/shortcuts.h"

#include <glib.h>

#include "ui/element.h"
#include "ui/input/input_hub.h"
#include "ui/stage.h"
#include "ui/view_error.h"

namespace ui {

namespace {
bool sameKey(const std::string& a, const std::string& b) {
  // Letters match either case: GDK names Shift+k "K".
  if (a.size() == 1 && b.size() == 1) return g_ascii_tolower(a[0]) == g_ascii_tolower(b[0]);
  return a == b;
}
}  // namespace

bool Activator::accepts(const KeyEvent& e) const {
  if (!e.down) return false;
  if (e.repeat && !includeRepeats) return false;
  if (!character.empty()) {
    // Matching by typed text leaves Shift out, since the text already reflects it; Control, Alt
    // and Meta rule it out.
    return e.text == character && !e.modifiers.control && !e.modifiers.alt && !e.modifiers.meta;
  }
  // Modifiers must be equal, so a plain key does not match while Control is held.
  return sameKey(key, e.key) && e.modifiers == modifiers;
}

namespace {

bool isBelow(Element* e, Element* ancestor) {
  // An element counts as below itself here.
  for (Element* p = e; p; p = p->parent()) {
    if (p == ancestor) return true;
  }
  return false;
}

// With nothing focused below a key map, its actions may still sit below it.
Element* firstLeaf(Element* e) {
  for (;;) {
    Element* next = nullptr;
    e->visitChildren([&](Element& c) {
      if (!next) next = &c;
    });
    if (!next) return e;
    e = next;
  }
}

class ActionsView final : public View {
 public:
  ActionsView(std::vector<ActionRef> a, Ref child) : actions(std::move(a)), child(std::move(child)) {}
  const std::vector<ActionRef> actions;
  const Ref child;
  std::unique_ptr<Element> createElement() const override {
    return std::make_unique<ProxyElement>([](const View& v) { return static_cast<const ActionsView&>(v).child; });
  }
};

class ShortcutsView final : public StatelessView {
 public:
  ShortcutsView(ShortcutMap m, Ref child, std::string label)
      : map(std::move(m)), child(std::move(child)), label(std::move(label)) {}
  const ShortcutMap map;
  const Ref child;
  const std::string label;
  Ref build(Context& cx) const override {
    Element* self = dynamic_cast<Element*>(&cx);
    const ShortcutMap* m = &map;
    return Focus({.debugLabel = label,
                  .canRequestFocus = false,
                  .skipTraversal = true,
                  .onKey =
                      [self, m](const KeyEvent& e) {
                        for (const auto& [activator, intent] : *m) {
                          if (!activator.accepts(e)) continue;
                          FocusNode* target = self->stage().input().focus().keyTarget();
                          Element* from = target ? target->element() : nullptr;
                          // A target that is the map's own focus view, or lies outside the map,
                          // would start the search above the actions inside it; the first leaf
                          // starts it beneath them.
                          if (!from || from == self || from->parent() == self || !isBelow(from, self))
                            from = firstLeaf(self);
                          // An action that fails ends the key there.
                          const std::string doing = "running the action for " + detail::typeName(typeid(*intent)) +
                                                    " (key " + e.key + ") in " + ownerName(from);
                          bool done = false;
                          // If no action took the intent, the loop goes on to later entries, and
                          // then the key bubbles to the next map out.
                          if (!runContained(doing, [&] { done = maybeInvoke(*from, *intent); }) || done)
                            return KeyResult::handled;
                        }
                        return KeyResult::ignored;
                      }},
                 child);
  }
};

}  // namespace

ActionBase* findAction(Context& cx, const Intent& i) {
  // The intent's exact dynamic type: an action for a base type is not found.
  const std::type_index t = typeid(i);
  for (Element* e = dynamic_cast<Element*>(&cx); e; e = e->parent()) {
    const auto* a = dynamic_cast<const ActionsView*>(e->viewRef().get());
    if (!a) continue;
    for (const ActionRef& act : a->actions) {
      // A disabled action is passed over and the search continues upwards, so an outer one can
      // step in.
      if (act && act->intentType() == t && act->isEnabled(i)) return act.get();
    }
  }
  return nullptr;
}

bool maybeInvoke(Context& cx, const Intent& i) {
  ActionBase* a = findAction(cx, i);
  return a && a->invoke(i);
}

Ref Actions(std::vector<ActionRef> actions, Ref child) {
  return make<ActionsView>(std::move(actions), std::move(child));
}

Ref Shortcuts(ShortcutMap shortcuts, Ref child, std::string debugLabel) {
  return make<ShortcutsView>(std::move(shortcuts), std::move(child), std::move(debugLabel));
}

ShortcutMap defaultShortcuts() {
  auto activate = intent<ActivateIntent>();
  return {
      {Activator::of("Return"), activate}, {Activator::of("KP_Enter"), activate}, {Activator::of("space"), activate}};
}

}  // namespace ui
