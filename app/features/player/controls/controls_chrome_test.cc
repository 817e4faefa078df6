/*
 * Drives the chrome on a fake clock, so that the hide is tested to the millisecond without
 * waiting. The cases cover the idle hide, what holds it off, taps by pointer kind, and a lock
 * owned by the screen. Most go through a rig whose flags stand for the player's state and which
 * records each chrome report.
 */
#include "features/player/controls/controls_chrome.h"

#include <gtest/gtest.h>

#include <vector>

namespace bl {
namespace {

// The order of members matters: the chrome starts its first hide count in its constructor, so the
// fake clock, the flags and the report list must be there before it.
struct Rig {
  base::ScopedFakeClock clock;
  bool playing = true, held = false;
  std::vector<bool> reports;
  ControlsChrome chrome{{.playing = [this] { return playing; },
                         .held = [this] { return held; },
                         .onChromeChanged = [this](bool s) { reports.push_back(s); }}};
};

TEST(ControlsChrome, HideAfterTheirIdleTimeAndComeBackOnAPointerMove) {
  Rig r;
  r.clock->advance(3199);
  EXPECT_TRUE(r.chrome.visible());
  r.clock->advance(1);
  EXPECT_FALSE(r.chrome.visible());
  EXPECT_FALSE(r.chrome.pointerShown());
  r.chrome.hover({10, 10});
  EXPECT_TRUE(r.chrome.visible());
  r.clock->advance(2000);
  r.chrome.hover({10, 10});  // no move: the hide keeps counting
  // 2000 + 1200 makes the full 3200 since the real move; had the repeated position counted, the
  // controls would still be up.
  r.clock->advance(1200);
  EXPECT_FALSE(r.chrome.visible());
  EXPECT_EQ(r.reports, (std::vector<bool>{false, true, false}));
}

TEST(ControlsChrome, StayUpWhilePausedOrHeldUnlessLocked) {
  Rig r;
  r.playing = false;
  r.clock->advance(10'000);
  EXPECT_TRUE(r.chrome.visible());
  r.playing = true;
  r.held = true;
  r.clock->advance(10'000);
  EXPECT_TRUE(r.chrome.visible());
  r.held = false;
  // The count restarts every 3200 ms, last at 19,200 of the 20,000 passed so far. The next one
  // ends at 22,400, within this step.
  r.clock->advance(3200);
  EXPECT_FALSE(r.chrome.visible());

  Rig locked;
  locked.playing = false;
  locked.chrome.setLocked(true);
  EXPECT_EQ(locked.reports, std::vector<bool>{false});  // locked controls are no chrome
  locked.chrome.wake();
  locked.clock->advance(3200);
  EXPECT_FALSE(locked.chrome.visible());
}

TEST(ControlsChrome, TouchTapsToggleAndMouseClicksDoNot) {
  Rig r;
  r.chrome.tapPicture(ui::PointerDevice::mouse);
  r.chrome.tapScrim(ui::PointerDevice::mouse);
  EXPECT_TRUE(r.chrome.visible());
  r.chrome.tapScrim(ui::PointerDevice::touch);
  EXPECT_FALSE(r.chrome.visible());
  r.chrome.tapPicture(ui::PointerDevice::touch);
  EXPECT_TRUE(r.chrome.visible());
  r.chrome.tapPicture(ui::PointerDevice::touch);
  EXPECT_FALSE(r.chrome.visible());
}

TEST(ControlsChrome, TheScreensLockIsSharedBothWays) {
  base::ScopedFakeClock clock;
  base::Value<bool> lock(false);
  int rebuilds = 0;
  ControlsChrome chrome({.lock = &lock});
  auto sub = chrome.changes().listen([&] { ++rebuilds; });
  lock.set(true);
  EXPECT_TRUE(chrome.locked());
  EXPECT_EQ(rebuilds, 1);
  chrome.setLocked(false);
  EXPECT_FALSE(lock.get());
}

}  // namespace
}  // namespace bl
