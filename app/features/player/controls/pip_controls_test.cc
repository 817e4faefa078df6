/*
 * Mounts the compact controls at fixed window sizes and checks which parts appear, when a tap
 * counts and that the volume bar reaches the player. Both tests drive a real Player, so the level
 * is read back from the playback engine and not from the view.
 */
#include "features/player/controls/pip_controls.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/theme/app_theme.h"
#include "platform/video/player.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

TEST(PipControls, EpisodeStepsAndTheLabelOnlyWhereThereIsRoom) {
  struct Case {
    ui::Size size;
    // The sizes sit on either side of two limits. A width of 400 brings the label, while the
    // episode steps also need a height of 240, so 400x239 shows the label alone and 399x300 shows
    // neither.
    bool label, episodes;
  } cases[] = {{{399, 300}, false, false}, {{400, 239}, true, false}, {{400, 240}, true, true}};
  platform::video::Player player;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.size.width)) + "x" + std::to_string(int(c.size.height)));
    ui::Tester t({.size = c.size});
    t.mount(Themed(AppTheme::dark(), PipControlsView({.player = &player,
                                                      .onClose = [] {},
                                                      .onExpand = [] {},
                                                      .onPrevEpisode = [] {},
                                                      .onNextEpisode = [] {},
                                                      .label = "S01E05"})));
    EXPECT_EQ(t.exists(ui::find::text("S01E05")), c.label);
    EXPECT_EQ(t.exists(ui::find::byKey("pip-next")), c.episodes);
    EXPECT_EQ(t.exists(ui::find::byKey("pip-prev")), c.episodes);
  }
  player.dispose();
}

TEST(PipControls, TakeTapsOnlyWhileTheMouseIsOverTheWindowAndSetThePlayersOwnLevel) {
  platform::video::Player player;
  int expands = 0;
  ui::Tester t({.size = {480, 270}});
  t.mount(Themed(
      AppTheme::dark(),
      PipControlsView({.player = &player, .onClose = [] {}, .onExpand = [&] { ++expands; }, .label = std::nullopt})));
  const ui::Rect expand = t.rect(ui::find::byKey("pip-expand"));
  const ui::Offset at{expand.x + expand.width / 2, expand.y + expand.height / 2};
  t.pointerDown(at);  // a press without hover (touch or a window under the pointer): passes to the window grip
  t.pointerUp();
  t.pump(400);
  EXPECT_EQ(expands, 0);
  t.hover(at);
  // Same point as before, now with hover. A total of exactly one also shows that the earlier press
  // was not delivered late.
  t.tapAt(at);
  t.pump(400);
  EXPECT_EQ(expands, 1);

  const ui::Rect volume = t.rect(ui::find::byKey("pip-volume"));
  // The track is taken as the bar less 5 at each end, so this lands on its middle and asks for
  // half volume.
  t.tapAt({volume.x + 5 + (volume.width - 10) * 0.5, volume.y + volume.height / 2});
  // The level reaches the player asynchronously, so the property is polled for up to five seconds.
  ASSERT_TRUE(base::runUntil([&] { return base::runUntil(player.getProperty("volume")) == "50.000000"; }, 5000))
      << base::runUntil(player.getProperty("volume"));
  player.dispose();
}

}  // namespace
}  // namespace bl
