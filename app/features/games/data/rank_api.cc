/*
 * Talks to the service's taste endpoints: reads go out through getFresh, changes through postOnce
 * or, at the end of a round, postJson, and the fromJson methods turn the answers into types.
 * sendRankPick and skipRankPair each answer with a RankPair, so a round can go on from their
 * result. The overview, round and pair calls return none when there is no usable answer, whereas
 * the result, top, picks and favourites calls fall back to empty values through orEmpty.
 */
#include "features/games/data/rank_api.h"

#include "core/api/api_client.h"
#include "core/api/api_json.h"

namespace bl {

namespace {

const GetOptions kFresh{.fresh = true};
const base::Json kEmpty = base::Json::object();

// Returns a reference into d or to kEmpty, so callers keep d in a local while they read. An answer
// that isn't an object counts as empty.
const base::Json& orEmpty(const Decoded& d) { return d && d->is_object() ? *d : kEmpty; }

// None tells a missing or mistyped flag apart from false; RankOverview and RankRound refuse the
// whole answer on it.
std::optional<bool> boolean(const base::Json& j, std::string_view key) {
  const auto* m = base::member(j, key);
  if (!m || !m->is_boolean()) return std::nullopt;
  return m->get<bool>();
}

std::vector<RankItem> itemList(const base::Json& j, std::string_view key) {
  std::vector<RankItem> out;
  if (const auto* list = base::member(j, key); list && list->is_array()) {
    for (const auto& e : *list) {
      if (auto item = RankItem::fromJson(e)) out.push_back(std::move(*item));
    }
  }
  return out;
}

std::int64_t int0(const base::Json& j, std::string_view key) { return apiIntAt(j, key).value_or(0); }

// path and query are taken by value so that the coroutine frame owns them while the request is
// pending; references to the caller's temporaries could dangle.
base::Task<Decoded> getFresh(std::string path, std::optional<QueryMap> query = std::nullopt) {
  GetOptions options = kFresh;
  options.query = std::move(query);
  co_return co_await api().getJson(std::move(path), options);
}

base::Task<Decoded> postOnce(std::string path, base::Json body) {
  co_return co_await api().postJsonRead(std::move(path), std::move(body), std::nullopt, false);
}

}  // namespace

// An id of 0 or below is refused. Missing texts become empty, but a text field of another type
// throws.
std::optional<RankItem> RankItem::fromJson(const base::Json& j) {
  if (!j.is_object()) return std::nullopt;
  const auto id = apiIntAt(j, "content_id");
  if (!id || *id <= 0) return std::nullopt;
  return RankItem{
      .contentId = *id, .title = textAt(j, "title").value_or(""), .poster = textAt(j, "poster").value_or("")};
}

// At least 1, even when the counts say nothing is lacking: 14 of 20 gives 6, while 20 of 20 and 0
// of 0 give 1.
std::int64_t RankOverview::missing() const { return std::max<std::int64_t>(1, watchedNeeded - watched); }

std::optional<RankOverview> RankOverview::fromJson(const base::Json& j) {
  const auto ready = boolean(j, "ready");
  if (!j.is_object() || !ready) return std::nullopt;
  RankOverview o{.ready = *ready};
  // A reason not known here leaves the field at its default.
  if (const auto* r = base::member(j, "reason"); r && *r == "need_watched") o.reason = RankNeed::watched;
  if (const auto* r = base::member(j, "reason"); r && *r == "need_titles") o.reason = RankNeed::titles;
  o.watched = int0(j, "watched");
  o.watchedNeeded = int0(j, "watchedNeeded");
  o.played = int0(j, "played");
  if (const auto* list = base::member(j, "themes"); list && list->is_array()) {
    for (const auto& e : *list) {
      if (const auto* k = base::member(e, "key"); e.is_object() && k && k->is_string()) {
        o.themes.push_back({k->get<std::string>()});
      }
    }
  }
  o.top = itemList(j, "top");
  o.ranked = int0(j, "ranked");
  return o;
}

std::optional<RankRound> RankRound::fromJson(const base::Json& j) {
  const auto eligible = boolean(j, "eligible");
  if (!j.is_object() || !eligible) return std::nullopt;
  return RankRound{.eligible = *eligible,
                   .complete = boolean(j, "complete").value_or(false),
                   .asked = int0(j, "asked"),
                   .theme = textAt(j, "theme"),
                   .items = itemList(j, "items")};
}

std::optional<RankPair> RankPair::fromJson(const base::Json& j) {
  if (!j.is_object()) return std::nullopt;
  RankPair p{.asked = int0(j, "asked"), .complete = boolean(j, "complete").value_or(false)};
  if (const auto* list = base::member(j, "pair"); list && list->is_array() && list->size() == 2) {
    auto left = RankItem::fromJson((*list)[0]);
    auto right = RankItem::fromJson((*list)[1]);
    // Both sides or none: one unusable item leaves pair empty, while asked and complete still get
    // through.
    if (left && right) p.pair = std::make_pair(std::move(*left), std::move(*right));
  }
  return p;
}

RankTop RankTop::fromJson(const base::Json& j) { return {.items = itemList(j, "items"), .total = int0(j, "total")}; }

// The items survive whatever is missing in learned, since each early return hands back r with them
// already set.
RankResult RankResult::fromJson(const base::Json& j) {
  RankResult r{.items = itemList(j, "items")};
  const auto* learned = base::member(j, "learned");
  if (!learned || !learned->is_object()) return r;
  const auto* genres = base::member(*learned, "genres");
  if (!genres || !genres->is_array()) return r;
  for (const auto& e : *genres) {
    const auto* key = base::member(e, "key");
    if (!e.is_object() || !key || !key->is_string()) continue;
    const auto* w = base::member(e, "weight");
    // Only whether the weight is above 0 is kept; a missing or unreadable weight counts as 0 and
    // so as not positive.
    const double weight = w ? apiDouble(*w).value_or(0) : 0;
    r.genres.push_back({key->get<std::string>(), weight > 0});
  }
  return r;
}

std::vector<ApiContent> gameContentList(const base::Json* list) {
  std::vector<ApiContent> out;
  if (!list || !list->is_array()) return out;
  for (const auto& e : *list) {
    if (!e.is_object() || apiIntAt(e, "content_id").value_or(0) <= 0) continue;
    out.push_back(ApiContent::fromJson(e));
  }
  return out;
}

// A winner title of another type throws, while such an entry in top is passed over.
RankPicks RankPicks::fromJson(const base::Json& j) {
  RankPicks p;
  if (const auto* w = base::member(j, "winner"); w && w->is_object()) p.winnerTitle = textAt(*w, "title");
  p.fromWinner = gameContentList(base::member(j, "fromWinner"));
  if (const auto* top = base::member(j, "top"); top && top->is_array()) {
    for (const auto& e : *top) {
      if (const auto* t = base::member(e, "title"); e.is_object() && t && t->is_string()) {
        p.topTitles.push_back(t->get<std::string>());
      }
    }
  }
  p.fromTop = gameContentList(base::member(j, "fromTop"));
  return p;
}

FavouriteChoices FavouriteChoices::fromJson(const base::Json& j, std::int64_t offset) {
  FavouriteChoices f;
  const auto* list = base::member(j, "items");
  if (!list || !list->is_array()) return f;
  for (const auto& e : *list) {
    auto item = RankItem::fromJson(e);
    if (item && !item->poster.empty()) f.items.push_back(std::move(*item));
  }
  // The next offset counts what the service sent, not what was kept. At offset 24 with 24 titles,
  // 4 of them without a poster, it is 48; counting the kept 20 would give 44 and fetch four titles
  // again. An empty list ends the paging even if hasMore is true, or the same offset would be
  // asked for again and again.
  if (boolean(j, "hasMore").value_or(false) && !list->empty()) f.nextOffset = offset + std::int64_t(list->size());
  return f;
}

base::Task<std::optional<RankOverview>> fetchRankOverview() {
  const Decoded d = co_await getFresh("/api/taste/overview");
  co_return d ? RankOverview::fromJson(*d) : std::nullopt;
}

base::Task<std::optional<RankRound>> fetchRankRound() {
  const Decoded d = co_await getFresh("/api/taste/status");
  co_return d ? RankRound::fromJson(*d) : std::nullopt;
}

base::Task<std::optional<RankRound>> startRankRound(std::optional<std::string> theme) {
  base::Json body = base::Json::object();
  // Without a theme the key is left out, not sent as null.
  if (theme) body["theme"] = *theme;
  const Decoded d = co_await postOnce("/api/taste/start", std::move(body));
  co_return d ? RankRound::fromJson(*d) : std::nullopt;
}

base::Task<std::optional<RankPair>> fetchRankPair() {
  const Decoded d = co_await getFresh("/api/taste/pair");
  co_return d ? RankPair::fromJson(*d) : std::nullopt;
}

// The loser comes first. Both ids have the same type, so swapped arguments compile and send the
// opposite choice.
base::Task<std::optional<RankPair>> sendRankPick(std::int64_t loser, std::int64_t winner) {
  base::Json body = {{"winnerId", winner}, {"loserId", loser}};
  const Decoded d = co_await postOnce("/api/taste/compare", std::move(body));
  co_return d ? RankPair::fromJson(*d) : std::nullopt;
}

base::Task<std::optional<RankPair>> skipRankPair(std::int64_t left, std::int64_t right) {
  base::Json body = {{"aId", left}, {"bId", right}};
  const Decoded d = co_await postOnce("/api/taste/skip", std::move(body));
  co_return d ? RankPair::fromJson(*d) : std::nullopt;
}

// Sends no body and reads nothing from the answer.
base::Task<void> finishRankRound() { co_await api().postJson("/api/taste/done", std::nullopt, false); }

base::Task<RankResult> fetchRankResult() {
  const Decoded d = co_await getFresh("/api/taste/ranking");
  co_return RankResult::fromJson(orEmpty(d));
}

base::Task<RankTop> fetchRankTop(std::int64_t limit, std::optional<std::string> type) {
  QueryMap q{{"limit", std::to_string(limit)}};
  if (type) q.emplace_back("type", *type);
  const Decoded d = co_await getFresh("/api/taste/top", std::move(q));
  co_return RankTop::fromJson(orEmpty(d));
}

base::Task<RankPicks> fetchRankPicks(std::int64_t winner) {
  QueryMap q{{"winner", std::to_string(winner)}};
  const Decoded d = co_await getFresh("/api/taste/picks", std::move(q));
  co_return RankPicks::fromJson(orEmpty(d));
}

// Unlike the other reads this one doesn't set fresh. The 24 is only a request: the next offset
// comes from the number of titles that arrived.
base::Task<FavouriteChoices> fetchFavouriteChoices(std::int64_t offset) {
  GetOptions options{.query = QueryMap{{"limit", "24"}, {"offset", std::to_string(offset)}}};
  const Decoded d = co_await api().getJson("/api/me/onboarding-titles", options);
  co_return FavouriteChoices::fromJson(orEmpty(d), offset);
}

}  // namespace bl
