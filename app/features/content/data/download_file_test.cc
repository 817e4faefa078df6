/*
 * Checks the name readers, the file and folder records and the ranking, mostly with tables whose
 * rows pair an input with its expected results. The builders apiFile and release set both post
 * ids, so files are equally deliverable unless a test removes one. Ranking tests compare the order
 * of names, then flags, sizes or ids where the names are equal. The last test replays the files in
 * the BL_NAME_CORPUS directory through releaseNameBreaks.
 */
#include "features/content/data/download_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/api/api_file.h"
#include "features/content/data/download_file_checks.h"
#include "features/player/data/stream_option.h"

namespace bl {
namespace {

// The row with outer blanks shows why trimming comes first: the extension pattern is anchored at
// the end, so a trailing space would hide ".mkv" and, with it, the group before it.
TEST(ReleaseBody, CutsAfterTheFirstYearOrResolution) {
  struct Case {
    const char* name;
    const char* body;
    bool marker;
  };
  // "Hindi-Rip" keeps its last word although it has the shape of a group, because nonGroupWords
  // holds it. "screener" is not held there: only the "web-" in front saves it, and after "x264-"
  // it is cut as a group.
  const Case cases[] = {
      {"Film.2019.1080p.WEB-DL.x265-Pahe.mkv", ".1080p.web-dl.x265", true},
      {"  Film.1080p.BluRay.x264-NoirCut.mkv ", ".bluray.x264", true},
      {"Film.2019.1080p.WEB-DL.mkv", ".1080p.web-dl", true},  // "dl" is a tag, not a group
      {"Film.2019.1080p.Blu-Ray", ".1080p.blu-ray", true},
      {"Some Movie Hindi-Rip.avi", "some movie hindi-rip", false},
      {"Film 2020 1080p web-screener", " 1080p web-screener", true},  // a hyphenated source, not a group
      {"Film 2020 1080p x264-screener", " 1080p x264", true},
      {"Show 4K HDR.mkv", " hdr", true},
      {"Show.S01E01.mkv", "show.s01e01", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    auto [body, found] = releaseBodyCut(c.name);
    EXPECT_EQ(body, c.body) << c.name;
    // Without a marker the body is the whole name, so this flag is the only sign that title words
    // may still be in it.
    EXPECT_EQ(found, c.marker) << c.name;
  }
}

// Runs five readers over each name, so a change to a shared step such as releaseBodyCut shows up
// in all of them at once.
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
  // The HDCAM row reads as a cam, grade 3, and names no source family, hence source rank 4. The
  // WEBRip row also passes "web" as its source, so the text matches both web patterns; it gets 2
  // because the rip is tested first. "low" sets the grade in any letter case but says nothing
  // about the source family.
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
    // A null entry must become nullopt, since building a string_view from a null pointer is
    // undefined behaviour.
    std::optional<std::string_view> source;
    if (c.source) source = c.source;
    EXPECT_EQ(releaseGrade(c.name, source), c.grade) << c.name;
    EXPECT_EQ(isHdrRelease(c.name), c.hdr) << c.name;
    EXPECT_EQ(editionNameRank(c.name), c.edition) << c.name;
    EXPECT_EQ(releaseSourceRank(c.name, source), c.sourceRank) << c.name;
    EXPECT_EQ(decodeBurdenRank(c.name), c.burden) << c.name;
  }
  // The flag alone forces grade 3, although nothing in the name points to a low-trust copy.
  EXPECT_EQ(releaseGrade("Film.2019.1080p.BluRay.mkv", std::nullopt, true), 3);
}

// A release hash in brackets holding "720" makes a 2160p name read as 720p:
// the 720 test comes first by design, and the ranking keeps that order.
TEST(ReleaseNames, HashInBracketsOfA2160pName) {
  const char* name = "[Group] Show - 01 [2160p][8E720C1D].mkv";
  EXPECT_EQ(parseResolution(name), "720p");
  EXPECT_EQ(resolutionHeight(parseResolution(name)), 720);
  // The name ends in a bracket once the extension is gone, so no group is read from it.
  EXPECT_EQ(parseEncoder(name), std::nullopt);
  auto [body, found] = releaseBodyCut(name);
  EXPECT_TRUE(found);
  // The marker pattern wants word boundaries around a height. The 720 inside the hash has none, so
  // the cut falls after "2160p", unlike in parseResolution.
  EXPECT_EQ(body, "][8e720c1d]");
}

// In the first pair the second terms, 1 and 2, decide and the extra 5 is never read. When the
// common part is equal, the longer list is neither better nor worse, and an empty list ties with
// any other.
TEST(CompareRankTerms, CommonLengthDecides) {
  EXPECT_LT(compareRankTerms({0, 1, 5}, {0, 2}), 0);
  EXPECT_GT(compareRankTerms({1}, {0, 9}), 0);
  EXPECT_EQ(compareRankTerms({3, 4}, {3, 4, 1}), 0);
  EXPECT_EQ(compareRankTerms({}, {1}), 0);
}

ApiFile apiFile(std::string name, std::string resolution = "1080p") {
  ApiFile f;
  f.id = 7;
  f.fileName = std::move(name);
  f.resolutionLabel = std::move(resolution);
  // Exactly 1.5 times 1024 cubed, so the size text has no rounding in it.
  f.fileSizeBytes = 1'610'612'736;
  f.channelId = -1001;
  f.messageId = 42;
  return f;
}

// Fills nearly every field that makes a tag, then reduces the input step by step to see what stays
// unset.
TEST(DownloadFileFromApi, TagsInTheirOrderAndLanguages) {
  ApiFile f = apiFile("Film.2019.1080p.BluRay.x265.10bit-GRP.mkv");
  f.source = "BluRay";
  f.forTv = true;
  f.isHdr = true;
  f.engSubtitle = true;
  // The encoder says x264 while the name says x265, so both tags are expected, in the order
  // releaseTags tries them rather than the order of the name.
  f.encoderName = "x264 by GRP";
  f.languages = {"english", "hindi"};
  // Must be ignored, because the languages list is not empty.
  f.language = "multi";
  DownloadFile d = DownloadFile::fromApiFile(f, "https://t.me/c/1/42");
  EXPECT_EQ(d.labels, (std::vector<std::string>{"BluRay", "For TV", "x264", "x265", "HDR", "Subtitle"}));
  EXPECT_EQ(d.language, "english");
  EXPECT_EQ(d.languages, (std::vector<std::string>{"english", "hindi"}));
  EXPECT_EQ(d.languageCode, "EN");
  EXPECT_FALSE(d.lowTrust);
  EXPECT_EQ(d.downloadUrl, "https://t.me/c/1/42");
  EXPECT_EQ(d.sizeLabel(), "1.50 GB");

  // A hyphenated blu-ray source is no tag, yet still ranks as a disc.
  ApiFile plain = apiFile("Film.2019.1080p.mkv");
  plain.source = "Blu-Ray";
  plain.language = "amharic";
  DownloadFile p = DownloadFile::fromApiFile(plain, std::nullopt);
  EXPECT_TRUE(p.labels.empty());
  EXPECT_EQ(releaseSourceRank(p.fileName, p.source), 0);
  EXPECT_EQ(p.languages, std::vector<std::string>{"amharic"});
  // The single field fills only the languages list; the main language and its code come from a
  // non-empty list alone.
  EXPECT_EQ(p.language, std::nullopt);
  EXPECT_EQ(p.languageCode, std::nullopt);

  ApiFile bare = apiFile("x");
  // Mixed case, because the source is upper-cased before it is compared with "LOW".
  bare.source = "lOw";
  // One character of three UTF-8 bytes. A cut after two bytes would leave broken text; counting
  // characters returns it whole.
  bare.languages = {"\u12a0"};
  DownloadFile b = DownloadFile::fromApiFile(bare, std::nullopt);
  EXPECT_TRUE(b.lowTrust);
  EXPECT_EQ(b.languageCode, "\u12a0");
  // With neither a list nor a single language, the result has no languages at all.
  bare.languages = {};
  EXPECT_TRUE(DownloadFile::fromApiFile(bare, std::nullopt).languages.empty());
}

// The steps build on one file, so their order matters: one id is not enough, an empty link does
// not count, a link works with an incomplete post, and a complete post works without a link.
TEST(DownloadFileFromApi, DeliverableThroughItsPostOrItsLink) {
  DownloadFile f;
  EXPECT_FALSE(f.deliverable());
  f.channelId = 1;
  EXPECT_FALSE(f.deliverable());
  f.downloadUrl = "";
  EXPECT_FALSE(f.deliverable());
  f.downloadUrl = "https://t.me/x/1";
  EXPECT_TRUE(f.deliverable());
  f.downloadUrl.reset();
  f.messageId = 2;
  EXPECT_TRUE(f.deliverable());
}

TEST(DownloadSizes, FileAndFolderTexts) {
  DownloadFile f;
  EXPECT_EQ(f.sizeLabel(), "0.00 B");
  // The last size before the first division.
  f.sizeBytes = 1023;
  EXPECT_EQ(f.sizeLabel(), "1023.00 B");
  // Four divisions turn 5 times 1024 to the fifth into 5120, and there the units end.
  f.sizeBytes = 5LL << 50;  // past TB stays in TB
  EXPECT_EQ(f.sizeLabel(), "5120.00 TB");

  DownloadNode n;
  EXPECT_EQ(n.subtitle(), std::nullopt);
  // A known size of zero is treated like an unknown one, so the subtitle below shows the count
  // alone.
  n.totalBytes = 0;
  EXPECT_EQ(n.sizeLabel(), std::nullopt);
  n.fileCount = 1;
  EXPECT_EQ(n.subtitle(), "1 file");
  n.fileCount = 12;
  // About 3.4 times 1024 cubed, shown with one decimal for folders.
  n.totalBytes = 3'650'722'201;
  EXPECT_EQ(n.subtitle(), "12 files · 3.4 GB");
  // A count of zero drops out together with its separator.
  n.fileCount = 0;
  EXPECT_EQ(n.subtitle(), "3.4 GB");
}

// The defaults are equal for all files, so two releases differ only in what their names say unless
// a test passes more.
DownloadFile release(std::string name, std::string resolution = "1080p", std::int64_t size = 2'000'000'000) {
  DownloadFile f;
  f.fileName = std::move(name);
  f.resolutionLabel = std::move(resolution);
  f.sizeBytes = size;
  f.channelId = 1;
  f.messageId = 2;
  return f;
}

// Files that share a name look the same here, so such cases need a further check on a flag or
// size.
std::vector<std::string> namesOf(const std::vector<DownloadFile>& files) {
  std::vector<std::string> out;
  for (const auto& f : files) out.push_back(f.fileName);
  return out;
}

// Each case lists its files in one order and the expected names in another or the same, and is
// built so that the term under test decides.
TEST(RankedForDownload, BestFirstAcrossTheTerms) {
  struct Case {
    const char* what;
    std::vector<DownloadFile> files;
    std::vector<std::string> order;
  };
  DownloadFile linkless = release("Film.2019.1080p.BluRay.x264-GRP.mkv");
  // Without this id and with no link the file is not deliverable, and that outranks its better
  // name.
  linkless.messageId.reset();
  DownloadFile lowTrust = release("Film.2019.1080p.BluRay.x264-GRP.mkv");
  // A different group name, so that the expected order can tell this file from the others.
  lowTrust.fileName = "Film.2019.1080p.BluRay.x264-Other.mkv";
  lowTrust.lowTrust = true;
  DownloadFile subbed = release("Film.2019.1080p.WEB-DL.x264.mkv");
  subbed.engSubtitle = true;
  // The size of 1 would put this file first if size counted before HDR. The subtitled file is the
  // largest of the three and still has to lead.
  DownloadFile hdrFlag = release("Film.2019.1080p.WEB-DL.x264.mkv", "1080p", 1);
  hdrFlag.isHdr = true;
  // The PSA row wins on the small-encode term, which stands before the source term, although
  // WEBRip ranks 2 and BluRay 0. The remux loses on its grade of 2 before its better source is
  // looked at. In the last case the extended cut is the largest file, 9 against 3 and 2, yet leads
  // because the edition term comes before size.
  const Case cases[] = {
      {"a disc encode over a cam of the same quality",
       {release("Film.2019.1080p.HDCAM.x264-GRP.mkv"), release("Film.2019.1080p.BluRay.x264-GRP.mkv")},
       {"Film.2019.1080p.BluRay.x264-GRP.mkv", "Film.2019.1080p.HDCAM.x264-GRP.mkv"}},
      {"a deliverable file before any that is not, whatever its name",
       {linkless, release("Film.2019.480p.HDTV.XviD.avi", "480p")},
       {"Film.2019.480p.HDTV.XviD.avi", "Film.2019.1080p.BluRay.x264-GRP.mkv"}},
      {"a low-trust source grades like a cam",
       {lowTrust, release("Film.2019.720p.WEBRip.x264.mkv", "720p")},
       {"Film.2019.720p.WEBRip.x264.mkv", "Film.2019.1080p.BluRay.x264-Other.mkv"}},
      {"a small group encode before the source",
       {release("Film.2019.1080p.BluRay.x264-GRP.mkv"), release("Film.2019.1080p.WEBRip.x265-PSA.mkv")},
       {"Film.2019.1080p.WEBRip.x265-PSA.mkv", "Film.2019.1080p.BluRay.x264-GRP.mkv"}},
      {"a remux after an encode",
       {release("Film.2019.1080p.BluRay.REMUX.AVC-GRP.mkv"), release("Film.2019.1080p.WEB-DL.x264-GRP.mkv")},
       {"Film.2019.1080p.WEB-DL.x264-GRP.mkv", "Film.2019.1080p.BluRay.REMUX.AVC-GRP.mkv"}},
      {"1080p, then 720p, then 2160p, then 480p; the name stands in for a missing label",
       {release("Film.2019.480p.WEB-DL.x264.mkv", "480p"), release("Film.2019.2160p.WEB-DL.x264.mkv", "4K"),
        release("Film.2019.720p.WEB-DL.x264.mkv", "720p"), release("Film.2019.1080p.WEB-DL.x264.mkv", "")},
       {"Film.2019.1080p.WEB-DL.x264.mkv", "Film.2019.720p.WEB-DL.x264.mkv", "Film.2019.2160p.WEB-DL.x264.mkv",
        "Film.2019.480p.WEB-DL.x264.mkv"}},
      {"h264, then hevc, then an unknown codec",
       {release("Film.2019.1080p.WEB-DL.mkv"), release("Film.2019.1080p.WEB-DL.HEVC.mkv"),
        release("Film.2019.1080p.WEB-DL.H264.mkv")},
       {"Film.2019.1080p.WEB-DL.H264.mkv", "Film.2019.1080p.WEB-DL.HEVC.mkv", "Film.2019.1080p.WEB-DL.mkv"}},
      {"English subtitles, then SDR before HDR",
       {hdrFlag, release("Film.2019.1080p.WEB-DL.x264.mkv", "1080p", 5), subbed},
       {"Film.2019.1080p.WEB-DL.x264.mkv", "Film.2019.1080p.WEB-DL.x264.mkv", "Film.2019.1080p.WEB-DL.x264.mkv"}},
      {"the longer cut by name, then the smaller file",
       {release("Film.2019.1080p.WEB-DL.x264.mkv", "1080p", 3), release("Film.2019.1080p.WEB-DL.x264.mkv", "1080p", 2),
        release("Film.2019.Extended.1080p.WEB-DL.x264.mkv", "1080p", 9)},
       {"Film.2019.Extended.1080p.WEB-DL.x264.mkv", "Film.2019.1080p.WEB-DL.x264.mkv",
        "Film.2019.1080p.WEB-DL.x264.mkv"}},
  };
  // No title running time is given, so the running-time term is 1 for every file and cannot affect
  // these orders.
  for (const auto& c : cases) {
    EXPECT_EQ(namesOf(rankedForDownload(c.files, std::nullopt)), c.order) << c.what;
  }
  // Ties within a case: subtitles first, HDR last; the smaller of two equal names first.
  auto subs = rankedForDownload(cases[7].files, std::nullopt);
  // cases[7] and cases[8] are picked by position, so a row inserted above them means changing
  // these indexes.
  EXPECT_TRUE(subs[0].engSubtitle);
  EXPECT_TRUE(subs[2].isHdr);
  // Position 1, because the extended cut holds position 0.
  EXPECT_EQ(rankedForDownload(cases[8].files, std::nullopt)[1].sizeBytes, 2);
}

// The longer the cut, the larger its file, and the input starts with the shortest: neither size
// nor input order could produce the expected result.
TEST(RankedForDownload, RunningTimeAndInputOrder) {
  DownloadFile cut = release("Film.2019.1080p.WEB-DL.x264.mkv", "1080p", 9);
  // 7800 s against 7200 s is 1.08 times and 600 s longer, rank 0.
  cut.duration = 130 * 60;
  DownloadFile theatrical = release("Film.2019.1080p.WEB-DL.x264.mkv", "1080p", 5);
  theatrical.duration = 120 * 60;
  DownloadFile shortened = release("Film.2019.1080p.WEB-DL.x264.mkv", "1080p", 1);
  // 5400 s is under 0.85 times 7200 s, which is 6120 s, and 1800 s shorter, rank 2.
  shortened.duration = 90 * 60;
  auto ranked = rankedForDownload({shortened, theatrical, cut}, 120);
  EXPECT_EQ(ranked[0].duration, cut.duration);
  EXPECT_EQ(ranked[1].duration, theatrical.duration);
  EXPECT_EQ(ranked[2].duration, shortened.duration);
  // Without the title's running time only the size tells them apart.
  EXPECT_EQ(rankedForDownload({cut, theatrical, shortened}, std::nullopt)[0].sizeBytes, 1);
  // A title running time of 0 counts as missing, so the third term is the neutral 1.
  EXPECT_EQ(downloadRankTerms(cut, 0, 0)[2], 1);

  DownloadFile a = release("Same.Name.2019.720p.mkv", "720p");
  // The copies differ only in id, which is not a rank term, so the input position has to decide.
  // Ranking both orders shows that neither id is preferred.
  DownloadFile b = a;
  a.id = 1;
  b.id = 2;
  auto kept = rankedForDownload({a, b}, std::nullopt);
  EXPECT_EQ(kept[0].id, 1);
  EXPECT_EQ(rankedForDownload({b, a}, std::nullopt)[0].id, 2);
  // An empty list gives an empty result, even with a running time.
  EXPECT_TRUE(rankedForDownload({}, 100).empty());
}

// Tries both sides of the limits, where the ratio and the margin in seconds must hold together.
TEST(RuntimeFitRank, LimitsAndTheNameWithoutRunningTimes) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> seconds;
    std::optional<std::int64_t> minutes;
    int rank;
  };
  // For 30 minutes, 0.85 times is 1530 s: 1500 s is below it, 1560 s is not. The Uncut rows show
  // when the name is asked: with 0 seconds or no title time it gives 0, but 6000 s against 100
  // minutes fits exactly and gives 1.
  const Case cases[] = {
      {"Film.2019.1080p.mkv", 6300, 100, 0},  // 1.05 times and 300 s longer
      {"Film.2019.1080p.mkv", 6239, 100, 1},  // just under 1.05 times
      {"Film.2019.1080p.mkv", 5100, 100, 2},  // 0.85 times and 900 s shorter
      {"Film.2019.1080p.mkv", 1500, 30, 2},   // 0.83 times and just 300 s shorter
      {"Film.2019.1080p.mkv", 1560, 30, 1},   // not 0.85 times
      {"Film.2019.1080p.mkv", 700, 10, 1},    // 1.17 times but under 240 s longer
      {"Film.2019.1080p.mkv", 0, 100, 1},
      {"Film.2019.Uncut.1080p.mkv", 0, 100, 0},
      {"Film.2019.Uncut.1080p.mkv", 7200, std::nullopt, 0},
      {"Film.2019.Uncut.1080p.mkv", 6000, 100, 1},
  };
  for (const auto& c : cases) {
    // The names repeat across rows, so the seconds are printed as well; -1 would mean none were
    // given.
    EXPECT_EQ(runtimeFitRank(c.name, c.seconds, c.minutes), c.rank) << c.name << " " << c.seconds.value_or(-1);
  }
}

// The fuzz target's corpus, replayed with its checks.
TEST(ReleaseNames, FuzzCorpusHolds) {
  // Counted so that an empty directory fails the test instead of passing without a single check.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(BL_NAME_CORPUS)) {
    // Binary mode keeps the bytes as they are, without any newline translation.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(releaseNameBreaks(text.str()), "") << entry.path();
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace bl
