/*
 * Exercises DownloadSheetFilters and its free helpers on small hand-made listings, most of them
 * the five films of filmListing(). The tests toggle filters in sequence on one object, so each
 * expectation depends on the choices made before it. idsOf() and chips() reduce the answers to ids
 * and label-count pairs, which makes both order and content part of each comparison.
 */
#include "features/content/data/download_sheet_filters.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

DownloadFile file(std::int64_t id, std::string name, std::string quality,
                  std::vector<std::string> languages = {"English"}, std::vector<std::string> labels = {},
                  std::int64_t size = 1'000'000'000) {
  DownloadFile f;
  f.id = id;
  f.fileName = std::move(name);
  f.resolutionLabel = std::move(quality);
  f.languages = std::move(languages);
  f.labels = std::move(labels);
  f.sizeBytes = size;
  f.downloadUrl = "https://t.me/films/" + std::to_string(id);
  return f;
}

std::vector<std::int64_t> idsOf(const std::vector<DownloadFile>& files) {
  std::vector<std::int64_t> ids;
  for (const auto& f : files) ids.push_back(f.id);
  return ids;
}

std::vector<std::pair<std::string, int>> chips(const std::vector<ChipOption>& options) {
  std::vector<std::pair<std::string, int>> out;
  for (const auto& o : options) out.emplace_back(o.label, o.count);
  return out;
}

// The service's order puts the cam first.
std::vector<DownloadFile> filmListing() {
  // English is on files 1, 2 and 3, Hindi on 2, 4 and 5, and 720p on 1 and 3. The expected counts
  // below follow from this, so a changed row shifts several tests.
  return {
      file(1, "Some.Film.2023.720p.HDCAM.x264-GRP.mkv", "720p", {"English"}, {"x264"}, 900'000'000),
      file(2, "Some.Film.2023.1080p.WEBRip.x265-PSA.mkv", "1080p", {"English", "Hindi"}, {"x265"}, 1'800'000'000),
      file(3, "Some.Film.2023.720p.BluRay.x264-GRP.mkv", "720p", {"English"}, {"BluRay", "x264"}, 1'100'000'000),
      file(4, "Some.Film.2023.480p.HDTV.x264.mkv", "480p", {"Hindi"}, {"x264"}, 400'000'000),
      file(5, "some.film.2023.2160p.WEB-DL.HDR.mkv", "2160p", {"Hindi"}, {"HDR"}, 9'000'000'000),
  };
}

TEST(DefaultQuality, SevenTwentyElseTheCommonestElseTheLower) {
  struct Case {
    std::vector<std::string> qualities;
    std::optional<std::string> opens;
  };
  // In the first case 720p wins although each label occurs once and 480p is lower. In the second
  // the counts tie at two and the lower height decides; in the third 4K leads by three to two.
  const Case cases[] = {
      {{"480p", "1080p", "720p"}, "720p"},
      {{"1080p", "2160p", "2160p", "1080p"}, "1080p"},
      {{"1080p", "4K", "4K", "1080p", "4K"}, "4K"},
      {{"", ""}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::vector<DownloadFile> files;
    for (const auto& q : c.qualities) files.push_back(file(static_cast<std::int64_t>(files.size()), "F.mkv", q));
    DownloadSheetFilters filters;
    filters.setFiles(files);
    EXPECT_EQ(filters.chosenQuality(), c.opens) << testing::PrintToString(c.qualities);
    if (!c.opens) {
      EXPECT_TRUE(filters.qualityOptions().empty());
    }
  }
  EXPECT_EQ(qualityHeight(" 4k "), 2160);
  EXPECT_EQ(qualityHeight("1080p"), 1080);
  EXPECT_EQ(qualityHeight("SD"), 0);
  // More digits than a 64-bit number holds: the height falls back to 0.
  EXPECT_EQ(qualityHeight("99999999999999999999999p"), 0);
}

TEST(DownloadSheetFilters, OpensOnOneQualityWithTheBestMarkAndTappingItAgainListsAll) {
  DownloadSheetFilters filters;
  filters.setFiles(filmListing());
  EXPECT_EQ(filters.chosenQuality(), "720p");
  EXPECT_EQ(idsOf(filters.filtered()), (std::vector<std::int64_t>{1, 3}));
  // Files 1 and 3 pass the default 720p, and the ranking puts 3 first although the listing has 1
  // before it.
  EXPECT_EQ(filters.bestId(std::nullopt), 3);  // the disc encode over the cam

  // Toggling the chosen quality clears it, and the empty answer stands for all qualities.
  EXPECT_EQ(filters.toggleQuality("720p"), std::nullopt);
  EXPECT_EQ(idsOf(filters.filtered()), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(filters.bestId(std::nullopt), 2);  // a small 1080p group encode leads the whole listing
  EXPECT_EQ(chips(filters.qualityOptions()),
            (std::vector<std::pair<std::string, int>>{{"480p", 1}, {"720p", 2}, {"1080p", 1}, {"2160p", 1}}));
  EXPECT_EQ(filters.toggleQuality("2160p"), "2160p");
  EXPECT_EQ(idsOf(filters.filtered()), std::vector<std::int64_t>{5});
}

TEST(DownloadSheetFilters, AudioChipsCountEachLanguageAndNarrowTheOthers) {
  DownloadSheetFilters filters;
  filters.setFiles(filmListing());
  const std::vector<std::pair<std::string, int>> audio = {{"English", 3}, {"Hindi", 3}};
  EXPECT_EQ(chips(filters.audioOptions()), audio);

  filters.toggleAudio("Hindi");
  // The audio chips ignore the audio choice, so choosing Hindi leaves both counts at 3.
  EXPECT_EQ(chips(filters.audioOptions()), audio);
  // The Hindi files are 2, 4 and 5, none of them in 720p, so that chip is gone although 720p is
  // still the chosen quality.
  EXPECT_EQ(chips(filters.qualityOptions()),
            (std::vector<std::pair<std::string, int>>{{"480p", 1}, {"1080p", 1}, {"2160p", 1}}));
  EXPECT_EQ(chips(filters.quickFilterOptions()),
            (std::vector<std::pair<std::string, int>>{{"x264", 1}, {"x265", 1}, {"HDR", 1}, {"Subtitle", 0}}));
  EXPECT_EQ(filters.filtered().size(), 0u);  // still on 720p
  EXPECT_EQ(filters.emptyText(true), "No files match your filters");
  filters.toggleAudio("Hindi");
  EXPECT_EQ(filters.filtered().size(), 2u);

  // English leads even when rarer.
  DownloadSheetFilters few;
  // The lower-case "english" checks that the language is found whatever its case; after it Tamil
  // with 3 files comes before Hindi with 2.
  few.setFiles({file(1, "a", "720p", {"Hindi"}), file(2, "b", "720p", {"Hindi"}), file(3, "c", "720p", {"english"}),
                file(4, "d", "720p", {"Tamil"}), file(5, "e", "720p", {"Tamil"}), file(6, "f", "720p", {"Tamil"})});
  EXPECT_EQ(chips(few.audioOptions()),
            (std::vector<std::pair<std::string, int>>{{"english", 1}, {"Tamil", 3}, {"Hindi", 2}}));
}

TEST(DownloadSheetFilters, AnEmptyQuickFilterCannotBeChosen) {
  DownloadSheetFilters filters;
  filters.setFiles(filmListing());
  auto quick = filters.quickFilterOptions();
  ASSERT_EQ(quick.back().label, "Subtitle");
  EXPECT_FALSE(quick.back().tappable);
  filters.toggleQuickFilter(quick.back());
  EXPECT_EQ(filters.chosenQuickFilter(), std::nullopt);
  EXPECT_EQ(filters.filtered().size(), 2u);

  ASSERT_EQ(quick.front().label, "BluRay");
  filters.toggleQuickFilter(quick.front());
  // File 3 is the one BluRay file and also 720p, so it passes the quick filter and the default
  // quality together.
  EXPECT_EQ(idsOf(filters.filtered()), std::vector<std::int64_t>{3});
  // Only file 3 counts while the quick filter is on, so Hindi has no chip.
  EXPECT_EQ(chips(filters.audioOptions()), (std::vector<std::pair<std::string, int>>{{"English", 1}}));
  // The chip was read before the filter was set; toggling compares labels only, so the older copy
  // still clears it.
  filters.toggleQuickFilter(quick.front());
  EXPECT_EQ(filters.chosenQuickFilter(), std::nullopt);

  // Nothing at all: only the always-offered subtitle chip, and the sheet's empty text.
  DownloadSheetFilters none;
  none.setFiles({});
  EXPECT_EQ(chips(none.quickFilterOptions()), (std::vector<std::pair<std::string, int>>{{"Subtitle", 0}}));
  EXPECT_EQ(none.bestId(std::nullopt), std::nullopt);
  // An empty listing gets the text for its delivery way, not the one about filters that match
  // nothing.
  EXPECT_EQ(none.emptyText(true), "Nothing for this title is on Telegram yet. Choose In the app instead.");
  EXPECT_EQ(none.emptyText(false), "Nothing to download for this title yet");
}

TEST(DownloadSheetFilters, SearchAndSort) {
  DownloadSheetFilters filters;
  filters.setFiles(filmListing());
  // Clears the default 720p, so that search and sort work on all five files.
  filters.toggleQuality("720p");
  // The text is trimmed and lowered to "rip", which only the WEBRip in file 2 contains.
  filters.setSearch("  RIP ");
  EXPECT_EQ(idsOf(filters.filtered()), (std::vector<std::int64_t>{2}));
  filters.setSearch("");

  struct Case {
    const char* key;
    const char* label;
    std::vector<std::int64_t> ids;
  };
  // By size the order runs 9.0, 1.8, 1.1, 0.9 and 0.4 GB. The unknown key "other" keeps the
  // listing's order and gets the label "Sort".
  const Case cases[] = {
      {"size", "Size", {5, 2, 3, 1, 4}},
      {"name", "Name", {2, 4, 3, 1, 5}},  // character codes: upper case first
      {"position", "Sort", {1, 2, 3, 4, 5}},
      {"other", "Sort", {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    filters.setSortKey(c.key);
    EXPECT_EQ(idsOf(filters.filtered()), c.ids) << c.key;
    EXPECT_EQ(sortLabel(c.key), c.label);
  }
}

}  // namespace
}  // namespace bl
