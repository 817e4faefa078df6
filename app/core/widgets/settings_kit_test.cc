// The settings controls: the button's busy and disabled faces and its width by
// layout and sheet form, the card's heading, the switch that moves only when
// its owner rebuilds it, and the destructive question's answers.
#include "core/widgets/settings_kit.h"

#include <gtest/gtest.h>

#include "base/async/task.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/shell/app_sheet.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

// A root navigator whose page shows `body` in a stretched column and hands out its context.
struct Host {
  // Null until the page's inner builder runs. The tests dereference it only after mount, and each
  // rebuild refreshes it.
  ui::Context* cx = nullptr;
  // Read each time the page builds, so a test shows another control by assigning this and mounting
  // view() again.
  ui::Ref body;
  AppThemeRef theme = AppTheme::dark();
  // The builders capture this, so the Host must stay at its address while the tree can still
  // build.
  ui::Ref view() {
    return Themed(theme, ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                             .initialRoutes = {ui::pageRoute({.builder = [this](ui::Context&) {
                               return ui::Builder([this](ui::Context& c) {
                                 cx = &c;
                                 // Align loosens the page's constraints so that the 600 width
                                 // holds in a wider window. The stretched column then offers the
                                 // body exactly 600, the number the width checks rest on.
                                 return ui::Align({.alignment = ui::Alignment::topLeft},
                                                  ui::Sized({.width = 600},
                                                            ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                                                       {body})));
                               });
                             }})}})));
  }
};

// The default tap is an empty lambda, not an absent callback, so the button is enabled unless a
// test says otherwise.
ui::Ref button(bool expand, std::function<void()> tap = [] {}) {
  return SettingsButton({.label = "Change email", .onTap = std::move(tap), .expand = expand}, ui::Key("b"));
}

TEST(SettingsKit, AButtonFillsTheNarrowWidthAndHugsItsLabelOnTheDesktopOutsideDialogSheets) {
  struct Case {
    double window;
    bool expand;
    // The expected result: true for the whole 600 offered, false for hugging the label. At 1280
    // expand changes nothing; at 800 the button is wide even without it.
    bool wide;
  } cases[] = {{800, false, true}, {800, true, true}, {1280, false, false}, {1280, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.window << " expand " << k.expand);
    ui::Tester t({.size = {k.window, 700}});
    Host host{.body = button(k.expand)};
    t.mount(host.view());
    t.pump();
    const ui::Rect r = t.rect(ui::find::byKey("b"));
    EXPECT_EQ(r.left(), 0);
    // The filled width is known exactly. The hugging width depends on the label's text, so it is
    // only bounded, at half of the 600 offered.
    if (k.wide) EXPECT_EQ(r.width, 600);
    else EXPECT_LT(r.width, 300);
    EXPECT_EQ(r.height, 40);
  }
  // In a dialog-form sheet a button takes the width offered again, except in the compact action row.
  ui::Tester t({.size = {1280, 700}});
  Host host{.body = ui::Gap(0)};
  t.mount(host.view());
  // Spawned rather than awaited, so the test goes on while the sheet is open. The context must
  // already be set by the mount above.
  base::spawn(showAppSheetAny(
      [](ui::Context&) {
        // Both buttons leave expand false, so any difference in width comes from where they stand:
        // directly in the sheet's column or inside SheetActions.
        return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                          {button(false), ui::make<SheetActions>(ui::Refs{SettingsButton(
                                              {.label = "Save", .onTap = [] {}}, ui::Key("save"))})});
      },
      *host.cx));
  t.pumpAndSettle();
  EXPECT_GT(t.rect(ui::find::byKey("b")).width, 500);
  EXPECT_LT(t.rect(ui::find::byKey("save")).width, 200);
}

TEST(SettingsKit, ABusyOrDisabledButtonIgnoresTapsAndABusyOneShowsOnlyItsSpinner) {
  ui::Tester t({.size = {800, 600}});
  int taps = 0;
  Host host;
  // Mounts a new face of the same button in the same tester; taps is shared across all faces, so
  // the count carries over.
  auto show = [&](bool busy, bool enabled) {
    host.body = SettingsButton({.label = "Log out",
                                .onTap = enabled ? std::function<void()>([&] { ++taps; }) : nullptr,
                                .kind = SettingsButtonKind::danger,
                                .busy = busy},
                               ui::Key("b"));
    t.mount(host.view());
    t.pump();
  };
  show(false, true);
  t.tap(ui::find::byKey("b"));
  EXPECT_EQ(taps, 1);
  show(true, true);
  EXPECT_FALSE(t.exists(ui::find::text("Log out")));
  // The callback is still set here, so only busy can be what swallows this tap.
  t.tap(ui::find::byKey("b"));
  show(false, false);
  EXPECT_TRUE(t.exists(ui::find::text("Log out")));
  t.tap(ui::find::byKey("b"));
  // Still 1 from the first, enabled tap: this one check covers both the busy tap and the disabled
  // tap.
  EXPECT_EQ(taps, 1);
}

TEST(SettingsKit, ACardHeadsOnlyWithATitleAndPrefersLeadingToIcon) {
  ui::Tester t({.size = {800, 600}});
  Host host{.body = SettingsCard({.child = ui::Keyed(ui::Key("body"), ui::Sized({.height = 30}))}, ui::Key("card"))};
  t.mount(host.view());
  t.pump();
  // Only the card's border and padding stand above the body.
  EXPECT_EQ(t.rect(ui::find::byKey("body")).top() - t.rect(ui::find::byKey("card")).top(), 1 + 18);

  // Both icon and leading are given, so a missing AppIconView shows that leading took the icon's
  // place.
  host.body = SettingsCard({.title = "Sessions",
                            .subtitle = "Where you are signed in",
                            .icon = AppIcons::info,
                            .leading = ui::Keyed(ui::Key("lead"), ui::Sized({.width = 10, .height = 10}))});
  t.mount(host.view());
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::byKey("lead")));
  EXPECT_FALSE(t.exists(ui::find::byType<AppIconView>()));
  EXPECT_TRUE(t.exists(ui::find::text("Where you are signed in")));
}

TEST(SettingsKit, ASwitchAsksForTheOtherValueAndMovesOnlyWhenRebuilt) {
  ui::Tester t({.size = {800, 600}});
  std::vector<bool> asked;
  // Without this Align the stretched column would force the switch to 600 wide, and the pixels
  // sampled from its edges below would miss the knob.
  Host host{.body = ui::Align({.alignment = ui::Alignment::topLeft},
                              SettingsSwitch({.value = false, .onChanged = [&](bool v) { asked.push_back(v); },
                                              .semanticLabel = "Autoplay"},
                                             ui::Key("s")))};
  t.mount(host.view());
  t.pump();
  t.tap(ui::find::byKey("s"));
  // Settling lets any knob movement finish before its colour is read.
  t.pumpAndSettle();
  // Exactly one request, for the opposite of the value shown. The callback only records it and
  // value stays false.
  EXPECT_EQ(asked, std::vector<bool>{true});
  const ui::Rect track = t.rect(ui::find::byKey("s"));
  // The knob's colour (the background) still stands at the left end.
  const AppColors& c = AppColors::of(*host.cx);
  // Samples 14 in from the left and top edges for the knob, then 14 in from the right for the bare
  // track. A knob that had moved would fail both.
  EXPECT_EQ(t.pixel(int(track.left() + 14), int(track.top() + 14)), c.background);
  EXPECT_EQ(t.pixel(int(track.right() - 14), int(track.top() + 14)), c.muted);
}

TEST(SettingsKit, TheDestructiveQuestionIsTrueOnlyForItsConfirmAction) {
  struct Case {
    const char* how;
    bool answer;
  } cases[] = {{"confirm", true}, {"cancel", false}, {"outside", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.how);
    ui::Tester t({.size = {1280, 720}});
    Host host{.body = ui::Gap(0)};
    t.mount(host.view());
    // Optional so that an unanswered question differs from a refusal: an empty optional does not
    // equal false, so the cancel and outside cases need a real answer.
    std::optional<bool> answer;
    // The coroutine takes its references as parameters, not captures: the lambda is a temporary
    // that is gone after this statement, while the suspended coroutine still uses them.
    base::spawn([](ui::Context& cx, std::optional<bool>& out) -> base::Task<> {
      out = co_await confirmDestructive(cx, "End all other sessions?", "They are signed out.", "End sessions");
    }(*host.cx, answer));
    t.pumpAndSettle();
    // Stops the test if the question did not open, since the taps below would then have nothing to
    // answer.
    ASSERT_TRUE(t.exists(ui::find::text("End sessions")));
    // Wrapped in std::string to compare the text rather than the pointers. The remaining case taps
    // near the window's top left corner, outside the question.
    if (std::string(k.how) == "confirm") t.tap(ui::find::byKey("confirm-destructive"));
    else if (std::string(k.how) == "cancel") t.tap(ui::find::byKey("confirm-cancel"));
    else t.tapAt({10, 10});
    // Gives the awaiting coroutine the chance to resume and write answer before it is compared.
    t.pumpAndSettle();
    EXPECT_EQ(answer, k.answer);
  }
}

}  // namespace
}  // namespace bl
