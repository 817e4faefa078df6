#pragma once
// The one presenter of every sheet: a centred dialog at most 640 wide on the
// desktop layout, a modal bottom sheet otherwise, both on the root navigator.
// The same content serves both forms; it asks AppSheet::isDialog which one it
// is in, and sheetRadius, SheetActions and SheetOnly adapt by themselves.
//
//   auto picked = co_await showAppSheet<std::string>([](ui::Context& cx) { return QualitySheet(); }, cx,
//                                                    {.isScrollControlled = true});
//
// A sheet that wants snack bars over itself wraps its content in
// SheetMessenger with a key and passes the key's state as the snack bar's
// messenger.

#include <any>
#include <functional>
#include <optional>

#include "base/async/task.h"
#include "ui/geometry.h"
#include "ui/key.h"
#include "ui/navigation/snack_bar.h"
#include "ui/render_box.h"
#include "ui/view.h"

namespace bl {

using SheetBuilder = std::function<ui::Ref(ui::Context&)>;

struct AppSheetOptions {
  // Dialog: black at 54 % when none; bottom sheet: the route's default.
  std::optional<ui::Color> barrierColor;
  // Bottom sheet: its size limits; dialog: only the maximum width counts.
  std::optional<ui::Constraints> constraints;
  bool enableDrag = true;  // bottom sheet only
  bool isDismissible = true;
  bool isScrollControlled = false;  // bottom sheet only: may take the full height
};

// The pop result as it came (an empty any when dismissed).
base::Task<std::any> showAppSheetAny(SheetBuilder builder, ui::Context& cx, AppSheetOptions o = {});

template <typename T>
base::Task<std::optional<T>> showAppSheet(SheetBuilder builder, ui::Context& cx, AppSheetOptions o = {}) {
  auto shown = showAppSheetAny(std::move(builder), cx, std::move(o));
  std::any r = co_await shown;
  if (const T* v = std::any_cast<T>(&r)) co_return *v;
  co_return std::nullopt;
}

// Whether a window of this width shows sheets as dialogs.
bool sheetShowsAsDialog(ui::Context& cx);

// The marker the dialog form puts right above the content; it never changes.
class AppSheet : public ui::InheritedView {
 public:
  explicit AppSheet(ui::Ref child) : ui::InheritedView(std::move(child)) {}
  const bool dialog = true;
  bool updateShouldNotify(const ui::InheritedView&) const override { return false; }
  // True inside the dialog form; registers a dependency on the marker.
  static bool isDialog(ui::Context& cx);
};

// All four corners in the dialog form, the top two in the bottom sheet.
ui::Radius sheetRadius(ui::Context& cx, double radius = 24);

// The action row at a sheet's foot: natural widths at the right end in the
// dialog, equal shares of the width in the bottom sheet.
class SheetActions : public ui::StatelessView {
 public:
  explicit SheetActions(ui::Refs actions, double gap = 12) : actions(std::move(actions)), gap(gap) {}
  const ui::Refs actions;
  const double gap;
  ui::Ref build(ui::Context& cx) const override;
  // True inside the action row of a dialog-form sheet (buttons take their compact look).
  static bool compact(ui::Context& cx);
};

// Its child only in the bottom-sheet form (the grab handle); nothing in the dialog.
class SheetOnly : public ui::StatelessView {
 public:
  explicit SheetOnly(ui::Ref child) : child(std::move(child)) {}
  const ui::Ref child;
  ui::Ref build(ui::Context& cx) const override;
};

// A snack-bar host of the sheet's own, under messengerKey, sized to the
// content (not to the space the sheet route offers).
class SheetMessenger : public ui::StatefulView {
 public:
  SheetMessenger(ui::GlobalKey messengerKey, ui::Ref child)
      : messengerKey(std::move(messengerKey)), child(std::move(child)) {}
  const ui::GlobalKey messengerKey;
  const ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
  // The host's state under the key, once mounted.
  static ui::SnackBarMessengerState* messengerOf(const ui::GlobalKey& key) {
    return key.currentState<ui::SnackBarMessengerState>();
  }
};

}  // namespace bl
