#include "features/collection/data/collection_filters.h"

#include <glib.h>

#include <algorithm>
#include <set>
#include <unordered_map>

#include "core/i18n/tr.h"
#include "core/utils/pattern.h"

namespace bl {

std::u16string utf16Of(std::string_view s) {
  glong n = 0;
  gunichar2* units = g_utf8_to_utf16(s.data(), static_cast<glong>(s.size()), nullptr, &n, nullptr);
  if (!units) return {};
  std::u16string out(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(n));
  g_free(units);
  return out;
}

namespace {

// Built once per process.
const std::unordered_map<char16_t, std::u16string>& fold() {
  static const auto* table = [] {
    auto* t = new std::unordered_map<char16_t, std::u16string>();
    const std::pair<const char*, const char*> rows[] = {
        {"a", "àáâãäåāăą"}, {"e", "èéêëēĕėęě"}, {"i", "ìíîïĩīĭįı"}, {"o", "òóôõöøōŏő"}, {"u", "ùúûüũūŭůűų"},
        {"c", "çćĉċč"},     {"d", "ďđð"},       {"g", "ĝğġģ"},      {"h", "ĥħ"},        {"j", "ĵ"},
        {"k", "ķ"},         {"l", "ĺļľłŀ"},     {"n", "ñńņňŉ"},     {"r", "ŕŗř"},       {"s", "śŝşš"},
        {"t", "ţťŧ"},       {"w", "ŵ"},         {"y", "ýÿŷ"},       {"z", "źżž"},       {"ae", "æ"},
        {"oe", "œ"},        {"ss", "ß"},        {"th", "þ"}};
    for (const auto& [to, from] : rows)
      for (char16_t unit : utf16Of(from)) (*t)[unit] = utf16Of(to);
    return t;
  }();
  return *table;
}

bool keptAscii(char16_t u) { return (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' '; }

int sign(SortOrder o) { return o == SortOrder::asc ? 1 : -1; }

std::vector<ApiContent> sortedBy(std::vector<ApiContent> items, const CollectionFilterState& s) {
  const int dir = sign(s.order);
  if (s.sort == "Title") {
    std::vector<std::pair<std::u16string, std::size_t>> keyed;
    keyed.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) keyed.emplace_back(collectionSortKey(items[i].title), i);
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
      int c = a.first.compare(b.first);
      if (c == 0) c = utf16Of(items[a.second].title).compare(utf16Of(items[b.second].title));
      return c * dir < 0;
    });
    std::vector<ApiContent> out;
    out.reserve(items.size());
    for (const auto& [key, i] : keyed) out.push_back(std::move(items[i]));
    return out;
  }
  std::function<double(const ApiContent&)> key;
  if (s.sort == "Rating") key = [](const ApiContent& t) { return t.meanRating.value_or(0); };
  if (s.sort == "Year") key = [](const ApiContent& t) { return double(t.year()); };
  if (s.sort == "Votes") key = [](const ApiContent& t) { return double(t.totalVotes.value_or(0)); };
  if (s.sort == "Runtime") key = [](const ApiContent& t) { return double(t.runtimeMinutes.value_or(0)); };
  if (!key) return items;
  // Keys once per sort; ties fall back to the title keys, ascending whatever the direction.
  struct Keyed {
    double key;
    std::u16string title;
    std::size_t i;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) keyed.push_back({key(items[i]), collectionSortKey(items[i].title), i});
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return (a.key < b.key) == (dir > 0);
    return a.title < b.title;
  });
  std::vector<ApiContent> out;
  out.reserve(items.size());
  for (const Keyed& k : keyed) out.push_back(std::move(items[k.i]));
  return out;
}

std::string yearsLabel(const CollectionFilterState& s) {
  if (s.yearFrom && s.yearTo) return std::to_string(*s.yearFrom) + "–" + std::to_string(*s.yearTo);
  if (s.yearFrom) return trf("From {0}", {*s.yearFrom});
  return trf("Until {0}", {*s.yearTo});
}

}  // namespace

bool TextSet::contains(const std::string& s) const {
  return std::find(_items.begin(), _items.end(), s) != _items.end();
}

void TextSet::erase(const std::string& s) { _items.erase(std::remove(_items.begin(), _items.end(), s), _items.end()); }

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
  if (c.yearFrom) s.yearFrom = *c.yearFrom;
  if (c.yearTo) s.yearTo = *c.yearTo;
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
  auto add = [&](std::string label, CollectionFilterChanges c) { out.push_back({std::move(label), copyWith(c)}); };
  if (type != "All") add(type, {.type = "All"});
  for (const std::string& g : genres) add(g, {.genres = genres.without(g)});
  for (const std::string& v : countries) add(v, {.countries = countries.without(v)});
  for (const std::string& v : languages) add("Spoken in " + v, {.languages = languages.without(v)});
  for (const std::string& v : audio) add(v + " audio", {.audio = audio.without(v)});
  for (const char* age : {"all", "7", "13", "16", "18"}) {
    if (!ages.contains(age)) continue;
    add(std::string(age) == "all" ? "All ages" : "Rated " + std::string(age) + "+", {.ages = ages.without(age)});
  }
  if (yearFrom || yearTo) add(yearsLabel(*this), {.clearYears = true});
  if (minRating > 0) add(trf("{0}+ rating", {minRating}), {.minRating = 0});
  if (minVotes > 0) add(trf("min {0} votes", {voteStepLabel(minVotes)}), {.minVotes = 0});
  if (maxVotes > 0) add(trf("max {0} votes", {voteStepLabel(maxVotes)}), {.maxVotes = 0});
  if (sorted()) add(sort + (order == SortOrder::asc ? " ↑" : " ↓"), {.sort = "Default"});
  return out;
}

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

bool matchesCollectionFilters(const ApiContent& t, const CollectionFilterState& s) {
  if (s.type != "All" && t.typeLabel() != s.type) return false;
  if (!s.genres.empty() &&
      std::none_of(t.genres.begin(), t.genres.end(), [&](const std::string& g) { return s.genres.contains(g); }))
    return false;
  const int year = t.year();
  if (s.yearFrom && (year == 0 || year < *s.yearFrom)) return false;
  if (s.yearTo && (year == 0 || year > *s.yearTo)) return false;
  if (s.minRating > 0 && t.meanRating.value_or(0) < s.minRating) return false;
  const std::int64_t votes = t.totalVotes.value_or(0);
  if (s.minVotes > 0 && votes < s.minVotes) return false;
  if (s.maxVotes > 0 && votes > s.maxVotes) return false;
  return true;
}

std::vector<ApiContent> applyCollectionFilters(const std::vector<ApiContent>& items, const CollectionFilterState& s) {
  std::vector<ApiContent> kept;
  for (const ApiContent& t : items)
    if (matchesCollectionFilters(t, s)) kept.push_back(t);
  return sortedBy(std::move(kept), s);
}

CollectionFacets collectionFacets(const std::vector<ApiContent>& items, const CollectionFilterState& state,
                                  const FacetOptions& o) {
  const CollectionFilterFn apply = o.apply ? o.apply : CollectionFilterFn(applyCollectionFilters);
  const CollectionFilterState base = state.copyWith({.sort = "Default"});
  CollectionFacets f;
  for (const ApiContent& t : apply(items, base.copyWith({.genres = TextSet{}}))) {
    std::set<std::string> seen(t.genres.begin(), t.genres.end());
    for (const std::string& g : seen) ++f.genres[g];
  }
  const std::vector<ApiContent> anyType = apply(items, base.copyWith({.type = "All"}));
  f.types["All"] = static_cast<int>(anyType.size());
  for (const ApiContent& t : anyType) {
    std::optional<std::string> label = o.typeOf ? o.typeOf(t) : std::nullopt;
    ++f.types[label ? *label : t.typeLabel()];
  }
  return f;
}

std::vector<std::string> offeredTypes(const CollectionFacets& f, const CollectionFilterState& s) {
  std::vector<std::string> out;
  for (const char* type : {"All", "Movie", "TV Show", "Anime", "Asian"}) {
    auto it = f.types.find(type);
    if (std::string(type) == "All" || type == s.type || (it != f.types.end() && it->second >= 1)) out.push_back(type);
  }
  return out;
}

std::vector<std::string> offeredGenres(const std::vector<std::string>& all, const CollectionFacets& f,
                                       const CollectionFilterState& s) {
  std::vector<std::string> out;
  for (const std::string& g : all) {
    auto it = f.genres.find(g);
    if (s.genres.contains(g) || (it != f.genres.end() && it->second >= 1)) out.push_back(g);
  }
  return out;
}

}  // namespace bl
