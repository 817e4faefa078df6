#pragma once
// The snack bars the shell shows, on the root messenger (so they stay visible
// when a sheet closes) or the nearest one.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/key.h"
#include "ui/view.h"

namespace bl {

enum class ShellSnackKind { success, error, info };

struct ShellSnackOptions {
  ShellSnackKind kind = ShellSnackKind::info;
  std::string title;
  std::optional<std::string> detail;
  std::function<void()> onTap;
  // Absent: 5 s for errors, 3 s for the others.
  std::optional<std::int64_t> durationMs;
  // An action button with this label (the tap action runs it).
  std::optional<std::string> actionLabel;
  bool persistent = false;
};

// The key of the messenger above the root navigator.
const ui::GlobalKey& rootMessengerKey();

// Shows it on the root messenger when there is one, else the nearest; false without any.
bool showShellSnack(ui::Context& cx, ShellSnackOptions o);
bool showRootSnack(ShellSnackOptions o);

}  // namespace bl
