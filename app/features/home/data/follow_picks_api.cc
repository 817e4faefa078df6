/*
 * Fetches the offer of series to follow, reports that it was shown and posts the viewer's choice,
 * all on one path: a GET reads the offer, and the POSTs are told apart by their "event" field. A
 * failed check becomes an empty result and a failed "shown" report is dropped, but a failed answer
 * reaches the caller.
 */
#include "features/home/data/follow_picks_api.h"

#include "core/api/api_client.h"
#include "core/api/api_json.h"

namespace bl {

using base::Json;

namespace {
constexpr const char* kPath = "/api/me/follow-picks";
}

std::optional<FollowChoice> FollowChoice::fromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  auto title = textAt(j, "title");
  const Json* id = presentMember(j, "content_id");
  const Json* poster = presentMember(j, "poster");
  FollowChoice c;
  c.contentId = id ? apiInt(*id).value_or(0) : 0;
  // A missing or unreadable id has become 0 by now, so this one test turns it away together with
  // ids of zero or below.
  if (c.contentId <= 0 || !poster || !poster->is_string() || poster->get<std::string>().empty()) return std::nullopt;
  c.poster = poster->get<std::string>();
  c.title = title.value_or("");
  return c;
}

base::Task<std::optional<FollowPicksAnswer>> checkFollowPicks() {
  GetOptions options;
  options.fresh = true;
  options.retry = false;
  try {
    auto call = api().getJson(kPath, options);
    Decoded d = co_await call;
    if (!d || !d->is_object()) co_return std::nullopt;
    FollowPicksAnswer a;
    const Json* ask = base::member(*d, "ask");
    a.ask = ask && ask->is_boolean() && ask->get<bool>();
    if (const Json* items = presentMember(*d, "items"); items && items->is_array())
      for (const Json& item : *items)
        if (auto c = FollowChoice::fromJson(item)) a.items.push_back(std::move(*c));
    co_return a;
  } catch (const std::exception&) {
  }
  co_return std::nullopt;
}

void followPicksShown() {
  // Runs detached, so errors must be caught inside the lambda: no caller is left to receive them.
  // It captures nothing that could go out of scope first.
  base::spawn(base::launch([]() -> base::Task<> {
    try {
      Json body = {{"event", "shown"}, {"client", "app"}};
      co_await api().postJsonQuiet(kPath, body);
    } catch (const std::exception&) {
    }
  }));
}

base::Task<std::vector<std::int64_t>> answerFollowPicks(std::vector<std::int64_t> ids) {
  Json body = {{"event", "done"}, {"ids", ids}, {"client", "app"}};
  auto call = api().postJson(kPath, body);
  Decoded d = co_await call;
  std::vector<std::int64_t> followed;
  const Json* list = d && d->is_object() ? presentMember(*d, "followed") : nullptr;
  if (!list || !list->is_array()) co_return followed;
  for (const Json& v : *list) {
    // Booleans stop here and text that is no number stops at apiInt, so [1, "2", "x", true] gives
    // 1 and 2.
    if (!v.is_number() && !v.is_string()) continue;
    if (auto id = apiInt(v)) followed.push_back(*id);
  }
  co_return followed;
}

}  // namespace bl
