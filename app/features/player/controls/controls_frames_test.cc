// What a frame of the controls does while playback moves: a position tick, a buffer step or a
// scrub move rebuilds the clock row (and the seek pill) alone and repaints only where they are.
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "features/player/controls/fake_controls_source.h"
#include "features/player/controls/player_controls.h"
#include "ui/layout.h"
#include "ui/tester.h"

namespace bl {
namespace {

TEST(ControlsFrames, PlaybackTicksAndScrubMovesRebuildOnlyTheClockRowAndRepaintOnlyWhereItIs) {
  ui::Tester t{{.size = {1280, 720}}};
  FakeControlsSource src;
  t.mount(Themed(AppTheme::dark(),
                 PlayerControlsView({.title = "Bars", .onBack = [] {}, .onPlayPause = [] {}, .video = &src})));
  t.pumpAndSettle();
  const ui::Rect bar = t.rect(ui::find::byKey("player-scrub"));
  auto inClockRow = [&](const ui::Rect& damage) {
    return damage.y >= bar.y - 30 && damage.bottom() <= bar.bottom() + 30;
  };
  // A control outside the clock row keeps the very view it was built from while nothing but the
  // clock moves; any rebuild of the whole controls gives it a new one.
  auto topBarView = [&] { return t.one(ui::find::byKey("player-fit")).viewRef().get(); };
  const ui::View* built = topBarView();
  auto onlyTheClockRow = [&] {
    const ui::FrameStats& f = t.stage().lastFrame();
    EXPECT_EQ(topBarView(), built);
    EXPECT_GT(f.painted, 0);
    EXPECT_TRUE(inClockRow(f.damage)) << f.damage.y << " " << f.damage.height;
  };

  src.pos = 21'000;
  src.posS.emit(src.pos);
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("0:21")));
  onlyTheClockRow();
  src.buf = 60'000;
  src.bufS.emit(src.buf);
  t.pump();
  onlyTheClockRow();

  // The drag's first move hides the other bars; the moves after it rebuild the clock row and the pill.
  t.pointerDown({bar.x + bar.width / 2, bar.center().y});
  t.pointerMove({bar.x + bar.width / 2 + 40, bar.center().y});
  t.pumpAndSettle();
  built = topBarView();
  t.pointerMove({bar.x + bar.width / 2 + 120, bar.center().y});
  EXPECT_EQ(topBarView(), built);
  EXPECT_TRUE(t.exists(ui::find::byKey("player-seek-pill")));
  // The time bubble follows a pointer between pixels on whole pixels, its outline laid from the kept mask.
  for (double dx : {127.3, 141.7, 155.1}) {
    t.pointerMove({bar.x + bar.width / 2 + dx, bar.center().y});
    EXPECT_GE(t.stage().lastFrame().outlinesReused, 2) << dx;
  }
  t.pointerUp();
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::byKey("player-seek-pill")));
  ASSERT_FALSE(src.seeks.empty());
  EXPECT_GT(src.seeks.back(), 50'000);
}

}  // namespace
}  // namespace bl
