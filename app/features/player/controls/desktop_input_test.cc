/*
 * Drives the keyboard path through a mounted page and checks the seek, wheel and link helpers
 * directly. The key tests share a page whose callbacks write a word to a list, so one comparison
 * shows both what ran and what did not. The focus test needs a real navigator, because the hold
 * consults the route its node is on, and it pumps a frame after each focus change since the hold
 * acts only once a frame has ended.
 */
#include "features/player/controls/desktop_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/tester.h"

namespace bl {
namespace {

// A player page that records what each key did.
struct KeyedPlayer {
  // The callbacks capture this, so the page must stay at its address while the view is mounted.
  std::vector<std::string> heard;
  bool fullscreen = false;
  ui::FocusNode keys{{.debugLabel = "player keys"}};

  ui::Ref view() {
    // Returns a callback that adds the given word; the word is captured by value because the
    // callback runs long after note has returned.
    auto note = [this](std::string s) { return [this, s] { heard.push_back(s); }; };
    DesktopPlayerCallbacks cb{
        .isFullscreen = [this] { return fullscreen; },
        .close = note("close"),
        .cycleAudio = note("audio"),
        .cycleSubtitle = note("subtitle"),
        .exitFullscreen = note("leave"),
        .toggleFullscreen = note("fullscreen"),
        .toggleMute = note("mute"),
        .playPause = note("play"),
        .seekBy = [this](int s) { heard.push_back("seek " + std::to_string(s)); },
        .seekToFraction = [this](double f) { heard.push_back("at " + std::to_string(int(f * 100))); },
        .showHelp = note("help"),
        .volumeBy = [this](double s) { heard.push_back("volume " + std::to_string(int(s * 100))); },
    };
    // The autofocused node sits below Shortcuts and Actions, so keys sent to it travel up through
    // both without a click first.
    return ui::Shortcuts(
        desktopPlayerShortcuts(),
        ui::Actions(desktopPlayerActions(std::move(cb)), ui::Focus({.node = &keys, .autofocus = true}, ui::Sized({}))));
  }
};

// Modifiers have to match exactly: Ctrl+Right and Shift+Right are both mapped, yet
// Ctrl+Shift+Right does nothing. Keypad digits carry their own key names and so miss the digit
// shortcuts.
TEST(DesktopPlayerKeys, MapEachCombinationToItsIntent) {
  const ui::Modifiers none{}, shift{.shift = true}, ctrl{.control = true};
  struct Case {
    const char* key;
    ui::Modifiers mods;
    const char* heard;  // "" when nothing may happen
  } cases[] = {
      {"space", none, "play"},
      {"k", none, "play"},
      {"Right", none, "seek 10"},
      {"j", none, "seek -10"},
      {"Right", shift, "seek 3"},
      {"Left", ctrl, "seek -60"},
      {"Right", {.shift = true, .control = true}, ""},
      {"Up", none, "volume 5"},
      {"Down", ctrl, "volume -5"},
      {"m", none, "mute"},
      {"f", none, "fullscreen"},
      {"Return", {.alt = true}, "fullscreen"},
      {"Return", none, ""},
      {"w", ctrl, "close"},
      {"5", none, "at 50"},
      {"0", none, "at 0"},
      {"KP_5", none, ""},
      {"Home", none, "at 0"},
      {"End", none, "at 100"},
      {"v", none, "subtitle"},
      {"b", none, "audio"},
      {"question", shift, "help"},
      {"question", {.shift = true, .control = true}, ""},
  };
  // Each case gets a new page and tester, so no focus or recorded word carries over. The page is
  // declared first and therefore destroyed last, after the tree that uses its focus node.
  for (const Case& c : cases) {
    KeyedPlayer p;
    ui::Tester t;
    t.mount(p.view());
    t.sendKey(c.key, c.mods);
    // An empty expectation becomes an empty list, which also proves that no other callback fired.
    const std::vector<std::string> want = *c.heard ? std::vector<std::string>{c.heard} : std::vector<std::string>{};
    EXPECT_EQ(p.heard, want) << c.key;
  }
}

TEST(DesktopPlayerKeys, SeeksAndVolumeRepeatWhileHeldButPlayPauseTogglesOnce) {
  KeyedPlayer p;
  ui::Tester t;
  t.mount(p.view());
  for (const char* key : {"Right", "space", "Up"}) {
    t.sendKeyDown(key);
    // The third argument marks the press as an auto-repeat; together with the first press, a
    // repeating key is heard three times and Space once.
    t.sendKeyDown(key, {}, true);
    t.sendKeyDown(key, {}, true);
    t.sendKeyUp(key);
  }
  EXPECT_EQ(p.heard,
            (std::vector<std::string>{"seek 10", "seek 10", "seek 10", "play", "volume 5", "volume 5", "volume 5"}));
}

TEST(DesktopPlayerKeys, EscapeLeavesFullScreenAndIsLeftUnhandledOutsideIt) {
  KeyedPlayer p;
  ui::Tester t;
  t.mount(p.view());
  p.fullscreen = true;
  // sendKey answers whether something handled the key. Outside full screen the action is disabled,
  // so Escape comes back unhandled and the list still holds one entry.
  EXPECT_TRUE(t.sendKey("Escape"));
  p.fullscreen = false;
  EXPECT_FALSE(t.sendKey("Escape"));
  EXPECT_EQ(p.heard, std::vector<std::string>{"leave"});
}

TEST(DesktopPlayerKeys, HelpTableKeepsItsSectionsAndExactTexts) {
  const auto& help = desktopShortcutHelp();
  std::vector<std::string> titles;
  for (const auto& s : help) titles.push_back(s.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Transport", "Sound", "View", "Tracks", "Mouse"}));
  EXPECT_EQ(help[0].rows[0].keys, "Space  \u00b7  K");
  EXPECT_EQ(help[0].rows[5].keys, "0 \u2013 9");
  EXPECT_EQ(help[0].rows[5].action, "Jump to 0 % \u2013 90 %");
  EXPECT_EQ(help[2].rows[1].action, "Leave full screen, then close");
}

TEST(ChainedSeekTarget, StartsFromThePendingTargetAndStaysInsideTheFilm) {
  struct Case {
    std::optional<std::int64_t> pending;
    std::int64_t position;
    int seconds;
    std::int64_t want;
  } cases[] = {
      {50'000, 20'000, 10, 60'000},
      {std::nullopt, 20'000, 10, 30'000},
      {std::nullopt, 5'000, -10, 0},
      {95'000, 20'000, 10, 100'000},
  };
  // The film lasts 100 000 ms. In the first case 50 000 pending plus 10 s gives 60 000, and the
  // position of 20 000 plays no part; the last two cases hit the two ends.
  for (const Case& c : cases) EXPECT_EQ(chainedSeekTarget(c.pending, c.position, c.seconds, 100'000), c.want);
}

TEST(ScrollVolumeSteps, TrackpadMovementAddsUpAndAWheelNotchIsOneStep) {
  ScrollVolumeSteps s;
  std::vector<int> got;
  // The fifth delta brings the sum to -50, the size of one step, and upward movement counts as
  // positive.
  for (int i = 0; i < 5; ++i) got.push_back(s.add(-10));
  EXPECT_EQ(got, (std::vector<int>{0, 0, 0, 0, 1}));

  ScrollVolumeSteps r;
  // Four deltas come to -40, still short of a step.
  EXPECT_EQ(r.add(-10) + r.add(-10) + r.add(-10) + r.add(-10), 0);
  EXPECT_EQ(r.add(10), 0);  // the other way forgets the upward remainder
  EXPECT_EQ(r.add(-10), 0);

  ScrollVolumeSteps w;
  w.add(20);
  // 120 is past the notch threshold, so it answers one step down at once, without adding the 20
  // before it.
  EXPECT_EQ(w.add(120), -1);
  EXPECT_EQ(w.add(20), 0);  // the notch cleared the remainder
  EXPECT_EQ(w.add(0), 0);
}

TEST(DesktopControlsLink, ReachesOnlyTheAttachedControls) {
  DesktopControlsLink link;
  int wakes = 0;
  link.wake();
  EXPECT_FALSE(link.locked());
  // Only the addresses of these two matter: they stand for two sets of controls.
  int a = 0, b = 0;
  link.attach(&a, {.locked = [] { return true; }, .wake = [&] { ++wakes; }});
  // Detaching a stranger changes nothing, so the next wake still arrives. It is the only one
  // counted: the first came before the attach and the last after the detach.
  link.detach(&b);
  link.wake();
  EXPECT_TRUE(link.locked());
  link.detach(&a);
  link.wake();
  EXPECT_FALSE(link.locked());
  EXPECT_EQ(wakes, 1);
}

// The player's key node beside a field and another node, on the first of two routes.
struct HeldPage {
  ui::FocusNode keys{{.debugLabel = "player keys"}};
  ui::FocusNode field{{.debugLabel = "field"}};
  ui::FocusNode other{{.debugLabel = "other"}};
  std::function<void()> release;

  ui::Ref view() {
    return ui::Builder([this](ui::Context& cx) {
      // The builder can run again on a rebuild, and the hold must be taken only once, or the
      // single stored release would not end them all.
      if (!release) release = holdDesktopPlayerKeys(cx, keys, {.beside = &field});
      return ui::Column({ui::Focus({.node = &keys, .autofocus = true}, ui::Sized({.height = 10})),
                         ui::Focus({.node = &field}, ui::Sized({.height = 10})),
                         ui::Focus({.node = &other}, ui::Sized({.height = 10}))});
    });
  }
};

TEST(HoldDesktopPlayerKeys, TakesFocusBackAfterTheFrameUnlessTheFieldBesideOrAnotherRouteHasIt) {
  HeldPage page;
  ui::GlobalKey navKey;
  ui::Tester t;
  t.mount(ui::make<ui::Navigator>(
      ui::NavigatorOptions{.initialRoutes = {ui::pageRoute({.builder = [&](ui::Context&) { return page.view(); }})}},
      navKey));
  t.pumpAndSettle();
  ASSERT_TRUE(page.keys.hasFocus());

  // Neither the player's node nor the one allowed beside it, so focus returns after the frame.
  page.other.requestFocus();
  t.pump(16);
  EXPECT_TRUE(page.keys.hasFocus());

  page.field.requestFocus();
  t.pump(16);
  EXPECT_TRUE(page.field.hasFocus());

  // While the window is not in front the hold stands back, even for a node it would otherwise take
  // focus from.
  t.setLifecycle(ui::AppLifecycle::inactive);
  page.other.requestFocus();
  t.pump(16);
  EXPECT_TRUE(page.other.hasFocus());
  t.setLifecycle(ui::AppLifecycle::resumed);

  ui::FocusNode above{{.debugLabel = "above"}};
  auto& nav = *navKey.currentState<ui::NavigatorState>();
  base::spawn(nav.stack().push(
      ui::pageRoute({.builder = [&](ui::Context&) { return ui::Focus({.node = &above}, ui::Sized({})); }})));
  t.pumpAndSettle();
  // The page's route is now covered, so the node above keeps the focus although the window is in
  // front again.
  above.requestFocus();
  t.pump(16);
  EXPECT_TRUE(above.hasFocus());

  // The page is current again and the app resumed, so only the release can explain why the other
  // node keeps the focus below.
  nav.stack().pop();
  t.pumpAndSettle();
  page.release();
  page.other.requestFocus();
  t.pump(16);
  EXPECT_TRUE(page.other.hasFocus());
}

}  // namespace
}  // namespace bl
