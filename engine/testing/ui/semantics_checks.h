#pragma once
// Checks on what a screen reader hears of a whole screen, for screen tests.
//
//   EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();

#include <string>

#include "ui/semantics_tree.h"
#include "ui/tester.h"

namespace ui {

// One line per control a reader can act on (a button, toggle, check box, link, tab, slider or
// text field) that has no name: empty when every control is named.
inline std::string unnamedControls(Tester& t) {
  std::string out;
  auto walk = [&](auto& self, const SemanticsNode& n) -> void {
    switch (n.data.role) {
      case SemanticsRole::button:
      case SemanticsRole::toggleButton:
      case SemanticsRole::checkBox:
      case SemanticsRole::link:
      case SemanticsRole::tab:
      case SemanticsRole::slider:
      case SemanticsRole::textField:
        if (n.name().empty()) out += std::string(roleName(n.data.role)) + " without a name\n";
        break;
      default:
        break;
    }
    for (const SemanticsNode* c : n.children) self(self, *c);
  };
  t.semantics().settle();
  if (const SemanticsNode* root = t.semantics().root()) walk(walk, *root);
  return out;
}

}  // namespace ui
