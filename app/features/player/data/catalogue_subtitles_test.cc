/*
 * Drives the catalogue subtitle functions against a faked service, stored preferences and a real
 * temporary folder. A test that talks to the service registers a route on env.svc under
 * "/svc/api/...", runs the coroutine to its end with base::runUntil or runWithRetries, then checks
 * the result and, in some tests, the recorded request, which env.calls looks up without the "/svc"
 * prefix. The ordering, naming and fitting rules need no environment and work on tracks built in
 * memory. ScopedEnv has to exist before the code under test runs, because routes and preferences
 * are set through it.
 */
#include "features/player/data/catalogue_subtitles.h"

#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <fstream>

#include "base/async/run_until.h"
#include "features/player/data/playback_test_env.h"

namespace bl {
namespace {

using base::Json;

// The key is derived from the language, so two tracks of one language share a key. tidy defaults
// to true because row labels and the thinning beside a file come out differently for untidy
// tracks, which tests request explicitly.
CatalogueSubTrack track(std::string language, bool tidy = true) {
  CatalogueSubTrack t;
  t.key = "k-" + language;
  t.language = language;
  t.label = language;
  t.tidy = tidy;
  return t;
}

std::vector<std::string> languages(const std::vector<CatalogueSubTrack>& tracks) {
  std::vector<std::string> out;
  for (const auto& t : tracks) out.push_back(t.language);
  return out;
}

// Of the six entries only a, b and c survive: an empty key, a missing key and a bare string are
// skipped without spoiling the rest. b has no language, so it becomes "und" and its label falls
// back to the same text.
TEST(CatalogueSubTracks, QueryOrderAndAnswerReading) {
  testing::ScopedEnv env;
  env.svc.on("GET", "/svc/api/premium/stream/9/catalogue-subs").json(Json::parse(R"({"tidy":true,"tracks":[
      {"key":"a","language":"fre"},{"key":""},{"language":"eng"},{"key":"b"},
      {"key":"c","language":"eng-2","lastCueMs":1000.7,"synced":"yes","onDemand":true},"x"]})"));
  auto tracks = base::runUntil(askCatalogueSubTracks(9, 5, FileRef{12, 57}, 2));
  ASSERT_TRUE(tracks);
  EXPECT_EQ(languages(*tracks), (std::vector<std::string>{"eng-2", "fre", "und"}));
  // Fractional times are cut to whole milliseconds, 1000.7 to 1000, while a "synced" that is not a
  // boolean reads as unknown instead of throwing.
  EXPECT_EQ((*tracks)[0].lastCueMs, 1000);
  EXPECT_EQ((*tracks)[0].synced, std::nullopt);
  EXPECT_TRUE((*tracks)[0].onDemand);
  EXPECT_TRUE((*tracks)[0].tidy);
  EXPECT_EQ((*tracks)[2].label, "und");
  auto asked = env.calls("GET", "/api/premium/stream/9/catalogue-subs");
  ASSERT_EQ(asked.size(), 1u);
  // Parameters are compared in order, so season, episode, c, m and tidy must be sent in exactly
  // this sequence.
  EXPECT_EQ(asked[0].params,
            (testing::Query{{"season", "2"}, {"episode", "5"}, {"c", "12"}, {"m", "57"}, {"tidy", "1"}}));
  // A file reference whose first number is 0 sends neither c nor m, even though the second number
  // is set.
  base::runUntil(askCatalogueSubTracks(9, std::nullopt, FileRef{0, 57}, std::nullopt));
  EXPECT_EQ(env.calls("GET", "/api/premium/stream/9/catalogue-subs").at(1).params, (testing::Query{{"tidy", "1"}}));
  // One track of a wrong type spoils the whole list.
  env.svc.on("GET", "/svc/api/premium/stream/8/catalogue-subs")
      .json(Json::parse(R"({"tracks":[{"key":"a"},{"key":"b","label":3}]})"));
  // The wrong-typed label also costs the valid track "a". The optional is still filled, so this
  // counts as an empty answer and not as a failed request.
  EXPECT_EQ(base::runUntil(askCatalogueSubTracks(8, std::nullopt, std::nullopt, std::nullopt))->size(), 0u);
}

// A 404 means the title has no subtitles and gives an empty list. The other cases give no list at
// all, and among them only the 503 also calls onUnwell.
TEST(CatalogueSubTracks, FailureKinds) {
  struct Case {
    int status;  // 0: the connection drops without an answer
    bool absent;
    bool unwell;
  };
  const Case cases[] = {
      {404, false, false}, {401, true, false}, {429, true, false}, {503, true, true}, {0, true, false},
  };
  for (const auto& c : cases) {
    // A new environment for each case keeps one case's route and recorded calls out of the next.
    testing::ScopedEnv env;
    auto& route = env.svc.on("GET", "/svc/api/premium/stream/1/catalogue-subs");
    if (c.status) {
      route.status(c.status);
    } else {
      route.drop();
    }
    // Handed to runWithRetries so that pauses between attempts run on fake time instead of slowing
    // the test.
    base::ScopedFakeClock clock;
    bool unwell = false;
    auto r = testing::runWithRetries(
        clock, askCatalogueSubTracks(1, std::nullopt, std::nullopt, std::nullopt, [&] { unwell = true; }));
    EXPECT_EQ(!r.has_value(), c.absent) << c.status;
    if (r) {
      EXPECT_TRUE(r->empty());
    }
    EXPECT_EQ(unwell, c.unwell) << c.status;
  }
}

TEST(CatalogueSubs, OrderNamesLabelsAndLanguages) {
  // English comes first with the plain code ahead of its numbered variant, then the rest by code.
  // Sorting by display name would put Brazilian Portuguese before French, but pob is expected
  // last.
  auto ordered = orderCatalogueSubs({track("fre"), track("eng-2"), track("pob"), track("eng"), track("ara")});
  EXPECT_EQ(languages(ordered), (std::vector<std::string>{"eng", "eng-2", "ara", "fre", "pob"}));
  EXPECT_EQ(catalogueSubName("fas"), "Farsi");
  EXPECT_EQ(catalogueSubName("eng-3"), "English 3");
  EXPECT_EQ(catalogueSubName("pob"), "Brazilian Portuguese");
  // An unknown three-letter code is shown in capitals, while text that does not look like a code
  // passes through unchanged.
  EXPECT_EQ(catalogueSubName("xyz"), "XYZ");
  EXPECT_EQ(catalogueSubName("Klingon"), "Klingon");
  // An untidy track keeps its number and gains the library prefix. A tidy one hides the number
  // behind "alternative", the same label _asAlternative gives a plain track.
  EXPECT_EQ(catalogueSubRowLabel(track("eng-2", false)), "From library · English 2");
  EXPECT_EQ(catalogueSubRowLabel(track("eng-2")), "English · alternative");
  EXPECT_EQ(catalogueSubRowLabel(track("eng")._asAlternative()), "English · alternative");
  EXPECT_EQ(catalogueSubRowLabel(track("eng")), "English");
  // Two-letter and variant codes of one language match, but a numbered variant or different letter
  // case does not.
  EXPECT_TRUE(sameCatalogueLanguage("fa", "per"));
  EXPECT_TRUE(sameCatalogueLanguage("en", "eng"));
  EXPECT_FALSE(sameCatalogueLanguage("eng", "eng-2"));
  EXPECT_FALSE(sameCatalogueLanguage("ENG", "eng"));
  // Unlike the comparison above, this trims, lowers the case and drops the number before mapping
  // en to eng. A full language name is not a code and gives an empty string.
  EXPECT_EQ(subtitleLanguageBase(" EN-2 "), "eng");
  EXPECT_EQ(subtitleLanguageBase("english"), "");
}

TEST(CatalogueSubs, FallbackFitAndThinning) {
  // Plain English wins over eng-2 although it stands later in the list. Without any English track
  // there is no fallback.
  EXPECT_EQ(pickCatalogueSub({track("eng-2"), track("fre"), track("en")})->language, "en");
  EXPECT_EQ(pickCatalogueSub({track("fre")}), std::nullopt);
  auto near = track("eng");
  // The title lasts 5400 s. A last cue at 5459 s is 59 s over and still fits, one at 5461 s is 61
  // s over and is dropped, and a track with no known last cue is kept.
  near.lastCueMs = (90 * 60 + 59) * 1000;
  auto far = track("fre");
  far.lastCueMs = (91 * 60 + 1) * 1000;
  // The duration is in microseconds, and 5,400,000,000 does not fit in 32 bits, hence the ll
  // suffix.
  EXPECT_EQ(languages(catalogueSubsThatFit({near, far, track("ara")}, 90ll * 60 * 1'000'000)),
            (std::vector<std::string>{"eng", "ara"}));
  // A duration of 0 means the length is not known, so nothing is filtered out.
  EXPECT_EQ(catalogueSubsThatFit({near, far}, 0).size(), 2u);
  // The file already carries English, so one of the two English rows goes and the other is marked
  // as an alternative. French is new to the file and stays unmarked.
  auto beside = libraryRowsBesideFile({"eng"}, {track("eng"), track("eng-2"), track("fre")});
  ASSERT_EQ(beside.size(), 2u);
  EXPECT_TRUE(beside[0].alternative);
  EXPECT_EQ(beside[1].language, "fre");
  EXPECT_FALSE(beside[1].alternative);
  // Untidy lists are not thinned, so both English rows remain.
  EXPECT_EQ(libraryRowsBesideFile({"eng"}, {track("eng", false), track("eng-2", false)}).size(), 2u);
}

TEST(CatalogueSubChoice, RemembersPerTitleAndDropsTheOldKey) {
  testing::ScopedEnv env;
  env.prefs.setString("bl:player:catalogueSubLang:v1", "eng");
  // The key without a title suffix is removed on load and its value is not carried over to title
  // 7.
  EXPECT_EQ(base::runUntil(CatalogueSubChoice::load(7)), std::nullopt);
  EXPECT_FALSE(env.prefs.containsKey("bl:player:catalogueSubLang:v1"));
  base::runUntil(CatalogueSubChoice::save(7, std::string("eng-2")));
  EXPECT_EQ(base::runUntil(CatalogueSubChoice::load(7)), "eng-2");
  // Saving no choice removes the title's entry instead of storing an empty value.
  base::runUntil(CatalogueSubChoice::save(7, std::nullopt));
  EXPECT_FALSE(env.prefs.containsKey("bl:player:catalogueSubLang:v1:7"));
}

// Lays out one readable subtitle and several files that must be refused, either for their content
// or for where they really lie.
class KeptCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    gchar* made = g_dir_make_tmp("kept-XXXXXX", nullptr);
    // GLib allocated this string, so it is copied before g_free releases it.
    root = made;
    g_free(made);
    folder = root + "/download-subtitles";
    g_mkdir_with_parents(folder.c_str(), 0700);
    // The byte order mark before WEBVTT is deliberate: a.vtt must be accepted with it.
    write(folder + "/a.vtt", "\xEF\xBB\xBFWEBVTT\n\n00:01.000 --> 00:02.000\nHi\n");
    write(folder + "/b.vtt", "not vtt");
    write(root + "/outside.vtt", "WEBVTT\n");
    g_mkdir_with_parents((folder + "/nested").c_str(), 0700);
    write(folder + "/nested/c.vtt", "WEBVTT\n");
    // The link's own path lies in the folder but its target does not, so checking the path text
    // alone would let it through.
    symlink((root + "/outside.vtt").c_str(), (folder + "/link.vtt").c_str());
    std::string dir = folder;
    folderFill = playbackEnv().supportDir.fill([dir](std::string name) -> base::Task<std::optional<std::string>> {
      EXPECT_EQ(name, "download-subtitles");
      co_return dir;
    });
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + root + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before a test reads it.
  static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  testing::ScopedEnv env;
  std::string root, folder;
  base::Subscription folderFill;
};

// b.vtt fails on its content, while the others are outside the folder, reached through "..", one
// level too deep, linked from elsewhere or missing. The last check shows that a refused "file:"
// key does not fall back to asking the service.
TEST_F(KeptCopies, OnlyFilesReallyInsideTheFolderAreRead) {
  auto read = [&](std::string key) { return base::runUntil(fetchCatalogueSubVtt(1, key, std::nullopt)); };
  EXPECT_TRUE(read("file:" + folder + "/a.vtt"));
  EXPECT_EQ(read("file:" + folder + "/b.vtt"), std::nullopt);
  EXPECT_EQ(read("file:" + root + "/outside.vtt"), std::nullopt);
  EXPECT_EQ(read("file:" + folder + "/../outside.vtt"), std::nullopt);
  EXPECT_EQ(read("file:" + folder + "/nested/c.vtt"), std::nullopt);
  EXPECT_EQ(read("file:" + folder + "/link.vtt"), std::nullopt);
  EXPECT_EQ(read("file:" + folder + "/missing.vtt"), std::nullopt);
  EXPECT_TRUE(env.svc.requests().empty());
}

TEST(CatalogueSubVtt, ServiceFileMustBeWebVtt) {
  testing::ScopedEnv env;
  env.svc.on("GET", "/svc/api/premium/stream/3/catalogue-subs/file").body("  WEBVTT\n");
  // Leading blanks before WEBVTT are tolerated, and the text comes back exactly as sent, blanks
  // included.
  EXPECT_EQ(base::runUntil(fetchCatalogueSubVtt(3, "good", FileRef{12, 57})), "  WEBVTT\n");
  EXPECT_EQ(env.calls("GET", "/api/premium/stream/3/catalogue-subs/file").at(0).params,
            (testing::Query{{"path", "good"}, {"c", "12"}, {"m", "57"}}));
  env.svc.on("GET", "/svc/api/premium/stream/4/catalogue-subs/file").body("<html>", "text/html");
  EXPECT_EQ(base::runUntil(fetchCatalogueSubVtt(4, "bad", std::nullopt)), std::nullopt);
}

}  // namespace
}  // namespace bl
