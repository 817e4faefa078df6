// The added subtitles on a real libmpv player with the bars clip: a library
// track that replaces an added file retires the file's row, the next file gets
// the added file again without its old row id, and a pick of another track
// forgets it.
#include "features/player/screen/added_subtitles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "features/player/screen/screen_test_host.h"
#include "testing/media/media.h"

namespace bl::testing {
namespace {

using platform::video::SubtitleTrack;

class AddedSubtitlesTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    platform::video::OpenOptions at{.play = false};
    base::runUntil(screen->main->open(testing_media::barsClip(), at), 30'000);
    ASSERT_TRUE(base::runUntil([&] { return !screen->main->state().tracks.subtitle.empty(); }))
        << "the clip's own subtitle was not listed";
  }
  std::optional<std::string> added(SubtitleTrack track, SubtitleAddOptions options = {}) {
    auto adding = screen->subtitles.add(std::move(track), std::move(options));
    EXPECT_TRUE(base::runUntil([&] { return adding.done(); }, 15'000));
    return adding.result();
  }
  bool listed(const SubtitleTrack& row) const {
    const auto& rows = screen->main->state().tracks.subtitle;
    return std::any_of(rows.begin(), rows.end(),
                       [&](const SubtitleTrack& t) { return t.id == row.id && t.title == row.title; });
  }
};

TEST_F(AddedSubtitlesTest, ALibraryTrackReplacingAnAddedFileRetiresItsRowAndAnotherPickForgetsIt) {
  const SubtitleTrack own = screen->main->state().tracks.subtitle.front();
  const auto file = SubtitleTrack::fromUri(testing_media::webVttFile(), "Outside", "eng");
  EXPECT_EQ(added(file), std::nullopt);
  const SubtitleTrack fileRow = screen->main->state().track.subtitle;
  EXPECT_EQ(fileRow.title, "Outside");
  EXPECT_EQ(screen->addedShown, 1);
  EXPECT_FALSE(screen->subtitles.fromLibrary());
  // A new file does not know the old row's id: the file is added again.
  EXPECT_TRUE(screen->subtitles.again().id.empty());
  EXPECT_EQ(screen->subtitles.again().uri, file.uri);

  std::optional<SubtitleTrack> landed;
  const auto text = SubtitleTrack::fromData("WEBVTT\n\n00:00.000 --> 00:10.000\nLibrary cue\n", "Library", "eng");
  EXPECT_EQ(added(text, {.fromLibrary = true,
                         .landedAs = [&](const SubtitleTrack& row) { landed = row; },
                         .replacing = fileRow}),
            std::nullopt);
  ASSERT_TRUE(landed.has_value());
  EXPECT_EQ(screen->main->state().track.subtitle.id, landed->id);
  EXPECT_TRUE(base::runUntil([&] { return !listed(fileRow); })) << "the replaced row is still listed";
  EXPECT_TRUE(listed(own));
  EXPECT_TRUE(screen->subtitles.fromLibrary());

  screen->subtitles.picked(*landed);
  EXPECT_TRUE(screen->subtitles.track().has_value());
  screen->subtitles.picked(own);
  EXPECT_FALSE(screen->subtitles.track().has_value());
}

}  // namespace
}  // namespace bl::testing
