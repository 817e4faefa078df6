// The stream session on a real libmpv player: its renewal shortly before it
// expires reopens the renewed address at its place, failed renewals wait longer
// each time, and the hand-over and close reach the service as they should.
#include "features/player/screen/session_keeper.h"

#include <gtest/gtest.h>

#include "features/player/screen/screen_test_host.h"
#include "testing/media/media.h"

namespace bl::testing {
namespace {

class SessionKeeperTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    env.svc.on("GET", "/media/*").file(testing_media::longClip(), "video/x-matroska");
  }
  StreamSession session(const std::string& token, std::int64_t expiresInMs, const std::string& path = "/media/a.mkv") {
    return {.url = env.svc.origin() + path,
            .sessionToken = token,
            .expiresAtMs = base::Clock::instance().wallMs() + expiresInMs};
  }
  std::size_t renews() const { return env.calls("POST", "/api/premium/stream/renew").size(); }
  // Plays the session's address and holds the session, as a start does.
  void playOn(const StreamSession& s) {
    platform::video::OpenOptions at{.play = true};
    base::runUntil(screen->main->open(s.url, at));
    ASSERT_TRUE(runInStep([&] { return screen->main->state().position > 1'000; }));
    screen->sessions.hold(s);
    screen->sessions.scheduleRenew(s);
  }
};

TEST_F(SessionKeeperTest, ARenewalBeforeExpiryReopensTheRenewedAddressWhereThePlayheadWas) {
  env.svc.on("POST", "/svc/api/premium/stream/renew").json({{"url", env.svc.origin() + "/media/b.mkv"}});
  screen->rate = 1.5;
  playOn(session("tok-1", 45'000));
  // 45 s left when armed: renewed 60 s before expiry would be in the past, so 20 s later.
  clock->advance(19'000);
  base::drainLoop();
  EXPECT_EQ(renews(), 0u);
  clock->advance(1'100);
  ASSERT_TRUE(env.reached("POST", "/api/premium/stream/renew"));
  EXPECT_EQ(env.calls("POST", "/api/premium/stream/renew")[0].json()["sessionToken"], "tok-1");
  ASSERT_TRUE(runInStep([&] { return screen->sessions.held()->url.ends_with("/media/b.mkv"); }));
  EXPECT_EQ(screen->sessions.held()->sessionToken, "tok-1");
  EXPECT_EQ(screen->sessions.failedRenewals(), 0);
  EXPECT_GT(screen->resumePoint, 1'000);  // the place the renewed address reopens at
  EXPECT_TRUE(base::runUntil([&] { return !env.svc.requests("GET", "/media/b.mkv").empty(); }));
  ASSERT_TRUE(runInStep([&] { return screen->warms == 1; }));
  EXPECT_TRUE(runInStep([&] { return screen->main->state().position >= screen->resumePoint; }));
  EXPECT_TRUE(closes().empty());
}

TEST_F(SessionKeeperTest, FailedRenewalsAreTriedAgainAfterLongerWaitsUntilTheSessionCloses) {
  env.svc.on("POST", "/svc/api/premium/stream/renew").json({{"url", ""}});
  playOn(session("tok-1", 200'000));
  clock->advance(140'000);  // 60 s before expiry
  ASSERT_TRUE(env.reached("POST", "/api/premium/stream/renew", 1));
  for (const auto& [wait, total] : {std::pair{20'000, 2u}, std::pair{40'000, 3u}}) {
    // The failed answer arms the next try.
    ASSERT_TRUE(base::runUntil([&, total = total] { return screen->sessions.failedRenewals() == int(total) - 1; }))
        << wait;
    clock->advance(wait - 100);
    base::drainLoop();
    EXPECT_EQ(renews(), total - 1) << wait;
    clock->advance(100);
    EXPECT_TRUE(env.reached("POST", "/api/premium/stream/renew", total)) << wait;
  }
  screen->sessions.close("closed");
  ASSERT_TRUE(base::runUntil([&] { return closes().size() == 1; }));
  clock->advance(300'000);
  base::drainLoop();
  EXPECT_EQ(renews(), 3u);
  EXPECT_EQ(closes(), (std::vector<std::string>{"tok-1:closed"}));
  EXPECT_FALSE(screen->sessions.held());
}

TEST_F(SessionKeeperTest, AHandedSessionReplacesTheClaimAndClosesAnotherHeldOne) {
  struct Case {
    const char* name;
    std::optional<std::string> heldToken;
    std::vector<std::string> closed;
  };
  for (const Case& c : {Case{"another held", "old", {"old:quality-switch"}}, Case{"the same held", "new", {}},
                        Case{"none held", std::nullopt, {}}}) {
    SessionKeeper keeper(*screen);
    if (c.heldToken) keeper.hold(session(*c.heldToken, 600'000));
    keeper.handOver(session("new", 600'000));
    EXPECT_FALSE(keeper.held()) << c.name;
    auto claiming = keeper.claim(StreamFile{.channelId = 5, .messageId = 70});
    ASSERT_TRUE(base::runUntil([&] { return claiming.done(); })) << c.name;
    EXPECT_EQ(claiming.result().sessionToken, "new") << c.name;
    base::runUntil([&] { return closes().size() >= c.closed.size(); });
    base::drainLoop();
    EXPECT_EQ(closes(), c.closed) << c.name;
    env.svc.clearRequests();
  }
  EXPECT_EQ(claimCount(), 0u);

  // Without a handed session the start claims one; a session without a token is never closed.
  SessionKeeper keeper(*screen);
  auto claiming = keeper.claim(StreamFile{.channelId = 5, .messageId = 70});
  ASSERT_TRUE(base::runUntil([&] { return claiming.done(); }));
  EXPECT_EQ(claiming.result().sessionToken, "tok-1");
  keeper.hold(session("", 600'000));
  keeper.close("closed");
  base::drainLoop();
  EXPECT_TRUE(closes().empty());
}

}  // namespace
}  // namespace bl::testing
