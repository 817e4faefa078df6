/*
 * Fetches the recommendation shelves and decodes them strictly at the top level but leniently
 * below it. A wrong type for the answer, "progress" or "shelves" throws, while a shelf or item
 * that isn't an object is skipped.
 */
#include "features/home/data/next_watch_api.h"

#include "core/api/api_client.h"
#include "core/api/api_json.h"

namespace bl {

using base::Json;

base::Task<NextWatchData> fetchNextWatch() {
  auto call = api().getJson("/api/me/recommendations");
  Decoded d = co_await call;
  if (!d || !d->is_object()) throw base::JsonTypeError("recommendations: an object was expected");
  (void)flagAt(*d, "eligible");
  (void)textAt(*d, "tier");
  if (const Json* p = presentMember(*d, "progress"); p && !p->is_object())
    throw base::JsonTypeError("recommendations: \"progress\" should be an object");
  NextWatchData data;
  const Json* shelves = presentMember(*d, "shelves");
  if (shelves && !shelves->is_array()) throw base::JsonTypeError("recommendations: \"shelves\" should be a list");
  // A missing list counts as an answer without shelves, not as a failure.
  if (!shelves) co_return data;
  for (const Json& s : *shelves) {
    if (!s.is_object()) continue;
    ApiShelf shelf;
    // A shelf stays in the result even with no key, label or items, so callers must cope with
    // empty ones.
    shelf.key = textAt(s, "key").value_or("");
    shelf.label = textAt(s, "label").value_or("");
    shelf.reason = textAt(s, "reason");
    if (const Json* items = presentMember(s, "items"); items && items->is_array())
      for (const Json& item : *items)
        if (item.is_object()) shelf.items.push_back(ApiContent::fromJson(item));
    data.shelves.push_back(std::move(shelf));
  }
  co_return data;
}

}  // namespace bl
