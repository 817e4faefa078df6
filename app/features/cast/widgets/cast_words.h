#pragma once
// Small text rules the remote and the cast bar share.

#include <initializer_list>
#include <optional>
#include <string>

namespace bl {

// The first text that is present and not empty, else "".
inline std::string firstText(std::initializer_list<const std::optional<std::string>*> texts) {
  for (const auto* t : texts)
    if (*t && !(*t)->empty()) return **t;
  return "";
}

// "label · text" when the label is present and not empty, else the text.
inline std::string labelled(const std::optional<std::string>& label, const std::string& text) {
  return label && !label->empty() ? *label + " · " + text : text;
}

}  // namespace bl
