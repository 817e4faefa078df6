// Reading the line-up file and its day rules.
#include "features/home/data/home_plan.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <stdexcept>

namespace bl {
namespace {

using base::Json;
using base::member;

// A line-up holds what a home can show: rows past these are never read, so a
// huge copy costs no more than a full one.
constexpr std::size_t kMaxRowsPerTab = 60;
// Tabs beyond this number are left out of the plan without an error.
constexpr std::size_t kMaxTabs = 12;
constexpr std::size_t kMaxAlternates = 8;

bool oneOf(const std::string& v, std::initializer_list<const char*> set) {
  return std::any_of(set.begin(), set.end(), [&](const char* s) { return v == s; });
}

// Takes a null pointer too, so the result of member() can be passed straight in, and a missing or
// mistyped field reads as none.
std::optional<std::string> textOf(const Json* v) {
  if (v && v->is_string()) return v->get<std::string>();
  return std::nullopt;
}

// Treats an empty text as absent, for fields where an empty value could not be used, such as a
// slug.
std::optional<std::string> nonEmptyText(const Json* v) {
  auto t = textOf(v);
  if (t && t->empty()) return std::nullopt;
  return t;
}

// A text member whose value is one of set, else none.
std::optional<std::string> choice(const Json& j, const char* key, std::initializer_list<const char*> set) {
  auto t = textOf(member(j, key));
  if (t && oneOf(*t, set)) return t;
  return std::nullopt;
}

constexpr std::initializer_list<const char*> kTypes = {"movie", "series", "anime", "asian"};
constexpr std::initializer_list<const char*> kWindows = {"day", "week", "month"};
// The order here is the order in which daysOf returns days. The names must match those in
// weekdayOf, as activeRowsFor compares the two as text.
constexpr const char* kWeekdays[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

// An unknown name gives none, and the source that carries it is then rejected as a whole.
std::optional<PlanSourceKind> kindOf(const std::string& name) {
  static const std::pair<const char*, PlanSourceKind> kinds[] = {
      {"trending", PlanSourceKind::trending},
      {"latest", PlanSourceKind::latest},
      {"watch_type", PlanSourceKind::watchType},
      {"continue_watching", PlanSourceKind::continueWatching},
      {"recommendations", PlanSourceKind::recommendations},
      {"because", PlanSourceKind::because},
      {"tonight", PlanSourceKind::tonight}};
  for (const auto& [n, k] : kinds)
    if (name == n) return k;
  return std::nullopt;
}

std::optional<PlanStyle> styleOf(const std::string& name) {
  static const std::pair<const char*, PlanStyle> styles[] = {{"poster", PlanStyle::poster},
                                                             {"backdrop", PlanStyle::backdrop},
                                                             {"top10", PlanStyle::top10},
                                                             {"spotlight", PlanStyle::spotlight},
                                                             {"section", PlanStyle::section}};
  for (const auto& [n, s] : styles)
    if (name == n) return s;
  return std::nullopt;
}

// Text is used without quotes and other values in their JSON form, so 5 and "5" give the same
// parameter.
std::string paramText(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  return base::dumpJson(v);
}

// None and an empty list mean opposite things: none puts no limit on the days, while an empty list
// matches no day and hides the row. A value that is not a list gives the empty one. Unknown names
// and repeats fall away, so ["fri", "mon", "fri"] becomes mon, fri.
std::optional<std::vector<std::string>> daysOf(const Json* v) {
  if (!v || v->is_null()) return std::nullopt;
  std::vector<std::string> kept;
  if (!v->is_array()) return kept;
  for (const char* day : kWeekdays) {
    for (const Json& d : *v) {
      if (d.is_string() && d.get<std::string>() == day) {
        kept.emplace_back(day);
        break;
      }
    }
  }
  return kept;
}

PlanSource trendingDay() {
  PlanSource s;
  s.window = "day";
  return s;
}

}  // namespace

// Fractions are rounded down, so 2.9 gives 2, and a written 0 stays 0. Negative numbers and values
// of another type give the fallback.
std::int64_t planCount(const Json* value, std::int64_t fallback) {
  if (!value || !value->is_number()) return fallback;
  const double d = value->get<double>();
  if (!std::isfinite(d) || d < 0) return fallback;
  return static_cast<std::int64_t>(std::floor(d));
}

// Only an unknown kind or a watch type without a slug rejects the source; an unusable optional
// field is simply left out.
std::optional<PlanSource> PlanSource::fromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  auto name = textOf(member(j, "kind"));
  auto kind = name ? kindOf(*name) : std::nullopt;
  if (!kind) return std::nullopt;
  PlanSource s;
  s.kind = *kind;
  if (s.kind == PlanSourceKind::watchType) {
    s.slug = nonEmptyText(member(j, "slug"));
    if (!s.slug) return std::nullopt;
  }
  // Only trending sources read a window, and for them one is always set, which
  // extraTrendingWindows relies on when it gathers windows from the rows.
  if (s.kind == PlanSourceKind::trending) s.window = choice(j, "window", kWindows).value_or("day");
  s.filter = choice(j, "filter", {"movie", "series", "anime", "asian", "episodic"});
  if (const Json* p = member(j, "params"); p && p->is_object()) {
    // Null parameters are dropped here, so they reach neither the request nor the key built by
    // sourceKey.
    for (auto it = p->begin(); it != p->end(); ++it)
      if (!it.value().is_null()) s.params[it.key()] = paramText(it.value());
  }
  s.asianType = nonEmptyText(member(j, "asianType"));
  if (s.kind == PlanSourceKind::recommendations) s.shelf = nonEmptyText(member(j, "shelf"));
  if (s.kind == PlanSourceKind::because) s.slot = planCount(member(j, "slot"), 0);
  return s;
}

// An unusable condition is left unset and does not reject the audience. Even an empty object gives
// an audience, which is enough for planWatchTypeRequests to pass the row over.
PlanAudience PlanAudience::fromJson(const Json& j) {
  PlanAudience a;
  if (const Json* v = member(j, "signedIn"); v && v->is_boolean()) a.signedIn = v->get<bool>();
  a.gender = choice(j, "gender", {"female", "male"});
  a.affinity = choice(j, "affinity", kTypes);
  a.genre = nonEmptyText(member(j, "genre"));
  return a;
}

// A valid written value wins. Otherwise only poster and backdrop rows of a watch type get "tail",
// and a "sort_by" parameter turns that off.
std::string PlanRow::rotate() const {
  if (rotateAsWritten) return *rotateAsWritten;
  const bool tail = source.kind == PlanSourceKind::watchType &&
                    (style == PlanStyle::poster || style == PlanStyle::backdrop) && !source.params.contains("sort_by");
  return tail ? "tail" : "none";
}

std::optional<PlanRow> PlanRow::fromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  auto styleName = textOf(member(j, "style"));
  auto style = styleName ? styleOf(*styleName) : std::nullopt;
  const Json* src = member(j, "source");
  auto source = src ? PlanSource::fromJson(*src) : std::nullopt;
  if (!style || !source) return std::nullopt;
  // A section row can only draw on trending or latest, so any other source drops the row.
  if (*style == PlanStyle::section && source->kind != PlanSourceKind::trending &&
      source->kind != PlanSourceKind::latest)
    return std::nullopt;
  PlanRow r;
  r.style = *style;
  r.source = *source;
  r.id = textOf(member(j, "id")).value_or("");
  r.title = textOf(member(j, "title")).value_or("");
  r.titleFallback = textOf(member(j, "titleFallback"));
  r.tagline = textOf(member(j, "tagline")).value_or("");
  r.limit = planCount(member(j, "limit"), r.style == PlanStyle::top10 ? 10 : 20);
  r.min = planCount(member(j, "min"), 6);
  r.rotateAsWritten = choice(j, "rotate", {"daily", "tail", "none"});
  if (const Json* a = member(j, "audience"); a && a->is_object()) r.audience = PlanAudience::fromJson(*a);
  if (const Json* alts = member(j, "alternates"); alts && alts->is_array()) {
    for (const Json& alt : *alts) {
      // Only alternates that were kept count towards the cap; broken ones are skipped without
      // using up a place.
      if (r.alternates.size() >= kMaxAlternates) break;
      if (!alt.is_object()) continue;
      const Json* as = member(alt, "source");
      auto altSource = as ? PlanSource::fromJson(*as) : std::nullopt;
      if (!altSource) continue;
      r.alternates.push_back(
          {textOf(member(alt, "title")).value_or(""), textOf(member(alt, "tagline")).value_or(""), *altSource});
    }
  }
  r.days = daysOf(member(j, "days"));
  return r;
}

// The list takes precedence, and the single id is used only when the list is empty; the two are
// never merged.
std::vector<std::string> PlanPersonal::anchors() const {
  if (!afterRowIds.empty()) return afterRowIds;
  if (afterRowId) return {*afterRowId};
  return {};
}

// Throws only when the hero object or the "all" list is missing, since the rest of the plan falls
// back on them. Any other unusable part is skipped or given its default.
HomePlan HomePlan::fromJson(const Json& j) {
  const Json* hero = member(j, "hero");
  if (!hero || !hero->is_object()) throw std::runtime_error("home plan: no hero");
  const Json* tabs = member(j, "tabs");
  const Json* all = tabs && tabs->is_object() ? member(*tabs, "all") : nullptr;
  if (!all || !all->is_array()) throw std::runtime_error("home plan: no tabs.all");

  HomePlan p;
  const Json* hs = member(*hero, "source");
  // A missing source and one that can't be read both end as the day's trending titles, so the hero
  // always has a source.
  p.hero.source = (hs ? PlanSource::fromJson(*hs) : std::nullopt).value_or(trendingDay());
  p.hero.count = planCount(member(*hero, "count"), 6);
  p.hero.rotateSeconds = planCount(member(*hero, "rotateSeconds"), 0);
  p.hero.fallbackWindow = choice(*hero, "fallbackWindow", kWindows);
  p.hero.fallbackBeforeUtcHour = planCount(member(*hero, "fallbackBeforeUtcHour"), 0);
  p.hero.mix = choice(*hero, "mix", kTypes);
  if (const Json* e = member(*hero, "ensure"); e && e->is_object()) {
    if (auto type = choice(*e, "type", kTypes)) {
      // The hero's count must be read before this, as it is the default for "within". The ensured
      // count is raised to at least 1, even if 0 is written.
      p.hero.ensure = HeroEnsure{*type, planCount(member(*e, "within"), p.hero.count),
                                 std::max<std::int64_t>(1, planCount(member(*e, "count"), 1))};
    }
  }

  for (auto it = tabs->begin(); it != tabs->end(); ++it) {
    if (!it.value().is_array()) continue;
    // Past the cap, only a key that already has an entry is still read. Values that are not lists
    // were skipped above and take no place.
    if (p.tabs.size() >= kMaxTabs && !p.tabs.contains(it.key())) continue;
    // This creates the tab even if none of its rows can be read; rowsFor then treats it like a
    // missing tab.
    auto& rows = p.tabs[it.key()];
    for (const Json& r : it.value()) {
      if (rows.size() >= kMaxRowsPerTab) break;
      if (auto row = PlanRow::fromJson(r)) rows.push_back(std::move(*row));
    }
  }

  if (const Json* ps = member(j, "personal"); ps && ps->is_object()) {
    if (const Json* ids = member(*ps, "afterRowIds"); ids && ids->is_array()) {
      for (const Json& id : *ids)
        if (p.personal.afterRowIds.size() < kMaxRowsPerTab)
          if (auto t = nonEmptyText(&id)) p.personal.afterRowIds.push_back(*t);
    }
    p.personal.afterRowId = nonEmptyText(member(*ps, "afterRowId"));
    p.personal.max = planCount(member(*ps, "max"), 3);
    p.personal.maxRecommendations = planCount(member(*ps, "maxRecommendations"), 2);
  }
  if (const Json* c = member(j, "closing"); c && c->is_object()) {
    if (auto title = textOf(member(*c, "title")))
      p.closing = PlanClosing{*title, textOf(member(*c, "tagline")).value_or("")};
  }
  return p;
}

// Gives a plan that works without any file: a trending hero and an "all" tab with no rows.
HomePlan HomePlan::minimal() {
  HomePlan p;
  p.hero.source = trendingDay();
  p.tabs["all"] = {};
  return p;
}

// An empty tab falls back to "all" just as an unknown one does. The reference points into this
// plan, or to a static empty list when there is no "all" tab, so the plan must outlive its use.
const std::vector<PlanRow>& HomePlan::rowsFor(const std::string& tab) const {
  static const std::vector<PlanRow> none;
  if (auto it = tabs.find(tab); it != tabs.end() && !it->second.empty()) return it->second;
  if (auto it = tabs.find("all"); it != tabs.end()) return it->second;
  return none;
}

// Lists each window other than "day" once, in order of first use. It takes no day and so covers
// all alternates, including those not active today.
std::vector<std::string> HomePlan::extraTrendingWindows(const std::string& tab) const {
  std::vector<std::string> out;
  auto note = [&](const std::optional<std::string>& w) {
    if (w && *w != "day" && std::find(out.begin(), out.end(), *w) == out.end()) out.push_back(*w);
  };
  note(hero.source.window);
  if (hero.source.kind == PlanSourceKind::trending) note(hero.fallbackWindow);
  for (const PlanRow& r : rowsFor(tab)) {
    note(r.source.window);
    for (const PlanAlternate& a : r.alternates) note(a.source.window);
  }
  return out;
}

std::int64_t addisDayNumber(std::int64_t wallMs) {
  constexpr std::int64_t kDay = 86'400'000;
  // Moves the moment on by three hours before cutting it into days, so a new day starts at 21:00
  // UTC: 75,600,000 becomes 86,400,000 and gives day 1.
  const std::int64_t shifted = wallMs + 10'800'000;
  // Floor division, so moments before 1970 fall on the day before.
  return shifted >= 0 ? shifted / kDay : -((-shifted + kDay - 1) / kDay);
}

std::string weekdayOf(std::int64_t day) {
  // Starts at Thursday because day 0 is 1 January 1970. The second modulo keeps the index from
  // going negative: day -1 gives 6, "wed".
  static const char* names[] = {"thu", "fri", "sat", "sun", "mon", "tue", "wed"};
  return names[((day % 7) + 7) % 7];
}

// Rotates daily through the row itself and its alternates. With two alternates, index 1 and day 4
// give 5 % 3 = 2, the second alternate. Adding the index puts neighbouring rows with equally many
// alternates at different points of the cycle.
PlanRow activeVersion(const PlanRow& row, std::size_t index, std::int64_t day) {
  if (row.alternates.empty()) return row;
  const std::int64_t n = static_cast<std::int64_t>(row.alternates.size()) + 1;
  const std::int64_t v = ((static_cast<std::int64_t>(index) + day) % n + n) % n;
  if (v == 0) return row;
  // The alternate replaces only title, tagline and source; id, style, limits, audience and days
  // still come from the row.
  PlanRow out = row;
  const PlanAlternate& alt = row.alternates[static_cast<std::size_t>(v - 1)];
  out.title = alt.title;
  out.tagline = alt.tagline;
  out.source = alt.source;
  out.alternates.clear();
  return out;
}

std::vector<PlanRow> activeRowsFor(const HomePlan& plan, const std::string& tab, std::int64_t day) {
  std::vector<PlanRow> out;
  const std::string weekday = weekdayOf(day);
  const auto& rows = plan.rowsFor(tab);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The index is the position in the plan, not in the result, so a row hidden today doesn't
    // change which version the later rows show.
    PlanRow v = activeVersion(rows[i], i, day);
    if (!v.days || std::find(v.days->begin(), v.days->end(), weekday) != v.days->end()) out.push_back(std::move(v));
  }
  return out;
}

// Slug "x" with limit 5 and sort_by year gives "x?limit=5&sort_by=year". Sorted keys make equal
// parameters give equal text. Kind, filter and asianType are not part of it, so sources differing
// only in those share a key.
std::string sourceKey(const PlanSource& source) {
  std::string key = source.slug.value_or("");
  if (source.params.empty()) return key;
  key += "?";
  bool first = true;
  for (const auto& [k, v] : source.params) {  // std::map: sorted by key
    if (!first) key += "&";
    key += k + "=" + v;
    first = false;
  }
  return key;
}

// Lists the watch type requests for one tab and day, the hero's first, with each key once, so rows
// sharing a source share one request.
std::vector<WatchTypeRequest> planWatchTypeRequests(const HomePlan& plan, const std::string& tab, std::int64_t day) {
  std::vector<WatchTypeRequest> out;
  std::set<std::string> seen;
  auto add = [&](const PlanSource& s) {
    if (s.kind != PlanSourceKind::watchType) return;
    std::string key = sourceKey(s);
    if (seen.insert(key).second) out.push_back({key, s.params, s.slug.value_or("")});
  };
  add(plan.hero.source);
  for (const PlanRow& r : activeRowsFor(plan, tab, day))
    if (!r.audience) add(r.source);
  return out;
}

}  // namespace bl
