#include "core/api/api_franchise.h"

#include "core/api/api_json.h"

namespace bl {

ApiFranchise ApiFranchise::fromJson(const base::Json& j) {
  ApiFranchise f;
  f.id = numericAt(j, "id").value_or(0);
  f.name = textAt(j, "name").value_or("");
  f.slug = textAt(j, "slug").value_or("");
  f.description = textAt(j, "description");
  f.titleCount = numericAt(j, "titleCount").value_or(0);
  f.startYear = numericAt(j, "startYear");
  f.endYear = numericAt(j, "endYear");
  f.avgRating = realAt(j, "avgRating");
  f.totalVotes = numericAt(j, "totalVotes");
  if (const base::Json* entries = presentMember(j, "entries")) {
    if (!entries->is_array()) throw base::JsonTypeError("\"entries\" should be a list");
    for (const auto& e : *entries) {
      if (!e.is_object()) throw base::JsonTypeError("a franchise entry should be an object");
      f.entries.push_back({textAt(e, "title").value_or(""), textAt(e, "poster").value_or("")});
    }
  }
  return f;
}

ApiFranchiseDetail ApiFranchiseDetail::fromJson(const base::Json& j) {
  ApiFranchiseDetail d;
  d.id = numericAt(j, "id").value_or(0);
  d.name = textAt(j, "name").value_or("");
  d.description = textAt(j, "description");
  d.items = _contentList(presentMember(j, "content"));
  return d;
}

}  // namespace bl
