/*
 * Answers search, filtered browse and tag pages from a Catalogue that is built once at
 * installation and only read afterwards. installBrowseRoutes merges the facts into the titles,
 * then gives the same shared_ptr to three installers, whose handlers keep it alive. A request
 * walks the titles, drops those that fail a filter, then sorts or cuts what is left. The routes
 * share small readers such as ofType, yearOf and number, so a type, a year or a missing parameter
 * means the same in each of them.
 */
#include "testing/fake_service/browse_routes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bl::fake {
namespace {

using nlohmann::json;

struct Catalogue {
  std::vector<json> titles;  // each with its facts merged in
  std::vector<json> franchises;
  json browse;
};

std::string lower(std::string t) {
  // The parameter is an unsigned char because std::tolower is undefined for negative values, which
  // UTF-8 bytes can be where char is signed.
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  return t;
}

// The whole text has to be a number: "12" gives 12, while "12a", an empty text and a value too
// large for 64 bits give nullopt. Callers treat that like a missing parameter.
std::optional<std::int64_t> number(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::int64_t v = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), v);
  // from_chars reports no error when it stops at a stray character, so the end has to be compared
  // too.
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return v;
}

std::vector<std::string> split(const std::optional<std::string>& text) {
  std::vector<std::string> out;
  if (!text) return out;
  std::size_t at = 0;
  // With "a," the last round starts at the text's size, finds nothing to add and moves past the
  // end, which stops the loop. Empty pieces are dropped, so "a,,b" gives {"a", "b"}.
  while (at <= text->size()) {
    std::size_t end = text->find(',', at);
    if (end == std::string::npos) end = text->size();
    if (end > at) out.push_back(text->substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// Anime and Asian titles are kept out of "movie" and "series", so a film marked is_anime matches
// "anime" alone. A type not named here lets every title through.
bool ofType(const json& t, const std::string& type) {
  const bool anime = t.value("is_anime", false), asian = t.value("is_asian", false);
  const std::string kind = t.value("content_type", "MOVIE");
  const std::string want = lower(type);
  if (want == "anime") return anime;
  if (want == "asian") return asian;
  if (want == "movie") return kind == "MOVIE" && !anime && !asian;
  if (want == "series") return kind == "SERIES" && !anime && !asian;
  return true;
}

int yearOf(const json& t) {
  const std::string date = t.value("release_date", "");
  // "2019-05-01" gives 2019. A date shorter than four characters gives 0, which fails any
  // year_from above 0.
  return date.size() >= 4 ? std::atoi(date.substr(0, 4).c_str()) : 0;
}

double ratingOf(const json& t) { return t.contains("mean_rating") ? t["mean_rating"].get<double>() : 0; }

std::vector<std::string> textsOf(const json& t, const char* key) {
  std::vector<std::string> out;
  if (auto it = t.find(key); it != t.end() && it->is_array())
    for (const json& v : *it)
      if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

bool holdsAny(const json& t, const char* key, const std::vector<std::string>& wanted) {
  // An empty list means the filter was not asked for, so the title passes. Otherwise one shared
  // value is enough, compared with its case.
  if (wanted.empty()) return true;
  const std::vector<std::string> have = textsOf(t, key);
  return std::any_of(wanted.begin(), wanted.end(),
                     [&](const std::string& w) { return std::find(have.begin(), have.end(), w) != have.end(); });
}

std::vector<std::string> genresOf(const json& t) {
  std::vector<std::string> out;
  // A genre may be an object with a title or a plain string; both are reduced to the name.
  if (auto it = t.find("genres"); it != t.end() && it->is_array())
    for (const json& g : *it) out.push_back(g.is_object() ? g.value("title", "") : g.get<std::string>());
  return out;
}

json franchiseItem(const json& f, const Catalogue& c) {
  // Shaped like a title so that one result list can hold both. content_id is 0 for every
  // franchise, so franchise_slug is what tells them apart.
  json item = {{"content_id", 0},
               {"content_type", "FRANCHISE"},
               {"title", f.value("name", "")},
               {"franchise_slug", f.value("slug", "")},
               {"plot_summary", f.value("description", "")}};
  // The row's year and rating: the franchise's first year and its mean.
  if (f.contains("startYear") && f["startYear"].is_number_integer())
    item["release_date"] = std::to_string(f["startYear"].get<int>()) + "-01-01";
  if (f.contains("avgRating") && f["avgRating"].is_number()) item["mean_rating"] = f["avgRating"];
  // The poster comes from the title whose content_id is the franchise's first item. If no title
  // has that id, the item gets no poster key.
  if (auto items = f.find("items"); items != f.end() && items->is_array() && !items->empty())
    for (const json& t : c.titles)
      if (t.value("content_id", 0) == (*items)[0].get<std::int64_t>()) item["poster"] = t.value("poster", "");
  return item;
}

void installSearch(FakeService& svc, std::shared_ptr<Catalogue> c) {
  svc.on("GET", "/svc/api/search").handle([c](const RecordedRequest& r) {
    const std::string q = lower(r.param("q").value_or(""));
    const std::optional<std::string> type = r.param("content_type");
    json found = json::array();
    // Franchises have no type to test, so they are left out as soon as a content type is asked
    // for. Otherwise they come before the titles.
    if (!type)
      for (const json& f : c->franchises)
        if (!q.empty() && lower(f.value("name", "")).find(q) != std::string::npos)
          found.push_back(franchiseItem(f, *c));
    // The test for an empty query is needed because find("") matches every title at position 0.
    for (const json& t : c->titles)
      if (!q.empty() && lower(t.value("title", "")).find(q) != std::string::npos && (!type || ofType(t, *type)))
        found.push_back(t);
    const std::int64_t limit = number(r.param("limit")).value_or(20);
    const std::int64_t offset = number(r.param("offset")).value_or(0);
    json page = json::array();
    // With 45 found, offset 40 and limit 20, this copies 40 to 44, and hasMore is false because 60
    // is not below 45.
    for (std::int64_t i = offset; i < static_cast<std::int64_t>(found.size()) && i < offset + limit; ++i)
      page.push_back(found[static_cast<std::size_t>(i)]);
    return jsonAnswer({{"results", page}, {"hasMore", offset + limit < static_cast<std::int64_t>(found.size())}});
  });
  svc.on("GET", "/svc/api/search/popular").handle([c](const RecordedRequest&) {
    return jsonAnswer({{"terms", c->browse.value("popular", json::array())}});
  });
}

void installBrowse(FakeService& svc, std::shared_ptr<Catalogue> c) {
  svc.on("GET", "/svc/api/content/browse").handle([c](const RecordedRequest& r) {
    // The query names genres by id but titles carry their names, so ids are translated before the
    // titles are filtered.
    std::map<std::int64_t, std::string> genreNames;
    for (const json& g : c->browse.value("genres", json::array())) genreNames[g.value("id", 0)] = g.value("title", "");
    std::vector<std::string> genres;
    // With id 1 as "Drama", "genres=1" becomes {"Drama"}. An unknown number adds an empty name,
    // which keeps the filter on but matches no named genre.
    for (const std::string& id : split(r.param("genres")))
      if (auto n = number(id)) genres.push_back(genreNames[*n]);
    const auto from = number(r.param("year_from")), to = number(r.param("year_to"));
    const auto minRating = number(r.param("min_rating")), minVotes = number(r.param("min_votes"));
    std::vector<json> out;
    for (const json& t : c->titles) {
      if (auto type = r.param("content_type"); type && !ofType(t, *type)) continue;
      if (!genres.empty()) {
        const auto have = genresOf(t);
        if (std::none_of(genres.begin(), genres.end(),
                         [&](const std::string& g) { return std::find(have.begin(), have.end(), g) != have.end(); }))
          continue;
      }
      if ((from && yearOf(t) < *from) || (to && yearOf(t) > *to)) continue;
      if (minRating && ratingOf(t) < double(*minRating)) continue;
      if (minVotes && t.value("total_number_of_votes", std::int64_t(0)) < *minVotes) continue;
      // A title has to pass all three lists, but within a list one match is enough.
      if (!holdsAny(t, "countries", split(r.param("countries"))) ||
          !holdsAny(t, "languages", split(r.param("languages"))) || !holdsAny(t, "audio", split(r.param("audio"))))
        continue;
      out.push_back(t);
    }
    const std::string sort = r.param("sort_by").value_or("");
    const bool asc = r.param("sort_order").value_or("desc") == "asc";
    // An unknown sort name gives 0 for every title, and the stable sort then leaves the order
    // alone.
    auto key = [&](const json& t) -> double {
      if (sort == "rating") return ratingOf(t);
      if (sort == "year") return yearOf(t);
      if (sort == "votes") return double(t.value("total_number_of_votes", std::int64_t(0)));
      if (sort == "runtime") return double(t.value("runtime_minutes", 0));
      return 0;
    };
    if (sort == "title") {
      std::stable_sort(out.begin(), out.end(), [&](const json& a, const json& b) {
        return asc ? a.value("title", "") < b.value("title", "") : a.value("title", "") > b.value("title", "");
      });
    } else if (!sort.empty()) {
      // The comparison is turned round for descending order instead of reversing the result, so
      // titles with equal keys keep their catalogue order both ways.
      std::stable_sort(out.begin(), out.end(),
                       [&](const json& a, const json& b) { return asc ? key(a) < key(b) : key(a) > key(b); });
    }
    return jsonAnswer({{"items", out}, {"total", out.size()}, {"capped", false}});
  });
  for (const char* kind : {"countries", "languages", "audio"})
    svc.on("GET", std::string("/svc/api/content/browse/") + kind).handle([c, kind](const RecordedRequest&) {
      // kind is copied as a pointer, which stays valid because it points to a string literal.
      return jsonAnswer({{"items", c->browse.value(kind, json::array())}});
    });
}

void installTags(FakeService& svc, std::shared_ptr<Catalogue> c) {
  svc.on("GET", "/svc/api/content/tags").handle([c](const RecordedRequest& r) {
    json tags = json::array();
    for (const json& tag : c->browse.value("tags", json::array())) {
      const std::string slug = tag.value("slug", "");
      // With words=1 the answer carries just slugs and search words; otherwise the words are
      // removed and a count is added.
      if (r.param("words") == "1") {
        tags.push_back({{"slug", slug}, {"words", tag.value("words", json::array())}});
        continue;
      }
      json out = tag;
      out.erase("words");
      std::int64_t count = 0;
      // Counted over the whole catalogue, with holdsAny adding 1 or 0 for each title.
      for (const json& t : c->titles) count += holdsAny(t, "tags", {slug});
      out["count"] = count;
      tags.push_back(out);
    }
    if (r.param("words") == "1") return jsonAnswer({{"tags", tags}});
    return jsonAnswer({{"groups", c->browse.value("tagGroups", json::array())}, {"tags", tags}});
  });
  svc.on("GET", "/svc/api/content/tags/browse").handle([c](const RecordedRequest& r) {
    const std::vector<std::string> wanted = split(r.param("tags"));
    const auto from = number(r.param("year_from")), to = number(r.param("year_to"));
    const auto minRating = number(r.param("min_rating"));
    std::vector<json> out;
    for (const json& t : c->titles) {
      if (auto type = r.param("type"); type && !ofType(t, *type)) continue;
      const auto have = textsOf(t, "tags");
      // Unlike browse, a title needs every wanted tag. With no tags asked, all_of is true and the
      // title passes.
      if (!std::all_of(wanted.begin(), wanted.end(),
                       [&](const std::string& w) { return std::find(have.begin(), have.end(), w) != have.end(); }))
        continue;
      if ((from && yearOf(t) < *from) || (to && yearOf(t) > *to)) continue;
      if (minRating && ratingOf(t) < double(*minRating)) continue;
      out.push_back(t);
    }
    const std::string sort = r.param("sort").value_or("popular");
    // Any sort other than "rating" or "newest" falls through to the vote count.
    std::stable_sort(out.begin(), out.end(), [&](const json& a, const json& b) {
      if (sort == "rating") return ratingOf(a) > ratingOf(b);
      if (sort == "newest") return yearOf(a) > yearOf(b);
      return a.value("total_number_of_votes", std::int64_t(0)) > b.value("total_number_of_votes", std::int64_t(0));
    });
    json facets = json::object();
    // Counted before the page is cut, so the facets cover the full filtered result: a tag on 40
    // matches shows 40 although a page holds 30.
    for (const json& t : out)
      for (const std::string& tag : textsOf(t, "tags")) facets[tag] = facets.value(tag, 0) + 1;
    const std::size_t size = 30;
    // Raised to at least 1, since page - 1 is unsigned and would wrap for page 0.
    const std::size_t page = static_cast<std::size_t>(std::max<std::int64_t>(1, number(r.param("page")).value_or(1)));
    json items = json::array();
    // With 65 matches, page 3 covers indexes 60 to 64, and page 4 is empty.
    for (std::size_t i = (page - 1) * size; i < out.size() && i < page * size; ++i) items.push_back(out[i]);
    return jsonAnswer({{"items", items}, {"total", out.size()}, {"pageSize", size}, {"facets", facets}});
  });
}

}  // namespace

void installBrowseRoutes(FakeService& svc, const json& browse, const json& collection) {
  auto c = std::make_shared<Catalogue>();
  c->browse = browse;
  const json facts = browse.value("titleFacts", json::object());
  if (auto titles = collection.find("titles"); titles != collection.end() && titles->is_object())
    for (auto it = titles->begin(); it != titles->end(); ++it) {
      json t = it.value();
      // Facts are looked up by the collection's key, and a fact replaces a field of the same name
      // in the title.
      if (auto f = facts.find(it.key()); f != facts.end()) t.update(*f);
      c->titles.push_back(std::move(t));
    }
  if (auto franchises = collection.find("franchises"); franchises != collection.end() && franchises->is_array())
    c->franchises.assign(franchises->begin(), franchises->end());
  installSearch(svc, c);
  installBrowse(svc, c);
  installTags(svc, c);
}

}  // namespace bl::fake
