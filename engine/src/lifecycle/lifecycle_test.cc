/*
 * Drives lifecycle changes and desktop settings through a Tester and checks what handlers and
 * views receive. The cases cover the order of notices and repeated states, the mapping from window
 * flags, and media values with the text height that follows from them.
 */
#include "ui/lifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/tester.h"
#include "ui/ui.h"

namespace {

using ui::AppLifecycle;

TEST(Lifecycle, ListenersHearEachChangeOnceWithTheirOwnNotices) {
  std::vector<std::string> heard;
  // Each handler holds its own copy of the word but shares `heard` by reference, so one vector
  // records the order across all handlers.
  auto note = [&](std::string s) { return [&heard, s] { heard.push_back(s); }; };
  ui::Tester t;
  // The exclamation mark in `inactive!` tells onInactive's entry from the state name that onChange
  // records.
  t.mount(ui::LifecycleListener({.onChange = [&](AppLifecycle s) { heard.push_back(ui::lifecycleName(s)); },
                                 .onResume = note("resume"),
                                 .onInactive = note("inactive!"),
                                 .onHide = note("hide"),
                                 .onShow = note("show")},
                                ui::Text("x")));
  t.setLifecycle(AppLifecycle::inactive);
  t.setLifecycle(AppLifecycle::inactive);  // no change, no notice
  t.setLifecycle(AppLifecycle::hidden);
  t.setLifecycle(AppLifecycle::resumed);
  // Three real changes give seven entries: two each for inactive and hidden, and three for
  // resumed, since it also leaves hidden.
  EXPECT_EQ(heard, (std::vector<std::string>{"inactive", "inactive!", "hidden", "hide", "resumed", "show", "resume"}));

  // Gone from the tree: nothing more is heard.
  t.mount(ui::Text("y"));
  heard.clear();
  t.setLifecycle(AppLifecycle::hidden);
  EXPECT_TRUE(heard.empty());
}

TEST(Lifecycle, WindowStatesMapToLifecycleStates) {
  struct Case {
    bool shown, iconified, active;
    AppLifecycle want;
  };
  // The last two cases keep active true to prove that iconified or not shown overrides it.
  for (const Case& c :
       {Case{true, false, true, AppLifecycle::resumed}, Case{true, false, false, AppLifecycle::inactive},
        Case{true, true, true, AppLifecycle::hidden}, Case{false, false, true, AppLifecycle::hidden}}) {
    EXPECT_EQ(ui::lifecycleFromWindow(c.shown, c.iconified, c.active), c.want) << c.shown << c.iconified << c.active;
  }
}

TEST(Lifecycle, DesktopSettingsReachViewsAsMediaAndScaleTheirText) {
  int builds = 0;
  ui::MediaData seen;
  ui::Tester t({.size = {400, 300}});
  t.mount(ui::Column({ui::Builder([&](ui::Context& cx) {
                        ++builds;
                        seen = ui::MediaQuery::of(cx);
                        return ui::Nothing();
                      }),
                      ui::Keyed("label", ui::Text("Hello", {.style = {.size = 20}}))}));
  const double plainHeight = t.rect(ui::find::byKey("label")).height;
  EXPECT_FALSE(seen.disableAnimations);
  EXPECT_DOUBLE_EQ(seen.textScaleFactor, 1);

  // Animations off and large text (144 dpi), as GNOME's accessibility switches set them.
  t.setDesktopSettings({.enableAnimations = false, .xftDpi = 144 * 1024});
  EXPECT_TRUE(seen.disableAnimations);
  EXPECT_DOUBLE_EQ(seen.textScaleFactor, 1.5);
  EXPECT_DOUBLE_EQ(seen.size.width, 400);  // the rest of the window's facts stay
  // The tolerance of 2 leaves room for text heights that do not grow exactly with the font size.
  EXPECT_NEAR(t.rect(ui::find::byKey("label")).height, plainHeight * 1.5, 2);

  const int before = builds;
  t.setDesktopSettings({.enableAnimations = false, .xftDpi = 144 * 1024});
  EXPECT_EQ(builds, before);  // the same settings rebuild nothing
  // A negative dpi must give scale 1. enableAnimations is not named, so its default applies, and
  // the last check needs that default to be on.
  t.setDesktopSettings({.xftDpi = -1});
  EXPECT_DOUBLE_EQ(seen.textScaleFactor, 1);
  EXPECT_FALSE(seen.disableAnimations);
}

}  // namespace
