/*
 * Turns a line-up and title lists already in hand into what one tab shows: a hero with a chip per
 * title, then rows of cards or markers to be filled elsewhere. resolveHomePlan settles the hero
 * first and seeds a set of shown ids with it; card rows then run in line-up order, and most both
 * skip the ids in that set and add their own, so an earlier row wins a shared title. Rows with an
 * audience stay out of that pass: personalRowsFor filters and ranks them, and pickPersonalRows
 * limits how many are resolved. Day and hour come in as arguments, so no clock is read here.
 */
#include "features/home/data/home_plan_resolver.h"

#include <glib.h>

#include <algorithm>

#include "core/i18n/tr.h"
#include "core/utils/pattern.h"
#include "features/home/data/home_api.h"

namespace bl {
namespace {

bool hasBackdrop(const ApiContent& c) { return c.backdrop && !c.backdrop->empty(); }

// In C++ the remainder takes the sign of a, so n is added back: for a = -1 and n = 7 the result is
// 6. n must be above 0.
std::int64_t positiveMod(std::int64_t a, std::int64_t n) { return ((a % n) + n) % n; }

// Gives each row id its own fixed offset: "ab" is 97 + 98 = 195. Text that is not valid UTF-8
// gives no units and the sum 0.
std::int64_t utf16Sum(const std::string& key) {
  glong n = 0;
  gunichar2* units = g_utf8_to_utf16(key.c_str(), static_cast<glong>(key.size()), nullptr, &n, nullptr);
  std::int64_t sum = 0;
  for (glong i = 0; units && i < n; ++i) sum += units[i];
  g_free(units);
  return sum;
}

// The titles a row works through, pointed at in their source list: a row copies only the
// titles it keeps, once.
using TitleRefs = std::vector<const ApiContent*>;

// The source's filter, its asianType and the tab must all accept the title; an unset filter or
// asianType accepts everything.
bool typedFor(const ApiContent& c, const PlanSource& source, const std::string& tab) {
  if (source.filter && !cardMatchesTab(c, *source.filter)) return false;
  if (source.asianType && c.asianType != source.asianType) return false;
  return cardMatchesTab(c, tab);
}

TitleList typed(const TitleList& titles, const PlanSource& source, const std::string& tab) {
  TitleList out;
  for (const ApiContent& c : titles)
    if (typedFor(c, source, tab)) out.push_back(c);
  return out;
}

// The pointers lead into titles, which must outlive the result and not be changed meanwhile.
TitleRefs typedRefs(const TitleList& titles, const PlanSource& source, const std::string& tab) {
  TitleRefs out;
  for (const ApiContent& c : titles)
    if (typedFor(c, source, tab)) out.push_back(&c);
  return out;
}

// The two overloads let the templates below read a title alike from a list of values and a list of
// pointers.
const ApiContent& titleOf(const ApiContent& c) { return c; }
const ApiContent& titleOf(const ApiContent* c) { return *c; }

// Moves the start of the list one title further each day, wrapping at the end. With key "ab", day
// 3 and titles A to E, the shift is (195 + 3) % 5 = 3, giving D E A B C; the next day starts at E.
// The key keeps rows with the same titles from all starting at the same place.
template <class T>
std::vector<T> rotatedDaily(const std::vector<T>& list, std::int64_t day, const std::string& key) {
  if (list.empty()) return list;
  const auto shift = static_cast<std::size_t>(positiveMod(utf16Sum(key) + day, static_cast<std::int64_t>(list.size())));
  std::vector<T> out(list.begin() + static_cast<std::ptrdiff_t>(shift), list.end());
  out.insert(out.end(), list.begin(), list.begin() + static_cast<std::ptrdiff_t>(shift));
  return out;
}

// The first five titles keep their places and the rest rotate among themselves: of eight titles,
// the last three take turns. Fewer than six leave nothing to rotate.
template <class T>
std::vector<T> rotatedTail(const std::vector<T>& list, std::int64_t day, const std::string& key) {
  if (list.size() < 6) return list;
  std::vector<T> out(list.begin(), list.begin() + 5);
  std::vector<T> rest = rotatedDaily(std::vector<T>(list.begin() + 5, list.end()), day, key);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// Drops watched titles unless too few would remain, in which case the whole list returns, watched
// ones included. With least 6 and ten titles, four watched leaves six fresh ones, while five
// watched gives back all ten.
template <class T>
std::vector<T> unwatched(const std::vector<T>& list, const IdSet* watched, std::int64_t least) {
  if (!watched || watched->empty()) return list;
  std::vector<T> fresh;
  for (const T& c : list)
    if (!watched->contains(titleOf(c).contentId)) fresh.push_back(c);
  if (!fresh.empty() && static_cast<std::int64_t>(fresh.size()) >= least) return fresh;
  return list;
}

// The list source names, without copying it when the source holds it as it is; the latest
// titles of every type are interleaved into scratch.
const TitleList& sourceItems(const PlanSource& source, const std::string& tab, const PlanSources& sources,
                             TitleList& scratch) {
  // Static because a reference to it is returned when a list is absent.
  static const TitleList none;
  // "episodic" does not select a slice of its own: the tab's slice is read, and typedFor sorts out
  // the episodic titles afterwards.
  const std::string slice = source.filter && *source.filter != "episodic" ? *source.filter : tab;
  auto sliceOf = [&](const SliceLists& lists, const std::string& key) -> const TitleList& {
    auto it = lists.find(key);
    return it == lists.end() ? none : it->second;
  };
  switch (source.kind) {
    case PlanSourceKind::trending: {
      auto w = sources.trending.find(source.window.value_or("day"));
      return w == sources.trending.end() ? none : sliceOf(w->second, slice);
    }
    case PlanSourceKind::latest: {
      // Takes the first title of each type, then the second of each, skipping types that have run
      // out: movies M1 M2, series S1 and anime A1 give M1 S1 A1 M2.
      if (slice != "all") return sliceOf(sources.latest, slice);
      std::vector<const TitleList*> lists;
      std::size_t longest = 0;
      for (const char* k : {"movie", "series", "anime", "asian"}) {
        lists.push_back(&sliceOf(sources.latest, k));
        longest = std::max(longest, lists.back()->size());
      }
      scratch.clear();
      for (std::size_t i = 0; i < longest; ++i)
        for (const TitleList* l : lists)
          if (i < l->size()) scratch.push_back((*l)[i]);
      return scratch;
    }
    case PlanSourceKind::watchType: {
      auto it = sources.watchTypes.find(sourceKey(source));
      return it == sources.watchTypes.end() ? none : it->second;
    }
    // The personal kinds have no list in PlanSources.
    default:
      return none;
  }
}

TitleList onePerIdWithBackdrop(const TitleList& titles) {
  TitleList out;
  IdSet seen;
  // The backdrop is tested before the id is recorded, so an entry without one does not block a
  // later entry of the same id that has it.
  for (const ApiContent& c : titles)
    if (hasBackdrop(c) && seen.insert(c.contentId).second) out.push_back(c);
  return out;
}

// Alternates between titles that match mix and the others, starting with the kind of the first
// title. When one side runs out the other fills the remaining places: M1 against O1 O2 O3,
// starting with M1 and a count of 4, gives M1 O1 O2 O3.
TitleList takeTurns(const TitleList& candidates, const std::string& mix, std::size_t count) {
  TitleList pool = onePerIdWithBackdrop(candidates), matching, others;
  for (const ApiContent& c : pool) (cardMatchesTab(c, mix) ? matching : others).push_back(c);
  if (pool.empty()) return {};
  bool fromMatching = cardMatchesTab(pool.front(), mix);
  std::size_t a = 0, b = 0;
  TitleList out;
  while (out.size() < count && (a < matching.size() || b < others.size())) {
    const bool useMatching = fromMatching ? a < matching.size() : b >= others.size();
    out.push_back(useMatching ? matching[a++] : others[b++]);
    fromMatching = !useMatching;
  }
  return out;
}

bool heldBy(const TitleList& list, std::int64_t id) {
  return std::any_of(list.begin(), list.end(), [&](const ApiContent& c) { return c.contentId == id; });
}

// Raises the number of matching titles in the hero to the rule's count by looking through the
// first within candidates. A full hero gives up its last title that does not match, and the new
// one goes to the end. With six places, none matching and a count of 1, the sixth title makes way
// for the first usable match.
void ensureType(TitleList& hero, const TitleList& candidates, const HeroEnsure& rule, std::size_t count) {
  auto matches = [&](const ApiContent& c) { return cardMatchesTab(c, rule.type); };
  std::int64_t have = std::count_if(hero.begin(), hero.end(), matches);
  const std::int64_t target = std::min<std::int64_t>(rule.count, static_cast<std::int64_t>(count));
  const std::size_t within = std::min<std::size_t>(static_cast<std::size_t>(rule.within), candidates.size());
  for (std::size_t i = 0; i < within && have < target; ++i) {
    const ApiContent& c = candidates[i];
    if (!matches(c) || !hasBackdrop(c) || heldBy(hero, c.contentId)) continue;
    if (hero.size() >= count) {
      auto last = std::find_if(hero.rbegin(), hero.rend(), [&](const ApiContent& h) { return !matches(h); });
      // Every title already matches, so there is none to give up.
      if (last == hero.rend()) return;
      // base() of a reverse iterator points one element past it, so next() is needed to erase the
      // very title found.
      hero.erase(std::next(last).base());
    }
    hero.push_back(c);
    ++have;
  }
}

std::string whenOf(const std::string& window) {
  if (window == "week") return tr("this week");
  if (window == "month") return tr("this month");
  return "today";
}

// Adds exactly one chip per hero title, empty if nothing applies, so chips and titles share their
// indexes. The pin label comes first, then the update note from the latest list, then the trending
// place.
std::vector<std::string> chipsFor(const TitleList& hero, const PlanSource& heroSource, const TitleList& candidates,
                                  const std::string& tab, const PlanSources& sources) {
  PlanSource latest;
  latest.kind = PlanSourceKind::latest;
  TitleList scratch;
  const TitleList& latestItems = sourceItems(latest, tab, sources, scratch);
  std::vector<std::string> chips;
  for (const ApiContent& h : hero) {
    if (h.pinLabel) {
      chips.push_back(*h.pinLabel);
      continue;
    }
    std::string note;
    for (const ApiContent& l : latestItems) {
      if (l.contentId != h.contentId) continue;
      note = trimText(l.updateNote.value_or(""));
      // A blank note does not end the search, as a later entry of the same id may carry one.
      if (!note.empty()) break;
    }
    if (note.empty() && heroSource.kind == PlanSourceKind::trending) {
      auto it = std::find_if(candidates.begin(), candidates.end(),
                             [&](const ApiContent& c) { return c.contentId == h.contentId; });
      // The place is counted in the filtered candidates, before watched titles are moved back or
      // types mixed: index 2 becomes "#3".
      if (it != candidates.end())
        note = "#" + std::to_string(it - candidates.begin() + 1) + " " + whenOf(heroSource.window.value_or("day"));
    }
    chips.push_back(note);
  }
  return chips;
}

// The hero of steps 1 to 8: titles, and the source and candidates its chips read.
struct Hero {
  TitleList titles;
  PlanSource source;
  TitleList candidates;
};

Hero resolveHero(const HomePlan& plan, const std::string& tab, const PlanSources& sources, int utcHour,
                 const IdSet* watched) {
  Hero h;
  h.source = plan.hero.source;
  if (h.source.kind == PlanSourceKind::trending) {
    PlanSource t;
    // The fallback window holds while the hour is below the limit: with a limit of 6, hour 5 uses
    // it and hour 6 uses the source's own window, or "day".
    t.window = plan.hero.fallbackWindow && utcHour < plan.hero.fallbackBeforeUtcHour ? *plan.hero.fallbackWindow
                                                                                     : h.source.window.value_or("day");
    t.filter = h.source.filter;
    t.asianType = h.source.asianType;
    h.source = t;
  }
  TitleList scratch;
  h.candidates = typed(sourceItems(h.source, tab, sources, scratch), h.source, tab);
  // True for an empty list as well. The switch to the latest titles also drops the source's filter
  // and asianType, leaving the tab as the one test.
  if (std::none_of(h.candidates.begin(), h.candidates.end(), hasBackdrop)) {
    h.source = PlanSource{};
    h.source.kind = PlanSourceKind::latest;
    h.candidates = typed(sourceItems(h.source, tab, sources, scratch), h.source, tab);
  }
  TitleList ordered = h.candidates;
  if (watched && !watched->empty()) {
    // Watched titles move behind the unwatched ones, with the order inside both groups kept. They
    // are not removed, so they can still fill a hero that would otherwise be short.
    std::stable_partition(ordered.begin(), ordered.end(),
                          [&](const ApiContent& c) { return !watched->contains(c.contentId); });
  }
  const std::size_t count = static_cast<std::size_t>(plan.hero.count);
  const bool mixed = tab == "all" && plan.hero.mix;
  // A mix takes precedence, and ensure is then not applied. Both work on the "all" tab alone.
  if (mixed) {
    h.titles = takeTurns(ordered, *plan.hero.mix, count);
  } else {
    h.titles = onePerIdWithBackdrop(ordered);
    if (h.titles.size() > count) h.titles.resize(count);
    if (tab == "all" && plan.hero.ensure && !h.titles.empty())
      ensureType(h.titles, h.candidates, *plan.hero.ensure, count);
  }
  return h;
}

// Returns a row that carries settings but no titles, or none when the row is to be filled by
// cardsRow. The four personal kinds return before the section test, so the section style does not
// alter them.
std::optional<ResolvedRow> markerFor(const PlanRow& row) {
  const PlanStyle pick = row.style == PlanStyle::backdrop ? PlanStyle::backdrop : PlanStyle::poster;
  switch (row.source.kind) {
    case PlanSourceKind::continueWatching:
      return ContinueRow{row.id, row.title};
    case PlanSourceKind::recommendations:
      return RecommendationsRow{row.id,    row.title, row.tagline,      pick,
                                row.limit, row.min,   row.source.shelf, row.source.filter};
    case PlanSourceKind::because:
      return BecauseRow{row.id, row.title, row.tagline, pick, row.limit, row.min, row.source.slot};
    case PlanSourceKind::tonight:
      return TonightRow{row.id, row.title};
    default:
      break;
  }
  if (row.style == PlanStyle::section)
    return SectionRow{row.id, row.title, row.source.kind == PlanSourceKind::trending ? "trending" : "latest",
                      row.tagline};
  return std::nullopt;
}

// The order of steps matters: filter, rotate, drop repeats, drop watched, pick the spotlight, cut
// to limit, then test min. Because the cut comes before the test, a row whose limit is below its
// min is not shown.
std::optional<CardsRow> cardsRow(const PlanRow& row, const TitleList& candidates, const std::string& tab, IdSet& shown,
                                 std::int64_t day, const IdSet* watched) {
  TitleRefs list = typedRefs(candidates, row.source, tab);
  const std::string mode = row.rotate();
  if (mode == "daily") list = rotatedDaily(list, day, row.id);
  if (mode == "tail") list = rotatedTail(list, day, row.id);
  // Ranked rows keep titles already shown above and watched ones, since dropping them would shift
  // the places, and they do not add their own ids to shown.
  const bool ranked = row.style == PlanStyle::top10 || row.source.kind == PlanSourceKind::latest;
  TitleRefs kept;
  IdSet once;
  for (const ApiContent* c : list)
    if (once.insert(c->contentId).second && (ranked || !shown.contains(c->contentId))) kept.push_back(c);
  if (!ranked && watched) kept = unwatched(kept, watched, row.min);
  if (row.style == PlanStyle::spotlight && !kept.empty()) {
    // One title a day, in turn: with 8 kept and day 20, index 4. The row now holds one title, so a
    // min above 1 drops it.
    kept = {kept[static_cast<std::size_t>(positiveMod(day, static_cast<std::int64_t>(kept.size())))]};
  }
  if (static_cast<std::int64_t>(kept.size()) > row.limit) kept.resize(static_cast<std::size_t>(row.limit));
  if (kept.empty() || static_cast<std::int64_t>(kept.size()) < row.min) return std::nullopt;
  // Ids are recorded once the row is certain to be shown, so a dropped row takes no titles from
  // the rows below it.
  if (!ranked)
    for (const ApiContent* c : kept) shown.insert(c->contentId);
  TitleList items;
  items.reserve(kept.size());
  for (const ApiContent* c : kept) items.push_back(*c);
  return CardsRow{row.id, row.title, row.tagline, row.style, std::move(items), row.source, row.source.slug};
}

// Names what a row draws on, so that two rows over the same thing can be told: trending for the
// week filtered to movies is "tr:week:movie". Recommendations are told apart by shelf and not by
// filter.
std::string zoneKey(const PlanSource& s) {
  switch (s.kind) {
    case PlanSourceKind::trending:
      return "tr:" + s.window.value_or("day") + ":" + s.filter.value_or("");
    case PlanSourceKind::latest:
      return "la:" + s.filter.value_or("");
    case PlanSourceKind::watchType:
      return "wt:" + sourceKey(s);
    case PlanSourceKind::continueWatching:
      return "cw";
    case PlanSourceKind::recommendations:
      return "re:" + s.shelf.value_or("");
    case PlanSourceKind::because:
      return "be:" + std::to_string(s.slot);
    case PlanSourceKind::tonight:
      return "to";
  }
  return "";
}

}  // namespace

// The return type is spelled out so that the visit yields a reference into row and not a copy; the
// result lives as long as row does.
const std::string& rowIdOf(const ResolvedRow& row) {
  return std::visit([](const auto& r) -> const std::string& { return r.id; }, row);
}

// Anime and asian titles are kept out of "movie" and "series" but count as "episodic" unless they
// are a MOVIE. A key not listed here, such as "all", accepts every title.
bool cardMatchesTab(const ApiContent& c, const std::string& key) {
  if (key == "anime") return c.isAnime;
  if (key == "asian") return c.isAsian;
  if (key == "movie") return c.contentType == "MOVIE" && !c.isAnime && !c.isAsian;
  if (key == "series") return c.contentType == "SERIES" && !c.isAnime && !c.isAsian;
  if (key == "episodic") return c.contentType != "MOVIE";
  return true;
}

TitleList itemsForSource(const PlanSource& source, const std::string& tab, const PlanSources& sources) {
  TitleList scratch;
  const TitleList& items = sourceItems(source, tab, sources, scratch);
  // A list built in scratch would end with this function and is moved out; one held by sources is
  // copied and left intact.
  return &items == &scratch ? std::move(scratch) : items;
}

TitleList rotateDaily(const TitleList& list, std::int64_t day, const std::string& key) {
  return rotatedDaily(list, day, key);
}

TitleList rotateTail(const TitleList& list, std::int64_t day, const std::string& key) {
  return rotatedTail(list, day, key);
}

TitleList withoutWatched(const TitleList& list, const IdSet* watched, std::int64_t least) {
  return unwatched(list, watched, least);
}

ResolvedHome resolveHomePlan(const HomePlan& plan, const std::string& tab, const PlanSources& sources, std::int64_t day,
                             const TitleList* pinnedHero, int utcHour, const IdSet* watched) {
  ResolvedHome out;
  // Resolved even when a pinned hero replaces its titles, because the chips still read its source
  // and candidates.
  Hero hero = resolveHero(plan, tab, sources, utcHour, watched);
  out.hero = pinnedHero ? *pinnedHero : hero.titles;
  out.chips = chipsFor(out.hero, hero.source, hero.candidates, tab, sources);
  IdSet shown;
  for (const ApiContent& c : out.hero) shown.insert(c.contentId);
  // Holds the hero's ids alone until an anchor row resolves, and stays so if none does.
  out.anchorShown = shown;

  const std::vector<std::string> anchors = plan.personal.anchors();
  // One past the last index stands for no anchor found yet.
  std::size_t best = anchors.size();
  for (const PlanRow& row : activeRowsFor(plan, tab, day)) {
    if (row.audience) continue;
    std::optional<ResolvedRow> resolved = markerFor(row);
    if (!resolved) {
      TitleList scratch;
      auto cards = cardsRow(row, sourceItems(row.source, tab, sources, scratch), tab, shown, day, watched);
      if (cards) resolved = std::move(*cards);
    }
    if (!resolved) continue;
    auto at = std::find(anchors.begin(), anchors.end(), row.id);
    // The anchor earliest in the anchors list wins, whatever the row order, and a row that did not
    // resolve cannot be one. With anchors b, a and rows a, b, row a is taken first and then
    // replaced by b. anchorShown is copied at that moment, so it holds the ids recorded down to
    // the anchor and none from below.
    if (at != anchors.end() && static_cast<std::size_t>(at - anchors.begin()) < best) {
      best = static_cast<std::size_t>(at - anchors.begin());
      out.anchorRowId = row.id;
      out.anchorShown = shown;
    }
    out.rows.push_back(std::move(*resolved));
  }
  return out;
}

// Conditions that are unset are ignored and those that are set must all hold. A viewer without a
// known gender fails a row that asks for one.
bool audienceMatches(const PlanAudience& a, const ViewerProfile& v) {
  if (a.signedIn && *a.signedIn != v.signedIn) return false;
  if (a.gender && a.gender != v.gender) return false;
  if (a.affinity && std::find(v.affinity.begin(), v.affinity.end(), *a.affinity) == v.affinity.end()) return false;
  if (a.genre) {
    const std::string wanted = lowerText(*a.genre);
    return std::any_of(v.genres.begin(), v.genres.end(), [&](const std::string& g) { return lowerText(g) == wanted; });
  }
  return true;
}

std::vector<PlanRow> personalRowsFor(const HomePlan& plan, const std::string& tab, const ViewerProfile& viewer,
                                     std::int64_t day) {
  std::vector<std::pair<int, PlanRow>> scored;
  // The loop keeps the returned vector alive, so its rows can be moved from.
  for (PlanRow& row : activeRowsFor(plan, tab, day)) {
    if (!row.audience || !audienceMatches(*row.audience, viewer)) continue;
    const PlanAudience& a = *row.audience;
    const bool recs = row.source.kind == PlanSourceKind::recommendations;
    // A row aimed by gender alone is for viewers without a history, unless it shows
    // recommendations.
    if (a.gender && !a.genre && !a.affinity && !recs && viewer.hasHistory) continue;
    // A recommendations row with a genre scores 3 + 2 = 5, genre with affinity 4, gender alone 1.
    // The score is taken before the move, since a refers into row.
    const int score = (recs ? 3 : 0) + (a.genre ? 2 : 0) + (a.affinity ? 2 : 0) + (a.gender ? 1 : 0);
    scored.emplace_back(score, std::move(row));
  }
  // A stable sort keeps rows of equal score in line-up order; the loop below then keeps the best
  // row of each zone.
  std::stable_sort(scored.begin(), scored.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  std::vector<PlanRow> out;
  std::set<std::string> zones;
  for (auto& [score, row] : scored)
    if (zones.insert(zoneKey(row.source)).second) out.push_back(std::move(row));
  return out;
}

// Drops personal rows whose watch-type request is the same as that of a row everyone gets today,
// even if that common row came out too short to show.
std::vector<PlanRow> withoutCommonLists(const HomePlan& plan, const std::string& tab, const std::vector<PlanRow>& rows,
                                        std::int64_t day) {
  std::set<std::string> common;
  for (const PlanRow& r : activeRowsFor(plan, tab, day))
    if (!r.audience && r.source.kind == PlanSourceKind::watchType) common.insert(sourceKey(r.source));
  std::vector<PlanRow> out;
  for (const PlanRow& r : rows)
    if (r.source.kind != PlanSourceKind::watchType || !common.contains(sourceKey(r.source))) out.push_back(r);
  return out;
}

std::vector<CardsRow> pickPersonalRows(const HomePlan& plan, const std::vector<PlanRow>& candidates,
                                       const std::function<std::optional<CardsRow>(const PlanRow&)>& resolve) {
  std::vector<CardsRow> picked;
  std::int64_t attempts = 0, recs = 0;
  for (const PlanRow& row : candidates) {
    // Failed rows count as attempts, so a max of 3 allows at most 6 calls of resolve.
    if (static_cast<std::int64_t>(picked.size()) >= plan.personal.max || attempts >= plan.personal.max + 3) break;
    const bool isRecs = row.source.kind == PlanSourceKind::recommendations;
    // Passing over a surplus recommendations row uses no attempt, and only those that resolved
    // count towards their maximum.
    if (isRecs && recs >= plan.personal.maxRecommendations) continue;
    ++attempts;
    if (auto r = resolve(row)) {
      picked.push_back(std::move(*r));
      if (isRecs) ++recs;
    }
  }
  return picked;
}

std::optional<CardsRow> resolvePersonalRow(const PlanRow& row, const TitleList& candidates, const std::string& tab,
                                           IdSet& shown, std::int64_t day, const IdSet* watched) {
  // These rows are not filled from a candidate list.
  if (row.source.kind == PlanSourceKind::continueWatching || row.style == PlanStyle::section) return std::nullopt;
  return cardsRow(row, candidates, tab, shown, day, watched);
}

// Without a name, the fallback replaces the whole text, but only if the text has the placeholder.
// With no fallback the placeholder is cut out: "{firstName}, welcome back" becomes "Welcome back".
std::string fillName(const std::string& text, const std::optional<std::string>& fallback, const ViewerProfile& viewer) {
  static const std::string placeholder = "{firstName}";
  const std::string name = trimText(viewer.firstName.value_or(""));
  if (!name.empty()) return replaceAllText(text, placeholder, name);
  if (!contains(text, placeholder)) return text;
  if (fallback) return *fallback;
  // Takes the comma beside the placeholder with it, on either side; the bare placeholder is
  // removed afterwards, or its comma would be left behind.
  static const Pattern withComma("\\{firstName\\},\\s*|,\\s*\\{firstName\\}");
  std::string out = trimText(replaceAllText(withComma.replaceAll(text, ""), placeholder, ""));
  if (out.empty()) return out;
  // Steps over one whole UTF-8 character, so a first letter of several bytes is not split.
  const gchar* next = g_utf8_next_char(out.c_str());
  const std::size_t first = static_cast<std::size_t>(next - out.c_str());
  return upperText(out.substr(0, first)) + out.substr(first);
}

// A missing reason becomes empty text, and the trim removes a space left at either end.
std::string fillShelf(const std::string& text, const std::string& label, const std::optional<std::string>& reason) {
  return trimText(replaceAllText(replaceAllText(text, "{shelfLabel}", label), "{shelfReason}", reason.value_or("")));
}

namespace {

TitleList upTo(TitleList list, std::int64_t limit) {
  if (static_cast<std::int64_t>(list.size()) > limit) list.resize(static_cast<std::size_t>(limit));
  return list;
}

// An empty list is not enough even when least is 0.
bool enough(const TitleList& titles, std::int64_t least) {
  return !titles.empty() && static_cast<std::int64_t>(titles.size()) >= least;
}

}  // namespace

// The titles are not compared with those shown in other rows, and the row fails if too few remain
// after the tab and limit. A blank row title gives way to the tray's label.
std::optional<CardsRow> resolveBecauseRow(const BecauseRow& row, const BecauseTray& tray, const std::string& tab) {
  TitleList titles;
  for (const ApiContent& c : uniqueById(tray.items))
    if (cardMatchesTab(c, tab)) titles.push_back(c);
  titles = upTo(std::move(titles), row.limit);
  if (!enough(titles, row.min)) return std::nullopt;
  const std::string title =
      trimText(row.title).empty() ? tray.label : trimText(replaceAllText(row.title, "{trayLabel}", tray.label));
  PlanSource source;
  source.kind = PlanSourceKind::because;
  CardsRow cards{row.id, title, row.tagline, row.style, std::move(titles), source, std::nullopt};
  if (tray.kind == "taste") cards.tags = tray.tags;
  return cards;
}

// Both the row's own filter and the tab must accept a title. Shelf order is kept, so the limit
// cuts from the end.
std::optional<CardsRow> resolveRecommendationsRow(const RecommendationsRow& row, const TitleList& shelf,
                                                  const std::string& label, const std::optional<std::string>& reason,
                                                  const std::string& tab) {
  TitleList titles;
  for (const ApiContent& c : shelf)
    if ((!row.filter || cardMatchesTab(c, *row.filter)) && cardMatchesTab(c, tab)) titles.push_back(c);
  titles = upTo(std::move(titles), row.limit);
  if (!enough(titles, row.min)) return std::nullopt;
  PlanSource source;
  source.kind = PlanSourceKind::recommendations;
  return CardsRow{row.id,
                  fillShelf(row.title, label, reason),
                  fillShelf(row.tagline, label, reason),
                  row.style,
                  std::move(titles),
                  source,
                  std::nullopt};
}

}  // namespace bl
