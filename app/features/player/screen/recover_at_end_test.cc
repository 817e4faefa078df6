// A stream whose seek lands on a false end (a cache handing over the file's
// last second) opens again at the place the viewer asked for.
#include "features/player/screen/player_screen_fixture.h"

namespace bl {
namespace {

using screen_testing::Screen;

TEST_F(Screen, ASeekThatLandsOnAFalseEndReopensAtItsTargetWithTheAddedSubtitle) {
  serveClaim("tok");
  svc.on("GET", "/media/bars.mkv").file(testing_media::sixMinuteClip(), "video/x-matroska");
  auto opening = open(film());
  ASSERT_TRUE(pumpUntil([&] { return playing() && screen().player().state().duration > 300'000; }));
  const auto file = platform::video::SubtitleTrack::fromUri(testing_media::webVttFile(), "Outside", "eng");
  auto adding = screen().parts().subtitles.add(file);
  ASSERT_TRUE(pumpUntil([&] { return adding.done(); }));
  ASSERT_EQ(adding.result(), std::nullopt);

  t.sendKey("1");  // to a tenth: 36 s
  ASSERT_TRUE(pumpUntil([&] { return screen().player().state().position >= 36'000; }));
  base::runUntil(screen().player().seek(358'500));
  bool sawTheEnd = false;
  ASSERT_TRUE(pumpUntil([&] {
    const auto& s = screen().player().state();
    sawTheEnd = sawTheEnd || s.position >= 357'000;
    return sawTheEnd && s.playing && s.position >= 36'000 && s.position < 60'000;
  })) << "reopened at the key seek's target";
  ASSERT_TRUE(pumpUntil([&] { return screen().player().state().track.subtitle.title == "Outside"; }))
      << "the added subtitle shows again";
  EXPECT_FALSE(screen().player().state().completed);
  EXPECT_FALSE(t.exists(ui::find::text("Retry")));
  closeAndWait(opening);
}

}  // namespace
}  // namespace bl
