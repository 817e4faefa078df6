/*
 * Checks the folder list, then two rounds of prepare and restore: one from unset variables with a
 * real GTK start between, one from values the user had set. The tests change the environment of
 * the whole process, so each round first sets up the state it needs.
 */
#include "host/gtk_start_environment.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace {

TEST(GtkStartEnvironment, TheSettingsFolderGoesAfterTheSystemOnesOnce) {
  struct Case {
    const char* current;
    const char* want;
  };
  // Null and empty both fall back to "/etc/xdg"; a folder already listed is not added twice, while
  // "/b/cfg2" is a different entry.
  for (const Case& c : {Case{nullptr, "/etc/xdg:/b/cfg"}, Case{"", "/etc/xdg:/b/cfg"},
                        Case{"/usr/local/etc:/etc/xdg", "/usr/local/etc:/etc/xdg:/b/cfg"},
                        Case{"/etc/xdg:/b/cfg", "/etc/xdg:/b/cfg"}, Case{"/b/cfg2", "/b/cfg2:/b/cfg"}}) {
    EXPECT_EQ(host::configDirsWith(c.current, "/b/cfg"), c.want) << (c.current ? c.current : "(unset)");
  }
}

// GTK starts with the dark variant asked for and without GL, and the variables are given back
// for what is started later.
TEST(GtkStartEnvironment, GtkStartsDarkWithoutGlAndTheEnvironmentIsGivenBack) {
  // Both variables must be unset here: a GDK_GL from outside would be kept, and the checks for
  // "disable" and for nullptr would fail.
  g_unsetenv("XDG_CONFIG_DIRS");
  g_unsetenv("GDK_GL");
  host::prepareGtkStartEnvironment(BL_SOURCE_ASSETS "/gtk-config");
  EXPECT_STREQ(g_getenv("GDK_GL"), "disable");
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no X display";
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  EXPECT_TRUE(dark);
  host::restoreStartEnvironment();
  EXPECT_EQ(g_getenv("XDG_CONFIG_DIRS"), nullptr);
  EXPECT_EQ(g_getenv("GDK_GL"), nullptr);
}

// XDG_CONFIG_DIRS is extended and then restored, whereas GDK_GL is never touched and reads "gles"
// throughout. GTK is not started here.
TEST(GtkStartEnvironment, WhatTheUserSetIsKept) {
  g_setenv("XDG_CONFIG_DIRS", "/opt/x", TRUE);
  g_setenv("GDK_GL", "gles", TRUE);
  host::prepareGtkStartEnvironment("/b/cfg");
  EXPECT_STREQ(g_getenv("XDG_CONFIG_DIRS"), "/opt/x:/b/cfg");
  EXPECT_STREQ(g_getenv("GDK_GL"), "gles");
  host::restoreStartEnvironment();
  EXPECT_STREQ(g_getenv("XDG_CONFIG_DIRS"), "/opt/x");
  EXPECT_STREQ(g_getenv("GDK_GL"), "gles");
}

}  // namespace
