/*
 * Turns the JSON answers about reviews into typed values and sends the viewer's own review, votes
 * and replies. Each request builds a path from a content, review or reply id, awaits the shared
 * api() client and, where the answer matters, hands it to a parser. The parsers read fields
 * through small helpers that try several key names in order and fall back to a default. A review
 * page that is not an object throws, while the viewer's own state, the replies and the vote
 * results come back empty instead. reviewFromApi then joins a parsed review with a username and
 * vote given by the caller.
 */
#include "features/content/data/reviews.h"

#include <glib.h>

#include <cmath>

#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/api/iso_time.h"
#include "core/i18n/tr.h"
#include "core/utils/pattern.h"
#include "features/content/data/strict_json.h"

namespace bl {

namespace {

using base::Json;

// Only a JSON true counts: a number or a text under the key gives false, as does a missing key.
bool isTrue(const Json& j, std::string_view key) {
  const Json* m = presentMember(j, key);
  return m && m->is_boolean() && m->get<bool>();
}

// The order of the keys is their priority; a key for which textAt gives nothing is passed over.
std::optional<std::string> firstText(const Json& j, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    if (auto v = textAt(j, key)) return v;
  }
  return std::nullopt;
}

std::optional<double> firstReal(const Json& j, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    if (auto v = realAt(j, key)) return v;
  }
  return std::nullopt;
}

std::optional<std::int64_t> firstInt(const Json& j, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    if (auto v = numericAt(j, key)) return v;
  }
  return std::nullopt;
}

// The result is borrowed from the JSON passed in, so that value must outlive its use.
const Json* firstPresent(const Json& j, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    if (const Json* m = presentMember(j, key)) return m;
  }
  return nullptr;
}

// A missing number becomes 0, the same value that stands for no vote.
int intOf(std::optional<std::int64_t> v) { return static_cast<int>(v.value_or(0)); }

const char* sortKey(ReviewSort sort) { return sort == ReviewSort::top ? "top" : "new"; }

std::string reviewsPath(std::int64_t contentId) { return "/api/reviews/content/" + std::to_string(contentId); }

}  // namespace

// The two names prefer different keys, and username never falls back to "name": an answer with
// only "name" fills name and leaves username empty. The rating stays unset when absent, so an
// unrated review differs from one rated 0.
ApiReview ApiReview::fromJson(const Json& j) {
  ApiReview r;
  r.id = numericAt(j, "id").value_or(0);
  r.name = firstText(j, {"name", "displayUsername", "username"}).value_or("");
  r.username = firstText(j, {"username", "displayUsername"}).value_or("");
  r.body = textAt(j, "body").value_or("");
  r.rating = realAt(j, "rating");
  r.score = numericAt(j, "score").value_or(0);
  r.replyCount = numericAt(j, "replyCount").value_or(0);
  r.hasSpoilers = flagAt(j, "hasSpoilers").value_or(false);
  r.image = textAt(j, "image");
  r.createdAt = textAt(j, "createdAt");
  r.editedAt = textAt(j, "editedAt");
  r.premium = isTrue(j, "premium");
  return r;
}

// The figures may sit under "summary" or "aggregate", or directly in the answer. Without a
// non-empty histogram list there is no summary at all, even if an average is present.
std::optional<RatingSummary> parseRatingSummary(const Json& answer) {
  const Json* s = firstPresent(answer, {"summary", "aggregate"});
  if (!s) s = &answer;
  if (!s->is_object()) throw base::JsonTypeError("the rating summary is not an object");
  const Json* h = firstPresent(*s, {"histogram", "distribution", "buckets"});
  if (!h || !h->is_array() || h->empty()) return std::nullopt;
  RatingSummary out;
  for (const Json& count : *h) {
    // A null bucket still takes its place, so later counts keep their positions: [3, null, 5] is
    // read as 3, 0, 5.
    if (count.is_null()) {
      out.histogram.push_back(0);
    } else if (!count.is_number()) {
      throw base::JsonTypeError("the histogram should hold numbers");
    } else {
      out.histogram.push_back(apiInt(count).value_or(0));
    }
  }
  out.average = firstReal(*s, {"avgStars", "average", "mean_rating", "mean"}).value_or(0);
  out.ratingCount = firstInt(*s, {"ratingCount", "ratings"}).value_or(0);
  out.reviewCount = firstInt(*s, {"reviewCount", "total", "count"}).value_or(0);
  return out;
}

ReviewPage parseReviewPage(const std::optional<Json>& answer) {
  if (!answer || !answer->is_object()) throw base::JsonTypeError("the reviews answer is not an object");
  ReviewPage page;
  for (const Json* item : objectsAt(*answer, "items")) page.items.push_back(ApiReview::fromJson(*item));
  // The whole answer is passed so that a histogram at its top level is found too. A malformed
  // summary throws and the page is lost with it.
  page.summary = parseRatingSummary(*answer);
  page.hasMore = flagAt(*answer, "hasMore").value_or(false);
  return page;
}

// A missing, unreadable or out-of-range date gives an empty text, so callers need no check of
// their own.
std::string reviewDateText(const std::optional<std::string>& createdAt) {
  if (!createdAt) return "";
  const auto ms = parseIsoMs(*createdAt);
  if (!ms) return "";
  // Integer division rounds toward zero, so times before 1970 with a part of a second need one
  // more step down: -1500 ms gives -1 - 1 = -2, while -2000 ms stays at -2.
  GDateTime* at = g_date_time_new_from_unix_utc(*ms / 1000 - (*ms % 1000 < 0 ? 1 : 0));
  if (!at) return "";
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // GLib counts months from 1, the table from 0. Only the month name is translated; the order of
  // month, day and year is fixed.
  std::string text = tr(months[g_date_time_get_month(at) - 1]) + " " +
                     std::to_string(g_date_time_get_day_of_month(at)) + ", " + std::to_string(g_date_time_get_year(at));
  g_date_time_unref(at);
  return text;
}

ReviewItem reviewFromApi(const ApiReview& r, std::string username, int myVote) {
  ReviewItem item{.id = r.id, .name = r.name, .username = std::move(username), .image = r.image};
  item.dateText = reviewDateText(r.createdAt);
  item.body = r.body;
  // Halves round away from zero, so 3.5 shows as 4. An unset rating stays unset instead of turning
  // into 0.
  if (r.rating) item.rating = static_cast<int>(std::round(*r.rating));
  item.edited = r.editedAt.has_value();
  item.hasSpoilers = r.hasSpoilers;
  item.score = r.score;
  item.myVote = myVote;
  item.replyCount = r.replyCount;
  item.premium = r.premium;
  return item;
}

// The first page leaves the offset out: offset 0 with top gives limit=10, sort=top, and offset 10
// gives limit=10, offset=10, sort=top.
std::vector<std::pair<std::string, std::string>> reviewsQuery(ReviewSort sort, std::int64_t offset) {
  std::vector<std::pair<std::string, std::string>> q{{"limit", "10"}};
  if (offset > 0) q.emplace_back("offset", std::to_string(offset));
  q.emplace_back("sort", sortKey(sort));
  return q;
}

base::Task<ReviewPage> fetchReviews(std::int64_t contentId, ReviewSort sort, ReviewsOptions options) {
  GetOptions get{.query = reviewsQuery(sort, options.offset)};
  auto call = api().getJson(reviewsPath(contentId), std::move(get));
  const Decoded answer = co_await call;
  co_return parseReviewPage(answer);
}

// The two parts are read independently: with no review the votes are still filled in. A review
// that is not an object is ignored, but votes of the wrong shape throw.
MyReviewState MyReviewState::fromJson(const Json& j) {
  MyReviewState s;
  if (const Json* review = presentMember(j, "review"); review && review->is_object()) {
    if (auto rating = numericAt(*review, "rating")) s.rating = static_cast<int>(*rating);
    s.body = textAt(*review, "body");
    s.hasSpoilers = flagAt(*review, "hasSpoilers").value_or(false);
  }
  const Json* votes = presentMember(j, "myVotes");
  if (!votes) return s;
  if (!votes->is_object()) throw base::JsonTypeError("\"myVotes\" should be an object");
  for (auto it = votes->begin(); it != votes->end(); ++it) {
    const auto id = parseIntText(it.key());
    // Keys are review ids as text. One that is not a number is skipped before its value is
    // checked, so {"12": 1, "x": "a", "15": null} gives 12 → 1 and 15 → 0 without throwing.
    if (!id) continue;
    if (!it.value().is_null() && !it.value().is_number()) throw base::JsonTypeError("a vote should be a number");
    s.myVotes[*id] = it.value().is_null() ? 0 : intOf(apiInt(it.value()));
  }
  return s;
}

// An answer that is missing or not an object reads as a viewer with no review and no votes, where
// fetchReviews would throw.
base::Task<MyReviewState> fetchMyReview(std::int64_t contentId) {
  auto call = api().getJson(reviewsPath(contentId) + "/me");
  const Decoded answer = co_await call;
  co_return answer && answer->is_object() ? MyReviewState::fromJson(*answer) : MyReviewState{};
}

// Here "displayUsername" comes before "name", the reverse of the order ApiReview uses.
ReviewReply ReviewReply::fromJson(const Json& j) {
  ReviewReply r;
  r.id = numericAt(j, "id").value_or(0);
  r.body = textAt(j, "body").value_or("");
  r.name = firstText(j, {"displayUsername", "name", "username"}).value_or("");
  r.image = textAt(j, "image");
  r.score = numericAt(j, "score").value_or(0);
  r.myVote = intOf(numericAt(j, "myVote"));
  r.removed = flagAt(j, "removed").value_or(false);
  r.premium = isTrue(j, "premium");
  return r;
}

// Asks for the first 20 replies only; hasMore tells whether the service holds others. A missing
// list gives no items, but an "items" of another type throws.
base::Task<ReviewReplies> ReviewApi::replies(std::int64_t reviewId) {
  GetOptions get{.query = QueryMap{{"limit", "20"}, {"offset", "0"}}};
  auto call = api().getJson("/api/reviews/" + std::to_string(reviewId) + "/replies", std::move(get));
  const Decoded answer = co_await call;
  ReviewReplies out;
  if (!answer || !answer->is_object()) co_return out;
  const Json* items = presentMember(*answer, "items");
  if (items && !items->is_array()) throw base::JsonTypeError("\"items\" should be a list");
  if (items) {
    for (const Json& e : *items) {
      if (e.is_object()) out.items.push_back(ReviewReply::fromJson(e));
    }
  }
  // Without a total from the service, the count of replies kept above stands in, which leaves out
  // entries that were not objects.
  out.total = numericAt(*answer, "total").value_or(std::int64_t(out.items.size()));
  out.hasMore = flagAt(*answer, "hasMore").value_or(false);
  co_return out;
}

// A rating has three cases: unset leaves the key out, a RatingEdit without a number sends null,
// and one with a number sends it. Text that is blank after trimming is left out, while a spoiler
// flag of false is still sent when set.
Json ReviewApi::reviewBody(const ReviewWrite& write) {
  Json body = Json::object();
  if (write.rating) body["rating"] = write.rating->rating ? Json(*write.rating->rating) : Json(nullptr);
  if (write.body) {
    if (std::string text = trimText(*write.body); !text.empty()) body["body"] = text;
  }
  if (write.hasSpoilers) body["hasSpoilers"] = *write.hasSpoilers;
  return body;
}

// The path names the title, not a review id, and deleteReview uses the same one.
base::Task<> ReviewApi::putReview(std::int64_t contentId, ReviewWrite write) {
  auto call = api().putJson(reviewsPath(contentId), reviewBody(write));
  co_await call;
}

base::Task<> ReviewApi::deleteReview(std::int64_t contentId) {
  auto call = api().del(reviewsPath(contentId));
  co_await call;
}

// Shared by both kinds of vote. An answer that is not an object gives 0 for the vote and the
// score.
VoteResult ReviewApi::voteResult(const std::optional<Json>& answer) {
  if (!answer || !answer->is_object()) return {};
  return {.myVote = intOf(numericAt(*answer, "myVote")), .score = numericAt(*answer, "score").value_or(0)};
}

// A value of 0 takes the vote back with a delete request; other values are posted.
base::Task<VoteResult> ReviewApi::vote(std::int64_t reviewId, int value) {
  const std::string path = "/api/reviews/" + std::to_string(reviewId) + "/vote";
  if (value == 0) {
    auto call = api().del(path);
    co_return voteResult(co_await call);
  }
  auto call = api().postJson(path, Json{{"value", value}});
  co_return voteResult(co_await call);
}

// Unlike vote(), this posts 0 as a value too, so taking back a vote on a reply uses the same
// request as casting one.
base::Task<VoteResult> ReviewApi::voteReply(std::int64_t replyId, int value) {
  auto call = api().postJson("/api/reviews/replies/" + std::to_string(replyId) + "/vote", Json{{"value", value}});
  co_return voteResult(co_await call);
}

// The answer is not read, so the new reply's id and stored text have to come from a later
// replies() call.
base::Task<> ReviewApi::reply(std::int64_t reviewId, std::string text) {
  auto call = api().postJson("/api/reviews/" + std::to_string(reviewId) + "/replies", Json{{"body", trimText(text)}});
  co_await call;
}

}  // namespace bl
