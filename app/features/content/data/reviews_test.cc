// Reviews and ratings: the strict readers, the card's derived values and the
// calls as the fake service sees them.
#include "features/content/data/reviews.h"

#include "features/content/data/content_test_fixture.h"

namespace bl {
namespace {

using base::Json;

TEST(ReviewRecords, TheSummaryIsFoundUnderItsNamesOrAtTheTop) {
  // Three null averages stand before "mean", so a null name is passed over and the search goes on
  // to 3.5. Histogram entries become whole counts: null gives 0, and 3.9 is cut to 3, not rounded
  // to 4.
  auto top = parseRatingSummary(Json::parse(R"({"histogram": [1, null, 3.9], "avgStars": null, "average": null,
      "mean_rating": null, "mean": 3.5, "ratings": 9, "total": 4})"));
  ASSERT_TRUE(top);
  EXPECT_EQ(top->histogram, (std::vector<std::int64_t>{1, 0, 3}));
  EXPECT_EQ(top->average, 3.5);
  EXPECT_EQ(top->ratingCount, 9);
  EXPECT_EQ(top->reviewCount, 4);
  auto nested = parseRatingSummary(Json::parse(R"({"aggregate": {"buckets": [2], "count": 1}})"));
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->reviewCount, 1);
  // An empty histogram makes the whole summary absent, even beside an average of 4.5, while a
  // "summary" that is a number throws.
  EXPECT_FALSE(parseRatingSummary(Json::parse(R"({"summary": {"histogram": [], "average": 4.5}})")));
  EXPECT_THROW(parseRatingSummary(Json::parse(R"({"summary": 3})")), base::JsonTypeError);
}

TEST(ReviewRecords, AReviewReadsNamesInOrderAndTheCardRoundsAndDates) {
  const struct {
    const char* json;
    std::string name, username;
  } names[] = {
      {R"({"name": "N", "displayUsername": "D", "username": "u"})", "N", "u"},
      {R"({"displayUsername": "D", "username": "u"})", "D", "u"},
      {R"({"username": "u"})", "u", "u"},
      {R"({"displayUsername": "D"})", "D", "D"},
  };
  for (const auto& c : names) {
    // A missing name falls back to displayUsername and then to username; a missing username falls
    // back to displayUsername.
    const ApiReview r = ApiReview::fromJson(Json::parse(c.json));
    EXPECT_EQ(r.name, c.name) << c.json;
    EXPECT_EQ(r.username, c.username) << c.json;
  }
  EXPECT_THROW(ApiReview::fromJson(Json::parse(R"({"score": "3"})")), base::JsonTypeError);

  // The card rounds to the nearest whole: 7.5 gives 8 and, below, 7.4 gives 7. An editedAt that is
  // no date still marks the review as edited, and a premium of 1, a number and not a boolean,
  // reads as false without throwing.
  const ApiReview r = ApiReview::fromJson(Json::parse(
      R"({"id": 5, "rating": 7.5, "createdAt": "2024-01-31T23:30:00+03:00", "editedAt": "x", "premium": 1})"));
  const ReviewItem item = reviewFromApi(r, "me", -1);
  EXPECT_EQ(item.rating, 8);
  EXPECT_TRUE(item.edited);
  EXPECT_FALSE(item.premium);
  EXPECT_EQ(item.myVote, -1);
  EXPECT_EQ(item.dateText, "Jan 31, 2024");
  ApiReview low = r;
  low.rating = 7.4;
  EXPECT_EQ(reviewFromApi(low, "", 0).rating, 7);
}

TEST(ReviewRecords, DatesWithAZoneAreTakenInUtcAndOthersAsWritten) {
  // An offset can move the day: 23:30 at -03:00 is 02:30 UTC on the next day, hence Apr 1, while
  // 23:30 at +03:00 is 20:30 UTC on the same day. Text that is no date gives an empty string, as
  // does an absent date.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {"2024-03-31T23:30:00+03:00", "Mar 31, 2024"},
      {"2024-03-31T23:30:00-03:00", "Apr 1, 2024"},
      {"2024-03-05T23:30:00", "Mar 5, 2024"},
      {"2024-12-09T10:00:00.250Z", "Dec 9, 2024"},
      {"yesterday", ""},
      {std::nullopt, ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(reviewDateText(in), out) << in.value_or("(none)");
}

TEST(ReviewRecords, MyReviewAndRepliesReadTheirShapes) {
  // The viewer's own rating of 8.6 is cut to 8, unlike the card's rounding. A null vote becomes 0,
  // and the key "x" is dropped, since the votes are keyed by integers.
  const MyReviewState s =
      MyReviewState::fromJson(Json::parse(R"({"review": {"rating": 8.6, "body": "Good"}, "myVotes": {"12": 1,
          "13": null, "x": 1}})"));
  EXPECT_EQ(s.rating, 8);
  EXPECT_EQ(s.body, "Good");
  EXPECT_EQ(s.myVotes, (std::map<std::int64_t, int>{{12, 1}, {13, 0}}));
  const MyReviewState none = MyReviewState::fromJson(Json::parse(R"({"review": "gone"})"));
  EXPECT_FALSE(none.rating);
  EXPECT_FALSE(none.body);
  // A reply prefers displayUsername to name, the reverse of a review.
  const ReviewReply reply = ReviewReply::fromJson(Json::parse(R"({"name": "N", "displayUsername": "D"})"));
  EXPECT_EQ(reply.name, "D");
}

class ReviewCallsTest : public ContentDataTest {};

TEST_F(ReviewCallsTest, PagesAskInTheirOrderAndOnlyLaterPagesSendAnOffset) {
  svc.on("GET", "/svc/api/reviews/content/9")
      .json({{"items", {{{"id", 1}}}}, {"hasMore", true}, {"histogram", {1, 2}}, {"reviewCount", 30}});
  const ReviewPage first = base::runUntil(fetchReviews(9, ReviewSort::top));
  EXPECT_TRUE(first.hasMore);
  ASSERT_TRUE(first.summary);
  EXPECT_EQ(first.summary->reviewCount, 30);
  // The first page leaves the offset out instead of sending 0; newest travels as "new".
  base::runUntil(fetchReviews(9, ReviewSort::newest, {.offset = 10}));
  const auto asked = svc.requests("GET", "/svc/api/reviews/content/9");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].query, "limit=10&sort=top");
  EXPECT_EQ(asked[1].query, "limit=10&offset=10&sort=new");
}

TEST_F(ReviewCallsTest, WritesSendTheirMethodsAndBodies) {
  svc.on("PUT", "/svc/api/reviews/content/9").json(Json::object());
  svc.on("DELETE", "/svc/api/reviews/*/vote").json({{"myVote", 0}, {"score", 4}});
  svc.on("POST", "/svc/api/reviews/replies/*/vote").body("");
  svc.on("POST", "/svc/api/reviews/*/replies").json(Json::object());
  // The bare 2 is no object and is skipped. With no total in the answer, the total is the number
  // of replies kept.
  svc.on("GET", "/svc/api/reviews/3/replies").json({{"items", {{{"id", 1}}, 2, {{"id", 2}}}}});
  // An empty RatingEdit sends an explicit null, whereas an unset rating leaves its key out of the
  // body. Text is trimmed first, so a body of blanks is left out too.
  base::runUntil(ReviewApi::putReview(9, {.rating = RatingEdit{}, .body = "  Kept  ", .hasSpoilers = false}));
  EXPECT_EQ(svc.last()->json(), Json::parse(R"({"rating": null, "body": "Kept", "hasSpoilers": false})"));
  EXPECT_EQ(ReviewApi::reviewBody({.rating = RatingEdit{7}}), Json::parse(R"({"rating": 7})"));
  EXPECT_EQ(ReviewApi::reviewBody({.body = "   "}), Json::object());
  EXPECT_EQ(base::runUntil(ReviewApi::vote(3, 0)).score, 4);
  // This route answers with an empty body, which reads as a score of 0 and does not fail.
  const VoteResult reply = base::runUntil(ReviewApi::voteReply(5, 0));
  EXPECT_EQ(svc.last()->json(), Json({{"value", 0}}));
  EXPECT_EQ(reply.score, 0);
  base::runUntil(ReviewApi::reply(3, " thanks \n"));
  EXPECT_EQ(svc.last()->json(), Json({{"body", "thanks"}}));
  const ReviewReplies replies = base::runUntil(ReviewApi::replies(3));
  EXPECT_EQ(replies.items.size(), 2u);
  EXPECT_EQ(replies.total, 2);
  EXPECT_EQ(svc.last()->query, "limit=20&offset=0");
}

}  // namespace
}  // namespace bl
