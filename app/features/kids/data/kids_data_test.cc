// The kids stores read from stored preferences on the fake clock: damaged and
// out-of-range values, bedtime windows, ticks, the heads-up, the day's roll-over,
// ordered saves, and the reader's wipe.
#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "base/json/json.h"
#include "core/api/api_test_fixture.h"
#include "core/storage/app_storage.h"
#include "features/kids/data/kids_history.h"
#include "features/kids/data/kids_parental.h"
#include "features/kids/data/kids_screen_time.h"
#include "features/profiles/profiles.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

constexpr std::int64_t kNoon = 1741348800000;  // 2025-03-07 12:00 UTC

// Each test starts with fresh stores at noon UTC and a zone offset of zero, so the wall clock
// reads 12:00 and today is 2025-03-07 unless the test moves them.
class KidsStores : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    resetStores();
    KidsScreenTime::zoneOffsetMs = [](std::int64_t) { return std::int64_t(0); };
  }
  // Waits for pending saves and empties the loop before the reset, so a late write can't reach
  // into the next test.
  void TearDown() override {
    base::runUntil(KidsScreenTime::instance().saved());
    base::drainLoop();
    resetStores();
    ApiClientTest::TearDown();
  }
  static void resetStores() {
    KidsParental::resetForTest();
    KidsScreenTime::resetForTest();
    KidsHistory::resetForTest();
    KidsResume::resetForTest();
  }
  // Writes raw text past the stores' own saving, which lets a test plant damaged values. It has to
  // come before the load that should read it.
  static void store(const char* key, const std::string& text) { AppStorage::prefs()->setString(key, text); }
  // Drops the store in memory so that load() has to read the planted text again. It also sets the
  // zone offset back to zero, which undoes an offset set earlier in a test.
  static KidsScreenTime& loaded() {
    KidsScreenTime::resetForTest();
    KidsScreenTime::zoneOffsetMs = [](std::int64_t) { return std::int64_t(0); };
    base::runUntil(KidsScreenTime::instance().load());
    return KidsScreenTime::instance();
  }
  // A member, so the fake time is in place before gtest calls SetUp().
  base::ScopedFakeClock clock{kNoon};
};

TEST_F(KidsStores, ParentalSettingsFallBackValueByValueAndStopAtAWrongKind) {
  struct Case {
    const char* stored;
    std::optional<std::string> hash;
    KidsLevel level;
    std::set<std::int64_t> blocked;
    std::set<std::string> hidden;
    bool autoplay;
  };
  // In the first case bad list entries are dropped one by one: 3 is no string, "x" is no number,
  // and 7.9 is cut to 7. In the second, an empty hash reads as no PIN, and an unknown level and a
  // null autoplay take their defaults. The last two are not JSON objects, so everything stays at
  // its default.
  const Case cases[] = {
      {R"({"pinSalt": "s", "pinHash": "h", "level": "younger", "hidden": ["a", 3], "blocked": [12, "x", 7.9],
           "autoplay": false})",
       "h", KidsLevel::younger, {12, 7}, {"a"}, false},
      {R"({"pinSalt": "s", "pinHash": "", "level": "teen", "autoplay": null})", std::nullopt, KidsLevel::all, {}, {},
       true},
      // The level is taken, then "hidden" stops the read: the rules and autoplay stay as they were.
      {R"({"pinSalt": "s", "pinHash": "h", "level": "younger", "hidden": "a", "autoplay": false})", "h",
       KidsLevel::all, {}, {}, true},
      {R"(not json)", std::nullopt, KidsLevel::all, {}, {}, true},
      {R"([1, 2])", std::nullopt, KidsLevel::all, {}, {}, true},
  };
  for (const Case& c : cases) {
    KidsParental::resetForTest();
    store(KidsParental::kKey, c.stored);
    int heard = 0;
    auto sub = KidsParental::instance().listen([&] { ++heard; });
    base::runUntil(KidsParental::instance().load());
    const KidsParental& p = KidsParental::instance();
    // One load is heard exactly once, even when the stored text can't be read.
    EXPECT_EQ(heard, 1) << c.stored;
    EXPECT_EQ(p.pinHash(), c.hash) << c.stored;
    EXPECT_EQ(p.rules(), (KidsRules{c.level, c.hidden, c.blocked})) << c.stored;
    EXPECT_EQ(p.autoplay(), c.autoplay) << c.stored;
  }
  EXPECT_EQ(kidsLevelNamed("younger"), KidsLevel::younger);
  EXPECT_EQ(toString(KidsLevel::younger), "KidsLevel.younger");
  // Rules with the same entries given in another order must have the same hash.
  EXPECT_EQ((KidsRules{KidsLevel::all, {"a", "b"}, {1, 2}}).hash(), (KidsRules{KidsLevel::all, {"b", "a"}, {2, 1}}).hash());
}

TEST_F(KidsStores, ScreenTimeReadsBoundedValuesAndAnEarlierDayReadsAsNothingUsed) {
  // Numbers out of range are clamped: −5 becomes 0 and 2000 becomes 1439, the last minute of the
  // day. Values of the wrong kind take the default, so the number 1 is not a true bedtime and the
  // text "21:00" leaves from at 1200, which is 20:00.
  store(KidsScreenTime::kRulesKey, R"({"limit": -5, "bedtime": 1, "from": "21:00", "until": 2000})");
  // The seconds are capped at 86400, one full day, and the fraction of moreUntil is cut off.
  store(KidsScreenTime::kUsedKey, R"({"day": "2025-03-07", "seconds": 90000, "warned": true, "moreUntil": 5.9})");
  KidsScreenTime& t = loaded();
  EXPECT_EQ(t.limit(), 0);
  EXPECT_FALSE(t.bedtime());
  EXPECT_EQ(t.from(), 1200);
  EXPECT_EQ(t.until(), 1439);
  EXPECT_EQ(t.usedTodaySeconds(), 86400);
  EXPECT_TRUE(t.warned());
  EXPECT_EQ(t.moreUntilMs(), 5);
  // A limit of 0 means there is no limit, so the time left is no value rather than zero.
  EXPECT_EQ(t.leftTodaySeconds(), std::nullopt);

  store(KidsScreenTime::kUsedKey, R"({"day": "2025-03-06", "seconds": 500, "warned": true})");
  EXPECT_EQ(loaded().usedTodaySeconds(), 0);
  EXPECT_FALSE(KidsScreenTime::instance().warned());
  EXPECT_EQ(KidsScreenTime::instance().day(), "2025-03-07");

  // A "day" of the wrong kind stops the read there: the seconds after it are not taken.
  store(KidsScreenTime::kUsedKey, R"({"day": 7, "seconds": 500})");
  EXPECT_EQ(loaded().usedTodaySeconds(), 0);
  // 1e300 is far beyond what 64 bits can hold, so it must read as no extra time instead of being
  // converted.
  store(KidsScreenTime::kUsedKey, R"({"day": "2025-03-07", "moreUntil": 1e300})");
  EXPECT_EQ(loaded().moreUntilMs(), std::nullopt);
}

TEST_F(KidsStores, BedtimeWindowsAndTheBlockWithExtraTime) {
  struct Case {
    int from, until;
    const char* at;  // local HH:MM
    bool in;
  };
  // Minutes since midnight, with the start inside the window and the end outside. 1320 to 360 runs
  // over midnight, from 22:00 to 06:00, so 05:59 is in and 06:00 is out. Equal ends, as in 600 to
  // 600, make an empty window.
  const Case cases[] = {
      {1320, 360, "23:30", true}, {1320, 360, "05:59", true}, {1320, 360, "06:00", false},
      {1320, 360, "21:59", false}, {480, 1020, "08:00", true}, {480, 1020, "17:00", false},
      {600, 600, "10:00", false},  {1200, 420, "06:59", true}, {1200, 420, "20:00", true},
  };
  for (const Case& c : cases) {
    store(KidsScreenTime::kRulesKey, base::Json({{"bedtime", true}, {"from", c.from}, {"until", c.until}}).dump());
    KidsScreenTime& t = loaded();
    // The hour is the first two characters and the minute starts after the colon: "23:30" gives 23
    // × 60 + 30 = 1410.
    const int minutes = std::stoi(std::string(c.at, 2)) * 60 + std::stoi(std::string(c.at + 3, 2));
    const std::int64_t midnight = kNoon - 12 * 3600000;
    EXPECT_EQ(t.inBedtime(midnight + minutes * 60000), c.in) << c.from << "-" << c.until << " at " << c.at;
  }
  // The zone moves the wall clock: noon UTC is 23:00 at +11 h, inside 22:00-06:00.
  store(KidsScreenTime::kRulesKey, R"({"bedtime": true, "from": 1320, "until": 360, "limit": 60})");
  store(KidsScreenTime::kUsedKey, R"({"day": "2025-03-07", "seconds": 3600})");
  KidsScreenTime& t = loaded();
  // 3600 seconds use up the limit of 60 minutes, and noon lies outside bedtime, so the limit is
  // what blocks.
  EXPECT_EQ(t.block(), KidsTimeBlock::limit);
  KidsScreenTime::zoneOffsetMs = [](std::int64_t) { return std::int64_t(11 * 3600000); };
  // The limit is still used up here, so this also shows that bedtime is named first when both
  // apply.
  EXPECT_EQ(t.block(), KidsTimeBlock::bedtime);
  // The extra time ends 60000 ms after noon. loaded() returns the zone to UTC, so bedtime no
  // longer applies and the extra minute lifts the block, although the time left stays at 0.
  store(KidsScreenTime::kUsedKey, R"({"day": "2025-03-07", "seconds": 3600, "moreUntil": 1741348860000})");
  EXPECT_EQ(loaded().leftTodaySeconds(), 0);
  EXPECT_EQ(KidsScreenTime::instance().block(), std::nullopt);
  // Now the clock stands exactly at the end of the extra time, which no longer counts as inside
  // it.
  clock->advance(60000);
  EXPECT_EQ(KidsScreenTime::instance().block(), KidsTimeBlock::limit);
}

TEST_F(KidsStores, TicksCountShortGapsAndTheHeadsUpComesOnceADayForLongLimits) {
  // Both passes start 330 seconds short of their limit, at 3270 and 270 seconds used, so just the
  // length of the limit differs between them.
  for (int limit : {60, 10}) {
    store(KidsScreenTime::kRulesKey, base::Json({{"limit", limit}}).dump());
    store(KidsScreenTime::kUsedKey, base::Json({{"day", "2025-03-07"}, {"seconds", limit * 60 - 330}}).dump());
    KidsScreenTime& t = loaded();
    int shown = 0, heard = 0;
    t.setHeadsUpHost([&] { ++shown; });
    auto sub = t.listen([&] { ++heard; });
    t.count();  // the first tick only starts the count
    clock->advance(45000);
    t.count();
    EXPECT_EQ(t.usedTodaySeconds(), limit * 60 - 330) << "a 45 s gap is not counted";
    // The gap runs from the previous tick even though that one was not counted, so this adds 30
    // seconds and not 75. It leaves 300 seconds, where the heads-up comes for the limit of 60 but
    // not for 10.
    clock->advance(30000);
    t.count();
    EXPECT_EQ(t.usedTodaySeconds(), limit * 60 - 300);
    EXPECT_EQ(shown, limit > 10 ? 1 : 0) << limit;
    EXPECT_EQ(t.warned(), limit > 10);
    // Eleven ticks of 30 seconds make 330, more than the 300 left, so the loop also checks that
    // the time left stops at 0.
    for (int i = 0; i < 11; ++i) {
      clock->advance(30000);
      t.count();
    }
    EXPECT_EQ(shown, limit > 10 ? 1 : 0) << "once a day";
    EXPECT_EQ(t.leftTodaySeconds(), 0);
    EXPECT_EQ(t.block(), KidsTimeBlock::limit);
    EXPECT_EQ(heard, 1) << "the block changed once";
  }
}

TEST_F(KidsStores, MidnightRollsTheDayOverAndSavesLandInOrder) {
  clock.clock.advance(1741391970000 - kNoon);  // 23:59:30
  store(KidsScreenTime::kRulesKey, R"({"limit": 60})");
  store(KidsScreenTime::kUsedKey, R"({"day": "2025-03-07", "seconds": 100, "warned": true})");
  KidsScreenTime& t = loaded();
  t.count();
  clock->advance(20000);
  t.count();
  EXPECT_EQ(t.usedTodaySeconds(), 120);
  // The gap spans midnight, with 10 seconds on each side, yet all 20 are counted for the new day.
  // The total starts again from zero and the warned mark is cleared.
  clock->advance(20000);  // 00:00:10
  t.count();
  EXPECT_EQ(t.day(), "2025-03-08");
  EXPECT_EQ(t.usedTodaySeconds(), 20);
  EXPECT_FALSE(t.warned());
  // Going hidden makes the store save, and saved() waits until that is done. Comparing parsed JSON
  // keeps the order of the keys out of the check.
  t.didChangeAppLifecycleState(ui::AppLifecycle::hidden);
  base::runUntil(t.saved());
  EXPECT_EQ(base::Json::parse(*AppStorage::prefs()->getString(KidsScreenTime::kUsedKey)),
            base::Json::parse(R"({"day": "2025-03-08", "seconds": 20, "warned": false, "moreUntil": null})"));
  // Away, nothing counts; back, the block is heard again.
  clock->advance(20000);
  // A gap of 20 seconds is short enough to count, so it is the hidden state that keeps the total
  // at 20.
  t.count();
  EXPECT_EQ(t.usedTodaySeconds(), 20);
  int heard = 0;
  auto sub = t.listen([&] { ++heard; });
  // Coming back tells listeners once, even though no block began or ended in between.
  t.didChangeAppLifecycleState(ui::AppLifecycle::resumed);
  EXPECT_EQ(heard, 1);
}

TEST_F(KidsStores, ForgettingTheReaderWipesTheHistoryAndTheResumeEntry) {
  // The stored value is a JSON string, so the inner quotes belong to it.
  store(KidsResume::kKey, "\"kids-1\"");
  KidsResume::instance().remember("kids-1");
  base::runUntil(KidsHistory::instance().add({.id = 4, .title = "Fox", .atMs = 1, .detail = "S1"}));
  // Shows that the history was really written, so the "[]" found later comes from the wipe.
  EXPECT_TRUE(AppStorage::prefs()->getString(KidsHistory::kKey));
  Profiles::instance().forgetReader();
  // forgetReader() is not awaited, so the test waits for the memory to clear and then drains the
  // loop to let the storage writes finish. The history stays behind as an empty list, while the
  // resume key is removed.
  base::runUntil([] { return KidsHistory::instance().entries().empty() && !KidsResume::instance().channel(); });
  base::drainLoop();
  EXPECT_EQ(AppStorage::prefs()->getString(KidsHistory::kKey), "[]");
  EXPECT_FALSE(AppStorage::prefs()->containsKey(KidsResume::kKey));

  // Nothing to forget: nobody hears, the stored entry still goes.
  store(KidsResume::kKey, "\"kids-2\"");
  int heard = 0;
  auto sub = KidsResume::instance().listen([&] { ++heard; });
  base::runUntil(KidsResume::instance().forget());
  EXPECT_EQ(heard, 0);
  EXPECT_FALSE(AppStorage::prefs()->containsKey(KidsResume::kKey));
}

}  // namespace
}  // namespace bl
