// The release picker's choices: copy labels, season groups, and the steps a
// film or a series offers with their defaults.
#include "features/content/data/release_picker.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

// The id also serves as the message id, and the channel is fixed, so files with different ids get
// different releaseFileKey values. Each file has a post until a test resets messageId.
DownloadFile film(std::int64_t id, std::string name, std::string quality, std::vector<std::string> langs,
                  std::int64_t size = 1000) {
  DownloadFile f;
  f.id = id;
  f.fileName = std::move(name);
  f.resolutionLabel = std::move(quality);
  f.languages = std::move(langs);
  f.sizeBytes = size;
  f.channelId = 7;
  f.messageId = id;
  return f;
}

// The folder node is what keeps a row in seasonGroupsOf; the test below builds its "Season 3" row
// by hand because it needs one without a node.
DownloadSeason row(std::string label, std::string node) {
  return {.label = std::move(label), .url = "", .node = DownloadNode{.buttonId = std::move(node), .label = "folder"}};
}

// Brackets leave plain spaces, while "_" and "|" between words turn into " · ", so "WEB_DL |
// 1080p" yields three parts.
TEST(ReleasePicker, CopyLabelsLoseTheSeasonMarkBracketsAndSeparators) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Season 1 (720p) [x265]", "720p x265"},
      {"S02 - WEB_DL | 1080p", "WEB · DL · 1080p"},
      {"saison 3", "saison 3"},  // nothing left: the label as it was
      {"Season 1 / Dubbed", "Dubbed"},
  };
  for (const auto& [label, want] : cases) EXPECT_EQ(copyLabelOf(label), want) << label;
}

// Five rows become three groups: "saison 2" and "Season 02" share the number 2, and "Season 3" has
// a url but no folder. The rows come unsorted, with "Specials" first, so the order checked comes
// from the grouping.
TEST(ReleasePicker, SeasonRowsGroupByNumberWithNamedGroupsLastAndRowsWithoutAFolderLeftOut) {
  std::vector<DownloadSeason> rows = {row("Specials", "x"),
                                      row("saison 2", "b"),
                                      row("Season 02", "a"),
                                      row("S1", "c"),
                                      {.label = "Season 3", .url = "https://t.me/s3"}};
  auto groups = seasonGroupsOf(rows);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].label, "Season 1");
  EXPECT_EQ(groups[1].label, "Season 2");
  EXPECT_EQ(groups[1].seasons.size(), 2u);
  EXPECT_EQ(groups[2].label, "Specials");
}

TEST(ReleasePicker, AFilmOffersOnlyTheStepsWithARealChoiceAndTheBestCopyFirst) {
  ReleasePicker one;
  one.setFiles({film(1, "A.2020.1080p.HDCAM.mkv", "1080p", {"English"}),
                film(2, "A.2020.1080p.BluRay.x264-GRP.mkv", "1080p", {"English"})});
  EXPECT_EQ(one.steps(), std::vector<ReleaseStep>{ReleaseStep::file});
  // Both files have the helper's default size, so size can't be what puts the second one ahead.
  EXPECT_EQ(one.file()->id, 2);

  ReleasePicker many;
  many.setFiles({film(1, "A.720p.mkv", "720p", {"English"}), film(2, "A.1080p.mkv", "1080p", {"Hindi"}),
                 film(3, "A.1080p.b.mkv", "1080p", {"English"}), film(4, "A.1080p.c.mkv", "1080p", {" und "}),
                 film(5, "A.1080p.d.mkv", "1080p", {"english"})});
  // The default is not the head of qualities(), which lists 1080p first. 720p holds a single file,
  // so the audio step is missing until the quality changes.
  EXPECT_EQ(many.quality(), "720p");
  EXPECT_EQ(many.qualities(), (std::vector<std::string>{"1080p", "720p"}));
  EXPECT_EQ(many.steps(), (std::vector<ReleaseStep>{ReleaseStep::quality, ReleaseStep::file}));
  many.chooseQuality("1080p");
  // Letter case counts; undetermined reads "Not stated".
  auto audios = many.audiosAt(many.quality());
  // Four files give four audios: "Hindi", "English", "Not stated" (from " und ") and "english".
  EXPECT_EQ(audios.size(), 4u);
  EXPECT_NE(std::find(audios.begin(), audios.end(), "Not stated"), audios.end());
  EXPECT_EQ(many.steps().size(), 3u);
  many.chooseAudio("Hindi");
  ASSERT_EQ(many.copies().size(), 1u);
  EXPECT_EQ(many.file()->id, 2);

  ReleasePicker none;
  DownloadFile postless = film(1, "A.mkv", "720p", {});
  postless.messageId.reset();
  none.setFiles({postless});
  EXPECT_TRUE(none.empty());
  // The file step stays even with no files left, so empty() is what tells that there is nothing to
  // pick.
  EXPECT_EQ(none.steps(), std::vector<ReleaseStep>{ReleaseStep::file});
}

TEST(ReleasePicker, ASeasonFolderWithThreeCopiesPicks720AndEpisodesOnTheDeviceStartUnticked) {
  ReleasePicker p;
  p.setSeries(true);
  p.setSeasons({row("Season 1", "s1")});
  auto wanted = p.pickGroup(p.groups().front());
  ASSERT_EQ(wanted.size(), 1u);
  // With loading on, the copy step is offered before the folder's copies are known.
  p.setCopiesLoading(true);
  EXPECT_EQ(p.steps(), (std::vector<ReleaseStep>{ReleaseStep::copy, ReleaseStep::episodes}));
  p.setStep(ReleaseStep::copy);
  // The key must be the buttonId of the season row's folder, here "s1", for the children to become
  // its copies.
  p.setChildren("s1", {{.buttonId = "a", .label = "1080p"},
                       {.buttonId = "b", .label = "Season 1 [720p]"},
                       {.buttonId = "c", .label = "480p"}});
  p.copiesLoaded();
  ASSERT_EQ(p.copyOptions().size(), 3u);
  EXPECT_EQ(p.copy()->label, "720p");
  // Three copies keep the copy step alive, so the picker stays on it and answers false.
  EXPECT_FALSE(p.settleStep());

  DownloadFile e1 = film(1, "S.S01E01.mkv", "", {}), e2 = film(2, "S.S01E02.mkv", "", {}),
               e3 = film(3, "S.S01E03.mkv", "", {});
  p.setEpisodes({e1, e2, e3}, {releaseFileKey(e1)}, {releaseFileKey(e2)});
  EXPECT_EQ(p.chosenEpisodes().size(), 1u);
  // One tick of three counts as all, because e1 is owned and e2 is downloading, which leaves e3 as
  // the only selectable file.
  EXPECT_TRUE(p.allSelected());
  p.selectNone();
  EXPECT_FALSE(p.allSelected());
  p.selectAll();
  EXPECT_EQ(p.pickedCount(), 1u);  // the free files only
  p.toggle(e1);                    // an owned file ticked by hand counts
  EXPECT_EQ(p.chosenEpisodes().size(), 2u);
}

// Units change at 1024: 1023 stays in bytes, 1536 / 1024 gives 1.5 KB, and 150 MB is past the
// limit for a decimal.
TEST(ReleasePicker, SizesHaveOneDecimalBelowAHundred) {
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "0 B"}, {1023, "1023 B"}, {1536, "1.5 KB"}, {150LL * 1024 * 1024, "150 MB"}};
  for (const auto& [bytes, want] : cases) EXPECT_EQ(pickerSizeText(bytes), want) << bytes;
}

}  // namespace
}  // namespace bl
