#pragma once
// Pill buttons and small shared bits of the title page's sections.

#include <functional>
#include <string>

#include "ui/view.h"

namespace bl {

struct PillOptions {
  std::string key;
  std::string label;
  std::function<void()> onTap;  // none: dimmed and inert
  bool filled = true;
  double height = 40;
  bool busy = false;  // a small spinner in place of the label
};
ui::Ref SectionPill(PillOptions o);

// The first character of a name, upper-cased; "?" for an empty name.
std::string initialOf(const std::string& name);

}  // namespace bl
