#pragma once
// The small views the download sheets share: the header with its close
// control, buttons with a busy face, choice rows, chips, badges and the
// centred message with an optional retry.

#include <functional>
#include <optional>
#include <string>

#include "core/widgets/app_icon.h"
#include "ui/geometry.h"
#include "ui/key.h"
#include "ui/view.h"

namespace bl {

// The grab handle at a sheet's top, in the bottom-sheet form only.
ui::Ref SheetGrabHandle(ui::Context& cx);

// The title, a muted second line and a close control.
ui::Ref SheetHeader(ui::Context& cx, std::string title, std::optional<std::string> subtitle = std::nullopt);

struct SheetButtonOptions {
  std::string label;
  std::function<void()> onTap;  // none: disabled (drawn at 40 %)
  bool filled = true;
  bool busy = false;  // a small spinner in place of the label
  std::optional<IconData> icon;
  std::string key;
};
ui::Ref SheetButton(ui::Context& cx, SheetButtonOptions o);

// A text button (accent text, no fill).
ui::Ref SheetTextButton(ui::Context& cx, std::string label, std::function<void()> onTap, std::string key = {});

struct ChoiceRowOptions {
  std::string label;
  std::optional<std::string> second;
  std::optional<std::string> trailing;
  bool checkBox = false;  // a box to tick instead of a single-choice mark
  bool chosen = false;
  std::function<void()> onTap;
  std::string key;
};
ui::Ref ChoiceRow(ui::Context& cx, ChoiceRowOptions o);

// Centred text with a "Retry" when there is an action.
ui::Ref SheetMessage(ui::Context& cx, std::string text, std::function<void()> retry = nullptr,
                     std::string retryLabel = {});

struct ChipOptions {
  std::string label;
  int count = 0;
  bool selected = false;
  std::function<void()> onTap;  // none: the chip cannot be used
  std::optional<std::string> badge;
  std::optional<IconData> icon;
  bool emphasis = false;  // bold label when selected
  std::string key;
};
ui::Ref SheetChip(ui::Context& cx, ChipOptions o);
// A titled row of chips that scrolls sideways, keyed "chips-<title>".
ui::Ref ChipSection(ui::Context& cx, const std::string& title, ui::Refs chips);
// One row of chips 8 apart that scrolls sideways, inset at both ends.
ui::Ref ChipRow(ui::Refs chips, double inset = 20);

struct BadgeLook {
  ui::Color fill;
  ui::Color ink;
  int weight = 600;
  std::optional<IconData> icon;
};
ui::Ref SheetBadge(std::string text, BadgeLook look, ui::Key key = {});

ui::Ref SmallSpinner(ui::Color color, double size = 16);

}  // namespace bl
