/*
 * Turns the service's JSON answers about another viewer into plain structs. Each ProfileApi call
 * builds one path from the handle, awaits the answer and hands its objects to the fromJson
 * readers, which fill absent fields with defaults but let a JsonTypeError through when a value has
 * the wrong kind. The profile read passes such errors on to its caller, while stats and reviews
 * catch them, so a malformed answer there looks the same as none.
 */
#include "features/profile/data/profile_api.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/api_json.h"
#include "core/i18n/tr.h"
#include "core/utils/date_labels.h"
#include "core/utils/path_segment.h"

namespace bl {

using base::Json;

namespace {

// Matches the exact upper-case codes: "SERIES" gives "TV Show", while "series", an unknown code or
// an absent type gives no label.
std::optional<std::string> kindLabelOf(const std::optional<std::string>& type) {
  if (type == "MOVIE") return "Movie";
  if (type == "SERIES") return "TV Show";
  if (type == "ANIME") return "Anime";
  if (type == "ASIAN") return "Asian";
  return std::nullopt;
}

// Every JSON object of the array under key; absent or null is none.
template <typename T, typename Read>
std::vector<T> objects(const Json& j, const char* key, Read read) {
  std::vector<T> out;
  const Json* list = presentMember(j, key);
  if (!list) return out;
  if (!list->is_array()) throw base::JsonTypeError(std::string(key) + " is not a list");
  // Entries that are not objects are skipped, so [7, {...}] gives one element. An error thrown by
  // read is not caught here and loses the whole list, not just that entry.
  for (const Json& e : *list)
    if (e.is_object()) out.push_back(read(e));
  return out;
}

}  // namespace

std::string ApiProfileUser::handle() const { return "@" + displayUsername.value_or(username); }

std::optional<std::string> ApiProfileUser::joinedLabel() const {
  return createdAt ? monthYearLabel(*createdAt, tr("Joined ")) : std::nullopt;
}

ApiProfileUser ApiProfileUser::fromJson(const Json& j) {
  ApiProfileUser u;
  u.id = textAt(j, "id").value_or("");
  u.name = textAt(j, "name").value_or("");
  u.username = textAt(j, "username").value_or("");
  u.displayUsername = textAt(j, "displayUsername");
  u.image = textAt(j, "image");
  u.createdAt = textAt(j, "createdAt");
  u.premium = flagAt(j, "premium").value_or(false);
  return u;
}

// Counts are whole numbers: 12.9 reads as 12 and an absent count as 0, but the text "12" throws,
// which makes ProfileApi::stats answer none.
ApiProfileStats ApiProfileStats::fromJson(const Json& j) {
  ApiProfileStats s;
  s.watched = numericAt(j, "watched").value_or(0);
  s.watchedThisYear = numericAt(j, "watchedThisYear").value_or(0);
  s.watchlist = numericAt(j, "watchlist").value_or(0);
  s.liked = numericAt(j, "liked").value_or(0);
  s.publicLists = numericAt(j, "publicLists").value_or(0);
  s.upvotes = numericAt(j, "upvotes").value_or(0);
  s.saved = numericAt(j, "saved").value_or(0);
  s.recentlyWatched = objects<ApiContent>(j, "recentlyWatched", ApiContent::fromJson);
  return s;
}

std::optional<std::string> ApiUserReview::dateLabel() const {
  return createdAt ? shortDateLabel(*createdAt) : std::nullopt;
}

ApiUserReview ApiUserReview::fromJson(const Json& j) {
  ApiUserReview r;
  r.id = numericAt(j, "id").value_or(0);
  r.contentId = numericAt(j, "contentId").value_or(0);
  r.body = textAt(j, "body").value_or("");
  r.score = numericAt(j, "score").value_or(0);
  r.rating = realAt(j, "rating");
  r.createdAt = textAt(j, "createdAt");
  // The content is optional: when it is absent, null or not an object, the review is kept with no
  // title, poster or kind.
  if (const Json* content = presentMember(j, "content"); content && content->is_object()) {
    r.title = textAt(*content, "title");
    r.poster = textAt(*content, "poster");
    r.kindLabel = kindLabelOf(textAt(*content, "content_type"));
  }
  return r;
}

base::Task<ApiProfile> ProfileApi::profile(std::string handle) {
  auto call = api().getJson("/api/profile/" + resourceSegment(handle));
  const auto answer = co_await call;
  // Anything but an object holding a "user" object, even a successful answer such as [], ends in
  // the same 404 as an unknown handle.
  const Json* user = answer && answer->is_object() ? presentMember(*answer, "user") : nullptr;
  if (!user || !user->is_object())
    throw ApiException(tr("User not found"), {.status = 404, .failure = ApiFailure::none});
  ApiProfile p;
  p.user = ApiProfileUser::fromJson(*user);
  p.lists = objects<ApiList>(*answer, "lists", ApiList::fromJson);
  co_return p;
}

base::Task<std::optional<ApiProfileStats>> ProfileApi::stats(std::string handle) {
  try {
    // The path is built inside the try, so a handle that resourceSegment refuses also gives no
    // statistics instead of an error.
    auto call = api().getJson("/api/profile/" + resourceSegment(handle) + "/stats");
    const auto answer = co_await call;
    if (answer && answer->is_object()) co_return ApiProfileStats::fromJson(*answer);
  } catch (const std::exception&) {
  }
  co_return std::nullopt;
}

base::Task<std::vector<ApiUserReview>> ProfileApi::reviews(std::string handle) {
  try {
    auto call = api().getJson("/api/reviews/user/" + resourceSegment(handle), {.query = QueryMap{{"limit", "5"}}});
    const auto answer = co_await call;
    if (answer && answer->is_object()) co_return objects<ApiUserReview>(*answer, "items", ApiUserReview::fromJson);
  } catch (const std::exception&) {
  }
  co_return std::vector<ApiUserReview>{};
}

}  // namespace bl
