#pragma once
// Reviews and ratings of a title: the review pages with their summary, the
// viewer's own review and votes, replies, and the writes. Answers are read
// strictly (base::JsonTypeError); nothing here keeps state or shows a message.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

enum class ReviewSort { top, newest };

struct ApiReview {
  std::int64_t id = 0;
  std::string name;
  std::string username;
  std::string body;
  std::optional<double> rating;
  std::int64_t score = 0;
  std::int64_t replyCount = 0;
  bool hasSpoilers = false;
  std::optional<std::string> image;
  std::optional<std::string> createdAt;
  std::optional<std::string> editedAt;
  bool premium = false;

  static ApiReview fromJson(const base::Json& j);
};

struct RatingSummary {
  std::vector<std::int64_t> histogram;
  double average = 0;
  std::int64_t ratingCount = 0;
  std::int64_t reviewCount = 0;
};

struct ReviewPage {
  std::vector<ApiReview> items;
  std::optional<RatingSummary> summary;
  bool hasMore = false;
};

struct ReviewItem {
  std::int64_t id = 0;
  std::string name;
  std::string username;
  std::optional<std::string> image;
  std::string dateText;
  std::string body;
  std::optional<int> rating;
  bool edited = false;
  bool hasSpoilers = false;
  std::int64_t score = 0;
  int myVote = 0;
  std::int64_t replyCount = 0;
  bool premium = false;
};

struct MyReviewState {
  std::optional<int> rating;
  std::optional<std::string> body;
  bool hasSpoilers = false;
  std::map<std::int64_t, int> myVotes;

  static MyReviewState fromJson(const base::Json& j);
};

struct ReviewReply {
  std::int64_t id = 0;
  std::string body;
  std::string name;
  std::optional<std::string> image;
  std::int64_t score = 0;
  int myVote = 0;
  bool removed = false;
  bool premium = false;

  static ReviewReply fromJson(const base::Json& j);
};

struct ReviewReplies {
  bool hasMore = false;
  std::vector<ReviewReply> items;
  std::int64_t total = 0;
};

struct VoteResult {
  int myVote = 0;
  std::int64_t score = 0;
};

// No rating asks the service to clear the viewer's rating.
struct RatingEdit {
  std::optional<int> rating;
};

struct ReviewsOptions {
  std::int64_t offset = 0;
};

struct ReviewWrite {
  std::optional<RatingEdit> rating;
  std::optional<std::string> body;
  std::optional<bool> hasSpoilers;
};

std::optional<RatingSummary> parseRatingSummary(const base::Json& answer);
ReviewPage parseReviewPage(const std::optional<base::Json>& answer);
// "Jan 5, 2024" from an ISO 8601 date-time: a zoned one in UTC, one without a zone as written.
std::string reviewDateText(const std::optional<std::string>& createdAt);
ReviewItem reviewFromApi(const ApiReview& review, std::string username, int myVote);
// The query of a review page, in the order the client caches it under.
std::vector<std::pair<std::string, std::string>> reviewsQuery(ReviewSort sort, std::int64_t offset);

base::Task<ReviewPage> fetchReviews(std::int64_t contentId, ReviewSort sort, ReviewsOptions options = {});
base::Task<MyReviewState> fetchMyReview(std::int64_t contentId);

class ReviewApi {
 public:
  static base::Task<ReviewReplies> replies(std::int64_t reviewId);
  static base::Json reviewBody(const ReviewWrite& write);
  static base::Task<> putReview(std::int64_t contentId, ReviewWrite write);
  static base::Task<> deleteReview(std::int64_t contentId);
  static base::Task<VoteResult> vote(std::int64_t reviewId, int value);
  static base::Task<VoteResult> voteReply(std::int64_t replyId, int value);
  static base::Task<> reply(std::int64_t reviewId, std::string text);
  static VoteResult voteResult(const std::optional<base::Json>& answer);
};

}  // namespace bl
