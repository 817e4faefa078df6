/*
 * Adds a folder to the end of XDG_CONFIG_DIRS for a while and later puts the old value back. The
 * saved value and the flag that says one is saved are shared by the whole process without a lock,
 * so adding and restoring belong on one thread, in that order.
 */
#include "host/bundled_gtk_settings.h"

#include <glib.h>

#include <cstring>

namespace host {

namespace {
bool g_added = false;
std::optional<std::string> g_before;
}  // namespace

std::string configDirsWith(const char* current, const std::string& dir) {
  const std::string dirs = current && *current ? current : "/etc/xdg";
  g_auto(GStrv) parts = g_strsplit(dirs.c_str(), ":", -1);
  for (char** p = parts; *p; ++p) {
    // Whole entries are compared, so "/b/cfg2" does not count as "/b/cfg".
    if (dir == *p) return dirs;
  }
  return dirs + ":" + dir;
}

std::optional<std::string> bundledGtkConfigDir() {
  g_autofree gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
  if (!exe) return std::nullopt;
  g_autofree gchar* bundle = g_path_get_dirname(exe);
  g_autofree gchar* dir = g_build_filename(bundle, "assets", "gtk-config", nullptr);
  if (!g_file_test(dir, G_FILE_TEST_IS_DIR)) return std::nullopt;
  return std::string(dir);
}

void addGtkConfigDir(const std::string& dir) {
  const char* current = g_getenv("XDG_CONFIG_DIRS");
  // Only the first add saves the value; a second one before the restore would otherwise save a
  // list that already has the added folder.
  if (!g_added) g_before = current ? std::optional<std::string>(current) : std::nullopt;
  g_added = true;
  g_setenv("XDG_CONFIG_DIRS", configDirsWith(current, dir).c_str(), TRUE);
}

void restoreConfigDirs() {
  if (!g_added) return;
  g_added = false;
  if (g_before) {
    g_setenv("XDG_CONFIG_DIRS", g_before->c_str(), TRUE);
  } else {
    g_unsetenv("XDG_CONFIG_DIRS");
  }
}

}  // namespace host
