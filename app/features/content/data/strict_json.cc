/*
 * Reads lists out of a JSON object, with one shared lookup that separates a missing list, which
 * gives an empty result, from a value of another type, which throws.
 */
#include "features/content/data/strict_json.h"

#include "core/api/api_json.h"

namespace bl {

namespace {

const base::Json* listAt(const base::Json& j, std::string_view key) {
  const base::Json* m = presentMember(j, key);
  if (m && !m->is_array()) throw base::JsonTypeError("\"" + std::string(key) + "\" should be a list");
  return m;
}

}  // namespace

std::vector<const base::Json*> objectsAt(const base::Json& j, std::string_view key) {
  std::vector<const base::Json*> out;
  const base::Json* list = listAt(j, key);
  if (!list) return out;
  for (const base::Json& e : *list) {
    if (!e.is_object()) throw base::JsonTypeError("\"" + std::string(key) + "\" should hold objects");
    // These pointers borrow from j, so j must stay alive and unchanged while the result is in use.
    out.push_back(&e);
  }
  return out;
}

std::vector<std::string> namesAt(const base::Json& j, std::string_view key) {
  std::vector<std::string> out;
  const base::Json* list = listAt(j, key);
  if (!list) return out;
  for (const base::Json& e : *list) {
    if (e.is_object()) {
      auto name = textAt(e, "title");
      out.push_back(name ? *name : textAt(e, "name").value_or(""));
    } else {
      // A string is taken as it is, since dumping it would add quotes; a number such as 7 becomes
      // "7".
      out.push_back(e.is_string() ? e.get<std::string>() : base::dumpJson(e));
    }
  }
  return out;
}

}  // namespace bl
