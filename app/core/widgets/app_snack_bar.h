#pragma once
// The floating snack bar that tells the outcome of an action: a card at the
// bottom of the window with the kind's icon, a one-line title, an optional
// two-line detail and an optional tap action. A new one replaces the one
// shown; an error stays 5 s, the others 3 s.
//
//   showAppSnackBar(cx, tr("That didn't save"),
//                   {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});

#include <functional>
#include <optional>
#include <string>

#include "ui/geometry.h"
#include "ui/navigation/snack_bar.h"
#include "ui/view.h"

namespace bl {

enum class AppSnackKind { success, error, info };

struct AppSnackOptions {
  std::optional<std::string> detail;
  AppSnackKind kind = AppSnackKind::info;
  // The host to show it on; the nearest one above the context when none.
  ui::SnackBarMessengerState* messenger = nullptr;
  std::function<void()> onTap;
};

// Texts come already looked up. Does nothing when there is no host.
void showAppSnackBar(ui::Context& cx, std::string title, AppSnackOptions o = {});

struct AppSnackMetrics {
  // 24 inside the desktop layout, 92 above the mobile dock otherwise.
  static double bottomInsetFor(ui::Context& cx);
  // Side margin in a host of this usable width (window less safe insets).
  static double sideMarginFor(double width);
  static std::int64_t durationMsFor(AppSnackKind kind) { return kind == AppSnackKind::error ? 5000 : 3000; }
  // A pull down this far, or a flick this fast, dismisses it.
  static constexpr double kSwipeDownDistance = 24;
  static constexpr double kSwipeDownVelocity = 300;
};

}  // namespace bl
