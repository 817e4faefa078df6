#pragma once
// The frame of the account sheets: their column padded inside a rounded box
// that scrolls when taller than the window, lifted over the on-screen keyboard,
// with the sheet's own notice area under messenger.
//
//   return SettingsSheetFrame(cx, _messenger, std::move(rows));

#include <optional>

#include "ui/geometry.h"
#include "ui/key.h"
#include "ui/view.h"

namespace bl {

struct SettingsSheetLook {
  // The sheet colour when none.
  std::optional<ui::Color> fill;
  double radius = 24;
  // Not counting the safe area.
  double bottom = 20;
  // The box's height at most, else what the window offers.
  std::optional<double> maxHeight;
};
ui::Ref SettingsSheetFrame(ui::Context& cx, const ui::GlobalKey& messenger, ui::Refs column, SettingsSheetLook look = {});

// The grab handle of the bottom-sheet form (nothing in the dialog form).
ui::Ref SettingsSheetHandle(ui::Context& cx, double width = 40);

}  // namespace bl
