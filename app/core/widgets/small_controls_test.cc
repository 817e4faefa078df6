// The small shared controls: toggle pop, retry button, create button, Enter-to-send.
#include <gtest/gtest.h>

#include "base/async/event.h"
#include "core/theme/app_theme.h"
#include "core/widgets/create_button.h"
#include "core/widgets/desktop_enter_to_send.h"
#include "core/widgets/hover_highlight.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/retry_button.h"
#include "core/widgets/tactile.h"
#include "core/widgets/toggle_pop.h"
#include "ui/animation/reduced_motion.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/tester.h"

namespace bl {
namespace {

// Align loosens the window's constraints, so a control keeps its own size and sits at the top
// left.
ui::Ref themed(ui::Ref child) {
  return Themed(AppTheme::dark(), ui::Align({.alignment = ui::Alignment::topLeft}, std::move(child)));
}

// The key is the same on each call, so mounting again updates the existing TogglePopState. The
// animations under test depend on that, as a fresh state would have no earlier value to move from.
ui::Ref pop(bool on, double amount) {
  return ui::Keyed(ui::Key("pop"),
                   TogglePop({.on = on,
                              .builder = [](ui::Context&, double) { return ui::Sized({.width = 20, .height = 20}); },
                              .amount = amount}));
}

TEST(TogglePopTest, PopsOnDipsOffAndCarriesOnMidPop) {
  ui::Tester t;
  t.mount(themed(pop(false, 0.3)));
  // Looks the state up on each call and so reads the scale of the current frame.
  auto scale = [&] { return t.state<TogglePopState>(ui::find::byType<TogglePopView>()).scale(); };
  EXPECT_EQ(scale(), 1);

  // Turning on peaks at 1 + amount, where the eased progress is one half.
  t.mount(themed(pop(true, 0.3)));
  double peak = 1;
  // 60 steps of 4 ms cover 240 ms, fine enough to catch the peak within 0.01 and long enough for
  // the scale to be back at 1.
  for (int i = 0; i < 60; ++i) {
    t.pump(4);
    peak = std::max(peak, scale());
  }
  EXPECT_NEAR(peak, 1.3, 0.01);
  EXPECT_NEAR(scale(), 1, 0.001);

  t.mount(themed(pop(false, 0.3)));
  double dip = 1;
  for (int i = 0; i < 60; ++i) {
    t.pump(4);
    dip = std::min(dip, scale());
  }
  // Turning off dips by half the amount: 1 - 0.3 / 2 = 0.85.
  EXPECT_NEAR(dip, 0.85, 0.01);

  // Flipping back mid-pop starts from the scale shown: no jump.
  t.mount(themed(pop(true, 0.3)));
  t.pump(30);
  const double before = scale();
  // Makes sure the flip below really happens in the middle of a pop; at rest the next check would
  // prove little.
  ASSERT_GT(before, 1.05);
  t.mount(themed(pop(false, 0.3)));
  t.pump(4);
  EXPECT_NEAR(scale(), before, 0.05);
  t.pumpAndSettle();
  EXPECT_NEAR(scale(), 1, 0.001);

  ui::setReducedMotion(true);
  // The toggle was last off, so this is a real change that would pop if motion were allowed.
  t.mount(themed(pop(true, 0.3)));
  t.pump(50);
  EXPECT_EQ(scale(), 1);
  // The setting is global and has to be put back for the tests that follow.
  ui::setReducedMotion(false);
}

TEST(RetryButtonTest, EnterRetriesAtOnceAndTheRingComesOnlyFromTheKeyboard) {
  int retries = 0;
  ui::Tester t({.size = {1200, 800}});
  t.mount(themed(ui::Keyed(ui::Key("retry"),
                           RetryButton({.onPressed = [&] { ++retries; }, .label = "Retry", .autofocus = true}))));
  t.pump();
  // Focused when shown, but not by the keyboard: the 1-wide line border.
  const ui::Rect r = t.rect(ui::find::byKey(ui::Key("retry")));
  EXPECT_EQ(r.height, 42);
  // The middle of the top edge, away from the corners, where the border runs straight.
  const int midX = int(r.x + r.width / 2);
  EXPECT_EQ(t.pixel(midX, int(r.y)), AppLook::dark.colors.line);
  t.sendKey("Return");
  // Checked before any pump, so the key has to act at once and not on a later frame.
  EXPECT_EQ(retries, 1);
  // Keys put the window in keyboard mode: now the 2-wide ring.
  t.pump();
  EXPECT_EQ(t.pixel(midX, int(r.y)), AppLook::dark.colors.ring);
  // The second row tells the 2-wide ring from a 1-wide border in the ring's colour.
  EXPECT_EQ(t.pixel(midX, int(r.y) + 1), AppLook::dark.colors.ring);
  t.tap(ui::find::byKey(ui::Key("retry")));
  EXPECT_EQ(retries, 2);
}

TEST(RetryButtonTest, BusyWhileTheRetryRuns) {
  int runs = 0;
  // The retry waits on this event, so the test decides how long the button stays busy.
  base::Event done;
  ui::Tester t({.size = {1200, 800}});
  t.mount(themed(ui::Keyed(ui::Key("retry"), RetryButton({.retry = [&]() -> base::Task<void> {
                                                            ++runs;
                                                            co_await done.wait();
                                                          },
                                                          .label = "Retry"}))));
  t.tap(ui::find::byKey(ui::Key("retry")));
  t.pump();
  EXPECT_FALSE(t.exists(ui::find::text("Retry")));
  // Found by key, since the label is gone while busy. This second tap must not start another run.
  t.tap(ui::find::byKey(ui::Key("retry")));
  EXPECT_EQ(runs, 1);
  done.set();
  // Gives the resumed retry a frame in which to bring the label back.
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("Retry")));
}

TEST(SmallControlsTest, NarrowLayoutsDropDesktopForms) {
  // One width on each side of the 900 at which the test expects the desktop forms.
  for (double width : {1200.0, 600.0}) {
    SCOPED_TRACE(width);
    ui::Tester t({.size = {width, 800}});
    t.mount(themed(ui::Column(
        {ui::Keyed(ui::Key("create"), CreateButton({.label = "New list", .size = 36})),
         ui::Builder([](ui::Context& cx) { return withDesktopTooltip(cx, std::string("Stream"), ui::Text("tip")); }),
         ui::Builder([](ui::Context& cx) { return withDesktopTooltip(cx, std::nullopt, ui::Text("none")); })})));
    const bool desktop = width >= 900;
    EXPECT_EQ(t.exists(ui::find::text("New list")), desktop);
    // Without its label the button shrinks to a square of its size option, 36 by 36.
    if (!desktop) {
      EXPECT_EQ(t.rect(ui::find::byKey(ui::Key("create"))).size(), ui::Size(36, 36));
    }
    t.hover(t.center(ui::find::text("tip")));
    // Waits 600 ms with the pointer at rest, so a delayed tooltip has time to appear.
    t.pump(600);
    EXPECT_EQ(t.exists(ui::find::text("Stream")), desktop);
  }
}

TEST(DesktopEnterToSendTest, EnterShiftEnterAndCtrlEnterByMode) {
  ui::TextEditingController draft("ab");
  int sends = 0;
  DesktopEnterToSendOptions plain{.controller = &draft, .onSend = [&] { ++sends; }, .mode = EnterSends::plain};
  // Builds a key press; the last argument marks the repeats sent while a key is held.
  auto key = [](std::string k, ui::Modifiers m = {}, bool repeat = false) {
    return ui::KeyEvent{.down = true, .repeat = repeat, .key = std::move(k), .modifiers = m};
  };

  // Selects the "b", so Shift+Return has to replace the selection with the line break: "ab"
  // becomes "a\n" with the caret at 2.
  draft.setSelection({1, 2});
  EXPECT_EQ(enterToSendKey(plain, key("Return", {.shift = true})), ui::KeyResult::handled);
  EXPECT_EQ(draft.text(), "a\n");
  EXPECT_EQ(draft.selection(), ui::TextSelection::collapsed(2));
  // The keypad's Enter counts as Enter and makes the first send.
  EXPECT_EQ(enterToSendKey(plain, key("KP_Enter")), ui::KeyResult::handled);
  EXPECT_EQ(enterToSendKey(plain, key("Return", {}, true)), ui::KeyResult::handled);  // held: once
  EXPECT_EQ(sends, 1);
  EXPECT_EQ(enterToSendKey(plain, key("a")), ui::KeyResult::ignored);

  // While an input method is composing, Enter belongs to it, so the key must be passed on and
  // nothing sent.
  draft.setComposing("ni", 2);
  EXPECT_EQ(enterToSendKey(plain, key("Return")), ui::KeyResult::ignored);
  draft.endComposing();

  // The copy shares the controller and the counter, so sends goes on from 1.
  DesktopEnterToSendOptions mod = plain;
  mod.mode = EnterSends::withModifier;
  // Ignored, not handled, so that the key can still reach the field.
  EXPECT_EQ(enterToSendKey(mod, key("Return")), ui::KeyResult::ignored);
  EXPECT_EQ(enterToSendKey(mod, key("Return", {.control = true})), ui::KeyResult::handled);
  EXPECT_EQ(enterToSendKey(mod, key("Return", {.control = true}, true)), ui::KeyResult::handled);
  // One send from the plain mode and one from Ctrl+Return; the held repeat was swallowed without
  // sending.
  EXPECT_EQ(sends, 2);
}

TEST(DesktopEnterToSendTest, SeesTheFieldsKeysFirstOnlyOnTheDesktop) {
  for (double width : {1200.0, 600.0}) {
    SCOPED_TRACE(width);
    ui::TextEditingController draft("hi");
    int sends = 0, submits = 0;
    ui::Tester t({.size = {width, 800}});
    t.mount(themed(DesktopEnterToSend(
        {.controller = &draft, .onSend = [&] { ++sends; }},
        ui::TextField(
            {.controller = &draft, .autofocus = true, .onSubmitted = [&](const std::string&) { ++submits; }}))));
    t.pump();
    t.sendKey("Return");
    // Return must end in one place: at 1200 the wrapper sends and the field hears no submit, at
    // 600 the field submits and the wrapper stays out.
    EXPECT_EQ(sends, width >= 900 ? 1 : 0);
    EXPECT_EQ(submits, width >= 900 ? 0 : 1);
  }
}

}  // namespace
}  // namespace bl
