#pragma once
// What GTK reads from the environment once, as it starts, set for that moment and given back
// afterwards, so programs started from here (a browser opened for a link) see the user's own:
// - XDG_CONFIG_DIRS gains the bundle's settings folder, looked up after the system's, which asks
//   for the dark theme variant: activation then finds it set, and GTK loads its theme once.
// - GDK_GL=disable (unless the user set GDK_GL): the window is drawn in software and video has
//   its own EGL context, so GDK has no use for GL, and probing it loads the whole GL driver
//   before the first frame.
#include <optional>
#include <string>

namespace host {

// XDG_CONFIG_DIRS with dir after the current entries (the XDG default "/etc/xdg" when unset or
// empty); unchanged when dir is there already.
std::string configDirsWith(const char* current, const std::string& dir);

// The bundle's settings folder ("assets/gtk-config" beside the program), when it exists.
std::optional<std::string> bundledGtkConfigDir();

// Before GTK starts. gtkConfigDir: the folder to add to XDG_CONFIG_DIRS, if any.
void prepareGtkStartEnvironment(const std::optional<std::string>& gtkConfigDir);
// After GTK has started: every variable as it was (unset when it was unset).
void restoreStartEnvironment();

}  // namespace host
