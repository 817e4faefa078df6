/*
 * Checks the language vocabulary, the reading of audio tags from release names, and the stored
 * audio choices. The vocabulary and tag tests are mostly tables of input and expected value. The
 * preference tests run each coroutine to its end against the preferences and service of a
 * ScopedEnv, then look at the stored keys and the recorded requests.
 */
#include "features/player/data/audio_language.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "features/player/data/playback_test_env.h"

namespace bl {
namespace {

using base::Json;
using Codes = std::vector<std::string>;

TEST(CanonicalLanguage, CodesTagsAndNames) {
  const std::pair<const char*, const char*> known[] = {
      {"en", "eng"},      {"EN", "eng"},      {"  eng ", "eng"},
      {"eng-2", "eng"},   {"en_US", "eng"},   {"English", "eng"},
      {"english", "eng"}, {"fra", "fre"},     {"fr-CA", "fre"},
      {"fa", "per"},      {"fas", "per"},     {"Persian", "per"},
      {"ice", "isl"},     {"is", "isl"},      {"scr", "hrv"},
      {"jap", "jpn"},     {"zh-Hans", "chi"}, {"es-419", "spa"},
      {"nob", "nob"},     {"deu", "ger"},     {"Norwegian Bokmål", "nob"},
      {"pt-br", "por"},
  };
  for (auto [tag, code] : known) EXPECT_EQ(canonicalLanguage(tag), code) << tag;
  // Placeholders, blank text, codes outside the vocabulary and names with extra words give no
  // value instead of a near match.
  for (const char* tag :
       {"und", "Auto", "original", "", "   ", "guj", "Brazilian Portuguese", "English (Dual)", "xx"}) {
    EXPECT_EQ(canonicalLanguage(tag), std::nullopt) << tag;
  }
  EXPECT_EQ(canonicalLanguage(std::nullopt), std::nullopt);
  // Both "en" and "eng" become "eng", which is kept once; "und" and "xx" are left out.
  EXPECT_EQ(canonicalLanguages({"en", "eng", "fra", "und", "xx"}), (Codes{"eng", "fre"}));
}

TEST(LanguageName, NamesNumbersAndUnknowns) {
  // Only codes are looked up here: "english" and "pt-br" come back in capitals although
  // canonicalLanguage knows both.
  const std::pair<const char*, const char*> cases[] = {
      {"eng", "English"}, {"eng-2", "English 2"}, {"fas", "Persian"},
      {"xyz", "XYZ"},     {"pt-br", "PT-BR"},     {"english", "ENGLISH"},
  };
  for (auto [code, name] : cases) EXPECT_EQ(languageName(code), name) << code;
  for (const char* code : {"und", "auto", ""}) EXPECT_EQ(languageName(code), std::nullopt) << code;
}

TEST(ParseAudioTags, ReleaseNamesAndLabels) {
  struct Case {
    const char* text;
    bool label;
    Codes codes;
    bool dual, dubbed, multi, subbed;
  };
  // Naming a language is not enough: "English" followed by "Teacher", "Subs" or "Patient" is not
  // taken as audio. The second field says whether the text is read as a label, and "English (Dual
  // Audio)" read that way does give its language.
  const Case cases[] = {
      {"Movie.2019.1080p.WEB-DL.Hindi.English.mkv", false, {"hin", "eng"}, false, false, false, false},
      {"Movie.2019.1080p.English.Subs.mkv", false, {}, false, false, false, true},
      {"Show.2019.S01E03.The.English.Teacher.720p.Hindi.mkv", false, {"hin"}, false, false, false, false},
      {"Movie English Dual Audio", false, {}, true, false, false, false},
      {"Movie [Hindi + English]", false, {"hin", "eng"}, false, false, false, false},
      {"Movie English-hin.mkv", false, {"hin"}, false, false, false, false},
      {"English (Dual Audio)", true, {"eng"}, true, false, false, false},
      {"Tamil Dubbed Multi ESub", true, {"tam"}, false, true, true, true},
      {"The English Patient 1996 720p x264.mkv", false, {}, false, false, false, false},
      {"", false, {}, false, false, false, false},
  };
  for (const auto& c : cases) {
    AudioTags t = parseAudioTags(c.text, c.label);
    EXPECT_EQ(t.codes, c.codes) << c.text;
    EXPECT_EQ(t.dual, c.dual) << c.text;
    EXPECT_EQ(t.dubbed, c.dubbed) << c.text;
    EXPECT_EQ(t.multi, c.multi) << c.text;
    EXPECT_EQ(t.subbed, c.subbed) << c.text;
  }
}

TEST(AudioSummary, NamesThenFlags) {
  EXPECT_EQ(audioSummary({"eng", "hin"}, {}), "English · Hindi");
  EXPECT_EQ(audioSummary({}, AudioTags{.dual = true, .multi = true}), "Dual audio");
  EXPECT_EQ(audioSummary({}, AudioTags{.multi = true}), "Multi audio");
  EXPECT_EQ(audioSummary({}, {}), std::nullopt);
}

TEST(AudioLanguagePrefs, AmharicEditionDefaultsAndNone) {
  testing::ScopedEnv env;
  AppEdition::amharic = true;
  EXPECT_EQ(base::runUntil(AudioLanguagePrefs::load()), "amh");
  // Clearing writes "none" instead of removing the key; otherwise the next load would fall back to
  // "amh".
  base::runUntil(AudioLanguagePrefs::save(std::nullopt));
  EXPECT_EQ(env.prefs.getString("am.player.audio.preferred"), "none");
  EXPECT_EQ(base::runUntil(AudioLanguagePrefs::load()), std::nullopt);
  base::runUntil(AudioLanguagePrefs::adopt(Json("fre")));
  EXPECT_EQ(env.prefs.getString("am.player.audio.preferred"), "none");
  // A push would run in a spawned task, so the loop has to be drained before an empty request list
  // proves anything.
  base::drainLoop();
  EXPECT_TRUE(env.svc.requests().empty());
}

TEST(AudioLanguagePrefs, MainEditionAdoptSaveAndPush) {
  testing::ScopedEnv env;
  env.svc.on("PUT", "/svc/api/me/playback-prefs").json(Json::object());
  base::runUntil(AudioLanguagePrefs::save(std::string("fre")));
  ASSERT_TRUE(env.reached("PUT", "/api/me/playback-prefs"));
  EXPECT_EQ(base::parseJsonOrThrow(env.calls("PUT", "/api/me/playback-prefs")[0].body),
            Json({{"audioLanguage", "fre"}}));
  // A number is not text, so adopt leaves the stored "fre" alone; the text adopted next names no
  // language and removes the key.
  base::runUntil(AudioLanguagePrefs::adopt(Json(42)));
  EXPECT_EQ(env.prefs.getString("player.audio.preferred"), "fre");
  base::runUntil(AudioLanguagePrefs::adopt(Json("")));
  EXPECT_FALSE(env.prefs.containsKey("player.audio.preferred"));
  base::drainLoop();
  EXPECT_EQ(env.svc.requests().size(), 1u);  // adopting never pushes
  // Without a store the main edition has no default to give, so load answers none.
  env.storeAvailable = false;
  EXPECT_EQ(base::runUntil(AudioLanguagePrefs::load()), std::nullopt);
}

TEST(AudioTitleMemory, ReadsCanonicalCodes) {
  testing::ScopedEnv env;
  // The stored "fra" is read back as "fre" because load makes the code canonical; 813 has nothing
  // stored until the save below.
  env.prefs.setString("player.audio.title.812", "fra");
  EXPECT_EQ(base::runUntil(AudioTitleMemory::load(812)), "fre");
  EXPECT_EQ(base::runUntil(AudioTitleMemory::load(813)), std::nullopt);
  base::runUntil(AudioTitleMemory::save(813, "amh"));
  EXPECT_EQ(base::runUntil(AudioTitleMemory::load(813)), "amh");
}

}  // namespace
}  // namespace bl
