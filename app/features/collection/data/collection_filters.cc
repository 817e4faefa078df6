/*
 * Turns a filter-and-sort state into an ordered list of places in a title list, and counts how
 * many titles stand behind each genre or type choice. Filtering comes first, against the titles or
 * against a flat table of numbers made from them, and the sort then compares only the places that
 * are left. Both routes end in numbersPass and have to agree, because a table that does not fit is
 * passed over for the titles. Keys, ranks, presorted places and facts all refer to titles by
 * place, so they hold only for the list they were made from. States are values: copyWith and chips
 * hand out changed copies.
 */
#include "features/collection/data/collection_filters.h"

#include <glib.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <unordered_map>

#include "core/i18n/tr.h"
#include "core/utils/pattern.h"

namespace bl {

std::u16string utf16Of(std::string_view s) {
  glong n = 0;
  // The length is passed because a string_view need not end in a zero byte. GLib returns null for
  // invalid UTF-8, and n receives the count of 16-bit units, not of characters.
  gunichar2* units = g_utf8_to_utf16(s.data(), static_cast<glong>(s.size()), nullptr, &n, nullptr);
  if (!units) return {};
  // The units are copied before g_free, as GLib's buffer belongs to this function.
  std::u16string out(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(n));
  g_free(units);
  return out;
}

namespace {

// Built once per process.
const std::unordered_map<char16_t, std::u16string>& fold() {
  // The table is allocated and never deleted, so it stays usable while other statics are destroyed
  // at exit; a function's static is also initialised once even when threads race to it.
  static const auto* table = [] {
    auto* t = new std::unordered_map<char16_t, std::u16string>();
    const std::pair<const char*, const char*> rows[] = {
        {"a", "àáâãäåāăą"}, {"e", "èéêëēĕėęě"}, {"i", "ìíîïĩīĭįı"}, {"o", "òóôõöøōŏő"}, {"u", "ùúûüũūŭůűų"},
        {"c", "çćĉċč"},     {"d", "ďđð"},       {"g", "ĝğġģ"},      {"h", "ĥħ"},        {"j", "ĵ"},
        {"k", "ķ"},         {"l", "ĺļľłŀ"},     {"n", "ñńņňŉ"},     {"r", "ŕŗř"},       {"s", "śŝşš"},
        {"t", "ţťŧ"},       {"w", "ŵ"},         {"y", "ýÿŷ"},       {"z", "źżž"},       {"ae", "æ"},
        {"oe", "œ"},        {"ss", "ß"},        {"th", "þ"}};
    // Each 16-bit unit of the right-hand text becomes a key of its own, so the letters listed must
    // each fit one unit. The replacement may be longer: "ß" maps to the two units "ss".
    for (const auto& [to, from] : rows)
      for (char16_t unit : utf16Of(from)) (*t)[unit] = utf16Of(to);
    return t;
  }();
  return *table;
}

// Expects lower-cased input: an upper-case ASCII letter counts as not kept.
bool keptAscii(char16_t u) { return (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' '; }

int sign(SortOrder o) { return o == SortOrder::asc ? 1 : -1; }

// Places among the keys of the titles at places (the others are left at 0).
std::vector<std::uint32_t> ranksOf(const std::vector<std::u16string>& keys, std::vector<std::uint32_t> places) {
  // Only the places are sorted, so keys stays in item order and rank can be read by an item's
  // place.
  std::sort(places.begin(), places.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  std::vector<std::uint32_t> rank(keys.size());
  // The comparison adds 0 or 1, so equal keys share a rank and the ranks have no gaps. Keys "b",
  // "a", "b" sort as places 1, 0, 2 and give the ranks 1, 0, 1.
  for (std::size_t k = 1; k < places.size(); ++k)
    rank[places[k]] = rank[places[k - 1]] + (keys[places[k - 1]] < keys[places[k]]);
  return rank;
}

// Sorts the places in items by the state's sort; keys are the titles' sort keys, or made here
// once for the titles at those places.
void sortOrder(std::vector<std::uint32_t>& order, const std::vector<ApiContent>& items, const CollectionFilterState& s,
               const CollectionSortKeys* keys) {
  std::function<double(const ApiContent&)> key;
  if (s.sort == "Rating") key = [](const ApiContent& t) { return t.meanRating.value_or(0); };
  if (s.sort == "Year") key = [](const ApiContent& t) { return double(t.year()); };
  if (s.sort == "Votes") key = [](const ApiContent& t) { return double(t.totalVotes.value_or(0)); };
  if (s.sort == "Runtime") key = [](const ApiContent& t) { return double(t.runtimeMinutes.value_or(0)); };
  // "Default" and any unknown sort name leave the order as it came, and return before any title
  // key is made.
  if (s.sort != "Title" && !key) return;
  CollectionSortKeys made;
  if (!keys) {
    // Sized for all items though only the places in order are filled, because the comparisons
    // below index by place in items.
    made.keys.resize(items.size());
    for (std::uint32_t i : order) made.keys[i] = collectionSortKey(items[i].title);
    made.rank = ranksOf(made.keys, order);
    keys = &made;
  }
  const std::vector<std::uint32_t>& rank = keys->rank;
  const int dir = sign(s.order);
  if (s.sort == "Title") {
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      // Equal ranks mean equal folded keys, so the titles' own UTF-16 text decides; "Amelie" and
      // "Amélie" share a key but differ here.
      int c = rank[a] == rank[b]  ? utf16Of(items[a].title).compare(utf16Of(items[b].title))
              : rank[a] < rank[b] ? -1
                                  : 1;
      // Multiplying by dir reverses the text tie-break together with the ranks. A result of 0
      // gives false both ways, as std::sort requires for equal elements.
      return c * dir < 0;
    });
    return;
  }
  // Keys once per sort; ties fall back to the title keys, ascending whatever the direction.
  std::vector<double> value(items.size());
  for (std::uint32_t i : order) value[i] = key(items[i]);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    // For unequal values, "a is smaller" has to agree with "ascending". Descending with 99 against
    // 10 gives false == false, so 99 goes first.
    if (value[a] != value[b]) return (value[a] < value[b]) == (dir > 0);
    return rank[a] < rank[b];
  });
}

// At least one of the two years must be set, since the last line reads yearTo without a test;
// chips calls this only under that condition.
std::string yearsLabel(const CollectionFilterState& s) {
  if (s.yearFrom && s.yearTo) return std::to_string(*s.yearFrom) + "–" + std::to_string(*s.yearTo);
  if (s.yearFrom) return trf("From {0}", {*s.yearFrom});
  return trf("Until {0}", {*s.yearTo});
}

}  // namespace

bool TextSet::contains(const std::string& s) const {
  return std::find(_items.begin(), _items.end(), s) != _items.end();
}

// Erasing a text that is not held changes nothing, and the rest keep their order.
void TextSet::erase(const std::string& s) { _items.erase(std::remove(_items.begin(), _items.end(), s), _items.end()); }

// Toggling a held text twice moves it to the end: {Drama, War} with Drama toggled twice becomes
// {War, Drama}, which compares as a different set.
TextSet TextSet::toggled(const std::string& s) const {
  TextSet out = *this;
  if (contains(s)) {
    out.erase(s);
  } else {
    out.add(s);
  }
  return out;
}

const CollectionFilterState& CollectionFilterState::defaults() {
  static const CollectionFilterState state;
  return state;
}

CollectionFilterState CollectionFilterState::copyWith(const CollectionFilterChanges& c) const {
  CollectionFilterState s = *this;
  if (c.type) s.type = *c.type;
  if (c.genres) s.genres = *c.genres;
  // Only the outer optional is tested; the inner one is assigned as it is, so a given kNoYear
  // removes the bound while a change left out keeps it.
  if (c.yearFrom) s.yearFrom = *c.yearFrom;
  if (c.yearTo) s.yearTo = *c.yearTo;
  // Runs after both year assignments, so clearYears wins over a year given in the same change.
  if (c.clearYears) s.yearFrom = s.yearTo = std::nullopt;
  if (c.minRating) s.minRating = *c.minRating;
  if (c.minVotes) s.minVotes = *c.minVotes;
  if (c.maxVotes) s.maxVotes = *c.maxVotes;
  if (c.countries) s.countries = *c.countries;
  if (c.languages) s.languages = *c.languages;
  if (c.audio) s.audio = *c.audio;
  if (c.ages) s.ages = *c.ages;
  if (c.sort) s.sort = *c.sort;
  if (c.order) s.order = *c.order;
  return s;
}

int CollectionFilterState::activeCount() const {
  // Each term is a bool that adds 0 or 1, so three genres count once and the total lies between 0
  // and 10.
  return (type != "All") + !genres.empty() + (yearFrom || yearTo) + (minRating > 0) + (minVotes > 0) + (maxVotes > 0) +
         !countries.empty() + !languages.empty() + !audio.empty() + !ages.empty();
}

std::string voteStepLabel(int votes) {
  switch (votes) {
    case 1000:
      return "1K+";
    case 10000:
      return "10K+";
    case 50000:
      return "50K+";
    case 100000:
      return "100K+";
    default:
      return std::to_string(votes);
  }
}

std::vector<CollectionChip> CollectionFilterState::chips() const {
  std::vector<CollectionChip> out;
  // Each chip's state is copied from this whole state with one change, so taking a chip leaves the
  // other filters standing.
  auto add = [&](std::string label, CollectionFilterChanges c) { out.push_back({std::move(label), copyWith(c)}); };
  if (type != "All") add(type, {.type = "All"});
  for (const std::string& g : genres) add(g, {.genres = genres.without(g)});
  for (const std::string& v : countries) add(v, {.countries = countries.without(v)});
  for (const std::string& v : languages) add("Spoken in " + v, {.languages = languages.without(v)});
  for (const std::string& v : audio) add(v + " audio", {.audio = audio.without(v)});
  // Ages follow this fixed order, not the order they were added in, and an age outside the list
  // gets no chip.
  for (const char* age : {"all", "7", "13", "16", "18"}) {
    if (!ages.contains(age)) continue;
    add(std::string(age) == "all" ? "All ages" : "Rated " + std::string(age) + "+", {.ages = ages.without(age)});
  }
  // Both years share one chip, so its state has to drop both at once through clearYears.
  if (yearFrom || yearTo) add(yearsLabel(*this), {.clearYears = true});
  if (minRating > 0) add(trf("{0}+ rating", {minRating}), {.minRating = 0});
  if (minVotes > 0) add(trf("min {0} votes", {voteStepLabel(minVotes)}), {.minVotes = 0});
  if (maxVotes > 0) add(trf("max {0} votes", {voteStepLabel(maxVotes)}), {.maxVotes = 0});
  // Removing the sort chip resets the sort name only; the direction is carried along in the new
  // state.
  if (sorted()) add(sort + (order == SortOrder::asc ? " ↑" : " ↓"), {.sort = "Default"});
  return out;
}

// Each unit is folded through the table, kept as it is, or dropped. "Straße 9!" becomes "strasse
// 9": ß is replaced, the space and digit stay, and the exclamation mark goes. Units from 128 up
// that have no table entry are kept, so titles in other scripts still have a key.
std::u16string collectionSortKey(const std::string& title) {
  const auto& table = fold();
  std::u16string out;
  for (char16_t unit : utf16Of(lowerText(title))) {
    auto it = table.find(unit);
    if (it != table.end()) {
      out += it->second;
    } else if (unit >= 128 || keptAscii(unit)) {
      out += unit;
    }
  }
  return out;
}

namespace {
// Has to name each filter that matchesCollectionFilters tests. A filter added there but not here
// would be skipped, since collectionFilterOrder looks at no title when this is true.
bool keepsEveryTitle(const CollectionFilterState& s) {
  return s.type == "All" && s.genres.empty() && !s.yearFrom && !s.yearTo && s.minRating <= 0 && s.minVotes <= 0 &&
         s.maxVotes <= 0;
}

// The year, rating and votes tests, as the state holds them (year 0: none known).
bool numbersPass(const CollectionFilterState& s, int year, double rating, std::int64_t votes) {
  // Year 0 fails either bound; without that test an undated title would pass "until 2020", because
  // 0 is below it. The bounds themselves are included.
  if ((s.yearFrom && (year == 0 || year < *s.yearFrom)) || (s.yearTo && (year == 0 || year > *s.yearTo))) return false;
  if (s.minRating > 0 && rating < s.minRating) return false;
  // Missing votes arrive as 0, so they fail any minimum above 0 but pass any maximum.
  return (s.minVotes <= 0 || votes >= s.minVotes) && (s.maxVotes <= 0 || votes <= s.maxVotes);
}

// Compares the counts only, so the caller must see to it that the facts come from these same
// titles in this same order.
bool factsFit(const CollectionTitleFacts* f, std::size_t titles) { return f && f->titles.size() == titles; }

// Names are only ever appended, so a place once given out stays right while the table grows.
std::uint32_t placeIn(std::vector<std::string>& names, const std::string& name) {
  auto it = std::find(names.begin(), names.end(), name);
  if (it != names.end()) return std::uint32_t(it - names.begin());
  names.push_back(name);
  return std::uint32_t(names.size() - 1);
}

// The state's tests as the facts' table holds them, the same as matchesCollectionFilters.
struct FactsTest {
  // Held by reference: the state must outlive the test.
  const CollectionFilterState& s;
  // Kept apart from the values below so that "no such filter" differs from "a filter nothing
  // matches": with byGenre set and genres 0, each title fails.
  bool byType = false, byGenre = false;
  std::uint32_t type = 0;  // past every place: no title has the type
  std::uint64_t genres = 0;

  bool passes(const CollectionTitleFacts::Title& t) const {
    if (byType && t.type != type) return false;
    // One shared bit is enough, as a title needs just one of the chosen genres.
    if (byGenre && !(t.genres & genres)) return false;
    return numbersPass(s, t.year, t.rating, t.votes);
  }
};

// None when there are none, or they are not the titles' (another count).
std::optional<FactsTest> factsTest(const CollectionTitleFacts* f, std::size_t titles, const CollectionFilterState& s) {
  if (!factsFit(f, titles)) return std::nullopt;
  FactsTest test{.s = s, .byType = s.type != "All", .byGenre = !s.genres.empty()};
  const auto type = std::find(f->types.begin(), f->types.end(), s.type);
  // A type not found gives types.size(), one past the last place, which equals no title's type.
  test.type = std::uint32_t(type - f->types.begin());
  for (const std::string& g : s.genres) {
    const auto at = std::find(f->genreNames.begin(), f->genreNames.end(), g);
    // The shift stays under 64 because collectionTitleFacts empties its titles beyond that many
    // names, and an emptied table fits no non-empty list.
    if (at != f->genreNames.end()) test.genres |= std::uint64_t(1) << (at - f->genreNames.begin());
  }
  return test;
}
}  // namespace

// When the genre names run past 64 the result has no titles, so factsFit turns it down for a
// non-empty list and the callers read the titles instead.
CollectionTitleFacts collectionTitleFacts(const std::vector<ApiContent>& items) {
  CollectionTitleFacts out;
  out.titles.reserve(items.size());
  for (const ApiContent& t : items) {
    CollectionTitleFacts::Title f{.type = placeIn(out.types, t.typeLabel()),
                                  .year = t.year(),
                                  .rating = t.meanRating.value_or(0),
                                  .votes = t.totalVotes.value_or(0)};
    // A genre's bit is its place in genreNames. If the first title names Drama and War and the
    // next only War, their bits are 3 and 2. A genre repeated in one title sets the same bit
    // again.
    for (const std::string& g : t.genres)
      if (const std::uint32_t at = placeIn(out.genreNames, g); at < 64) f.genres |= std::uint64_t(1) << at;
    out.titles.push_back(f);
  }
  // A bit a genre: past 64 names the table cannot tell them apart, and is not one.
  if (out.genreNames.size() > 64) out.titles.clear();
  return out;
}

// Gives the answer that FactsTest gives from the table; a change to one needs the same change in
// the other.
bool matchesCollectionFilters(const ApiContent& t, const CollectionFilterState& s) {
  if (s.type != "All" && t.typeLabel() != s.type) return false;
  if (!s.genres.empty() &&
      std::none_of(t.genres.begin(), t.genres.end(), [&](const std::string& g) { return s.genres.contains(g); }))
    return false;
  // The year is read from the date text: only under a year's filter.
  const int year = s.yearFrom || s.yearTo ? t.year() : 0;
  return numbersPass(s, year, t.meanRating.value_or(0), t.totalVotes.value_or(0));
}

CollectionSortKeys collectionSortKeys(const std::vector<ApiContent>& items) {
  CollectionSortKeys out;
  out.keys.reserve(items.size());
  for (const ApiContent& t : items) out.keys.push_back(collectionSortKey(t.title));
  std::vector<std::uint32_t> all(items.size());
  for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
  out.rank = ranksOf(out.keys, std::move(all));
  return out;
}

// Takes the cheapest route the arguments allow: a copy of sorted, a walk through sorted that keeps
// what matches, or a filter in item order followed by a sort.
std::vector<std::uint32_t> collectionFilterOrder(const std::vector<ApiContent>& items, const CollectionFilterState& s,
                                                 const CollectionSortKeys* keys,
                                                 const std::vector<std::uint32_t>* sorted,
                                                 const CollectionTitleFacts* facts) {
  // A sort alone (or sets only the service reads) drops no title: none is looked at.
  const bool dropsNone = keepsEveryTitle(s);
  // A list of another length is ignored, and the order is worked out afresh.
  const bool presorted = sorted && sorted->size() == items.size();
  if (dropsNone && presorted) return *sorted;
  const std::optional<FactsTest> test = factsTest(facts, items.size(), s);
  auto keeps = [&](std::uint32_t i) {
    return dropsNone || (test ? test->passes(facts->titles[i]) : matchesCollectionFilters(items[i], s));
  };
  std::vector<std::uint32_t> order;
  order.reserve(items.size());
  if (presorted) {
    // Dropping places from a sorted list leaves the rest sorted, so no sort is needed here.
    for (std::uint32_t i : *sorted)
      if (keeps(i)) order.push_back(i);
    return order;
  }
  for (std::uint32_t i = 0; i < items.size(); ++i)
    if (keeps(i)) order.push_back(i);
  // Sorting after the filter means that, without given keys, title keys are made only for the
  // titles kept.
  sortOrder(order, items, s, keys);
  return order;
}

std::vector<std::uint32_t> collectionSortedPlaces(const std::vector<ApiContent>& items, const CollectionFilterState& s,
                                                  const CollectionSortKeys* keys) {
  std::vector<std::uint32_t> order(items.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // With the "Default" sort this leaves the places as 0, 1, 2 and so on.
  sortOrder(order, items, s, keys);
  return order;
}

std::vector<ApiContent> applyCollectionFilters(const std::vector<ApiContent>& items, const CollectionFilterState& s) {
  std::vector<ApiContent> kept;
  for (std::uint32_t i : collectionFilterOrder(items, s)) kept.push_back(items[i]);
  return kept;
}

namespace {

// Counts by name in a short flat list (a facet has a handful of names), handed to the map once:
// a page of thousands of titles counts without a map look-up for each.
struct Tally {
  std::vector<std::pair<std::string, int>> counts;
  int all = 0;
  void add(const std::string& name) {
    // Counts each call, so all ends as the sum of the counts.
    ++all;
    for (auto& [n, c] : counts)
      if (n == name) {
        ++c;
        return;
      }
    counts.emplace_back(name, 1);
  }
  void into(std::map<std::string, int>& out) const {
    for (const auto& [n, c] : counts) out[n] += c;
  }
};

// std::find stops at g itself only when no earlier entry is equal, which is how a repeat is
// skipped.
void countGenres(Tally& f, const ApiContent& t) {
  // A genre named twice counts once (a title names a few).
  for (auto g = t.genres.begin(); g != t.genres.end(); ++g)
    if (std::find(t.genres.begin(), g, *g) == g) f.add(*g);
}
void countType(Tally& f, const ApiContent& t, const FacetOptions& o) {
  // A typeOf that answers nullopt leaves the title under its own typeLabel.
  std::optional<std::string> label = o.typeOf ? o.typeOf(t) : std::nullopt;
  f.add(label ? *label : t.typeLabel());
}

// As below, from the titles' facts: counts by place, named once at the end.
CollectionFacets factsFacets(const std::vector<ApiContent>& items, const CollectionTitleFacts& facts,
                             const CollectionFilterState& anyGenre, const CollectionFilterState& anyType,
                             const FacetOptions& o) {
  // The optionals are read without a test, so the facts must fit; collectionFacets checks that
  // before it calls.
  const FactsTest genreTest = *factsTest(&facts, items.size(), anyGenre);
  const FactsTest typeTest = *factsTest(&facts, items.size(), anyType);
  std::vector<int> genres(facts.genreNames.size()), types(facts.types.size());
  int all = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (o.include && !o.include(items[i])) continue;
    const CollectionTitleFacts::Title& t = facts.titles[i];
    // bits & (bits - 1) clears the lowest set bit, so the loop runs once for each genre of the
    // title. For bits 5 it counts place 0, goes on with 4, counts place 2 and ends.
    if (o.genres && genreTest.passes(t))
      for (std::uint64_t bits = t.genres; bits; bits &= bits - 1) ++genres[std::size_t(std::countr_zero(bits))];
    if (o.types && typeTest.passes(t)) {
      ++types[t.type];
      ++all;
    }
  }
  CollectionFacets f;
  for (std::size_t k = 0; k < genres.size(); ++k)
    if (genres[k]) f.genres[facts.genreNames[k]] = genres[k];
  for (std::size_t k = 0; k < types.size(); ++k)
    if (types[k]) f.types[facts.types[k]] = types[k];
  f.types["All"] += all;
  return f;
}

}  // namespace

CollectionFacets collectionFacets(const std::vector<ApiContent>& items, const CollectionFilterState& state,
                                  const FacetOptions& o) {
  // Counting needs no order, so the sort is reset to spare a given apply from sorting.
  const CollectionFilterState base = state.copyWith({.sort = "Default"});
  // Each half lifts its own filter and keeps the others: genre counts obey the chosen type, and
  // type counts obey the chosen genres.
  const CollectionFilterState anyGenre = base.copyWith({.genres = TextSet{}});
  const CollectionFilterState anyType = base.copyWith({.type = "All"});
  Tally genres, types;
  if (o.apply) {
    std::vector<ApiContent> counted;
    for (const ApiContent& t : items)
      if (!o.include || o.include(t)) counted.push_back(t);
    if (o.genres)
      for (const ApiContent& t : o.apply(counted, anyGenre)) countGenres(genres, t);
    if (o.types)
      for (const ApiContent& t : o.apply(counted, anyType)) countType(types, t, o);
  } else if (!o.typeOf && factsFit(o.facts, items.size())) {
    // Taken only without typeOf, because the table holds typeLabel's answer alone.
    return factsFacets(items, *o.facts, anyGenre, anyType, o);
  } else {
    // One pass, no copies: each title counts for the genres it would show under with any genre,
    // and for its type with any type.
    for (const ApiContent& t : items) {
      if (o.include && !o.include(t)) continue;
      if (o.genres && matchesCollectionFilters(t, anyGenre)) countGenres(genres, t);
      if (o.types && matchesCollectionFilters(t, anyType)) countType(types, t, o);
    }
  }
  CollectionFacets f;
  genres.into(f.genres);
  types.into(f.types);
  // The += creates "All" when absent, so the key exists even when nothing matched or types were
  // not counted.
  f.types["All"] += types.all;
  return f;
}

std::vector<std::string> offeredTypes(const CollectionFacets& f, const CollectionFilterState& s) {
  std::vector<std::string> out;
  for (const char* type : {"All", "Movie", "TV Show", "Anime", "Asian"}) {
    auto it = f.types.find(type);
    // The chosen type stays offered at a count of 0, so that the current choice does not vanish
    // from the list.
    if (std::string(type) == "All" || type == s.type || (it != f.types.end() && it->second >= 1)) out.push_back(type);
  }
  return out;
}

std::vector<std::string> offeredGenres(const std::vector<std::string>& all, const CollectionFacets& f,
                                       const CollectionFilterState& s) {
  std::vector<std::string> out;
  for (const std::string& g : all) {
    auto it = f.genres.find(g);
    // The result follows the order of all, and a chosen genre is kept even with no count; one that
    // is not in all is not added.
    if (s.genres.contains(g) || (it != f.genres.end() && it->second >= 1)) out.push_back(g);
  }
  return out;
}

}  // namespace bl
