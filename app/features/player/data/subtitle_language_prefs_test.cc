/*
 * Checks the subtitle preferences against a scoped store and a scripted service. The first tests
 * cover the pure list functions and the local load and save pairs. The sync tests then put values
 * in the store, script the GET answer, run syncFromServer and compare both the stored values and
 * the PUT bodies. Pushes are spawned rather than awaited, so the loop has to be drained before
 * counting requests.
 */
#include "features/player/data/subtitle_language_prefs.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "features/player/data/playback_test_env.h"

namespace bl {
namespace {

using base::Json;
using Codes = std::vector<std::string>;

// Covers the path from stored text to list, the locale seed, and the two tables built from
// canonical codes.
TEST(SubtitleLanguagePrefs, LoadCanonicalisesAndSeeds) {
  testing::ScopedEnv env;
  env.prefs.setString("player.subtitle.languages", "fra,en,fr,xx");
  // "fra" and "fr" both become fre, so the second is dropped as a duplicate, and "xx" is dropped
  // as unknown.
  EXPECT_EQ(base::runUntil(SubtitleLanguagePrefs::load()), (Codes{"fre", "eng"}));
  env.prefs.setString("player.subtitle.languages", "");
  // Fills the locale hook that load consults when it has to seed, so ita comes first and English
  // follows.
  base::Subscription italian = playbackEnv().localeLanguage.fill(base::overriding, [] { return std::string("it"); });
  EXPECT_EQ(base::runUntil(SubtitleLanguagePrefs::load()), (Codes{"ita", "eng"}));
  EXPECT_EQ(seededSubtitleLanguages("fr"), (Codes{"fre", "eng"}));
  EXPECT_EQ(seededSubtitleLanguages("en"), (Codes{"eng"}));
  // Amharic is not in the stocked set, which leaves English alone.
  EXPECT_EQ(seededSubtitleLanguages("am"), (Codes{"eng"}));
  EXPECT_EQ(subtitleLanguageOptions().size(), 91u);
  EXPECT_EQ(subtitleLanguageOptions().front().second, "Abkhazian");
  EXPECT_EQ(subtitleLanguageOptions().back().second, "Welsh");
  // The table spells these two languages "fas" and "ice"; finding "per" and "isl" shows that the
  // set holds canonical codes.
  EXPECT_TRUE(stockedSubtitleLanguages().contains("per"));
  EXPECT_TRUE(stockedSubtitleLanguages().contains("isl"));
  EXPECT_FALSE(stockedSubtitleLanguages().contains("amh"));
}

TEST(SubtitleLanguagePrefs, SlotsAndPicks) {
  const Codes list{"eng", "fre"};
  EXPECT_EQ(subtitleLanguagesWith(list, 1, "spa"), (Codes{"eng", "spa"}));
  // eng moves from the first slot to the third, and the gap it leaves is closed.
  EXPECT_EQ(subtitleLanguagesWith(list, 2, "eng"), (Codes{"fre", "eng"}));
  EXPECT_EQ(subtitleLanguagesWith(list, 0, ""), list);
  EXPECT_EQ(subtitleLanguagesWith(list, 1, ""), (Codes{"eng"}));
  // Index 3 is out of range, so all four entries come back; the next case uses a valid index and
  // loses the fourth.
  EXPECT_EQ(subtitleLanguagesWith({"eng", "fre", "spa", "ger"}, 3, "ita"), (Codes{"eng", "fre", "spa", "ger"}));
  EXPECT_EQ(subtitleLanguagesWith({"eng", "fre", "spa", "ger"}, 2, "ita"), (Codes{"eng", "fre", "ita"}));
  // eng is preferred over fre, so the track at index 1 wins although a French one stands before
  // it. Index 2 matches as well but comes later.
  EXPECT_EQ(pickByLanguage({"fr", "en", "eng"}, {"eng", "fre"}), 1);
  EXPECT_EQ(pickByLanguage({"fr", "en", "eng"}, {"spa"}), -1);
  // Two preferences and no match give rank 2, the size of the preferred list.
  EXPECT_EQ(bestLanguageRank({"ger"}, {"eng", "fre"}), 2);
  EXPECT_EQ(bestLanguageRank({"fr", "en"}, {"eng", "fre"}), 0);
}

TEST(SubtitlePrefs, DelayDialogueAndCodepage) {
  testing::ScopedEnv env;
  base::runUntil(SubtitleDelayMemory::save(5, 12.5));
  // Read straight from the store, to show that the clamp is applied before writing and not just on
  // loading.
  EXPECT_EQ(env.prefs.getDouble("player.subtitle.delay.5"), 10);
  base::runUntil(SubtitleDelayMemory::save(5, 0));
  EXPECT_FALSE(env.prefs.containsKey("player.subtitle.delay.5"));
  EXPECT_EQ(base::runUntil(SubtitleDelayMemory::load(5)), 0);
  // Written past save on purpose, so that only the clamp inside load can bring -30 to -10.
  env.prefs.setDouble("player.subtitle.delay.6", -30);
  EXPECT_EQ(base::runUntil(SubtitleDelayMemory::load(6)), -10);
  EXPECT_FALSE(base::runUntil(SubtitleDialoguePrefs::load()));
  base::runUntil(SubtitleDialoguePrefs::save(true));
  EXPECT_TRUE(base::runUntil(SubtitleDialoguePrefs::load()));
  EXPECT_EQ(_knownCodepage("CP1256"), "auto");
  EXPECT_EQ(_knownCodepage("cp1256"), "cp1256");
  EXPECT_EQ(_knownCodepage(std::nullopt), "auto");
  EXPECT_EQ(subCodepageProperty("utf-8"), "+utf-8");
  EXPECT_EQ(subCodepageProperty("auto"), "auto");
  base::runUntil(SubtitleCodepagePrefs::save("cp1251"));
  EXPECT_EQ(base::runUntil(SubtitleCodepagePrefs::load()), "cp1251");
  // From here on the store cannot be opened, so the codepage saved just above is out of reach and
  // the default comes back.
  env.storeAvailable = false;
  EXPECT_EQ(base::runUntil(SubtitleCodepagePrefs::load()), "auto");
  // push is left at its default of true, so the missing store is the only thing that can hold the
  // request back.
  base::runUntil(SubtitleLanguagePrefs::save({"spa"}));
  base::drainLoop();
  EXPECT_TRUE(env.svc.requests().empty());  // no store: nothing pushed either
}

// One scripted answer with the local state before and after it. An empty wantPushes means that no
// PUT may be sent.
struct SyncCase {
  const char* answer;
  const char* localSubs;         // stored before the sync, or null
  const char* localAudio;        // stored before the sync, or null
  const char* wantSubs;          // stored after, or null for absent
  const char* wantAudio;         // stored after, or null for absent
  std::vector<Json> wantPushes;  // PUT bodies, in any order
};

TEST(SubtitleLanguagePrefs, SyncTakesTheServiceValues) {
  const SyncCase cases[] = {
      // The service's subtitle list wins, stored without pushing; audio untouched.
      {R"({"prefs":{"subtitleLanguages":"en,ar"}})", "fre", "hin", "eng,ara", "hin", {}},
      // Both keys on the service: both adopted, nothing pushed.
      {R"({"prefs":{"subtitleLanguages":"spa","audioLanguage":"fra"}})", "eng", "hin", "spa", "fre", {}},
      // An empty audio text clears the local one.
      {R"({"prefs":{"audioLanguage":""}})", "fre", "hin", "fre", nullptr, {Json{{"subtitleLanguages", "fre"}}}},
      // No preferences object: the local list and the saved audio language go up.
      {R"({})",
       "fre,eng",
       "hin",
       "fre,eng",
       "hin",
       {Json{{"subtitleLanguages", "fre,eng"}}, Json{{"audioLanguage", "hin"}}}},
      // Missing subtitle key: the local default is pushed.
      {R"({"prefs":{}})", nullptr, nullptr, nullptr, nullptr, {Json{{"subtitleLanguages", "eng"}}}},
      // Not an object: nothing at all.
      {R"([1,2])", "fre", "hin", "fre", "hin", {}},
  };
  for (const auto& c : cases) {
    // A new environment for each case keeps stored values and recorded requests from leaking into
    // the next.
    testing::ScopedEnv env;
    if (c.localSubs) env.prefs.setString("player.subtitle.languages", c.localSubs);
    if (c.localAudio) env.prefs.setString("player.audio.preferred", c.localAudio);
    env.svc.on("GET", "/svc/api/me/playback-prefs").json(Json::parse(c.answer));
    env.svc.on("PUT", "/svc/api/me/playback-prefs").json(Json::object());
    base::runUntil(SubtitleLanguagePrefs::syncFromServer());
    // syncFromServer returns before its spawned pushes finish, so the test waits for the expected
    // number first. Draining the loop afterwards gives a surplus push the chance to show up in the
    // counts below.
    EXPECT_TRUE(env.reached("PUT", "/api/me/playback-prefs", c.wantPushes.size())) << c.answer;
    base::drainLoop();
    EXPECT_EQ(env.prefs.getString("player.subtitle.languages"),
              c.wantSubs ? std::optional<std::string>(c.wantSubs) : std::nullopt)
        << c.answer;
    EXPECT_EQ(env.prefs.getString("player.audio.preferred"),
              c.wantAudio ? std::optional<std::string>(c.wantAudio) : std::nullopt)
        << c.answer;
    std::vector<Json> pushed;
    for (const auto& p : env.calls("PUT", "/api/me/playback-prefs")) pushed.push_back(base::parseJsonOrThrow(p.body));
    EXPECT_EQ(env.svc.requests().size(), 1 + pushed.size());  // the read and the pushes, nothing else
    EXPECT_EQ(pushed.size(), c.wantPushes.size()) << c.answer;
    // The subtitle and audio pushes are spawned separately, so each body is looked up without
    // relying on their order.
    for (const auto& w : c.wantPushes) {
      EXPECT_NE(std::find(pushed.begin(), pushed.end(), w), pushed.end()) << c.answer << " " << w.dump();
    }
  }
}

// With the read failing, the sync must return before it adopts, saves or pushes anything, so the
// stored list stays and no PUT appears.
TEST(SubtitleLanguagePrefs, FailedSyncChangesNothing) {
  testing::ScopedEnv env;
  env.prefs.setString("player.subtitle.languages", "fre");
  env.svc.on("GET", "/svc/api/me/playback-prefs").drop();
  base::ScopedFakeClock clock;
  testing::runWithRetries(clock, SubtitleLanguagePrefs::syncFromServer());
  base::drainLoop();
  EXPECT_TRUE(env.svc.requests("PUT", "/svc/api/me/playback-prefs").empty());
  EXPECT_EQ(env.prefs.getString("player.subtitle.languages"), "fre");
}

}  // namespace
}  // namespace bl
