/*
 * Fetches the trays of one home tab and turns the answer into a list. An incomplete tray is left
 * out, but a mistyped field throws through the parser and fails the whole answer.
 */
#include "features/home/data/because_api.h"

#include "core/api/api_client.h"
#include "core/api/api_json.h"

namespace bl {

using base::Json;

std::optional<BecauseTray> BecauseTray::fromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  // The typed fields are read before the test for label and items, so a mistyped one throws even
  // in a tray that would be left out.
  auto kind = textAt(j, "kind");
  (void)textAt(j, "key");
  const Json* tags = presentMember(j, "tags");
  if (tags && !tags->is_array()) throw base::JsonTypeError("because: \"tags\" should be a list");
  // Read only for its type check; the anchor's title is not kept.
  if (const Json* anchor = presentMember(j, "anchor"); anchor && anchor->is_object()) (void)textAt(*anchor, "title");
  const Json* label = presentMember(j, "label");
  const Json* items = presentMember(j, "items");
  if (!label || !label->is_string() || label->get<std::string>().empty() || !items || !items->is_array())
    return std::nullopt;
  BecauseTray t;
  t.kind = kind.value_or("");
  t.label = label->get<std::string>();
  if (tags)
    for (const Json& tag : *tags)
      if (tag.is_string()) t.tags.push_back(tag.get<std::string>());
  for (const Json& item : *items)
    if (item.is_object()) t.items.push_back(ApiContent::fromJson(item));
  return t;
}

std::vector<BecauseTray> parseBecauseTrays(const Json& answer) {
  std::vector<BecauseTray> out;
  const Json* trays = answer.is_object() ? presentMember(answer, "trays") : nullptr;
  if (!trays || !trays->is_array()) return out;
  for (const Json& t : *trays)
    if (auto tray = BecauseTray::fromJson(t)) out.push_back(std::move(*tray));
  return out;
}

base::Task<std::vector<BecauseTray>> fetchBecauseTrays(std::string tab) {
  GetOptions options;
  // "all" is asked for by sending no tab at all.
  if (tab != "all") options.query = QueryMap{{"tab", tab}};
  auto call = api().getJson("/api/me/because", options);
  Decoded d = co_await call;
  // An answer that decoded to nothing gives an empty list.
  co_return d ? parseBecauseTrays(*d) : std::vector<BecauseTray>{};
}

}  // namespace bl
