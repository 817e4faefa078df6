#pragma once
// GTK reads default settings from XDG_CONFIG_DIRS when it starts. The bundle's own folder, looked
// up after the system's, asks for the dark theme variant there, so activation finds it set and GTK
// does not load its theme a second time. The variable is given back once GTK has read it, so
// programs started from here see the user's own.
#include <optional>
#include <string>

namespace host {

// XDG_CONFIG_DIRS with dir after the current entries (the XDG default "/etc/xdg" when unset or
// empty); unchanged when dir is there already.
std::string configDirsWith(const char* current, const std::string& dir);

// The bundle's settings folder ("assets/gtk-config" beside the program), when it exists.
std::optional<std::string> bundledGtkConfigDir();

// Before GTK starts: adds dir to XDG_CONFIG_DIRS, remembering what was there.
void addGtkConfigDir(const std::string& dir);
// After GTK has started: puts XDG_CONFIG_DIRS back as it was (unset when it was unset).
void restoreConfigDirs();

}  // namespace host
