// The reviews block and its cards against the fake service: the viewer's
// rating writes, the composer, review and reply votes, and a posted reply.
#include "features/content/reviews/reviews_block.h"

#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/theme/app_theme.h"
#include "features/content/reviews/review_card.h"
#include "features/content/reviews/star_rating.h"
#include "features/content/section_test_fixture.h"
#include "features/shell/desktop_shell.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/semantics_checks.h"
#include "ui/tester.h"

namespace bl {
namespace {

using base::Json;

// The rating of 7 is in half stars. With replyCount at 0 the thread button reads "Reply" until the
// replies are loaded.
ReviewItem review(std::int64_t id, std::int64_t score = 4, int myVote = 0) {
  return {.id = id,
          .name = "Abel",
          .username = "@abel",
          .dateText = "Jan 5, 2024",
          .body = "A fine film.",
          .rating = 7,
          .score = score,
          .myVote = myVote,
          .replyCount = 0};
}

// Mounts the block in a page against the fake service. The page's part is reduced to counting
// reloads, so what shows after a write comes from the block's own state.
class ReviewsBlockTest : public ApiClientTest {
 protected:
  // The tree is taken down and settled before the base teardown, so the views are gone by the time
  // the fixture they use is dismantled.
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pumpAndSettle();
    ApiClientTest::TearDown();
  }
  // Sets the id, title and reload callback itself, overriding whatever the case passed. onSort and
  // onShowMore stay as given, so a case that taps those controls has to supply them.
  void mount(ReviewsBlock::Args args) {
    args.contentId = 42;
    args.title = "Night Rails";
    args.onReload = [this] { ++reloads; };
    test::mountPage(
        t, [args](ui::Context&) { return ui::Padding({.all = 24}, ui::make<ReviewsBlock>(args, ui::Key("block"))); },
        true);
  }
  bool pumpUntil(const std::function<bool()>& done) { return test::pumpUntil(t, done); }
  // A click in zone k (1 to 10) of the rating stars.
  void rateZone(int k) {
    const ui::Rect r = t.rect(ui::find::byKey(ui::Key("rate-stars")));
    // Aims at the middle of the zone. For k = 7 that is 0.65 of the width, in the left half of the
    // fourth star, which means 3.5 stars.
    t.tapAt({r.x + (k - 0.5) * r.width / 10, r.y + r.height / 2});
  }
  ui::Tester t{{.size = {900, 1400}}};
  int reloads = 0;
};

TEST_F(ReviewsBlockTest, TheViewersRatingWritesSendExactlyTheirBodies) {
  svc.on("PUT", "/svc/api/reviews/content/42").json(Json::object());
  svc.on("DELETE", "/svc/api/reviews/content/42").json(Json::object());
  mount({});
  rateZone(7);
  // The reload is called after the write has been answered, so waiting for it also proves that the
  // request is complete.
  ASSERT_TRUE(pumpUntil([&] { return reloads == 1; }));
  ASSERT_EQ(svc.requests("PUT", "/svc/api/reviews/content/42").size(), 1u);
  // Compares the whole body, so an extra field such as an empty review text would fail the test.
  EXPECT_EQ(svc.requests("PUT", "/svc/api/reviews/content/42").back().json(), Json({{"rating", 7}}));
  // The mounted Args still hold no rating, so the 3.5 comes from the block's own state.
  EXPECT_TRUE(t.exists(ui::find::text("3.5")));

  // Removing keeps a written review, else deletes the record.
  struct Case {
    // Covers a real review, one made of blanks and none at all; the blank one has to count as
    // none.
    std::optional<std::string> body;
    bool deletes;
  } cases[] = {{"Loved the night scenes.", false}, {"   ", true}, {std::nullopt, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.value_or("(none)"));
    // The count is taken per case, because earlier requests stay in the fake service's list. A
    // delete case must leave it unchanged.
    const auto puts = svc.requests("PUT", "/svc/api/reviews/content/42").size();
    const int before = reloads;
    // hasSpoilers is true so that the test would notice if removing the rating reset the flag.
    mount({.myReview = {.rating = 6, .body = c.body, .hasSpoilers = true}});
    t.tap(ui::find::byKey(ui::Key("rate-remove")));
    t.pump();
    EXPECT_TRUE(t.exists(ui::find::text("Rate this title")));  // at once
    ASSERT_TRUE(pumpUntil([&] { return reloads == before + 1; }));
    if (c.deletes) {
      EXPECT_EQ(svc.requests("PUT", "/svc/api/reviews/content/42").size(), puts);
    } else {
      // The null rating has to be present in the body, with the text and flag sent back unchanged.
      EXPECT_EQ(svc.requests("PUT", "/svc/api/reviews/content/42").back().json(),
                Json({{"rating", nullptr}, {"body", "Loved the night scenes."}, {"hasSpoilers", true}}));
    }
  }
  // One delete for the blank body and one for the missing body.
  EXPECT_EQ(svc.requests("DELETE", "/svc/api/reviews/content/42").size(), 2u);
}

TEST_F(ReviewsBlockTest, AFailedRatingPutsTheOldOneBack) {
  svc.on("PUT", "/svc/api/reviews/content/42").status(500);
  mount({.myReview = {.rating = 4}});
  rateZone(9);
  t.pump();
  // Checked after a single pump, before waiting for the answer: zone 9 shows as 4.5 straight away.
  EXPECT_TRUE(t.exists(ui::find::text("4.5")));  // at once
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Couldn't save your rating")); }));
  // The rating of 4 from the Args is back, shown as 2.0.
  EXPECT_TRUE(t.exists(ui::find::text("2.0")));
  // A failed write changed nothing on the service, so the page isn't asked to reload.
  EXPECT_EQ(reloads, 0);
}

TEST_F(ReviewsBlockTest, TheComposerPostsTenCharactersOrMore) {
  svc.on("PUT", "/svc/api/reviews/content/42").json(Json::object());
  mount({});
  // Nine characters inside three blanks: 12 in the raw counter, but 9 towards the minimum, so one
  // is missing.
  t.enterText(ui::find::byKey(ui::Key("composer-field")), "  123456789 ");
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::textContaining("1 more to post")));
  EXPECT_TRUE(t.exists(ui::find::text("12/4000")));
  // The shortcut doesn't go through the post button, so this tests the length check in the posting
  // code itself.
  t.sendKey("Return", {.control = true});
  t.pump();
  EXPECT_TRUE(svc.requests("PUT", "/svc/api/reviews/content/42").empty());
  // Exactly ten characters, the smallest length that is accepted.
  t.enterText(ui::find::byKey(ui::Key("composer-field")), "1234567890");
  t.pump();
  t.tap(ui::find::byKey(ui::Key("composer-spoiler")));
  t.tap(ui::find::byKey(ui::Key("composer-post")));
  ASSERT_TRUE(pumpUntil([&] { return reloads == 1; }));
  // The body has no rating field, so posting a review leaves the rating alone.
  EXPECT_EQ(svc.requests("PUT", "/svc/api/reviews/content/42").back().json(),
            Json({{"body", "1234567890"}, {"hasSpoilers", true}}));
  // The draft is cleared after the post. The Args don't change in this test, so nothing fills the
  // field again.
  EXPECT_TRUE(t.exists(ui::find::text("0/4000")));
}

TEST_F(ReviewsBlockTest, AReviewVoteShowsAtOnceIgnoresTapsUntilAnsweredAndTakesTheAnswer) {
  // The answer is held back so the state in between can be examined. Its score of 10 differs from
  // the 6 worked out locally, which shows whose number ends up on the card.
  auto& held = svc.on("POST", "/svc/api/reviews/7/vote").json({{"myVote", 1}, {"score", 10}}).hold();
  mount({.reviews = {review(7, 4, -1)}});
  t.tap(ui::find::byKey(ui::Key("review-up")));
  t.pump();
  // Going from a downvote to an upvote moves the score by two: 4 + 1 + 1 = 6.
  EXPECT_TRUE(t.exists(ui::find::descendant(ui::find::byKey(ui::Key("review-score")), ui::find::text("6"))));
  // This tap comes while the first vote is unanswered and must send nothing, which the request
  // count below confirms.
  t.tap(ui::find::byKey(ui::Key("review-down")));
  ASSERT_TRUE(pumpUntil([&] { return held.held() == 1; }));
  EXPECT_EQ(svc.requests("POST", "/svc/api/reviews/7/vote").size(), 1u);
  EXPECT_EQ(svc.requests("POST", "/svc/api/reviews/7/vote").back().json(), Json({{"value", 1}}));
  held.release();
  ASSERT_TRUE(pumpUntil(
      [&] { return t.exists(ui::find::descendant(ui::find::byKey(ui::Key("review-score")), ui::find::text("10"))); }));
  // A failed vote goes back and says so.
  svc.on("POST", "/svc/api/reviews/7/vote").status(500);
  // The vote is now 1 with a score of 10. The failed downvote has to return to that answered
  // state, not to the score the card was mounted with.
  t.tap(ui::find::byKey(ui::Key("review-down")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("That vote didn't register")); }));
  EXPECT_TRUE(t.exists(ui::find::descendant(ui::find::byKey(ui::Key("review-score")), ui::find::text("10"))));
}

TEST_F(ReviewsBlockTest, WithdrawingAReplyVoteSendsZeroAndAPostedReplyIsNotOfferedAgain) {
  // The first load of the thread succeeds and the next one fails, which sets up the failed reload
  // after the reply is posted.
  svc.on("GET", "/svc/api/reviews/7/replies")
      .json(
          {{"items", {{{"id", 70}, {"body", "Agreed"}, {"name", "Sara"}, {"score", 3}, {"myVote", 1}}}}, {"total", 1}})
      .then()
      .status(500);
  svc.on("POST", "/svc/api/reviews/replies/70/vote").json({{"myVote", 0}, {"score", 2}});
  svc.on("POST", "/svc/api/reviews/7/replies").json(Json::object());
  mount({.reviews = {review(7)}});
  EXPECT_TRUE(t.exists(ui::find::text("Reply")));
  t.tap(ui::find::byKey(ui::Key("review-replies")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Agreed")); }));
  // The label now follows the total from the loaded thread, not the replyCount of 0 on the review.
  EXPECT_TRUE(t.exists(ui::find::text("1 reply")));
  // The reply already has the viewer's upvote, so tapping up again withdraws it: the score drops
  // from 3 to 2 and the value sent is 0.
  t.tap(ui::find::byKey(ui::Key("reply-up-70")));
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::descendant(ui::find::byKey(ui::Key("reply-score-70")), ui::find::text("2"))));
  ASSERT_TRUE(pumpUntil([&] { return !svc.requests("POST", "/svc/api/reviews/replies/70/vote").empty(); }));
  EXPECT_EQ(svc.requests("POST", "/svc/api/reviews/replies/70/vote").back().json(), Json({{"value", 0}}));

  // The reply posts; the reload that follows fails: it says the reply posted, and the field is empty.
  t.enterText(ui::find::byKey(ui::Key("reply-field")), "Me too");
  t.pump();
  t.tap(ui::find::byKey(ui::Key("reply-send")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Reply posted")); }));
  // The failed reload must not be reported as a failed post, or the viewer would send the same
  // reply twice.
  EXPECT_FALSE(t.exists(ui::find::text("That reply didn't post")));
  EXPECT_FALSE(t.exists(ui::find::text("Me too")));
  EXPECT_EQ(svc.requests("POST", "/svc/api/reviews/7/replies").back().json(), Json({{"body", "Me too"}}));
}

// What a screen reader hears of a review card and the thread under it.
TEST_F(ReviewsBlockTest, AScreenReaderHearsTheVotesTabsAndThreadControlsByName) {
  using ui::SemanticsRole;
  // The viewer's vote on the reply is a downvote and on the review an upvote, so the table below
  // sees both directions selected and unselected.
  svc.on("GET", "/svc/api/reviews/7/replies")
      .json({{"items", {{{"id", 70}, {"body", "Agreed"}, {"name", "Sara"}, {"score", 3}, {"myVote", -1}}}},
             {"total", 1}});
  ReviewItem premium = review(7, 4, 1);
  premium.premium = true;
  mount({.reviews = {premium}});
  t.tap(ui::find::byKey(ui::Key("review-replies")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Agreed")); }));
  struct Case {
    const char* name;
    SemanticsRole role;
    // Empty means the control reports no selected state at all, which differs from reporting
    // false. Sharing is an action, so it has none.
    std::optional<bool> selected;
  } cases[] = {{"Upvote", SemanticsRole::button, true},
               {"Downvote", SemanticsRole::button, false},
               {"Upvote reply", SemanticsRole::button, false},
               {"Downvote reply", SemanticsRole::button, true},
               {"Share review", SemanticsRole::button, std::nullopt},
               {"Top", SemanticsRole::tab, true},
               {"Newest", SemanticsRole::tab, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t.semanticsOne({c.name, c.role}).data.flags.selected, c.selected) << t.dumpSemantics();
  }
  // Every control has a name; the three dots, which do nothing, are not read.
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  // The crown mark is read as what it means, not as its letters.
  EXPECT_TRUE(t.semanticsExists({"Abel Premium member", SemanticsRole::button, true})) << t.dumpSemantics();
  // Guards against the mark's letters being read in addition to its meaning.
  EXPECT_FALSE(t.semanticsExists({"PREMIUM", std::nullopt, true}));
  // Post reply is offered only once there is something to post.
  EXPECT_EQ(t.semanticsOne({"Post reply", SemanticsRole::button}).data.flags.enabled, false);
  t.enterText(ui::find::byKey(ui::Key("reply-field")), "Me too");
  t.pump();
  // A usable button leaves the enabled flag unset instead of setting it to true, so the comparison
  // is with nullopt.
  EXPECT_EQ(t.semanticsOne({"Post reply", SemanticsRole::button}).data.flags.enabled, std::nullopt);
  // The spoiler box is a check box that flips through its action.
  EXPECT_EQ(t.semanticsOne({"Contains spoilers", SemanticsRole::checkBox}).data.flags.checked, false);
  // Uses the semantics action instead of a pointer tap, which is the way assistive technology
  // operates the box.
  ASSERT_TRUE(t.perform({"Contains spoilers", SemanticsRole::checkBox}, ui::SemanticsAction::tap));
  t.pump();
  EXPECT_EQ(t.semanticsOne({"Contains spoilers", SemanticsRole::checkBox}).data.flags.checked, true);
}

TEST(ReviewViews, TheStarsAreASliderOfHalfStarsThatRatesAndTheAverageIsNotRead) {
  std::vector<int> rated;
  ui::Tester t({.size = {500, 200}});
  // Mounts two star rows: one that can be rated and has a label, and one with neither a callback
  // nor a label, which stands for a plain average.
  auto mountStars = [&](double value, bool busy) {
    t.mount(Themed(AppTheme::dark(),
                   ui::Column({ui::make<StarRating>(StarRating::Options{.value = value,
                                                                        .onRate = [&](int k) { rated.push_back(k); },
                                                                        .busy = busy,
                                                                        .label = "Your rating"}),
                               ui::make<StarRating>(StarRating::Options{.value = 4.2, .size = 14})})));
    t.pump();
  };
  mountStars(3.5, false);
  const ui::SemanticsNode& stars = t.semanticsOne({"Your rating", ui::SemanticsRole::slider});
  EXPECT_EQ(stars.data.value, "3.5");
  EXPECT_EQ(stars.data.increasedValue, "4.0");
  EXPECT_EQ(stars.data.current, 3.5);
  EXPECT_EQ(stars.data.step, 0.5);
  EXPECT_TRUE(t.perform({"Your rating"}, ui::SemanticsAction::increase));
  EXPECT_TRUE(t.perform({"Your rating"}, ui::SemanticsAction::decrease));
  // 3.5 stars are 7 half stars, so one step up gives 8 and one step down gives 6. The second step
  // also starts from 7, because the callback records the value without mounting a new one.
  EXPECT_EQ(rated, (std::vector<int>{8, 6}));
  // The average must be absent from the dump, since the text beside the stars already gives the
  // number.
  EXPECT_EQ(t.dumpSemantics().find("4.2"), std::string::npos) << t.dumpSemantics();
  // At the ends, and while busy, it moves no further.
  mountStars(5, false);
  EXPECT_FALSE(t.perform({"Your rating"}, ui::SemanticsAction::increase));
  mountStars(2, true);
  EXPECT_FALSE(t.perform({"Your rating"}, ui::SemanticsAction::decrease));
  EXPECT_EQ(t.semanticsOne({"Your rating"}).data.flags.enabled, false);
  // Still the two calls from before, so the refused actions didn't reach the callback.
  EXPECT_EQ(rated.size(), 2u);
}

TEST(ReviewViews, SmallRules) {
  // An empty histogram, where both the entry and the largest are zero, gives the sliver and no
  // division by zero.
  EXPECT_DOUBLE_EQ(histogramBarHeight(0, 0), 1);
  // The true share of 0.001 is raised to 0.06, and 0.06 * 52 = 3.12.
  EXPECT_NEAR(histogramBarHeight(1, 1000), 3.12, 1e-9);
  EXPECT_DOUBLE_EQ(histogramBarHeight(500, 1000), 26);
  // Stars are numbered from 0, so index 3 is the fourth star. A value of 3.5 fills the stars
  // before it, half fills this one and leaves the next empty.
  EXPECT_EQ(starFill(3.5, 3), 0.5);
  // A small remainder still shows as a half star: 3.1 looks the same as 3.5.
  EXPECT_EQ(starFill(3.1, 3), 0.5);
  EXPECT_EQ(starFill(3.5, 4), 0);
  EXPECT_EQ(starFill(3.5, 2), 1);
  EXPECT_EQ(replyCountLabel(1), "1 reply");
  EXPECT_EQ(replyCountLabel(3), "3 replies");
  // A name made of blanks is treated like a missing one.
  EXPECT_EQ(replyDisplayName({.name = "  ", .removed = false}), "Someone");
  // Removal takes priority, so neither the name nor the premium mark shows through.
  EXPECT_EQ(replyDisplayName({.name = "Sara", .removed = true, .premium = true}), "[deleted]");
  // The shade depends on the colour passed in: white gets the darker gold and near black the
  // lighter one, which keeps the contrast up.
  EXPECT_EQ(premiumGold(ui::Color(0xFFFFFFFF)), ui::Color(0xFF8A5800));
  EXPECT_EQ(premiumGold(ui::Color(0xFF101010)), ui::Color(0xFFF2C14E));
}

}  // namespace
}  // namespace bl
