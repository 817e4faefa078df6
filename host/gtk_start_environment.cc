/*
 * Sets environment variables for GTK's start and puts them back afterwards. Each variable passes
 * through setForStart, which notes its earlier value in one list shared by the process;
 * restoreStartEnvironment walks that list and empties it. The list has no lock, so both calls
 * belong on one thread, with GTK's start between them.
 */
#include "host/gtk_start_environment.h"

#include <glib.h>

#include <utility>
#include <vector>

namespace host {

namespace {

// Variables set for GTK's start, with what they were before.
std::vector<std::pair<std::string, std::optional<std::string>>>& changed() {
  static std::vector<std::pair<std::string, std::optional<std::string>>> list;
  return list;
}

void setForStart(const char* name, const std::string& value) {
  const char* before = g_getenv(name);
  bool known = false;
  // A name already in the list keeps its first saved value: setting it twice must not save our own
  // value as the user's.
  for (const auto& [n, v] : changed()) known = known || n == name;
  // The old value is copied here because g_setenv may invalidate the pointer from g_getenv.
  if (!known) changed().emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
  g_setenv(name, value.c_str(), TRUE);
}

}  // namespace

std::string configDirsWith(const char* current, const std::string& dir) {
  const std::string dirs = current && *current ? current : "/etc/xdg";
  g_auto(GStrv) parts = g_strsplit(dirs.c_str(), ":", -1);
  for (char** p = parts; *p; ++p) {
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

void prepareGtkStartEnvironment(const std::optional<std::string>& gtkConfigDir) {
  if (gtkConfigDir) setForStart("XDG_CONFIG_DIRS", configDirsWith(g_getenv("XDG_CONFIG_DIRS"), *gtkConfigDir));
  // A GDK_GL that is set but empty still counts as the user's choice, since g_getenv gives null
  // only when it is unset.
  if (!g_getenv("GDK_GL")) setForStart("GDK_GL", "disable");
}

void restoreStartEnvironment() {
  for (const auto& [name, before] : changed()) {
    if (before) {
      g_setenv(name.c_str(), before->c_str(), TRUE);
    } else {
      g_unsetenv(name.c_str());
    }
  }
  // Emptying the list makes a second restore do nothing and lets the next prepare save fresh
  // values.
  changed().clear();
}

}  // namespace host
