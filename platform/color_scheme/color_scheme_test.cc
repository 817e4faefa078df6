// The desktop's colour scheme, read from a settings portal on the session bus (or, without one,
// from the interface settings) and followed as it changes.
#include "platform/color_scheme/color_scheme.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "platform/color_scheme/portal_stand_in.h"

namespace platform {
namespace {

// The scheme object is shared by the whole process, so it is reset on both sides of each test.
struct ColorSchemeTest : ::testing::Test {
  ColorSchemeTest() { DesktopColorScheme::resetForTest(); }
  ~ColorSchemeTest() override { DesktopColorScheme::resetForTest(); }
  DesktopColorScheme& scheme = DesktopColorScheme::instance();
  // Runs the main loop until the value arrives or 5000 ms pass; changes come as signals and are
  // not visible straight after they are sent.
  bool reaches(ColorScheme s) {
    return base::runUntil([&] { return scheme.current() == s; }, 5000);
  }
};

TEST_F(ColorSchemeTest, FollowsThePortalAndItsChanges) {
  test::PortalStandIn portal(2);
  int heard = 0;
  auto sub = scheme.listen([&] { ++heard; });
  base::runUntil(scheme.follow());
  EXPECT_EQ(scheme.current(), ColorScheme::light);
  // The step from noPreference to light is the first change; dark and noPreference below make it
  // three.
  EXPECT_EQ(heard, 1);
  portal.change(1);
  ASSERT_TRUE(reaches(ColorScheme::dark));
  // Another setting of the namespace is not the scheme.
  portal.announce("org.freedesktop.appearance", "accent-color", 2);
  // Both foreign announcements carry 2, which would turn the scheme light if taken. Signals from
  // one sender arrive in order, so once the later change(0) shows, these have been handled, and a
  // wrong one would have pushed the count past 3.
  portal.announce("org.gnome.desktop.interface", "color-scheme", 2);
  portal.change(0);
  ASSERT_TRUE(reaches(ColorScheme::noPreference));
  EXPECT_EQ(heard, 3);
  // Following again reads nothing more.
  base::runUntil(scheme.follow());
  EXPECT_EQ(portal.reads(), 1);
}

// ReadOne is refused as unknown, so the value comes through Read, wrapped once more. Changes are
// then followed as with a newer portal.
TEST_F(ColorSchemeTest, AnOlderPortalIsReadThroughRead) {
  test::PortalStandIn portal(1, /*olderPortal=*/true);
  base::runUntil(scheme.follow());
  EXPECT_EQ(scheme.current(), ColorScheme::dark);
  portal.change(2);
  EXPECT_TRUE(reaches(ColorScheme::light));
}

TEST_F(ColorSchemeTest, WithoutAPortalTheInterfaceSettingsCount) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
  if (!schema || !g_settings_schema_has_key(schema, "color-scheme")) GTEST_SKIP() << "no interface settings installed";
  g_settings_schema_unref(schema);
  GSettings* settings = g_settings_new("org.gnome.desktop.interface");
  // Written before follow, so this value tests the first read; the later ones test the change
  // signal.
  g_settings_set_string(settings, "color-scheme", "prefer-light");
  base::runUntil(scheme.follow());
  EXPECT_EQ(scheme.current(), ColorScheme::light);
  g_settings_set_string(settings, "color-scheme", "prefer-dark");
  EXPECT_TRUE(reaches(ColorScheme::dark));
  // Back to the schema's default, which must read as no preference.
  g_settings_reset(settings, "color-scheme");
  EXPECT_TRUE(reaches(ColorScheme::noPreference));
  g_object_unref(settings);
}

}  // namespace
}  // namespace platform
