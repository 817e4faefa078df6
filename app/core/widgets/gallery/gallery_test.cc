// The gallery: paints each shared control in its states, in the dark and the
// light look, to PNG files under the build folder ("gallery/<name>-<look>.png"),
// so anyone can look at them. A control joins with one line in kEntries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/blurhash_box.h"
#include "core/widgets/content_card.h"
#include "core/widgets/create_button.h"
#include "core/widgets/hover_highlight.h"
#include "core/widgets/liquid_menu.h"
#include "core/widgets/nav_icon.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/retry_button.h"
#include "core/widgets/season_watched_button.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/support_link.h"
#include "core/widgets/tactile.h"
#include "core/widgets/watched_toggle.h"
#include "features/auth/login_screen.h"
#include "testing/pictures.h"
#include "ui/animation/reduced_motion.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

// One picture of the gallery. The test calls view once per look, so it must build a fresh tree
// each time and keep nothing from the last one.
struct Entry {
  std::string name;
  // The size of the picture, with the 8 of padding the test puts around the view included. A width
  // under 900 narrows only the picture: the palette's 760 is still laid out at 900.
  ui::Size size;
  // Called inside the test's loop, after the theme is built; colours are read later, when the
  // Builders run beneath Themed.
  std::function<ui::Ref()> view;
  // Input after the first frame (focus, hover, a held press).
  std::function<void(ui::Tester&)> setup = {};
};

// A labelled cell of a row of states.
ui::Ref cell(const std::string& label, ui::Ref child) {
  // The label's colour comes from the theme, which is known only once the cell is built in the
  // tree. Label and child are captured by value because the builder runs after cell() has
  // returned.
  return ui::Builder([label, child](ui::Context& cx) {
    return ui::Padding({.all = 10},
                       ui::Column({.mainAxisSize = ui::MainAxisSize::min},
                                  {child, ui::Gap(6),
                                   ui::Text(label, {.style = AppTypography::body(10, {.color = c(cx).mutedText})})}));
  });
}

// Shows the palette as named swatches. A colour added to AppColors appears here only when it gets
// a row in the table.
ui::Ref swatches() {
  return ui::Builder([](ui::Context& cx) {
    const AppColors& p = c(cx);
    // The colours are copied out of the palette for this build, so the other look gets its own
    // values when its tree is built.
    const std::pair<const char*, ui::Color> all[] = {{"background", p.background},
                                                     {"text", p.text},
                                                     {"card", p.card},
                                                     {"onCard", p.onCard},
                                                     {"sheet", p.sheet},
                                                     {"onSheet", p.onSheet},
                                                     {"primary", p.primary},
                                                     {"onPrimary", p.onPrimary},
                                                     {"secondary", p.secondary},
                                                     {"onSecondary", p.onSecondary},
                                                     {"muted", p.muted},
                                                     {"mutedText", p.mutedText},
                                                     {"highlight", p.highlight},
                                                     {"onHighlight", p.onHighlight},
                                                     {"danger", p.danger},
                                                     {"line", p.line},
                                                     {"inputLine", p.inputLine},
                                                     {"brand", p.brand},
                                                     {"ring", p.ring},
                                                     {"wordmark", p.wordmark},
                                                     {"ink", p.ink}};
    ui::Refs cells;
    for (const auto& [name, color] : all) {
      // The border is what keeps the "background" swatch visible, as its fill is the same colour
      // as the page behind it.
      cells.push_back(
          cell(name, ui::Box({.width = 64,
                              .height = 40,
                              .decoration = {.color = color, .radius = 8, .border = ui::Border::all(p.line, 1)}})));
    }
    // Wrap breaks the cells into as many rows as the width asks for; with more swatches the
    // entry's height may have to grow, or the last row is cut off.
    return ui::Wrap({}, cells);
  });
}

// Shows the text styles of the theme, then two made directly with AppTypography. The last sample
// is in Ethiopic script, so a font without those glyphs shows up in the picture.
ui::Ref typography() {
  return ui::Builder([](ui::Context& cx) {
    const AppColors& p = c(cx);
    // Taken from the theme in the tree, so the samples show the styles the app gets, with the
    // look's own colours.
    const AppTextTheme tt = AppTheme::of(cx).textTheme;
    return ui::Padding(
        {.all = 16},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .spacing = 6},
                   {ui::Text("Display large · head 32", {.style = tt.displayLarge}),
                    ui::Text("Headline large · head 26", {.style = tt.headlineLarge}),
                    ui::Text("Title medium · head 16", {.style = tt.titleMedium}),
                    ui::Text("Body medium · GeistMono 14 0123456789", {.style = tt.bodyMedium}),
                    ui::Text("Body small · muted 13", {.style = tt.bodySmall}),
                    ui::Text("Label large · 13 / 500", {.style = tt.labelLarge}),
                    ui::Text("Prose · Urbanist 15, line height 1.45: a quiet evening film about two strangers "
                             "who share a train compartment.",
                             {.style = AppTypography::prose(p.text, 15)}),
                    ui::Text("ሰላም ብሪሳሉን", {.style = AppTypography::body(14, {.color = p.text})})}));
  });
}

// Needs no Builder of its own: nothing here reads the palette, and each cell looks up its label
// colour itself.
ui::Ref icons() {
  // Pointers to the shared icon data, so the table copies no paths; they are followed below while
  // the cells are made.
  const std::pair<const char*, const IconData*> all[] = {{"info", &AppIcons::info},
                                                         {"success", &AppIcons::successCircle},
                                                         {"error", &AppIcons::errorCircle},
                                                         {"warning", &AppIcons::warning},
                                                         {"playCircle", &AppIcons::playCircle},
                                                         {"play", &AppIcons::play},
                                                         {"bookmark+", &AppIcons::bookmarkPlus},
                                                         {"bookmark✓", &AppIcons::bookmarkCheck},
                                                         {"eye", &AppIcons::eye},
                                                         {"download", &AppIcons::downloadTray},
                                                         {"chevronL", &AppIcons::chevronLeft},
                                                         {"chevronR", &AppIcons::chevronRight},
                                                         {"chevronD", &AppIcons::chevronDown},
                                                         {"chevronU", &AppIcons::chevronUp},
                                                         {"broken", &AppIcons::brokenImage},
                                                         {"headset", &AppIcons::headset},
                                                         {"plus", &AppIcons::plus},
                                                         {"check", &AppIcons::check},
                                                         {"close", &AppIcons::close},
                                                         {"refresh", &AppIcons::refresh}};
  ui::Refs cells;
  // All are drawn at 28 with the default stroke and colour, so differences between the pictures
  // are those of the shapes.
  for (const auto& [name, data] : all) cells.push_back(cell(name, AppIcon(*data, {.size = 28})));
  // Added by hand because it is a view of its own, not IconData, and so does not fit the table.
  // Its colour is fixed in both looks.
  cells.push_back(cell("telegram", TelegramGlyph(20, ui::Color(0xFF2AABEE))));
  return ui::Wrap({}, cells);
}

// Draws each mark twice, selected and not, then one mark large with a thin line, to show that size
// and stroke can be set apart from each other.
ui::Ref navIcons() {
  return ui::Builder([](ui::Context& cx) {
    const AppColors& p = c(cx);
    const std::pair<const char*, NavMark> all[] = {
        {"home", NavMark::home},       {"browse", NavMark::browse},   {"collection", NavMark::collection},
        {"circles", NavMark::circles}, {"account", NavMark::account}, {"download", NavMark::download},
        {"search", NavMark::search},   {"games", NavMark::games}};
    ui::Refs rows;
    // The selected row comes first, with stroke 2.4 in the ring colour; the other has stroke 2.0
    // in the muted text colour.
    for (bool selected : {true, false}) {
      ui::Refs cells;
      for (const auto& [name, mark] : all) {
        cells.push_back(cell(
            name,
            NavIcon(mark, {.size = 24, .stroke = selected ? 2.4 : 2.0, .color = selected ? p.ring : p.mutedText})));
      }
      // A minimal main axis keeps the cells packed at the left, so the same mark stands in the
      // same column of both rows.
      rows.push_back(ui::Row({.mainAxisSize = ui::MainAxisSize::min}, cells));
    }
    // At 48 the thin line shows gaps and joins that are hard to see at 24.
    rows.push_back(cell("48 / stroke 1.4", NavIcon(NavMark::download, {.size = 48, .stroke = 1.4, .color = p.text})));
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, rows);
  });
}

// Shared by two entries: the tree is the same, and the entry's setup brings about the focus or the
// press. Each picture therefore shows one of the labelled states, with the other control at rest.
ui::Ref tactiles() {
  return ui::Builder([](ui::Context& cx) {
    const AppColors& p = c(cx);
    // Captures the palette by reference, which is fine because pill is called only while this
    // build runs.
    auto pill = [&](const std::string& label) {
      return ui::Box({.padding = ui::Insets::symmetric(18, 12), .decoration = {.color = p.brand, .radius = 999}},
                     ui::Text(label, {.style = AppTypography::body(13, {.color = p.background, .weight = 500})}));
    };
    // The key "press" is how the setup finds its control, so renaming it here means renaming it in
    // entries() too. The "focus" control stands first in the row, where the first Tab is expected
    // to land.
    return ui::Row(
        {.mainAxisSize = ui::MainAxisSize::min},
        {cell("focused (Tab)", Tactile({.onTap = [] {}}, pill("Play"), ui::Key("focus"))),
         cell("pressed (mouse)", Tactile({.onTap = [] {}}, pill("Play"), ui::Key("press"))),
         cell("circle 20",
              Tactile({.onTap = [] {}}, ui::Box({.width = 20,
                                                 .height = 20,
                                                 .decoration = {.color = p.secondary, .shape = ui::Shape::circle}})))});
  });
}

// The buttons are made to lie on pictures, so they get a fixed backdrop instead of the palette's
// background, and it stays the same in both looks.
ui::Ref overlayButtons() {
  return ui::Box(
      {.padding = ui::Insets::all(8), .decoration = {.color = ui::Color(0xFF5A6B7C)}},
      ui::Row(
          {.mainAxisSize = ui::MainAxisSize::min},
          {cell("stream", OverlayCircleButton({.icon = AppIcons::playCircle,
                                               .diameter = 40,
                                               .iconSize = 20,
                                               .color = ui::Color(0xFFE8A13A),
                                               .onTap = [] {}})),
           cell("plain",
                OverlayCircleButton({.icon = AppIcons::bookmarkPlus, .diameter = 34, .iconSize = 17, .onTap = [] {}})),
           cell("busy",
                OverlayCircleButton(
                    {.icon = AppIcons::downloadTray, .diameter = 34, .iconSize = 17, .onTap = [] {}, .busy = true}))}));
}

// Puts on and off side by side for the toggle and the season button. The forms meant for pictures
// stand on fixed colours; the "disabled" cell differs from "season off" only in having no onTap.
ui::Ref watched() {
  return ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::start},
      {ui::Row({.mainAxisSize = ui::MainAxisSize::min},
               {cell("bare on", WatchedToggle({.watched = true, .onTap = [] {}, .bare = true})),
                cell("bare off", WatchedToggle({.watched = false, .onTap = [] {}, .bare = true})),
                ui::Box({.padding = ui::Insets::all(4), .decoration = {.color = ui::Color(0xFF7A6A5A)}},
                        ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                                {cell("badge on", WatchedToggle({.watched = true, .onTap = [] {}})),
                                 cell("badge off", WatchedToggle({.watched = false, .onTap = [] {}}))}))}),
       ui::Row({.mainAxisSize = ui::MainAxisSize::min},
               {cell("season on", SeasonWatchedButton({.watched = true, .onTap = [] {}, .height = 36})),
                cell("season off", SeasonWatchedButton({.watched = false, .onTap = [] {}, .height = 36})),
                cell("disabled", SeasonWatchedButton({.watched = false, .height = 36}))}),
       ui::Box(
           {.padding = ui::Insets::all(4), .decoration = {.color = ui::Color(0xFF3A4A5A)}},
           ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                   {cell("on picture, on",
                         SeasonWatchedButton({.watched = true, .onTap = [] {}, .height = 36, .onPicture = true})),
                    cell("on picture, off",
                         SeasonWatchedButton({.watched = false, .onTap = [] {}, .height = 36, .onPicture = true}))}))});
}

// Goes from a card with its fields filled in to one with little more than a title and a year, so
// the gaps left by absent fields can be seen. The long title is there to need a second line at
// width 150.
ui::Ref posterCards() {
  return ui::Row(
      {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
      {cell("full", ui::make<ContentCard>(ContentCard::Fields{.title = "The Long Walk Home, a two-line title",
                                                              .width = 150,
                                                              .contentId = 1,
                                                              .rating = "8.6",
                                                              .year = 2024,
                                                              .note = "New episode",
                                                              .typeLabel = "Series",
                                                              .onTap = [] {}})),
       cell("no id", ui::make<ContentCard>(ContentCard::Fields{.title = "Untitled", .width = 150, .year = 1999})),
       cell("loading", ui::make<SkeletonPosterCard>(150, true)),
       cell("blurhash",
            ui::Sized({.width = 160, .height = 90}, ui::make<BlurHashBox>("LEHV6nWB2yk8pyo0adR*.7kCMdnj", 32, 18)))});
}

// A place whose context the setup uses (snack bars and menus need one).
ui::Context*& galleryContext() {
  // Written by snackHost as it builds and read by the setups. It points into the tree mounted
  // last, so it may be used only while that tree's tester lives; each new snackHost build replaces
  // it.
  static ui::Context* cx = nullptr;
  return cx;
}

// The messenger is outermost, the navigator inside it and the page innermost. A context from the
// page can thus find both when it looks upward, as snack bars and menus need.
ui::Ref snackHost() {
  return ui::Sized({.width = 900, .height = 110},
                   ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                       ui::NavigatorOptions{.initialRoutes = {ui::pageRoute({.builder = [](ui::Context&) {
                                              // The context of this inner Builder is kept because
                                              // it lies below the navigator; one from outside
                                              // would not find it.
                                              return ui::Builder([](ui::Context& cx) {
                                                // Happens during the mount, which is why the setups
                                                // may rely on it being set.
                                                galleryContext() = &cx;
                                                // Fills the page, so the snack bar or the menu is
                                                // the only thing to see.
                                                return ui::Expand();
                                              });
                                            }})}})));
}

// Needs snackHost to be mounted already. The error form has a detail line and no tap action, the
// success form a tap action and no detail, so the two pictures cover both options.
void showSnack(ui::Tester& t, AppSnackKind kind) {
  showAppSnackBar(
      *galleryContext(), kind == AppSnackKind::error ? "That didn't save" : "Download started",
      {.detail = kind == AppSnackKind::error ? std::optional<std::string>("Check your connection and try again.")
                                             : std::nullopt,
       .kind = kind,
       .onTap = kind == AppSnackKind::error ? std::function<void()>{} : [] {}});
  // Time is advanced in two steps, 600 in all, so the entrance has frames to run on before the
  // picture is taken.
  t.pump(300);
  t.pump(300);
}

// Shows the small buttons and the hover veil at rest; the entry's setup then moves the mouse. The
// two create buttons have the same options but for roundOnly, which drops the label even on the
// desktop layout.
ui::Ref smallControls() {
  return ui::Builder([](ui::Context& cx) {
    const AppColors& p = c(cx);
    // The setup hovers a fixed point, so adding a cell before the last one or changing a label
    // here moves the veil away from it.
    return ui::Row(
        {.mainAxisSize = ui::MainAxisSize::min},
        {cell("retry", RetryButton({.onPressed = [] {}, .label = "Retry"})),
         cell("retry primary", RetryButton({.onPressed = [] {}, .label = "Try again", .primary = true})),
         cell("create", CreateButton({.label = "New list", .onTap = [] {}, .size = 36})),
         cell("create round", CreateButton({.label = "New list", .onTap = [] {}, .size = 36, .roundOnly = true})),
         cell("hover veil",
              ui::make<HoverHighlight>(
                  14.0, ui::Box({.width = 90, .height = 60, .decoration = {.color = p.card, .radius = 14}})))});
  });
}

// The link stands beside the card. The card is held to 360 with its cell's padding, so its text
// wraps as in a narrow column.
ui::Ref support() {
  return ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
                 {cell("text link", SupportTextLink()), ui::Sized({.width = 360}, cell("card", SupportCard()))});
}

// The list is made on the first call and kept, so the views it names are functions, called anew
// for each look. An entry's name becomes part of its file names and must be unique, or one picture
// would overwrite another.
const std::vector<Entry>& entries() {
  static const std::vector<Entry> kEntries = {
      {"palette", {760, 330}, swatches},
      {"typography", {760, 330}, typography},
      {"icons", {760, 200}, icons},
      {"nav-icons", {760, 260}, navIcons},
      {"tactile-focused", {900, 120}, tactiles, [](ui::Tester& t) { t.sendKey("Tab"); }},
      {"tactile-pressed",
       {900, 120},
       tactiles,
       [](ui::Tester& t) {
         // Found by key, so the setup does not depend on the layout. The pointer is never lifted:
         // the picture must show the press while it is held.
         t.pointerDown(t.center(ui::find::byKey(ui::Key("press"))));
         // Lets the press animation move on before the picture.
         t.pump(200);
       }},
      {"overlay-circle-button", {400, 110}, overlayButtons, [](ui::Tester& t) { t.pump(300); }},
      {"watched", {900, 260}, watched},
      {"poster-cards", {760, 360}, posterCards},
      {"snack-bar-error", {900, 126}, snackHost, [](ui::Tester& t) { showSnack(t, AppSnackKind::error); }},
      {"snack-bar-success", {900, 126}, snackHost, [](ui::Tester& t) { showSnack(t, AppSnackKind::success); }},
      {"context-menu",
       {900, 126},
       snackHost,
       [](ui::Tester& t) {
         // The task ends only when the menu closes, and nothing here closes it, so it is spawned;
         // waiting for it would hang the test.
         base::spawn(showContextMenu(*galleryContext(),
                                     {{"Open", AppIcons::info, [] {}},
                                      {"Stream", AppIcons::playCircle, [] {}},
                                      {"Download…", AppIcons::downloadTray, [] {}}},
                                     {40, 20}));
         // The menu must be open and at its full scale before the mouse moves, as the next point
         // is measured on the finished panel.
         t.pump(200);
         t.pump(200);
         // Lands on the first row. The menu's top is at 20 and its padding is 5, so that row, 28
         // high, reaches from 25 to 53, and 52 is just inside it.
         t.hover({80, 52});
         // Longer than the 75 ms in which a row takes on its highlight.
         t.pump(100);
       }},
      {"small-controls",
       {900, 120},
       smallControls,
       [](ui::Tester& t) {
         // A fixed point of the window, to be moved along when the cells of smallControls change
         // their widths.
         t.hover({640, 45});
         // Longer than the veil's fade of 120 ms, so the picture shows it in full.
         t.pump(200);
       }},
      {"support", {900, 220}, support},
      {"login", {900, 760}, [] { return ui::make<LoginScreen>(); }},
  };
  // A reference to the static list, valid until the program ends.
  return kEntries;
}

// Runs the same steps for each entry and look: build the theme, mount the view, run the setup,
// compare the picture, write the semantics. The order matters, since the setup needs a mounted
// tree and the picture must show what the setup did.
TEST(Gallery, PaintsEveryControlInTheDarkAndLightLooks) {
  for (const Entry& e : entries()) {
    // Each look gets its own tester and tree, so no focus, held pointer or open menu carries over
    // from the picture before.
    for (const AppLook* look : {&AppLook::dark, &AppLook::light}) {
      // Names the picture in a failure's message, which would otherwise give only the line in this
      // loop.
      SCOPED_TRACE(e.name + "-" + std::string(look->id));
      // 900 wide or more is the desktop layout (focus rings); the picture is cut to the entry's size.
      ui::Tester t({.size = {std::max(e.size.width, 900.0), e.size.height}, .devicePixelRatio = 2});
      // Built from the look of this pass; Themed hands it down to the views.
      const AppThemeRef theme = AppTheme::build(*look, "auto");
      // The view need not fill the picture, so the rest is painted in the look's background too.
      t.stage().setBackground(theme->colors.background);
      // Align lets the view take its own size instead of stretching it over the window. The
      // padding takes 16 off each direction: the snack bar entries are 126 high, which leaves the
      // 110 that snackHost asks for.
      t.mount(Themed(theme, ui::Align({.alignment = ui::Alignment::topLeft}, ui::Padding({.all = 8}, e.view()))));
      // Many entries have no setup, and their first state is what is painted.
      if (e.setup) e.setup(t);
      // EXPECT and not ASSERT, so one picture that differs does not keep the later ones from being
      // painted.
      EXPECT_TRUE(
          testing_pictures::matches(t, "docs/pictures/controls/" + e.name + "-" + std::string(look->id) + ".png"));
      // Beside the picture, what a screen reader hears of it.
      const std::string heard = t.dumpSemantics();
      // Written for both looks and not compared with anything. The stream is a temporary, so the
      // file is closed at the end of this statement.
      std::ofstream(testing_pictures::galleryDir() / (e.name + "-" + std::string(look->id) + ".semantics.txt")) << heard;
      // Printed for one look only, so each entry is read out once in the log.
      if (look == &AppLook::dark) std::cout << "[gallery] " << e.name << " reads as:\n" << heard;
    }
  }
}

}  // namespace
}  // namespace bl
