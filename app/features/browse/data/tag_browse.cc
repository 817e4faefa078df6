/*
 * Builds the requests for tag browse, reads their answers and picks the tags to offer. Each fetch
 * hands its decoded answer to a reader, which takes a missing answer or one that is not an object
 * as empty, skips entries of the wrong shape, and throws when a list or a number has another type.
 * Changes to a query return a new one and leave the old one alone. The listings return pointers
 * into the tag vector they are given, so that vector must outlive them unchanged.
 */
#include "features/browse/data/tag_browse.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/api/api_client.h"
#include "core/edition.h"
#include "core/i18n/tr.h"
#include "core/utils/pattern.h"

#include <glib.h>

namespace bl {
namespace {

using base::Json;

// A text as it stands; any other value in its text form ("null" when absent).
std::string textOf(const Json* v) {
  if (!v) return "null";
  // Returned directly because dump() would add quotes. A group sent as 1 and one sent as "1"
  // therefore both read as "1" and compare equal.
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number_integer()) return std::to_string(v->get<std::int64_t>());
  return v->dump();
}

// Null when the key is absent, so callers can skip it, but a value of another type throws. The
// pointer leads into j.
const Json* listAt(const Json& j, const char* key) {
  const Json* v = base::member(j, key);
  if (!v) return nullptr;
  if (!v->is_array()) throw base::JsonTypeError(std::string("\"") + key + "\" is not a list");
  return v;
}

// Fractions are cut towards zero, so 12.7 gives 12. A number sent as text, such as "3", throws.
std::optional<std::int64_t> wholeAt(const Json& j, const char* key) {
  const Json* v = base::member(j, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) throw base::JsonTypeError(std::string("\"") + key + "\" is not a number");
  return static_cast<std::int64_t>(std::trunc(v->get<double>()));
}

// Returns a reference to the answer itself or to a static empty object, so the answer must stay
// alive while the result is used.
const Json& objectOr(const Json& answer) {
  static const Json empty = Json::object();
  return answer.is_object() ? answer : empty;
}

// Tags with a text slug, in the answer's order.
std::vector<const Json*> tagEntries(const Json& j) {
  // These pointers lead into j and are valid only as long as it is.
  std::vector<const Json*> out;
  if (const Json* tags = listAt(j, "tags"))
    for (const Json& t : *tags)
      if (t.is_object() && base::member(t, "slug") && base::member(t, "slug")->is_string()) out.push_back(&t);
  return out;
}

std::string amOf(const Json& j) {
  const Json* v = base::member(j, "am");
  return v ? textOf(v) : std::string();
}

QueryMap edition() { return AppEdition::amharic ? QueryMap{{"am", "1"}} : QueryMap{}; }

// Once facets are given they replace the tag's own count, and a tag absent from them counts as 0,
// which keeps it out of both listings.
std::int64_t countOf(const VocabTag& t, const TagFacets* facets) {
  if (!facets) return t.count;
  auto it = facets->find(t.slug);
  return it == facets->end() ? 0 : it->second;
}

bool selectedHas(const std::vector<std::string>& selected, const std::string& slug) {
  return std::find(selected.begin(), selected.end(), slug) != selected.end();
}

// True at the start of the form or after a space: "movie" is found in "heist movie", but "ovie" is
// not.
bool startsWord(const std::string& form, const std::string& q) {
  return startsWith(form, q) || contains(form, " " + q);
}

}  // namespace

const char* tagTypeName(TagType t) {
  switch (t) {
    case TagType::all:
      return "all";
    case TagType::movie:
      return "movie";
    case TagType::series:
      return "series";
    case TagType::anime:
      return "anime";
    case TagType::asian:
      return "asian";
  }
  // Reached only by a value outside the enum. Without a default label, compilers that check
  // switches can report a type that was added but not handled here.
  return "all";
}

const char* tagSortName(TagSort s) {
  switch (s) {
    case TagSort::match:
      return "match";
    case TagSort::popular:
      return "popular";
    case TagSort::rating:
      return "rating";
    case TagSort::newest:
      return "newest";
  }
  return "popular";
}

// TagQuery::era is a position in this list, so reordering it changes what a query means. The entry
// at 0 has to stay without limits, as 0 is the default era.
const std::vector<TagEra>& tagEras() {
  static const auto* eras = new std::vector<TagEra>{{"Any year", std::nullopt, std::nullopt},
                                                    {"2020s", 2020, std::nullopt},
                                                    {"2010s", 2010, 2019},
                                                    {"2000s", 2000, 2009},
                                                    {"1990s", 1990, 1999},
                                                    {"1980s", 1980, 1989},
                                                    {"Before 1980", std::nullopt, 1979}};
  return *eras;
}

// Settings at their default are left out, except the sort, which is always sent. The pairs keep
// this order, which the tests compare.
TagQueryMap TagQuery::toQuery(int page) const {
  TagQueryMap q;
  if (!tags.empty()) q.emplace_back("tags", joinText(tags, ","));
  if (type != TagType::all) q.emplace_back("type", tagTypeName(type));
  q.emplace_back("sort", tagSortName(sort));
  // An era out of range falls back to the nearest end instead of reading past the list. The 6 is
  // the last index and has to change with the list's length.
  const TagEra& e = tagEras()[static_cast<std::size_t>(std::clamp(era, 0, 6))];
  if (e.from) q.emplace_back("year_from", std::to_string(*e.from));
  if (e.to) q.emplace_back("year_to", std::to_string(*e.to));
  if (minRating) q.emplace_back("min_rating", std::to_string(*minRating));
  if (page > 1) q.emplace_back("page", std::to_string(page));
  if (AppEdition::amharic) q.emplace_back("am", "1");
  return q;
}

// Removes the tag if it is chosen and adds it at the end otherwise. With kMaxTags chosen, a new
// tag gives back an equal query, while removing one still works.
TagQuery TagQuery::toggle(const std::string& slug) const {
  TagQuery next = *this;
  if (selectedHas(tags, slug)) {
    next.tags.erase(std::find(next.tags.begin(), next.tags.end(), slug));
  } else if (tags.size() >= kMaxTags) {
    return next;
  } else {
    next.tags.push_back(slug);
  }
  // Taking out the last tag turns match into popular; rating and newest stay as they are.
  if (next.tags.empty() && next.sort == TagSort::match) next.sort = TagSort::popular;
  // Tests the old tags, so only the first tag in turns popular into match. Adding "b" to a query
  // with "a" sorted by popular leaves popular in place.
  if (tags.empty() && !next.tags.empty() && next.sort == TagSort::popular) next.sort = TagSort::match;
  return next;
}

TagQuery TagQuery::copyWith(const Changes& c) const {
  TagQuery next = *this;
  if (c.type) next.type = *c.type;
  if (c.sort) next.sort = *c.sort;
  if (c.era) next.era = *c.era;
  // The rating is itself optional, so the change is a function: none set keeps the rating, and one
  // that returns nullopt removes it.
  if (c.minRating) next.minRating = c.minRating();
  return next;
}

// Type, era and rating stay; the sort follows the same rule as when toggle removes the last tag.
TagQuery TagQuery::cleared() const {
  TagQuery next = *this;
  next.tags.clear();
  if (next.sort == TagSort::match) next.sort = TagSort::popular;
  return next;
}

TagVocab tagVocabOf(const Json& answer) {
  const Json& j = objectOr(answer);
  TagVocab v;
  if (const Json* groups = listAt(j, "groups")) {
    for (const Json& g : *groups) {
      if (!g.is_object()) continue;
      TagGroup group{.id = textOf(base::member(g, "id")), .label = textOf(base::member(g, "label")), .am = amOf(g)};
      if (const Json* sections = listAt(g, "sections"))
        for (const Json& s : *sections)
          if (s.is_object())
            group.sections.push_back(
                {.id = textOf(base::member(s, "id")), .label = textOf(base::member(s, "label")), .am = amOf(s)});
      v.groups.push_back(std::move(group));
    }
  }
  for (const Json* t : tagEntries(j)) {
    VocabTag tag;
    tag.slug = base::member(*t, "slug")->get<std::string>();
    const Json* label = base::member(*t, "label");
    // A tag without a label shows its slug.
    tag.label = label ? textOf(label) : tag.slug;
    tag.group = textOf(base::member(*t, "group"));
    const Json* section = base::member(*t, "section");
    tag.section = section ? textOf(section) : std::string();
    tag.am = amOf(*t);
    tag.count = wholeAt(*t, "count").value_or(0);
    v.tags.push_back(std::move(tag));
  }
  return v;
}

TagWords tagWordsOf(const Json& answer) {
  const Json& j = objectOr(answer);
  TagWords out;
  for (const Json* t : tagEntries(j)) {
    std::vector<std::string> words;
    if (const Json* list = listAt(*t, "words"))
      for (const Json& w : *list)
        if (w.is_string()) words.push_back(w.get<std::string>());
    // Assigned rather than merged: if a slug comes twice, the later entry's words replace the
    // earlier ones. A tag without words gets an empty list.
    out[base::member(*t, "slug")->get<std::string>()] = std::move(words);
  }
  return out;
}

TagPage tagPageOf(const Json& answer) {
  const Json& j = objectOr(answer);
  TagPage page;
  if (const Json* items = listAt(j, "items")) {
    for (const Json& e : *items) {
      if (!e.is_object()) continue;
      try {
        page.items.push_back(ApiContent::fromJson(e));
      } catch (...) {
        // A title that cannot be read is left out.
      }
    }
  }
  // The fallback counts the titles that were read, not the entries sent: one good title and one
  // skipped entry give a total of 1.
  page.total = wholeAt(j, "total").value_or(static_cast<std::int64_t>(page.items.size()));
  page.pageSize = wholeAt(j, "pageSize").value_or(30);
  // Facets are read more leniently than the lists: a value that is not an object is ignored, and
  // so is each count that is not a number.
  if (const Json* facets = base::member(j, "facets"); facets && facets->is_object())
    for (auto it = facets->begin(); it != facets->end(); ++it)
      if (it.value().is_number())
        page.facets[it.key()] = static_cast<std::int64_t>(std::trunc(it.value().get<double>()));
  return page;
}

base::Task<TagVocab> fetchTagVocab() {
  auto call = api().getJson("/api/content/tags", {.query = edition()});
  Decoded d = co_await call;
  // Without a decoded answer the reader gets a null value and returns an empty vocabulary. A type
  // error thrown by the reader goes on to whoever awaits this task.
  co_return tagVocabOf(d.value_or(Json()));
}

base::Task<TagWords> fetchTagWords() {
  QueryMap q = edition();
  // Sent to the same path as the vocabulary; this parameter is what sets the two requests apart.
  q.emplace_back("words", "1");
  auto call = api().getJson("/api/content/tags", {.query = std::move(q)});
  Decoded d = co_await call;
  co_return tagWordsOf(d.value_or(Json()));
}

base::Task<TagPage> fetchTagBrowse(TagQuery query, int page) {
  // toQuery already adds the edition's parameter, so it is not added again here.
  auto call = api().getJson("/api/content/tags/browse", {.query = query.toQuery(page)});
  Decoded d = co_await call;
  co_return tagPageOf(d.value_or(Json()));
}

std::string tagDisplayName(const std::string& label, const std::string& am) {
  // The am text is shown as it came, while the label goes through tr.
  if (AppEdition::amharic && !am.empty()) return am;
  return tr(label);
}

std::string VocabTag::name() const { return tagDisplayName(label, am); }

std::vector<TagCount> groupTags(const std::vector<VocabTag>& tags, const std::string& group,
                                const std::vector<std::string>& selected, const TagFacets* facets,
                                std::optional<std::string> section) {
  std::vector<TagCount> out;
  for (const VocabTag& t : tags) {
    // Without a section the whole group is listed. An empty section string is different: it
    // selects only the tags that have no section.
    if (t.group != group || (section && t.section != *section) || selectedHas(selected, t.slug)) continue;
    const std::int64_t n = countOf(t, facets);
    if (n >= 1) out.push_back({&t, n});
  }
  // Equal counts are ordered by label, and tags equal in both keep the vocabulary's order.
  std::stable_sort(out.begin(), out.end(), [](const TagCount& a, const TagCount& b) {
    if (a.count != b.count) return a.count > b.count;
    return a.tag->label < b.tag->label;
  });
  return out;
}

std::string searchForm(const std::string& text) {
  static const auto* remark = new Pattern(R"(\([^)]*\))");
  static const auto* spaces = new Pattern(R"(\s+)");
  std::string s = trimText(lowerText(text));
  // Padded with spaces so that "r&b" becomes "r and b"; the doubled spaces this can leave are
  // folded at the end.
  s = replaceAllText(s, "&", " and ");
  // A space takes the remark's place so that the words on either side do not join. A "(" that is
  // never closed stays.
  s = remark->replaceAll(s, " ");
  for (const char* c : {"_", ",", "/", "-"}) s = replaceAllText(s, c, " ");
  // These vanish without leaving a space, so "don't" becomes "dont" and is still one word, whereas
  // the separators above split words.
  for (const char* c : {"\"", "“", "”", "'", "’", ".", "!", "?", ":", ";"}) s = replaceAllText(s, c, "");
  return trimText(spaces->replaceAll(s, " "));
}

// Gives each tag the best rank it reaches: 0 the whole label, 1 the label's start, 2 the start of
// a later word in it, 3 a whole search word, 4 the start of a word within one, 5 inside the label,
// 6 inside a search word. Labels and the typed text pass through searchForm, but the search words
// are compared as they come, so they need to be in that form already.
std::vector<FoundTag> findTags(const std::vector<VocabTag>& tags, const TagWords& words, const std::string& text,
                               const std::vector<std::string>& selected, const TagFacets* facets) {
  const std::string q = searchForm(text);
  if (q.empty()) return {};
  // Counts characters and not bytes, since one Ethiopic letter alone takes three bytes in UTF-8.
  const bool long_ = g_utf8_strlen(q.c_str(), -1) >= 3;
  struct Ranked {
    FoundTag found;
    int rank;
  };
  std::vector<Ranked> ranked;
  for (const VocabTag& t : tags) {
    if (selectedHas(selected, t.slug)) continue;
    const std::int64_t n = countOf(t, facets);
    if (n < 1) continue;
    std::vector<std::string> forms = {searchForm(t.label)};
    if (AppEdition::amharic && !t.am.empty()) forms.push_back(searchForm(t.am));
    const auto w = words.find(t.slug);
    const std::vector<std::string>* list = w == words.end() ? nullptr : &w->second;
    std::optional<int> rank;
    std::optional<std::string> match;
    for (const std::string& f : forms) {
      int r = f == q ? 0 : startsWith(f, q) ? 1 : contains(f, " " + q) ? 2 : -1;
      if (r >= 0 && (!rank || r < *rank)) rank = r;
    }
    // Search words are tried only when no label matched, so a label match carries no match text.
    // The exact pass covers the whole list first, so an exact word wins over an earlier one that
    // merely starts with the text.
    if (!rank && list) {
      for (const std::string& word : *list)
        if (word == q) {
          rank = 3;
          match = word;
          break;
        }
      if (!rank)
        for (const std::string& word : *list)
          if (startsWord(word, q)) {
            rank = 4;
            match = word;
            break;
          }
    }
    // Shorter texts stop here: "ti" would otherwise also find "artificial intelligence".
    if (!rank && long_) {
      for (const std::string& f : forms)
        if (contains(f, q)) rank = 5;
      if (!rank && list)
        for (const std::string& word : *list)
          if (contains(word, q)) {
            rank = 6;
            match = word;
            break;
          }
    }
    if (rank) ranked.push_back({{&t, n, match}, *rank});
  }
  // Rank goes before count: for "ro", "Rock & roll" with 3 titles comes before a tag with 22 that
  // matched only by a search word.
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.found.count != b.found.count) return a.found.count > b.found.count;
    return a.found.tag->label < b.found.tag->label;
  });
  std::vector<FoundTag> out;
  // Cut after sorting, so the tags dropped are the lowest ranked.
  for (std::size_t i = 0; i < ranked.size() && i < 30; ++i) out.push_back(ranked[i].found);
  return out;
}

}  // namespace bl
