/*
 * Mounts the button and the notice together, works both by key and tap, and compares the result
 * with a stored picture.
 */
#include "features/player/widgets/skip_overlays.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/theme/app_theme.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/tester.h"

namespace bl {
namespace {

TEST(SkipOverlays, TheButtonTakesFocusSoEnterSkipsAndTheNoticeUndoes) {
  int skips = 0, undos = 0;
  ui::Tester t({.size = {420, 160}});
  t.mount(Themed(
      AppTheme::dark(),
      ui::ColoredBox(
          ui::Color(0xFF3A4A5A),
          ui::Center(ui::Column(
              {.mainAxisSize = ui::MainAxisSize::min, .spacing = 16},
              {SkipIntroButton({.label = "Skip Intro", .onPressed = [&] { ++skips; }}),
               SkipNotice({.message = "Intro skipped", .actionLabel = "Undo", .onAction = [&] { ++undos; }})})))));
  t.pump();
  // Nothing has been clicked yet, so the key reaches the button through its autofocus alone.
  EXPECT_TRUE(t.sendKey("Return"));
  t.tap(ui::find::text("Skip Intro"));
  t.tap(ui::find::text("Undo"));
  // One skip from Return and one from the tap; the tap on Undo adds none.
  EXPECT_EQ(skips, 2);
  EXPECT_EQ(undos, 1);
  // A relative path, so the test depends on the directory it runs in.
  const std::string dir = "docs/pictures/player/";
  EXPECT_TRUE(testing_pictures::matches(t, dir + "player-skip-overlays.png"));
}

}  // namespace
}  // namespace bl
