#pragma once
// Lenient readers the games' answers share: a member that must be an object,
// the text elements of a list, and a flag that is only the JSON value true.

#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"

namespace bl::game_json {

// The member when it is an object, else an empty object.
inline const base::Json& objectAt(const base::Json& j, std::string_view key) {
  static const base::Json empty = base::Json::object();
  const auto* m = base::member(j, key);
  return m && m->is_object() ? *m : empty;
}

// The text elements of the list under key; others skipped, no list gives none.
inline std::vector<std::string> textsAt(const base::Json& j, std::string_view key) {
  std::vector<std::string> out;
  if (const auto* list = base::member(j, key); list && list->is_array()) {
    for (const auto& e : *list) {
      if (e.is_string()) out.push_back(e.get<std::string>());
    }
  }
  return out;
}

inline bool isTrue(const base::Json& j, std::string_view key) {
  const auto* m = base::member(j, key);
  return m && m->is_boolean() && m->get<bool>();
}

}  // namespace bl::game_json
