/*
 * Checks the stored playback settings against a real preferences store, and the sleep timer's
 * figures as plain calls. The tests on overlapping calls delay the opening of the store on a fake
 * clock, which holds a load halfway while another call runs. Advancing the clock by the same delay
 * then lets the waiting calls finish, and both memory and store are checked.
 */
#include "features/player/data/player_prefs.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "features/player/data/playback_test_env.h"

namespace bl {
namespace {

// The settings objects live for the whole process, so they are dropped before a test, to forget
// earlier ones, and after it, so that none outlives this environment's store.
struct PrefsEnv : testing::ScopedEnv {
  base::Subscription slowFill;
  PrefsEnv() {
    PlayerRenderPrefs::_resetForTest();
    AutoplayPrefs::_resetForTest();
    ClockPreference::_resetForTest();
  }
  ~PrefsEnv() {
    PlayerRenderPrefs::_resetForTest();
    AutoplayPrefs::_resetForTest();
    ClockPreference::_resetForTest();
  }
  // The store answers only after `delayMs` on the fake clock.
  void slowStore(std::int64_t delayMs) {
    // ScopedEnv has already filled this hook, hence the overriding fill; it lasts as long as
    // slowFill.
    slowFill = playbackEnv().prefs.fill(base::overriding, [this, delayMs]() -> base::Task<std::shared_ptr<PrefsStore>> {
      co_await base::delay(delayMs);
      co_return store;
    });
  }
};

TEST(PlayerRenderPrefs, LoadsOnceAndAChoiceWins) {
  base::ScopedFakeClock clock;  // first: the store's timers run on it until the end
  PrefsEnv env;
  // The opposite of the default false, so a finished load shows as a change and one notification.
  env.prefs.setBool("player.softwareRender", true);
  env.slowStore(10);
  auto& p = PlayerRenderPrefs::instance();
  int notified = 0;
  auto sub = p.listen([&] { ++notified; });
  auto first = p.load();
  auto second = p.load();
  EXPECT_TRUE(second.done());  // overlapping loads read the store once
  EXPECT_FALSE(p.softwareRender);
  clock->advance(10);
  ASSERT_TRUE(first.done());
  EXPECT_TRUE(p.softwareRender);
  EXPECT_EQ(notified, 1);

  // Destroys the object p refers to; q is a new one that has loaded nothing.
  PlayerRenderPrefs::_resetForTest();
  auto& q = PlayerRenderPrefs::instance();
  // The store now disagrees with the choice made next, so a load that won would show as false.
  env.prefs.setBool("player.softwareRender", false);
  auto set = q.setSoftwareRender(true);
  // Returns at once, because setSoftwareRender() marked the settings as loaded before its own
  // wait.
  auto load = q.load();
  clock->advance(10);
  EXPECT_TRUE(q.softwareRender);
  EXPECT_EQ(env.prefs.getBool("player.softwareRender"), true);
}

TEST(ClockPreference, AToggleBeforeTheReadStands) {
  base::ScopedFakeClock clock;  // first: the store's timers run on it until the end
  PrefsEnv env;
  env.prefs.setBool("player_clock_shows_total", false);
  env.slowStore(10);
  auto load = ClockPreference::load();
  // Runs while load() still waits for the store. The value turns true at once, and the false that
  // load() reads 10 ms later is not applied.
  auto toggle = ClockPreference::toggle();
  EXPECT_TRUE(ClockPreference::showTotal().get());
  clock->advance(10);
  EXPECT_TRUE(ClockPreference::showTotal().get());
  EXPECT_EQ(env.prefs.getBool("player_clock_shows_total"), true);
}

TEST(AutoplayPrefs, AllowedUnlessMetered) {
  PrefsEnv env;
  // No networkMetered hook is filled yet, and an unknown network allows autoplay.
  EXPECT_TRUE(base::runUntil(autoplayAllowedNow()));
  AutoplayPrefs::_resetForTest();
  base::Subscription metered =
      playbackEnv().networkMetered.fill([]() -> base::Task<std::optional<bool>> { co_return true; });
  EXPECT_FALSE(base::runUntil(autoplayAllowedNow()));
  // A loaded object does not read the store again, so without this reset the setting written next
  // would go unseen.
  AutoplayPrefs::_resetForTest();
  env.prefs.setBool("bl:autoplayOnMobileData:v1", true);
  // The network still reports metered; the viewer's permission alone makes this true.
  EXPECT_TRUE(base::runUntil(autoplayAllowedNow()));
}

TEST(SleepTimer, RemainingAndText) {
  EXPECT_EQ(sleepTimerRemaining(ArmedSleepTimer{SleepTimerChoice::endOfItem, std::nullopt}, 0), std::nullopt);
  // The deadline passed 1000 ms ago, which gives none and not -1000.
  EXPECT_EQ(sleepTimerRemaining(ArmedSleepTimer{SleepTimerChoice::minutes15, 1000}, 2000), std::nullopt);
  EXPECT_EQ(sleepTimerRemaining(ArmedSleepTimer{SleepTimerChoice::minutes15, 5000}, 2000), 3000);
  EXPECT_EQ(sleepTimerRemaining(std::nullopt, 0), std::nullopt);
  EXPECT_EQ(formatSleepRemaining(59'000), "59s");
  EXPECT_EQ(formatSleepRemaining(60'000), "1m");
  // The 59 s are cut off, not rounded up to 15 minutes.
  EXPECT_EQ(formatSleepRemaining(14 * 60'000 + 59'000), "14m");
  EXPECT_EQ(formatSleepRemaining(-5000), "0s");
  EXPECT_EQ(sleepTimerDurationMs(SleepTimerChoice::minutes45), 45 * 60'000);
  EXPECT_EQ(sleepTimerChoiceName(SleepTimerChoice::minutes60), "SleepTimerChoice.minutes60");
}

}  // namespace
}  // namespace bl
