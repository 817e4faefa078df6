/*
 * Fetches the viewer's statistics, taste picks, milestones and marked titles, and turns the JSON
 * answers into plain values. Each fetch awaits one GET and hands the answer to a fromJson or to
 * titlesPage, which share the small readers in the unnamed namespace. Those readers forgive
 * missing members and odd entries, but mostly throw base::JsonTypeError when a list has another
 * type. No state is kept between calls; an absent answer gives an empty result.
 */
#include "features/me/data/me_api.h"

#include <charconv>

#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/edition.h"
#include "core/utils/date_labels.h"
#include "core/utils/path_segment.h"

namespace bl {

using base::Json;

namespace {

// Gives a reference in every case, so callers can read on without a check. The fallback is static
// because the reference must outlive the call.
const Json& objectOrEmpty(const Json& j, const char* key) {
  static const Json kEmpty = Json::object();
  const Json* v = presentMember(j, key);
  return v && v->is_object() ? *v : kEmpty;
}

// The list under key of an object answer, else the answer itself; none for missing or null.
const Json* listOf(const Json& answer, const char* key) {
  // A bare array is taken as the list itself, so both {"items": [...]} and [...] are read.
  const Json* list = answer.is_object() ? presentMember(answer, key) : &answer;
  if (!list || list->is_null()) return nullptr;
  if (!list->is_array()) throw base::JsonTypeError(std::string(key) + " is not a list");
  return list;
}

// A missing or unreadable count is 0 and does not fail the read; the text "x" gives 0, for
// example.
std::int64_t countOf(const Json& entry, const char* key) {
  const Json* v = presentMember(entry, key);
  return v ? apiInt(*v).value_or(0) : 0;
}

// Labels may arrive as numbers: the decade 1990 is dumped as "1990". A missing label becomes an
// empty text.
std::string labelText(const Json* v) {
  if (!v) return {};
  if (v->is_string()) return v->get<std::string>();
  return v->dump();
}

// Entries that are not objects are skipped, yet one without a label is kept with an empty text. A
// missing list is empty, while a member of another type throws.
std::vector<StatPair> pairs(const Json& answer, const char* key, const char* labelKey,
                            const char* valueKey = "count") {
  std::vector<StatPair> out;
  const Json* list = presentMember(answer, key);
  if (!list) return out;
  if (!list->is_array()) throw base::JsonTypeError(std::string(key) + " is not a list");
  for (const Json& e : *list)
    if (e.is_object()) out.push_back({labelText(presentMember(e, labelKey)), countOf(e, valueKey)});
  return out;
}

std::vector<StatPerson> people(const Json& answer, const char* key) {
  std::vector<StatPerson> out;
  const Json* list = presentMember(answer, key);
  if (!list) return out;
  if (!list->is_array()) throw base::JsonTypeError(std::string(key) + " is not a list");
  for (const Json& e : *list) {
    if (!e.is_object()) continue;
    const Json* id = presentMember(e, "id");
    // The id is required: an entry without a readable one is dropped, whereas a missing name or
    // count falls back to "" or 0.
    auto whole = id ? apiInt(*id) : std::nullopt;
    if (!whole) continue;
    out.push_back({*whole, textAt(e, "name").value_or(""), countOf(e, "count"), textAt(e, "photo")});
  }
  return out;
}

std::vector<std::int64_t> readDistribution(const Json& ratings) {
  std::vector<std::int64_t> out(10, 0);
  const Json* list = presentMember(ratings, "distribution");
  if (!list) return out;
  if (!list->is_array()) throw base::JsonTypeError("distribution is not a list");
  for (const Json& e : *list) {
    if (!e.is_object()) continue;
    const Json* score = presentMember(e, "score");
    auto s = score ? apiInt(*score) : std::nullopt;
    // Score 1 goes to index 0 and score 10 to index 9; the range check keeps 0 or 11 from writing
    // outside the ten slots. A repeated score overwrites the earlier count, it does not add to it.
    if (s && *s >= 1 && *s <= 10) out[*s - 1] = countOf(e, "count");
  }
  return out;
}

// Both texts must be strings, otherwise there is no tag; callers skip such an entry without
// failing the whole answer.
std::optional<TasteTag> tag(const Json& e) {
  if (!e.is_object()) return std::nullopt;
  auto slug = e.find("slug");
  auto label = e.find("label");
  if (slug == e.end() || label == e.end() || !slug->is_string() || !label->is_string()) return std::nullopt;
  return TasteTag{slug->get<std::string>(), label->get<std::string>()};
}

}  // namespace

std::optional<std::string> MeStats::memberSinceLabel() const {
  return memberSince ? monthYearLabel(*memberSince) : std::nullopt;
}

const MeStats& MeStats::empty() {
  static const MeStats kEmpty;
  return kEmpty;
}

MeStats MeStats::fromJson(const Json& a) {
  // The empty value has an empty distribution, while any object answer gives ten counts, even if
  // all are 0.
  if (!a.is_object()) return empty();
  const Json& totals = objectOrEmpty(a, "totals");
  const Json& ratings = objectOrEmpty(a, "ratings");
  MeStats s;
  s.watched = countOf(totals, "watched");
  s.watchedThisYear = countOf(totals, "watchedThisYear");
  s.watchlist = countOf(totals, "watchlist");
  s.liked = countOf(totals, "liked");
  s.lists = countOf(totals, "lists");
  s.savedLists = countOf(totals, "savedLists");
  s.savedFranchises = countOf(totals, "savedFranchises");
  s.ratingsAndReviews = countOf(totals, "ratingsAndReviews");
  s.memberSince = textAt(a, "memberSince");
  s.topGenres = pairs(a, "topGenres", "genre");
  s.byType = pairs(a, "byType", "type");
  if (const Json* avg = presentMember(ratings, "avgStars")) {
    s.avgStars = apiDouble(*avg);
    // Stricter than the counts: an average that is present but unreadable fails the read, so it
    // can't pass for "no ratings yet". The text "3.5" is still accepted.
    if (!s.avgStars) throw base::JsonTypeError("avgStars is not a number");
  }
  s.ratingCount = countOf(ratings, "count");
  s.distribution = readDistribution(ratings);
  // Takes "browsed" as the value; these entries may also carry a "count", which is ignored here.
  s.overTime = pairs(a, "overTime", "month", "browsed");
  s.topCountries = pairs(a, "topCountries", "label");
  s.topLanguages = pairs(a, "topLanguages", "label");
  s.topActors = people(a, "topActors");
  s.topDirectors = people(a, "topDirectors");
  s.topTags = pairs(a, "topTags", "tag");
  s.tasteTags = pairs(a, "tasteTags", "tag");
  s.byDecade = pairs(a, "byDecade", "decade");
  s.byWeekday = pairs(a, "byWeekday", "day");
  s.watchlistGrowth = pairs(a, "watchlistGrowth", "month");
  return s;
}

TastePicks TastePicks::fromJson(const Json& answer) {
  TastePicks t;
  if (!answer.is_object()) return t;
  // Unlike the statistics lists, an "items" or "tags" of another type is passed over and leaves
  // its part empty.
  if (const Json* items = presentMember(answer, "items"); items && items->is_array()) {
    for (const Json& e : *items) {
      if (!e.is_object()) continue;
      // The catch sits inside the loop, so a throw from the content or from a malformed "why"
      // loses this pick only. The pick is appended last, which keeps a half-read one out.
      try {
        TastePick pick{ApiContent::fromJson(e), {}};
        if (const Json* why = presentMember(e, "why")) {
          if (!why->is_array()) throw base::JsonTypeError("why is not a list");
          for (const Json& w : *why)
            if (auto t = tag(w)) pick.why.push_back(t->label);
        }
        t.items.push_back(std::move(pick));
      } catch (const std::exception&) {
        // One broken pick leaves the others standing.
      }
    }
  }
  if (const Json* tags = presentMember(answer, "tags"); tags && tags->is_array())
    for (const Json& e : *tags)
      if (auto t2 = tag(e)) t.tags.push_back(*t2);
  return t;
}

Milestone Milestone::fromJson(const Json& j) {
  Milestone m;
  m.key = textAt(j, "key").value_or("");
  m.title = textAt(j, "title").value_or("");
  m.subtitle = textAt(j, "subtitle");
  m.total = apiIntAt(j, "total").value_or(0);
  m.watched = apiIntAt(j, "watched").value_or(0);
  m.pct = apiIntAt(j, "pct").value_or(0);
  return m;
}

ApiPage titlesPage(const std::optional<Json>& answer) {
  ApiPage page;
  const Json* list = answer ? listOf(*answer, "items") : nullptr;
  if (list)
    for (const Json& e : *list) {
      // Checked before ApiContent::fromJson, so entries without a title are dropped and never
      // parsed.
      const Json* title = e.is_object() ? presentMember(e, "title") : nullptr;
      if (title) page.items.push_back(ApiContent::fromJson(e));
    }
  // The total counts the titles kept, not the "total" the service may send: two kept out of four
  // entries gives 2.
  page.total = static_cast<std::int64_t>(page.items.size());
  return page;
}

base::Task<ApiPage> fetchMyInteractionPage(std::string kind, std::optional<int> limit) {
  GetOptions options;
  if (limit) options.query = QueryMap{{"limit", std::to_string(*limit)}};
  auto call = api().getJson("/api/interactions/" + kind, std::move(options));
  co_return titlesPage(co_await call);
}

base::Task<MeStats> fetchMeStats() {
  auto call = api().getJson("/api/me/stats");
  const auto answer = co_await call;
  co_return answer ? MeStats::fromJson(*answer) : MeStats::empty();
}

base::Task<TastePicks> fetchTastePicks() {
  GetOptions options;
  // The parameter is left out entirely in other editions.
  if (AppEdition::amharic) options.query = QueryMap{{"am", "1"}};
  auto call = api().getJson("/api/me/taste", std::move(options));
  const auto answer = co_await call;
  co_return answer ? TastePicks::fromJson(*answer) : TastePicks{};
}

base::Task<std::vector<Milestone>> fetchMilestones() {
  auto call = api().getJson("/api/me/milestones");
  const auto answer = co_await call;
  std::vector<Milestone> out;
  // The pointer is null for no answer or a missing list, and the result is then empty.
  if (const Json* list = answer ? listOf(*answer, "milestones") : nullptr)
    for (const Json& e : *list)
      if (e.is_object()) out.push_back(Milestone::fromJson(e));
  co_return out;
}

base::Task<ApiPage> fetchMilestoneItems(std::string key) {
  // The key is escaped so that a slash in it can't add a path level: "a/b" stays one segment,
  // a%2Fb.
  auto call = api().getJson("/api/me/milestones/" + resourceSegment(key));
  co_return titlesPage(co_await call);
}

}  // namespace bl
