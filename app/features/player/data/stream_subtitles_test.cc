/*
 * Checks the subtitle path from raw WebVTT text to the row chosen at the start. Parser, cue lookup
 * and dialogue filter are called directly on literal input; the row tests build StreamSubRow
 * values and compare ids, which are the catalogue key or else the url. Coroutines are run to their
 * result with runUntil, and the default-row test works inside a scoped environment with its own
 * preferences. The corpus test reads its files from the folder named by BL_VTT_CORPUS.
 */
#include "features/player/data/stream_subtitles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/async/run_until.h"
#include "features/player/data/catalogue_subtitles.h"
#include "features/player/data/playback_test_env.h"
#include "features/player/data/webvtt_checks.h"

namespace bl {
namespace {

using base::Json;
using Lines = std::vector<std::string>;

// Mixes CRLF, lone CR and LF line ends in one input. Only two blocks survive: the end time 1:02:04
// has no fraction, "<i></i>" is empty once its tags are gone, and the cue from 7.000 to 7.000 has
// no length. Settings after the end time are ignored.
TEST(WebVtt, ParsesTimingsTextAndLineEnds) {
  auto cues = parseVttCues(
      "WEBVTT\r\n\r\nNOTE x\r\n\r\n1\r\n00:01.000 --> 00:02.500 align:start position:10%\r\nHello\r\n\r\n"
      "1:02:03.4 --> 1:02:04\rnot a cue\r\r00:05,000-->00:06,000\r<i></i>\r\n\n"
      "00:07.000 --> 00:07.000\nsame\n\n00:04.000 --> 00:04.500\n  <b>&lt;b&gt;</b> {\\an8}Tom &amp; Jerry\nline 2\n"
      "00:09.000 --> 00:10.000\n");
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues[0].startMs, 1000);
  EXPECT_EQ(cues[0].endMs, 2500);
  EXPECT_EQ(cues[0].text, "Hello");
  EXPECT_EQ(cues[1].startMs, 4000);
  // A timing line right under cue text is text of that cue.
  EXPECT_EQ(cues[1].text, "<b> Tom & Jerry\nline 2\n00:09.000 --> 00:10.000");
  // The fraction is read as a decimal part: ".5" is 500 ms, so 62 s and a half make 62500.
  EXPECT_EQ(_vttMs("01:02.5"), 62500);
  // A comma is accepted in place of the dot.
  EXPECT_EQ(_vttMs("1:00:00,001"), 3'600'001);
  EXPECT_TRUE(parseVttCues("").empty());
  // Absurd hours saturate instead of overflowing.
  EXPECT_EQ(parseVttCues("0:00.000 --> 99999999999999:59:59.999\nlong\n")[0].endMs, 9'000'000'000'000'000);
}

TEST(WebVtt, CuesAtBinarySearchWithBoundedLookBack) {
  std::vector<StreamCue> cues = {{1000, 2000, "A"}, {1200, 1800, "B"}};
  EXPECT_EQ(cuesAt(cues, 1500), (Lines{"A", "B"}));
  // The end is exclusive: at 2000 cue A is already gone.
  EXPECT_EQ(cuesAt(cues, 2000), Lines{});
  EXPECT_EQ(cuesAt(cues, 999), Lines{});
  EXPECT_EQ(cuesAt({}, 5), Lines{});
  std::vector<StreamCue> many = {{0, 100'000, "long"}};
  for (int i = 1; i <= 12; ++i) many.push_back({i * 1000, i * 1000 + 500, "c" + std::to_string(i)});
  EXPECT_EQ(cuesAt(many, 12'200), (Lines{"c12"}));  // the long cue is 12 cues back: no longer shown
  // Without c12 the long cue is only 11 places before the newest one started, which is still
  // within reach.
  many.pop_back();
  EXPECT_EQ(cuesAt(many, 11'200), (Lines{"long", "c11"}));
}

TEST(WebVtt, DialogueOnly) {
  // Speaker names and sound notes are cut out of a line; lines that hold only a note or a song
  // vanish.
  EXPECT_EQ(dialogueOnlyLines({"JOHN: Where were you?", "[DOOR SLAMS]", "♪ la la ♪", "(sighs) Fine."}),
            (Lines{"Where were you?", "Fine."}));
  // Accented capitals count as a speaker name, and the lone dash left on the second line goes
  // away. "(Laughing loudly)" is taken as a sound, while "(quietly)" stays in the text.
  EXPECT_EQ(dialogueOnlyLines({"- DR. O'NEIL: Hi  there\n-", "ÉLODIE: Oui", "(Laughing loudly) ha", "(quietly) ok"}),
            (Lines{"Hi there", "Oui", "ha", "(quietly) ok"}));
}

// The fuzz target's corpus, replayed with its checks.
TEST(WebVtt, FuzzCorpusHolds) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(BL_VTT_CORPUS)) {
    // Binary mode hands the bytes over unchanged, including the line ends under test.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(webVttBreaks(text.str()), "") << entry.path();
    ++files;
  }
  // An empty folder would otherwise pass without checking anything.
  EXPECT_GT(files, 0);
}

TEST(StreamSubRows, PackagingEntries) {
  // Of the seven entries, four are refused: the path with "..", the .srt file, the code "en-US"
  // and the bare string "x".
  auto rows = packagingSubRows(Json::parse(R"({"tracks":[{"language":" ENG ","file":"subs/eng.vtt"},
      {"language":"eng","file":"../x.vtt"},{"language":"eng","file":"subs/eng.srt"},
      {"language":"en-US","file":"subs/a.vtt"},{"language":"amh","file":"subs/amh.vtt","audio":""},
      {"language":"eng","file":"subs/eng-amh.vtt","audio":"amh"},"x"]})"),
                               "https://cdn/s");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].language, "eng");
  EXPECT_EQ(rows[0].label, "English");
  EXPECT_EQ(rows[0].url, "https://cdn/s/subs/eng.vtt");
  // The entry had an empty audio string, which counts as none.
  EXPECT_EQ(rows[1].audio, std::nullopt);
  EXPECT_EQ(rows[2].audio, "amh");
  // An object in place of the array gives no rows instead of an error.
  EXPECT_TRUE(packagingSubRows(Json::parse(R"({"tracks":{}})"), "b").empty());
}

TEST(StreamSubRows, ComposeAgainstTheAudioHeard) {
  StreamSubRow amhAudioEng{.language = "eng", .label = "English", .url = "u1", .audio = "amh"};
  StreamSubRow library{.language = "eng", .label = "English", .catalogueKey = "k1"};
  StreamSubRow library2{.language = "fre-2", .label = "French 2", .catalogueKey = "k2"};
  StreamSubRow packagedEng{.language = "eng", .label = "English", .url = "u2"};
  StreamSubRow packagedSpa{.language = "spa", .label = "Spanish", .url = "u3"};
  StreamSubRow packagedSpa2{.language = "spa", .label = "Spanish", .url = "u4"};
  // "am" and "amh" are the same language, so u1 leads and k1 becomes the alternative. k2 keeps its
  // place, u2 is dropped because English is covered, and u4 repeats u3's Spanish.
  auto rows = composeStreamSubRows({library, library2}, {amhAudioEng, packagedEng, packagedSpa, packagedSpa2}, "am");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].id(), "u1");
  EXPECT_EQ(rows[1].id(), "k1");
  EXPECT_EQ(rows[1].label, "English · alternative");
  EXPECT_EQ(rows[2].id(), "k2");
  EXPECT_EQ(rows[3].id(), "u3");
  // With the audio unknown, the row tied to Amharic is not offered, and the plain English one
  // takes its place.
  auto noAudio = composeStreamSubRows({}, {amhAudioEng, packagedEng}, std::nullopt);
  ASSERT_EQ(noAudio.size(), 1u);
  EXPECT_EQ(noAudio[0].id(), "u2");
}

TEST(StreamSubRows, DefaultRow) {
  testing::ScopedEnv env;
  std::vector<StreamSubRow> rows = {{.language = "fre", .catalogueKey = "f"},
                                    {.language = "eng", .catalogueKey = "e"},
                                    {.language = "eng-2", .catalogueKey = "e2"}};
  // Saved for title 3 only, so title 4 below goes on to the preferences.
  base::runUntil(CatalogueSubChoice::save(3, std::string("eng-2")));
  // The remembered "eng-2" picks its own row and not the plain "eng" listed before it.
  EXPECT_EQ(base::runUntil(defaultStreamSubRow(3, rows))->id(), "e2");
  EXPECT_EQ(base::runUntil(defaultStreamSubRow(4, rows))->id(), "e");  // preferences: eng
  env.prefs.setString("player.subtitle.languages", "fre");
  EXPECT_EQ(base::runUntil(defaultStreamSubRow(4, rows))->id(), "f");
  env.prefs.setString("player.subtitle.languages", "spa");
  // No row is Spanish, so the English fallback decides.
  EXPECT_EQ(base::runUntil(defaultStreamSubRow(4, rows))->id(), "e");
  // German is neither preferred nor English, so nothing is selected even though a row exists.
  EXPECT_EQ(base::runUntil(defaultStreamSubRow(4, {{.language = "ger"}})), std::nullopt);
  EXPECT_EQ(base::runUntil(defaultStreamSubRow(4, {})), std::nullopt);
}

}  // namespace
}  // namespace bl
