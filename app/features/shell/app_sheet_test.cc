// The sheet presenter: dialog or bottom sheet by window width, the dialog's
// width rule, and the building blocks that adapt to the form.
#include "features/shell/app_sheet.h"

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/widgets/app_snack_bar.h"
#include "ui/decoration.h"
#include "ui/focus/focus.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

// A root navigator whose page hands out its context.
struct Host {
  // Set when the page is first built, so a test must mount the view before it uses *cx.
  ui::Context* cx = nullptr;
  ui::Ref view() {
    return Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                                        .initialRoutes = {ui::pageRoute({.builder = [this](ui::Context&) {
                                          return ui::Builder([this](ui::Context& c) {
                                            cx = &c;
                                            return ui::Expand();
                                          });
                                        }})}})));
  }
};

struct Seen {
  // compactOutside starts true and must turn false, which shows that the content was really built.
  bool dialog = false, compact = false, compactOutside = true;
  ui::Radius radius, radius16;
};

// Content that reports what it sees of its form.
SheetBuilder probe(Seen& seen, double height = 200) {
  // The builders keep a reference to seen, so it has to outlive every build of the sheet; widths
  // of 80 and 100 make natural widths and equal shares easy to tell apart.
  return [&seen, height](ui::Context&) {
    return ui::Builder([&seen, height](ui::Context& cx) {
      seen.dialog = AppSheet::isDialog(cx);
      seen.radius = sheetRadius(cx);
      seen.radius16 = sheetRadius(cx, 16);
      // Read above the action row, not in it, so this is false in both forms.
      seen.compactOutside = SheetActions::compact(cx);
      return ui::Keyed(
          ui::Key("sheet-content"),
          ui::Box({.height = height},
                  ui::Column({.mainAxisSize = ui::MainAxisSize::min},
                             {ui::make<SheetOnly>(ui::Keyed(ui::Key("grab"), ui::Sized({.width = 36, .height = 4}))),
                              ui::make<SheetActions>(
                                  ui::Refs{ui::Keyed(ui::Key("a1"), ui::Sized({.width = 80, .height = 40})),
                                           ui::Keyed(ui::Key("a2"), ui::Builder([&seen](ui::Context& inner) {
                                                       // Read from a context inside the row, the only place
                                                       // where the compact marker can be found.
                                                       seen.compact = SheetActions::compact(inner);
                                                       return ui::Sized({.width = 100, .height = 40});
                                                     }))})})));
    });
  };
}

// The two widths sit on either side of the switch at 900, and a fresh tester per case keeps the
// first sheet out of the second.
TEST(AppSheet, TheFormFollowsTheWindowWidth) {
  struct Case {
    double width;
    bool dialog;
  } cases[] = {{900, true}, {899, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.width);
    ui::Tester t({.size = {k.width, 800}});
    Host host;
    t.mount(host.view());
    Seen seen;
    base::spawn(showAppSheetAny(probe(seen), *host.cx));
    t.pumpAndSettle();
    EXPECT_EQ(seen.dialog, k.dialog);
    // The grab handle sits in SheetOnly, so it exists only in the bottom sheet.
    EXPECT_EQ(t.exists(ui::find::byKey(ui::Key("grab"))), !k.dialog);
    EXPECT_EQ(seen.compact, k.dialog);
    EXPECT_FALSE(seen.compactOutside);
    const ui::Rect a1 = t.rect(ui::find::byKey(ui::Key("a1")));
    const ui::Rect a2 = t.rect(ui::find::byKey(ui::Key("a2")));
    const ui::Rect content = t.rect(ui::find::byKey(ui::Key("sheet-content")));
    if (k.dialog) {
      EXPECT_EQ(seen.radius, ui::Radius(24));
      EXPECT_EQ(seen.radius16, ui::Radius(16));
      EXPECT_DOUBLE_EQ(a1.width, 80);  // natural widths at the right end
      EXPECT_DOUBLE_EQ(a2.width, 100);
      EXPECT_DOUBLE_EQ(a2.x + a2.width, content.x + content.width);
      EXPECT_DOUBLE_EQ(a2.x - (a1.x + a1.width), 12);
      // 900 less the margin of 48 leaves 852, so the cap of 640 decides.
      EXPECT_DOUBLE_EQ(content.width, 640);
    } else {
      EXPECT_EQ(seen.radius, ui::Radius::top(24));
      EXPECT_DOUBLE_EQ(a1.width, a2.width);  // equal shares
      EXPECT_DOUBLE_EQ(a2.x - (a1.x + a1.width), 12);
    }
  }
}

TEST(AppSheet, DialogWidthRule) {
  // In turn: the default cap, a narrower maximum, a maximum above 640 that changes nothing, and
  // side insets of 200, where 1000 - 400 - 48 leaves 552.
  struct Case {
    double window;
    std::optional<double> maxWidth;
    ui::Insets safe;
    double width;
  } cases[] = {{1400, std::nullopt, {}, 640},
               {1400, 420, {}, 420},
               {1400, 1000, {}, 640},
               {1000, std::nullopt, {.left = 200, .right = 200}, 552}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.width);
    ui::Tester t({.size = {k.window, 700}});
    t.setMedia({.size = {k.window, 700}, .padding = k.safe});
    Host host;
    t.mount(host.view());
    Seen seen;
    AppSheetOptions o;
    // The height is left unbounded, as the dialog reads nothing but the maximum width.
    if (k.maxWidth) o.constraints = ui::Constraints{0, *k.maxWidth, 0, ui::kInfinity};
    // A content height of 2000 is more than the window has, so the height limit of 652 must show.
    base::spawn(showAppSheetAny(probe(seen, 2000), *host.cx, o));
    t.pumpAndSettle();
    const ui::Rect content = t.rect(ui::find::byKey(ui::Key("sheet-content")));
    EXPECT_DOUBLE_EQ(content.width, k.width);
    EXPECT_DOUBLE_EQ(content.height, 700 - 48);  // never taller than the offered height less 48
  }
}

TEST(AppSheet, AnswersThePopResultOrNoneWhenTheBarrierIsTapped) {
  ui::Tester t({.size = {1200, 800}});
  Host host;
  t.mount(host.view());
  // The outer optional tells whether the task has finished, the inner one whether it brought a
  // value.
  std::optional<std::optional<std::string>> answer;
  auto builder = [](ui::Context&) {
    return ui::Builder(
        [](ui::Context& cx) { return ui::Keyed(ui::Key("pick"), ui::Sized({.width = 100, .height = 100})); });
  };
  base::spawn(base::launch([&]() -> base::Task<> {
    auto shown = showAppSheet<std::string>(builder, *host.cx, {.enableDrag = false});
    answer = co_await shown;
  }));
  t.pumpAndSettle();
  // The content is at most 640 wide, centred in 1200, so the first 280 from the left belong to the
  // barrier.
  t.tapAt({10, 10});  // the barrier
  t.pumpAndSettle();
  // Dismissal must finish the task, with an empty result rather than a hanging wait.
  ASSERT_TRUE(answer);
  EXPECT_FALSE(*answer);

  // Cleared so that the second round cannot pass on the first answer.
  answer.reset();
  base::spawn(base::launch([&]() -> base::Task<> {
    auto shown = showAppSheet<std::string>(builder, *host.cx);
    answer = co_await shown;
  }));
  t.pumpAndSettle();
  // The sheet is the top route of the root navigator, so this pop closes it, and the string comes
  // back through the std::any as the type asked for.
  ui::Navigator::rootOf(*host.cx).pop(std::string("720p"));
  t.pumpAndSettle();
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ(**answer, "720p");
}

TEST(SheetMessenger, IsAsTallAsItsContentAndShowsSnackBarsOverIt) {
  ui::Tester t({.size = {600, 800}});
  ui::GlobalKey key;
  ui::Context* inner = nullptr;
  t.mount(Themed(AppTheme::dark(),
                 ui::Align({.alignment = ui::Alignment::bottomCenter},
                           ui::Keyed(ui::Key("sheet"), ui::make<SheetMessenger>(key, ui::Builder([&](ui::Context& cx) {
                                                                                  inner = &cx;
                                                                                  return ui::Sized(
                                                                                      {.width = 600, .height = 300});
                                                                                }))))));
  // The window is 800 tall; without the two height boxes the host's stack could fill it.
  EXPECT_DOUBLE_EQ(t.rect(ui::find::byKey(ui::Key("sheet"))).height, 300);
  showAppSnackBar(*inner, "Copied", {.messenger = SheetMessenger::messengerOf(key)});
  t.pumpAndSettle();
  const ui::Rect sheet = t.rect(ui::find::byKey(ui::Key("sheet")));
  const ui::Rect bar = t.rect(ui::find::byKey(ui::Key("app-snack-card")));
  // The bar must lie wholly within the sheet's top and bottom edges.
  EXPECT_GE(bar.y, sheet.y);
  EXPECT_LE(bar.y + bar.height, sheet.y + sheet.height);
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

TEST(AppSheet, EscapeInsideTheContentClosesADismissibleSheet) {
  // With a dismissible sheet Escape pops the route and the wait ends; otherwise the task is still
  // waiting when it is checked.
  for (bool dismissible : {true, false}) {
    bool closed = false;  // outlives the tester, whose end closes the sheet
    ui::Tester t({.size = {1200, 800}});
    Host host;
    t.mount(host.view());
    base::spawn(base::launch([&]() -> base::Task<> {
      auto shown = showAppSheetAny(
          [](ui::Context&) {
            // Focus starts on a node inside the sheet's own snack-bar host, so the key press has
            // to travel out through it to close the sheet.
            return ui::make<SheetMessenger>(ui::GlobalKey(),
                                            ui::Focus({.autofocus = true}, ui::Sized({.width = 200, .height = 100})));
          },
          *host.cx, {.isDismissible = dismissible});
      co_await shown;
      closed = true;
    }));
    t.pumpAndSettle();
    t.sendKey("Escape");
    t.pumpAndSettle();
    EXPECT_EQ(closed, dismissible);
  }
}

}  // namespace
}  // namespace bl
