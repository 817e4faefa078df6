/*
 * Checks the release-name readers against tables of real-looking names, then replays the fuzz
 * corpus through the same releaseNameBreaks check that the fuzz target runs. Each table row feeds
 * one name to the functions under test, and the name is streamed into the failure text so that a
 * broken row can be found. Grading rows run one name through five functions, so a change to the
 * shared body cut can show up in several columns.
 */
#include "features/content/release_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "features/content/release_name_checks.h"
#include "features/player/data/stream_option.h"

namespace bl {
namespace {

TEST(ReleaseBody, CutsAfterTheFirstYearOrResolution) {
  struct Case {
    const char* name;
    const char* body;
    bool marker;
  };
  // In the first row 2019 is the marker, so 1080p stays in the body and "-Pahe" goes as the group.
  // In the second, 1080p itself is the marker and drops out. Without a marker the whole name is
  // kept, trimmed and lower-cased.
  const Case cases[] = {
      {"Film.2019.1080p.WEB-DL.x265-Pahe.mkv", ".1080p.web-dl.x265", true},
      {"  Film.1080p.BluRay.x264-NoirCut.mkv ", ".bluray.x264", true},
      {"Film.2019.1080p.WEB-DL.mkv", ".1080p.web-dl", true},  // "dl" is a tag, not a group
      {"Film.2019.1080p.Blu-Ray", ".1080p.blu-ray", true},
      {"Some Movie Hindi-Rip.avi", "some movie hindi-rip", false},
      {"Show 4K HDR.mkv", " hdr", true},
      {"Show.S01E01.mkv", "show.s01e01", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    auto [body, found] = releaseBodyCut(c.name);
    EXPECT_EQ(body, c.body) << c.name;
    EXPECT_EQ(found, c.marker) << c.name;
  }
}

TEST(ReleaseRanks, GradeHdrEditionSourceAndBurden) {
  struct Case {
    const char* name;
    const char* source;
    int grade;
    bool hdr;
    int edition;
    int sourceRank;
    int burden;
  };
  const Case cases[] = {
      {"Film.2019.1080p.BluRay.x264-GRP.mkv", nullptr, 0, false, 1, 0, 0},
      {"Film.2019.1080p.HDCAM.x264.mkv", nullptr, 3, false, 1, 4, 0},
      {"Film.2019.720p.TS.mkv", nullptr, 3, false, 1, 4, 0},
      {"Film.2019.2160p.UHD.BluRay.REMUX.HDR.HEVC.mkv", nullptr, 2, true, 1, 0, 0},
      {"Film.2019.1080p.WEB-DL.AV1.mkv", nullptr, 1, false, 1, 1, 1},
      {"Film.2019.1080p.WEBRip.10bit.x265.mkv", "web", 0, false, 1, 2, 1},
      {"Film.2019.Directors.Cut.1080p.HDTV.mkv", nullptr, 0, false, 0, 3, 0},
      {"Film.2019.1080p.Dolby.Vision.Extended.WEB.mkv", nullptr, 0, true, 0, 1, 0},
      {"Film.1080p.mkv", "low", 3, false, 1, 4, 0},
      {"Film.1080p.mkv", "BluRay", 0, false, 1, 0, 0},
      // Words before the year are the title: they count for nothing.
      {"Cam.Girl.2019.1080p.WEB-DL.mkv", nullptr, 0, false, 1, 1, 0},
  };
  for (const auto& c : cases) {
    // A null source has to become nullopt here, because building a string_view from a null pointer
    // is undefined.
    std::optional<std::string_view> source;
    if (c.source) source = c.source;
    EXPECT_EQ(releaseGrade(c.name, source), c.grade) << c.name;
    EXPECT_EQ(isHdrRelease(c.name), c.hdr) << c.name;
    EXPECT_EQ(editionNameRank(c.name), c.edition) << c.name;
    EXPECT_EQ(releaseSourceRank(c.name, source), c.sourceRank) << c.name;
    EXPECT_EQ(decodeBurdenRank(c.name), c.burden) << c.name;
  }
  // The low-trust flag alone lifts a name that would grade 0 to 3.
  EXPECT_EQ(releaseGrade("Film.2019.1080p.BluRay.mkv", std::nullopt, true), 3);
}

// A release hash in brackets holding "720" makes a 2160p name read as 720p:
// the 720 test comes first by design, and the ranking keeps that order.
TEST(ReleaseNames, HashInBracketsOfA2160pName) {
  const char* name = "[Group] Show - 01 [2160p][8E720C1D].mkv";
  EXPECT_EQ(parseResolution(name), "720p");
  EXPECT_EQ(resolutionHeight(parseResolution(name)), 720);
  EXPECT_EQ(parseEncoder(name), std::nullopt);
  // The body is cut after 2160p, the first marker, although parseResolution settles on the 720
  // inside the hash.
  auto [body, found] = releaseBodyCut(name);
  EXPECT_TRUE(found);
  EXPECT_EQ(body, "][8e720c1d]");
}

TEST(CompareRankTerms, CommonLengthDecides) {
  // The first terms tie and 1 against 2 decides, so the trailing 5 has no say.
  EXPECT_LT(compareRankTerms({0, 1, 5}, {0, 2}), 0);
  EXPECT_GT(compareRankTerms({1}, {0, 9}), 0);
  EXPECT_EQ(compareRankTerms({3, 4}, {3, 4, 1}), 0);
  EXPECT_EQ(compareRankTerms({}, {1}), 0);
}

// The fuzz target's corpus, replayed with its checks.
TEST(ReleaseNames, FuzzCorpusHolds) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(BL_NAME_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(releaseNameBreaks(text.str()), "") << entry.path();
    ++files;
  }
  // Without this count an empty corpus directory would pass with nothing checked.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace bl
