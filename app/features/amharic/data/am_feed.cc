/*
 * Turns line-up JSON into an AmFeed, with tabOf reading each tab and titlesIn each list of titles.
 * Malformed parts are dropped where they occur, so a bad title does not cost its neighbours their
 * place. fetchAmFeed gives an empty feed for an empty answer, while an exception from the request
 * passes on to the caller.
 */
#include "features/amharic/data/am_feed.h"

#include "core/api/api_client.h"

namespace bl {
namespace {

std::vector<ApiContent> titlesIn(const base::Json& j, const char* key) {
  std::vector<ApiContent> out;
  const base::Json* list = base::member(j, key);
  if (!list || !list->is_array()) return out;
  for (const base::Json& t : *list) {
    if (!t.is_object()) continue;
    // The try sits inside the loop, so a title with a field of the wrong JSON type is skipped and
    // the rest are still read.
    try {
      ApiContent c = ApiContent::fromJson(t);
      if (c.contentId != 0) out.push_back(std::move(c));
    } catch (const base::JsonTypeError&) {
    }
  }
  return out;
}

AmTab tabOf(const base::Json& j) {
  AmTab tab;
  if (!j.is_object()) return tab;
  tab.hero = titlesIn(j, "hero");
  const base::Json* rows = base::member(j, "rows");
  if (!rows || !rows->is_array()) return tab;
  for (const base::Json& r : *rows) {
    if (!r.is_object()) continue;
    AmRow row{.id = base::readString(r, "id").value_or(""),
              .title = base::readString(r, "title").value_or(""),
              .style = base::readString(r, "style").value_or("poster"),
              .items = titlesIn(r, "items")};
    // Tested after titlesIn has filtered, so a row whose titles were all unusable goes too.
    if (!row.id.empty() && !row.items.empty()) tab.rows.push_back(std::move(row));
  }
  return tab;
}

}  // namespace

AmFeed AmFeed::fromJson(const base::Json& j) {
  AmFeed feed;
  const base::Json* tabs = j.is_object() ? base::member(j, "tabs") : nullptr;
  if (!tabs || !tabs->is_object()) return feed;
  // A value that is not an object still makes an entry, so tab() finds an empty tab for that key
  // and does not fall back to "all".
  for (const auto& [key, value] : tabs->items()) feed.tabs[key] = tabOf(value);
  return feed;
}

const AmTab& AmFeed::tab(const std::string& key) const {
  // Static because the method returns a reference, which has to outlive the call.
  static const AmTab empty;
  auto it = tabs.find(key);
  if (it == tabs.end()) it = tabs.find("all");
  return it == tabs.end() ? empty : it->second;
}

base::Task<AmFeed> fetchAmFeed(std::string path, bool fresh) {
  auto call = api().getJson(std::move(path), {.fresh = fresh});
  Decoded answer = co_await call;
  co_return answer ? AmFeed::fromJson(*answer) : AmFeed{};
}

}  // namespace bl
