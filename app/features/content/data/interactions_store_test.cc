// The marks store against the fake service: optimistic changes, their
// announcements in order, rollbacks, loads and the sign-in state.
#include "features/content/data/interactions_store.h"

#include <algorithm>
#include <vector>

#include "core/api/api_exception.h"
#include "features/content/data/content_test_fixture.h"

namespace bl {
namespace {

using base::Json;
using K = Interaction;

// Gives each test a service whose account has 7 on the watchlist, 8 watched and nothing liked, and
// which accepts every write. Tests override single routes to fail or to hold their answers.
class InteractionsStoreTest : public ContentDataTest {
 protected:
  void SetUp() override {
    ContentDataTest::SetUp();
    svc.on("GET", "/svc/api/interactions").json({{"watchlist", {7}}, {"watched", {8}}, {"liked", Json::array()}});
    svc.on("POST", "/svc/api/interactions/*").json(Json::object());
    svc.on("DELETE", "/svc/api/interactions/*").json(Json::object());
  }
  // Signs in and waits for the first load.
  void signedInAndLoaded() {
    store();  // the store follows the sign-in state from its creation
    signIn("A");
    ASSERT_TRUE(base::runUntil([&] { return store().loaded() && !store().loading(); }, 5000));
    // Drops what the load announced, so expected lists start with the test's own actions.
    heard.clear();
  }
  // Both notifiers write into one list, which lets tests check the order between store
  // notifications and events, not just their number.
  void record() {
    _events = InteractionEvents::instance().listen([this] {
      const auto& last = InteractionEvents::instance().last();
      heard.push_back(last ? last->toString() : "wholesale");
    });
    _store = store().listen([this] { heard.push_back("store"); });
  }
  // Leaves out the loads and keeps the order in which the service recorded the calls.
  std::vector<std::string> writes() const {
    std::vector<std::string> out;
    for (const auto& r : svc.requests()) {
      if (r.method != "GET") out.push_back(r.method + " " + r.path);
    }
    return out;
  }
  static InteractionsStore& store() { return InteractionsStore::instance(); }

  std::vector<std::string> heard;
  base::Subscription _events, _store;
};

// Title 7 starts on the watchlist, so one toggle changes two marks. The store notifies once for
// both, then one event follows for each mark, and the settled events come as each call succeeds.
TEST_F(InteractionsStoreTest, MarkingAWatchlistedTitleWatchedSendsBothCallsAndAnnouncesInOrder) {
  record();
  signedInAndLoaded();
  EXPECT_TRUE(store().has(K::watchlist, 7));
  EXPECT_TRUE(base::runUntil(store().toggle(K::watched, 7)));
  EXPECT_EQ(writes(), (std::vector<std::string>{"POST /svc/api/interactions/watched",
                                                "DELETE /svc/api/interactions/watchlist/7"}));
  // The added title travels in the body; the removed one is in the path checked above.
  EXPECT_EQ(svc.requests("POST", "/svc/api/interactions/watched").at(0).json(), Json({{"contentId", 7}}));
  EXPECT_EQ(heard, (std::vector<std::string>{"store", "InteractionChange(watched, 7, active: true)",
                                             "InteractionChange(watchlist, 7, active: false)",
                                             "InteractionChange(watched, 7, active: true, settled)",
                                             "InteractionChange(watchlist, 7, active: false, settled)"}));
  EXPECT_FALSE(store().has(K::watchlist, 7));
  EXPECT_TRUE(store().pendingWrites().empty());
}

TEST_F(InteractionsStoreTest, AFailedWriteRestoresBothMarksAndSendsNoSecondCall) {
  // This exact route has to win over the wildcard success from SetUp().
  svc.on("POST", "/svc/api/interactions/watched").status(500);
  record();
  signedInAndLoaded();
  EXPECT_THROW(base::runUntil(store().toggle(K::watched, 7)), ApiException);
  EXPECT_EQ(writes(), std::vector<std::string>{"POST /svc/api/interactions/watched"});
  // The second "store" covers both restored marks and comes before the rollback events, so a
  // listener reading the store then sees the old state.
  EXPECT_EQ(heard, (std::vector<std::string>{"store", "InteractionChange(watched, 7, active: true)",
                                             "InteractionChange(watchlist, 7, active: false)", "store",
                                             "InteractionChange(watched, 7, active: false, rollback)",
                                             "InteractionChange(watchlist, 7, active: true, rollback)"}));
  EXPECT_TRUE(store().has(K::watchlist, 7));
  EXPECT_FALSE(store().has(K::watched, 7));
}

TEST_F(InteractionsStoreTest, AFailedWatchlistClearRestoresOnlyTheWatchlist) {
  svc.on("DELETE", "/svc/api/interactions/watchlist/7").status(500);
  signedInAndLoaded();
  // Still true although the second call fails: the result speaks for the watched mark alone.
  EXPECT_TRUE(base::runUntil(store().toggle(K::watched, 7)));
  EXPECT_TRUE(store().has(K::watched, 7));
  EXPECT_TRUE(store().has(K::watchlist, 7));
}

TEST_F(InteractionsStoreTest, UnmarkingWatchedAndTwoQuickLikesSendOneCallEach) {
  signedInAndLoaded();
  EXPECT_FALSE(base::runUntil(store().toggle(K::watched, 8)));
  // The pattern covers both the POST to liked and the DELETE to liked/3, so both calls can be held
  // together.
  auto& held = svc.on("*", "/svc/api/interactions/liked*").hold();
  auto first = store().toggle(K::liked, 3);
  // Starts from the mark the first toggle has already set, so it is a removal and later returns
  // false.
  auto second = store().toggle(K::liked, 3);
  // No loop has run since the toggles, so this also checks that a write is recorded during the
  // call to toggle() itself.
  EXPECT_EQ(store().pendingWrites().at(K::liked), 2);
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 2; }, 5000));
  held.release();
  EXPECT_TRUE(base::runUntil(first));
  EXPECT_FALSE(base::runUntil(second));
  EXPECT_TRUE(store().pendingWrites().empty());
  auto sent = writes();
  // The first entry is the finished watched removal and stays in place; of the other two, DELETE
  // sorts before POST.
  std::sort(sent.begin() + 1, sent.end());  // the two likes race each other
  EXPECT_EQ(sent,
            (std::vector<std::string>{"DELETE /svc/api/interactions/watched/8", "DELETE /svc/api/interactions/liked/3",
                                      "POST /svc/api/interactions/liked"}));
}

TEST_F(InteractionsStoreTest, ALoadLandingWhileAWriteIsInFlightKeepsTheMark) {
  signedInAndLoaded();
  auto& held = svc.on("POST", "/svc/api/interactions/liked").hold();
  auto liking = store().toggle(K::liked, 3);
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 1; }, 5000));
  // Forced, because the marks are already loaded and a plain load would return without asking. The
  // answer still lists nothing as liked.
  base::runUntil(store().load({.force = true}));
  EXPECT_TRUE(store().has(K::liked, 3));  // the service has not seen the like yet
  EXPECT_TRUE(store().has(K::watchlist, 7));
  held.release();
  EXPECT_TRUE(base::runUntil(liking));
  EXPECT_TRUE(store().has(K::liked, 3));
}

// After a sign-out the outcome of an old write may reach its caller but not the marks.
TEST_F(InteractionsStoreTest, ASignOutWhileAWriteIsInFlightDropsItsAnswer) {
  signedInAndLoaded();
  auto& held = svc.on("POST", "/svc/api/interactions/liked").hold();
  svc.on("POST", "/svc/api/interactions/liked").status(500);
  auto liking = store().toggle(K::liked, 3);
  // Recording starts after the toggle, so its optimistic announcements are not in the list and
  // only those of the sign-out are expected.
  record();
  signOut();
  EXPECT_FALSE(store().has(K::watchlist, 7));
  EXPECT_FALSE(store().loaded());
  held.release();
  // The caller still gets the service's error, even though the store no longer rolls anything
  // back.
  EXPECT_THROW(base::runUntil(liking), ApiException);
  EXPECT_FALSE(store().has(K::liked, 3));
  // One clear gives exactly this pair; a rollback of the late failure would add more lines.
  EXPECT_EQ(heard, (std::vector<std::string>{"store", "wholesale"}));
}

TEST_F(InteractionsStoreTest, LoadsFollowTheAccountAndAStaleAnswerIsDropped) {
  // Asking before any sign-in must answer false and not throw, which needs an entry for each kind
  // from the start.
  EXPECT_FALSE(store().has(K::watchlist, 7));
  signedInAndLoaded();
  base::runUntil(store().load());
  // The second load finds the marks loaded and sends nothing.
  EXPECT_EQ(svc.requests("GET", "/svc/api/interactions").size(), 1u);
  store().clearKind(K::watched);
  EXPECT_FALSE(store().has(K::watched, 8));
  EXPECT_TRUE(store().has(K::watchlist, 7));
  // Counts requests of every method, which shows that clearKind() stays local.
  EXPECT_EQ(svc.requests().size(), 1u);

  auto& held = svc.on("GET", "/svc/api/interactions").hold();
  api().clearCache();  // as a change of session does
  signIn("B");         // another account: cleared, then loaded
  // The owner is set before the load awaits its answer, so it is visible while the request is
  // still held.
  EXPECT_EQ(store().ownerId(), "B");
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 1; }, 5000));
  // Signing out raises the generation while B's load waits; its answer would put 7 back on the
  // watchlist if it were applied.
  signOut();
  held.release();
  base::runUntil([&] { return svc.held() == 0; }, 5000);
  // Lets remaining continuations run, so that a wrongly applied answer would show in the checks
  // below.
  base::drainLoop();
  EXPECT_FALSE(store().has(K::watchlist, 7));
  EXPECT_FALSE(store().loaded());
}

}  // namespace
}  // namespace bl
