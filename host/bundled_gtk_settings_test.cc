/*
 * Checks how the folder list is built, then the full round: add the folder, start GTK, read its
 * setting, restore the variable. The second test changes the environment of the whole test
 * process.
 */
#include "host/bundled_gtk_settings.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace {

TEST(BundledGtkSettings, TheFolderGoesAfterTheSystemOnesOnce) {
  struct Case {
    const char* current;
    const char* want;
  };
  // The last case has an entry that merely begins with the folder's name, so the folder is still
  // added.
  for (const Case& c : {Case{nullptr, "/etc/xdg:/b/cfg"}, Case{"", "/etc/xdg:/b/cfg"},
                        Case{"/usr/local/etc:/etc/xdg", "/usr/local/etc:/etc/xdg:/b/cfg"},
                        Case{"/etc/xdg:/b/cfg", "/etc/xdg:/b/cfg"}, Case{"/b/cfg2", "/b/cfg2:/b/cfg"}}) {
    EXPECT_EQ(host::configDirsWith(c.current, "/b/cfg"), c.want) << (c.current ? c.current : "(unset)");
  }
}

// GTK starts with the dark variant asked for, and the variable is given back for what is started later.
TEST(BundledGtkSettings, GtkStartsDarkAndTheEnvironmentIsGivenBack) {
  // Starting from unset makes the restore take its unsetting branch, checked below with nullptr.
  g_unsetenv("XDG_CONFIG_DIRS");
  host::addGtkConfigDir(BL_SOURCE_ASSETS "/gtk-config");
  // The folder has to be in the variable before this call, as GTK reads its default settings while
  // starting.
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no X display";
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  EXPECT_TRUE(dark);
  host::restoreConfigDirs();
  EXPECT_EQ(g_getenv("XDG_CONFIG_DIRS"), nullptr);

  // A second round with a value set: the restore must bring back "/opt/x", not the unset state
  // saved in the first round.
  g_setenv("XDG_CONFIG_DIRS", "/opt/x", TRUE);
  host::addGtkConfigDir("/b/cfg");
  EXPECT_STREQ(g_getenv("XDG_CONFIG_DIRS"), "/opt/x:/b/cfg");
  host::restoreConfigDirs();
  EXPECT_STREQ(g_getenv("XDG_CONFIG_DIRS"), "/opt/x");
}

}  // namespace
