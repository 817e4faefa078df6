/*
 * Asks the service for up to eight popular terms and turns its answer into a list of texts. The
 * reader accepts a bare list or an object holding one under any of several keys, and entries that
 * are texts or objects.
 */
#include "features/search/data/popular_searches.h"

#include "core/api/api_client.h"

namespace bl {
namespace {

// The first of the keys whose value is not null; null when none is.
const base::Json& firstPresent(const base::Json& object, std::initializer_list<const char*> keys) {
  static const base::Json none;
  for (const char* k : keys) {
    auto it = object.find(k);
    if (it != object.end() && !it->is_null()) return *it;
  }
  return none;
}

}  // namespace

std::vector<std::string> popularTermsOf(const base::Json& answer) {
  const base::Json& list = answer.is_object() ? firstPresent(answer, {"terms", "items", "popular", "results"}) : answer;
  // A null answer, or an object with none of the keys, means no terms; any other value that is not
  // a list is an error.
  if (list.is_null()) return {};
  if (!list.is_array()) throw base::JsonTypeError("the popular terms are not a list");
  std::vector<std::string> out;
  for (const base::Json& e : list) {
    std::string term;
    if (e.is_string()) {
      term = e.get<std::string>();
    } else if (e.is_object()) {
      const base::Json& v = firstPresent(e, {"term", "query", "q", "title"});
      // One entry with a wrongly typed term fails the whole answer, whereas an entry that is
      // neither text nor object, or has no term, is skipped.
      if (!v.is_null() && !v.is_string()) throw base::JsonTypeError("a popular term is not a text");
      if (v.is_string()) term = v.get<std::string>();
    }
    if (!term.empty()) out.push_back(std::move(term));
  }
  return out;
}

base::Task<std::vector<std::string>> fetchPopularSearches() {
  auto call = api().getJson("/api/search/popular", {.query = QueryMap{{"limit", "8"}}});
  Decoded d = co_await call;
  // An answer without a decoded body gives an empty list; failures of the call pass through to the
  // caller.
  co_return d ? popularTermsOf(*d) : std::vector<std::string>{};
}

}  // namespace bl
