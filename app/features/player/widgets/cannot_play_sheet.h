#pragma once
// The sheet that offers a file neither player could show to another video
// app, or the way to get one. The shell's sheet presenter shows it; the
// snack bars of its buttons go to the nearest host above it (the sheet's own).
//
//   CannotPlaySheetView({.path = file, .title = "Some Film", .dialog = AppSheet::isDialog(cx)})

#include <optional>
#include <string>

#include "base/async/task.h"
#include "ui/view.h"

namespace bl {

struct CannotPlaySheetOptions {
  std::string path;
  std::optional<std::string> title;
  // The dialog form; the bottom-sheet form has a grab handle and square lower corners.
  bool dialog = true;
};

class CannotPlaySheet : public ui::StatefulView {
 public:
  explicit CannotPlaySheet(CannotPlaySheetOptions o) : options(std::move(o)) {}
  const CannotPlaySheetOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

ui::Ref CannotPlaySheetView(CannotPlaySheetOptions o);

// Asks the host to open the file with another app ("openWith" on
// "brisalune/downloads"): true only when it answers "started"; every failure,
// a host without the channel included, is false.
base::Task<bool> openInAnotherApp(std::string path, std::optional<std::string> title);

// A pill button of the player's end sheets, 46 or 50 high.
struct SheetPillOptions {
  std::string label;
  std::function<void()> onTap;
  bool primary = false;
  double height = 46;
  std::string key;
};
ui::Ref SheetPill(SheetPillOptions o);

// The sheet's card: its colour, its corners for the form, its rows in a
// column that scrolls when too tall, above the system's bottom inset.
struct EndSheetFrame {
  bool dialog = true;
  double side = 20;
  double top = 0;
};
ui::Ref EndSheetCard(ui::Context& cx, EndSheetFrame frame, ui::Refs rows);

}  // namespace bl
