// What a screen reader hears from the player's controls, and what its actions do.
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "features/player/controls/fake_controls_source.h"
#include "features/player/controls/player_controls.h"
#include "ui/semantics_checks.h"
#include "ui/tester.h"

namespace bl {
namespace {

using ui::SemanticsAction;
using ui::SemanticsRole;

TEST(ControlsSemantics, PlayButtonScrubBarAndVolumeAnswerAsAReaderExpects) {
  ui::Tester t{{.size = {1280, 720}}};
  FakeControlsSource src;
  src.pos = 65'000;
  src.dur = 600'000;
  int toggles = 0;
  t.mount(
      Themed(AppTheme::dark(),
             PlayerControlsView({.title = "Bars", .onBack = [] {}, .onPlayPause = [&] { ++toggles; }, .video = &src})));
  t.pumpAndSettle();

  EXPECT_TRUE(t.perform({"Pause", SemanticsRole::button}, SemanticsAction::tap)) << t.dumpSemantics();
  EXPECT_EQ(toggles, 1);

  const ui::SemanticsNode& seek = t.semanticsOne({"Seek", SemanticsRole::slider});
  EXPECT_EQ(seek.data.value, "1:05 of 10:00");
  EXPECT_EQ(seek.data.increasedValue, "1:15 of 10:00");
  EXPECT_EQ(seek.data.maximum, 600);

  const ui::SemanticsNode& volume = t.semanticsOne({"Volume", SemanticsRole::slider});
  const std::string next = volume.data.increasedValue;
  const double before = *volume.data.current;
  EXPECT_TRUE(t.perform({"Volume", SemanticsRole::slider}, SemanticsAction::increase));
  t.pumpAndSettle();
  const ui::SemanticsNode& after = t.semanticsOne({"Volume", SemanticsRole::slider});
  if (before < 100) {
    EXPECT_EQ(after.data.value, next);
    EXPECT_NEAR(*after.data.current - before, 5, 0.1);
  }
  // Icon-only buttons are named by their tooltips.
  EXPECT_TRUE(t.semanticsExists({"Picture in picture", SemanticsRole::button}));
  EXPECT_TRUE(t.semanticsExists({"Close the film (Esc)", SemanticsRole::button}));

  // Locked, the one button left has no tooltip and still a name; the hidden bars are not read.
  EXPECT_TRUE(t.perform({"Lock controls", SemanticsRole::button}, SemanticsAction::tap));
  t.pumpAndSettle();
  EXPECT_TRUE(t.semanticsExists({"Unlock controls", SemanticsRole::button})) << t.dumpSemantics();
  EXPECT_FALSE(t.semanticsExists({"Seek", SemanticsRole::slider}));
}

// While the video waits, the ring over the play button is read by its label, and every
// control left is named.
TEST(ControlsSemantics, TheBufferingRingIsReadAsBufferingVideo) {
  ui::Tester t{{.size = {1280, 720}}};
  FakeControlsSource src;
  src.waiting = true;
  t.mount(Themed(AppTheme::dark(), PlayerControlsView({.title = "Bars", .onBack = [] {}, .video = &src})));
  t.pump(100);
  EXPECT_TRUE(t.semanticsExists({"Buffering video"})) << t.dumpSemantics();
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
}

}  // namespace
}  // namespace bl
