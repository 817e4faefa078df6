#pragma once
// The window's geometry kept in "window.ini" (GLib key file, group "window")
// in the "brisalune" folder of the user configuration directory.

#include <glib.h>

#include <optional>
#include <string>
#include <vector>

namespace host {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct SavedGeometry {
  int width = 0, height = 0;
  std::optional<int> x;  // absent or not an integer: the position is not restored
  int y = 0;
  bool maximized = false;
};

// What restoring decides: the size to start at, where to move (if anywhere), maximize or not.
struct RestorePlan {
  int width = 0, height = 0;
  std::optional<int> x, y;
  bool maximized = false;
  bool operator==(const RestorePlan&) const = default;
};

// The path of "window.ini" (under g_get_user_config_dir()).
std::string windowIniPath();

// Reads the file; nullopt when it is missing or unreadable, and when it is not a regular
// file or is larger than 64 KiB (a FIFO or a runaway file is taken as damaged, never waited on).
std::optional<SavedGeometry> loadGeometry(const std::string& path);

// Decides the restore from the saved values and the monitors' work areas
// (index order) with the primary monitor's index (-1 when there is none).
// nullopt: nothing is restored (too small).
std::optional<RestorePlan> planRestore(const SavedGeometry& saved, const std::vector<Rect>& workAreas,
                                       int primaryIndex);

// Writes a fresh file with the five keys, creating the folder (mode 0700).
// Sizes under 640 x 400 are not saved. Failures are silent (false).
bool saveGeometry(const std::string& path, const Rect& rect, bool maximized);

}  // namespace host
