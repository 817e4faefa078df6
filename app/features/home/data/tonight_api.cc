/*
 * Fetches one suggested title from the service, decodes it and decides which action its button
 * offers. A failed request and an answer without a usable pick end as the same empty optional, so
 * callers have one case to handle.
 */
#include "features/home/data/tonight_api.h"

#include "core/api/api_client.h"
#include "core/edition.h"

namespace bl {

using base::Json;

std::optional<TonightPick> TonightPick::fromJson(const Json& answer) {
  const Json* pick = base::member(answer, "pick");
  if (!pick || !pick->is_object()) return std::nullopt;
  TonightPick t;
  t.pick = ApiContent::fromJson(*pick);
  // Without a positive id and a title the whole answer is dropped, not returned half filled.
  if (t.pick.contentId <= 0 || t.pick.title.empty()) return std::nullopt;
  t.reason = base::readString(*pick, "reason").value_or("");
  // Only a JSON true sets a flag; a missing key, 1 or "true" reads as false.
  auto flag = [&](const char* key) {
    const Json* v = base::member(*pick, key);
    return v && v->is_boolean() && v->get<bool>();
  };
  t.amharic = flag("amharic");
  t.freeEpisode = flag("freeEpisode");
  return t;
}

base::Task<std::optional<TonightPick>> fetchTonightPick() {
  GetOptions options;
  options.fresh = true;
  options.retry = false;
  if (AppEdition::amharic) options.query = QueryMap{{"lang", "am"}};
  try {
    auto call = api().getJson("/api/home/tonight", options);
    Decoded d = co_await call;
    if (d) co_return TonightPick::fromJson(*d);
  } catch (const std::exception&) {
  }
  co_return std::nullopt;
}

TonightAction tonightAction(const TonightPick& pick, bool premium) {
  if (premium) return TonightAction::play;
  // The type is tested first, so a MOVIE flagged freeEpisode still opens its page.
  if (pick.pick.contentType == "MOVIE" || !pick.freeEpisode) return TonightAction::open;
  return TonightAction::free;
}

void tonightPickTapped(std::int64_t contentId) {
  base::spawn(base::launch([contentId]() -> base::Task<> {
    Json body = Json::object();
    body["contentId"] = contentId;
    try {
      auto call = api().postJsonQuiet("/api/home/tonight/tap", std::move(body));
      co_await call;
    } catch (const std::exception&) {
    }
  }));
}

}  // namespace bl
