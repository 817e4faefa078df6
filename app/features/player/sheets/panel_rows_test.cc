// The selectable row of the player panels.
#include "features/player/sheets/panel_rows.h"

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "ui/layout.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

// Mounts the same selected row twice, first enabled with its dot, then disabled with a trailing
// text, and compares the pixel at the dot's place and the tap count.
TEST(PickerRowTest, ATrailingViewReplacesTheDotAndADisabledRowIgnoresTaps) {
  ui::Tester t({.size = {400, 300}});
  int taps = 0;
  const auto mount = [&](bool enabled, ui::Ref trailing) {
    t.mount(Themed(AppTheme::dark(), ui::Align({.alignment = ui::Alignment::topLeft},
                                               ui::Sized({.width = 300}, PickerRow({.label = "English",
                                                                                    .selected = true,
                                                                                    .onTap = [&] { ++taps; },
                                                                                    .enabled = enabled,
                                                                                    .trailing = trailing})))));
    t.pump();
  };
  mount(true, nullptr);
  // The dot ends 14 from the row's right edge.
  const auto dotCentre = [&] {
    // The row is 300 wide from the window's left edge; less the 14 padding and half of the 8 pixel
    // dot, the centre is at x = 282.
    return t.pixel(300 - 14 - 4, static_cast<int>(t.rect(ui::find::text("English")).center().y));
  };
  // Sampled before the second mount, which replaces the row.
  const ui::Color dot = dotCentre();
  EXPECT_GT(dot.red(), 150);  // the brand colour, not the row's fill
  t.tap(ui::find::text("English"));
  EXPECT_EQ(taps, 1);

  mount(false, ui::Text("2.0x"));
  EXPECT_TRUE(t.exists(ui::find::text("2.0x")));
  // The row is still selected here, so only the trailing view can have removed the dot.
  EXPECT_NE(dotCentre(), dot);
  t.tap(ui::find::text("English"));
  // Still 1: the second tap was not counted.
  EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace bl
