// The content card and its quick actions, with the launcher, the download
// sheet and the viewer's marks as stand-ins.
#include "core/widgets/content_card.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/toggle_pop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>

#include "base/async/event.h"
#include "base/async/run_until.h"
#include "core/cdn_image.h"
#include "core/theme/app_theme.h"
#include "ui/focus/focus.h"
#include "ui/frame_paced.h"
#include "ui/idle_work.h"
#include "ui/input/input_hub.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

// Fills the card's hooks with in-memory versions and records what they are asked to do. The slots
// and marksChanged are static, so they outlive a test: SetUp fills them before a card is mounted,
// and TearDown drops the fills because their lambdas hold this fixture's address.
class ContentCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment belongs to the whole process, so TearDown has to unset this again.
    setenv("BL_CDN_ORIGIN", "127.0.0.1:9", 1);
    hooks += PosterHooks::signedIn.fill([this] { return signedIn; });
    hooks += PosterHooks::hasMark.fill([this](PosterMark m, std::int64_t id) { return marks.contains({m, id}); });
    // A call flips the mark: erase returns 0 when the pair is absent, and then it is inserted. The
    // signal goes out after the set has changed, so a listener that asks hasMark gets the new
    // answer.
    hooks += PosterHooks::toggleMark.fill([this](PosterMark m, std::int64_t id) -> base::Task<> {
      if (!marks.erase({m, id})) marks.insert({m, id});
      PosterHooks::marksChanged.emit();
      co_return;
    });
    // The launch stays open: the id is recorded and onSettled is kept but not called, so it counts
    // as settled only when the test calls settle() or opens the gate.
    hooks += PosterHooks::startStream.fill(
        [this](ui::Context&, base::AliveGuard, PosterStreamRequest r, std::function<void()> onSettled) -> base::Task<> {
          launches.push_back(r.contentId);
          settle = onSettled;
          co_await launchGate.wait();
        });
    hooks +=
        PosterHooks::showDownloadSheet.fill([this](ui::Context&, PosterDownloadRequest r) { downloads.push_back(r); });
    // Also state of the process: a test that moves the mouse would otherwise leave the next one
    // starting with a mouse already seen.
    ui::mouseSeen().set(false);
  }
  void TearDown() override {
    hooks.clear();
    unsetenv("BL_CDN_ORIGIN");
  }

  // The card sits in the window's top left corner, so a point such as {1000, 800} in a 1200 by 900
  // window is well clear of a card 150 wide.
  ui::Ref host(ui::Ref card) {
    return Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                                        .initialRoutes = {ui::pageRoute({.builder = [card](ui::Context&) {
                                          return ui::Align({.alignment = ui::Alignment::topLeft}, card);
                                        }})}})));
  }
  static ui::Ref card(ContentCard::Fields f) { return ui::make<ContentCard>(std::move(f), ui::Key("card")); }

  base::Subscriptions hooks;
  bool signedIn = true;
  // Keyed by mark and title together, so a title can be on the watchlist and watched
  // independently.
  std::set<std::pair<PosterMark, std::int64_t>> marks;
  std::vector<std::int64_t> launches;
  // The latest launch's callback. It is empty until a launch has started, and calling it then
  // would throw.
  std::function<void()> settle;
  base::Event launchGate;
  std::vector<PosterDownloadRequest> downloads;
};

TEST_F(ContentCardTest, AsksTheCdnForTheCardsPixelWidth) {
  ui::Tester t({.size = {800, 900}, .devicePixelRatio = 2});
  t.mount(host(card({.title = "Dune", .poster = "https://img.example/p/dune.jpg", .width = 153.6})));
  const auto& image = static_cast<const PosterImage&>(t.one(ui::find::byType<PosterImage>()).view());
  // 153.6 logical pixels at a ratio of 2 are 307.2, which becomes 307 whole pixels. The layout
  // below keeps the fractional 153.6.
  EXPECT_EQ(image.decodeWidth, 307);
  EXPECT_EQ(image.source, cdnProvider("https://img.example/p/dune.jpg", CdnBuckets::forPixels(307), 307));
  EXPECT_DOUBLE_EQ(t.rect(ui::find::byType<PosterImage>()).width, 153.6);
}

TEST_F(ContentCardTest, NoQuickActionsWithoutAnIdAndTheMenuOffersOpenOnly) {
  ui::Tester t({.size = {1200, 900}});
  int opened = 0;
  t.mount(host(card({.title = "Dune", .width = 150, .onTap = [&] { ++opened; }})));
  EXPECT_FALSE(t.exists(ui::find::byType<PosterActions>()));
  // The 3 makes this a secondary click, the one that opens the menu.
  t.tap(ui::find::text("Dune"), 3);
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::text("Open")));
  EXPECT_FALSE(t.exists(ui::find::text("Stream")));
  t.tap(ui::find::text("Open"));
  t.pumpAndSettle();
  // Exactly one call also shows that the secondary click did not count as a plain tap.
  EXPECT_EQ(opened, 1);
}

TEST_F(ContentCardTest, TheMenuReadsTheMarksWhenItOpens) {
  ui::Tester t({.size = {1200, 900}});
  // Marked before mounting, so the menu has to offer the reverse for watched and the plain add for
  // the watchlist.
  marks.insert({PosterMark::watched, 7});
  t.mount(host(card({.title = "Dune", .width = 150, .contentId = 7, .onTap = [] {}})));
  t.tap(ui::find::text("Dune"), 3);
  t.pumpAndSettle();
  for (const char* label : {"Open", "Stream", "Add to watchlist", "Mark as not watched", "Download…"}) {
    EXPECT_TRUE(t.exists(ui::find::text(label))) << label;
  }
  t.tap(ui::find::text("Add to watchlist"));
  t.pumpAndSettle();
  EXPECT_TRUE(marks.contains({PosterMark::watchlist, 7}));
  // Opened a second time because the label must follow hasMark as it is now, not as it was when
  // the card was built.
  t.tap(ui::find::text("Dune"), 3);
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::text("Remove from watchlist")));
}

TEST_F(ContentCardTest, TwoQuickTapsOnStreamStartOneLaunch) {
  ui::Tester t({.size = {600, 900}});
  t.mount(host(card({.title = "Dune", .width = 150, .contentId = 7})));
  t.tap(ui::find::byKey(ui::Key("poster-stream")));
  // No frame runs between the two taps, so the second reaches the button before any rebuild could
  // disable it. The guard has to take effect within the first tap itself.
  t.tap(ui::find::byKey(ui::Key("poster-stream")));
  t.pump();
  EXPECT_EQ(launches, std::vector<std::int64_t>{7});
  // Settled, the button starts the next launch.
  settle();
  t.pump();
  t.tap(ui::find::byKey(ui::Key("poster-stream")));
  EXPECT_EQ(launches, (std::vector<std::int64_t>{7, 7}));
  // Both launches are still waiting on a gate that is a member of this fixture; opening it lets
  // them finish.
  launchGate.set();
}

TEST_F(ContentCardTest, TheDownloadSheetOpensAsSeriesForEveryTypeButMovie) {
  struct Case {
    std::optional<std::string> type;
    // A missing type counts as a film, the same as "MOVIE".
    bool series;
  } cases[] = {{"SERIES", true}, {"ANIME", true}, {"MOVIE", false}, {std::nullopt, false}};
  for (const Case& k : cases) {
    // The cases share one fixture, so the previous case's request has to go before the size is
    // checked.
    downloads.clear();
    ui::Tester t({.size = {600, 900}});
    t.mount(host(card({.title = "Dune",
                       .poster = "p.jpg",
                       .width = 150,
                       .contentId = 7,
                       .contentType = k.type,
                       .runtimeMinutes = 155})));
    t.tap(ui::find::byKey(ui::Key("poster-download")));
    // An assertion that stops the test, since reading downloads[0] from an empty vector is
    // undefined.
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].isSeries, k.series) << k.type.value_or("none");
    EXPECT_EQ(downloads[0].runtimeMinutes, 155);
    EXPECT_EQ(downloads[0].posterUrl, "p.jpg");
  }
}

TEST_F(ContentCardTest, SignedOutTogglesOnlyExplain) {
  ui::Tester t({.size = {600, 900}});
  // The slot's lambda reads this member at each call, so changing it after SetUp is enough.
  signedIn = false;
  t.mount(host(card({.title = "Dune", .width = 150, .contentId = 7})));
  t.tap(ui::find::byKey(ui::Key("poster-watchlist")));
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("Sign in first")));
  // Had the tap reached toggleMark, the pair would have been inserted here.
  EXPECT_TRUE(marks.empty());
}

TEST_F(ContentCardTest, ActionsShowOnHoverOnceAMouseIsSeenButMarksStay) {
  ui::Tester t({.size = {1200, 900}});
  marks.insert({PosterMark::watchlist, 7});
  t.mount(host(card({.title = "Dune", .width = 150, .contentId = 7, .onTap = [] {}})));
  // Looks the view up on each call, because a rebuild replaces it and its fields are const.
  auto visible = [&] {
    return static_cast<const PosterActions&>(t.one(ui::find::byType<PosterActions>()).view()).f.visible;
  };
  EXPECT_EQ(visible(), std::optional<bool>(true));  // no mouse yet
  // The first mouse movement, over empty space: the card learns that there is a mouse and that it
  // is elsewhere.
  t.hover({1000, 800});
  t.pumpAndSettle();
  EXPECT_EQ(visible(), std::optional<bool>(false));
  EXPECT_DOUBLE_EQ(t.rect(ui::find::byKey(ui::Key("poster-watchlist"))).width, 34);
  // Hidden buttons are not built at all (those hidden at once leave in the loop's idle turn); the
  // marked one stays, and the others keep their places.
  auto buttons = [&] { return t.count(ui::find::byType<OverlayCircleButtonView>()); };
  // Idle work runs in the event loop rather than in pumped frames, so the loop has to turn until
  // none is pending before the buttons are counted.
  ASSERT_TRUE(base::runUntil([] { return !ui::IdleWork::pending(); }, 2000));
  t.pumpAndSettle();
  EXPECT_EQ(buttons(), 1u);
  // One place is a 34 button plus a gap of 6, so 40. Download is two places below watchlist, hence
  // 80, although the watched button between them is not built.
  EXPECT_DOUBLE_EQ(t.rect(ui::find::byKey(ui::Key("poster-download"))).y,
                   t.rect(ui::find::byKey(ui::Key("poster-watchlist"))).y + 80);
  t.hover(t.center(ui::find::text("Dune")));
  t.pumpAndSettle();
  EXPECT_EQ(visible(), std::optional<bool>(true));
  EXPECT_EQ(buttons(), 4u);
  // Keyboard focus inside the card shows them too.
  t.hover({1000, 800});
  t.pumpAndSettle();
  EXPECT_EQ(visible(), std::optional<bool>(false));
  // The mouse was moved away first, so only the focus can bring the actions back.
  t.sendKey("Tab");
  t.pumpAndSettle();
  EXPECT_EQ(visible(), std::optional<bool>(true));
}

TEST_F(ContentCardTest, OnTheDesktopACardIsOneTabStopWhoseActionsTheMenuKeyOpens) {
  ui::Tester t({.size = {1200, 900}});
  int opened = 0;
  t.mount(host(ui::Row(
      {card({.title = "Dune", .width = 150, .contentId = 7, .onTap = [&] { ++opened; }}),
       ui::make<ContentCard>(ContentCard::Fields{.title = "Arrival", .width = 150, .contentId = 8, .onTap = [] {}},
                             ui::Key("second"))})));
  t.sendKey("Tab");
  t.pumpAndSettle();
  const ui::Rect first = t.rect(ui::find::byKey(ui::Key("card")));
  auto focusedX = [&] { return t.stage().input().focus().primaryFocus()->rect()->x; };
  EXPECT_DOUBLE_EQ(focusedX(), first.x);
  t.sendKey("Tab");  // past the quick actions, to the next card
  t.pumpAndSettle();
  // A stop on one of the first card's own buttons would have an x inside that card and fail here.
  EXPECT_GT(focusedX(), first.right() - 1);
  // The key name X11 sends for Tab with Shift held; it takes the focus back to the first card.
  t.sendKey("ISO_Left_Tab", {.shift = true});
  t.sendKey("F10", {.shift = true});
  t.pumpAndSettle();
  ASSERT_TRUE(t.exists(ui::find::text("Add to watchlist")));
  EXPECT_TRUE(t.exists(ui::find::text("Mark as watched")));
  t.sendKey("Escape");
  t.pumpAndSettle();
  // Return reaches the card only if closing the menu gave the focus back. The count of one also
  // shows that opening the menu by key did not open the title.
  t.sendKey("Return");
  EXPECT_EQ(opened, 1);
}

TEST_F(ContentCardTest, MarksPopWhenTheyFlip) {
  ui::Tester t({.size = {600, 900}});
  t.mount(host(card({.title = "Dune", .width = 150, .contentId = 7})));
  // Finds the pop state beneath one button's key, so the two toggles can be read apart.
  auto pop = [&](const char* key) -> TogglePopState& {
    return t.state<TogglePopState>(
        ui::find::descendant(ui::find::byKey(ui::Key(key)), ui::find::byType<TogglePopView>()));
  };
  t.tap(ui::find::byKey(ui::Key("poster-watchlist")));
  // Stops partway through the pop, while the scale is above 1; once settled it is back at exactly
  // 1.
  t.pump(110);
  EXPECT_GT(pop("poster-watchlist").scale(), 1.0);
  EXPECT_DOUBLE_EQ(pop("poster-watched").scale(), 1.0);
  t.pumpAndSettle();
  EXPECT_DOUBLE_EQ(pop("poster-watchlist").scale(), 1.0);
  EXPECT_TRUE(marks.contains({PosterMark::watchlist, 7}));
}

// A card the mouse has not been over builds none of what hover shows; the first hover still
// fades the buttons in rather than showing them at once.
TEST_F(ContentCardTest, AnUnhoveredCardBuildsNoActionsAndTheFirstHoverFadesThemIn) {
  // Set before mounting, so the card never passes through the state without a mouse, in which the
  // actions show.
  ui::mouseSeen().set(true);
  ui::Tester t({.size = {1200, 900}});
  t.mount(host(card({.title = "Dune", .width = 150, .contentId = 7, .onTap = [] {}})));
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("poster-download"))));
  // Usable only after the hover: until then no element carries this key.
  auto opacity = [&] { return ui::firstRenderBox(t.one(ui::find::byKey(ui::Key("poster-download"))))->layerOpacity(); };
  t.hover(t.center(ui::find::text("Dune")));
  // The first frame lets the hover build the buttons and the second moves the fade along. A value
  // strictly between 0 and 1 rules out both a missing fade and an instant show.
  t.pump(16);
  t.pump(80);
  EXPECT_GT(opacity(), 0.0);
  EXPECT_LT(opacity(), 1.0);
  t.pumpAndSettle();
  EXPECT_DOUBLE_EQ(opacity(), 1.0);
}

// Until a mouse is seen the actions show on every card; the mouse first seen hides them at once
// (a fade on every card in view would repaint them all while it ran), and a hover still fades.
TEST_F(ContentCardTest, TheMouseFirstSeenHidesTheActionsAtOnceAndAHoverStillFades) {
  ui::Tester t({.size = {1200, 900}});
  t.mount(host(card({.title = "Dune", .width = 150, .contentId = 7, .onTap = [] {}})));
  t.pumpAndSettle();
  ASSERT_TRUE(t.exists(ui::find::byKey(ui::Key("poster-download"))));
  auto opacity = [&] { return ui::firstRenderBox(t.one(ui::find::byKey(ui::Key("poster-download"))))->layerOpacity(); };
  ASSERT_DOUBLE_EQ(opacity(), 1.0);
  ui::mouseSeen().set(true);
  t.pump(16);
  // Exactly 0 after a single frame, where a fade would still be partway. The box can still be read
  // because hidden buttons leave the tree later, in idle time.
  EXPECT_DOUBLE_EQ(opacity(), 0.0);
  t.hover(t.center(ui::find::text("Dune")));
  t.pump(16);
  t.pump(80);
  EXPECT_GT(opacity(), 0.0);
  EXPECT_LT(opacity(), 1.0);
}

// A page of cards hears the mouse first seen at once; they hide their actions a few a frame, and
// all of them do.
TEST_F(ContentCardTest, TheMouseFirstSeenHidesAPageOfCardsActionsAFewCardsAFrame) {
  ui::Tester t({.size = {1200, 900}});
  // Two full batches and one card over, so hiding them takes more than one frame and ends with an
  // incomplete batch. Seven cards of 150 make 1050, which fits the window's 1200.
  constexpr int perRow = 7, n = 2 * ui::FramePaced::kPerFrame + 1;
  ui::Refs rows, row;
  for (int i = 0; i < n; ++i) {
    row.push_back(ui::make<ContentCard>(
        ContentCard::Fields{.title = "T" + std::to_string(i), .width = 150, .contentId = 10 + i, .onTap = [] {}},
        ui::Key("card-" + std::to_string(i))));
    // The exchange hands the row over and leaves an empty one for the next cards; the second
    // condition flushes a last row that is not full.
    if (row.size() == perRow || i == n - 1) rows.push_back(ui::Row({}, std::exchange(row, {})));
  }
  t.mount(host(ui::Column({}, std::move(rows))));
  t.pumpAndSettle();
  auto shown = [&] {
    int count = 0;
    for (ui::Element* e : t.all(ui::find::byKey(ui::Key("poster-download"))))
      count += ui::firstRenderBox(*e)->layerOpacity() > 0;
    return count;
  };
  ASSERT_EQ(shown(), n);
  ui::mouseSeen().set(true);
  t.pump(16);
  // One frame hides one batch, leaving kPerFrame + 1 cards still showing their actions.
  EXPECT_EQ(shown(), n - ui::FramePaced::kPerFrame);
  t.pumpAndSettle();
  EXPECT_EQ(shown(), 0);
}

// The mouse first seen changes only whether the actions show: what the hover, the poster's scale
// and its ring made stands (every card in view hears it at once).
TEST_F(ContentCardTest, TheMouseFirstSeenRebuildsNeitherTheHoverNorThePostersScaleNorItsRing) {
  ui::Tester t({.size = {1200, 900}});
  t.mount(host(card({.title = "Dune", .width = 150, .contentId = 7, .onTap = [] {}})));
  t.pumpAndSettle();
  // What each piece built: the view of its one child.
  auto made = [&](const char* piece) {
    const ui::Element& e = t.one(ui::find::byPredicate(piece, [piece](const ui::Element& e) {
      return std::string(typeid(e.view()).name()).find(piece) != std::string::npos;
    }));
    const ui::View* child = nullptr;
    const_cast<ui::Element&>(e).visitChildren([&](ui::Element& c) { child = &c.view(); });
    return child;
  };
  const ui::View* scale = made("HoverScale");
  const ui::View* ring = made("HoverRing");
  const ui::View* hover = made("PosterHoverScope");
  // Without this, two null pointers would compare equal below and the test would pass having found
  // nothing.
  ASSERT_TRUE(scale && ring && hover);
  ui::mouseSeen().set(true);
  t.pump(16);
  EXPECT_EQ(made("HoverScale"), scale);
  EXPECT_EQ(made("HoverRing"), ring);
  EXPECT_EQ(made("PosterHoverScope"), hover);
}

// A hover changes the poster's scale, its ring and its actions: the card around them is not built
// again (a still mouse over a wheeled grid hovers a new card every few frames).
TEST_F(ContentCardTest, AHoverRebuildsOnlyThePiecesItChanges) {
  ui::mouseSeen().set(true);
  ui::Tester t({.size = {1200, 900}});
  t.mount(host(card({.title = "Dune", .width = 150, .contentId = 7, .rating = "8.1", .year = 2021, .onTap = [] {}})));
  t.pumpAndSettle();
  // Addresses, not texts, are kept: a rebuilt card would show the same words from new view
  // objects.
  const ui::View* title = &t.one(ui::find::text("Dune")).view();
  const ui::View* year = &t.one(ui::find::text("2021")).view();
  t.hover(t.center(ui::find::text("Dune")));
  t.pumpAndSettle();
  // Shows that the hover took effect, so the unchanged addresses below mean something.
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("poster-download"))));
  t.hover({1000, 800});
  t.pumpAndSettle();
  EXPECT_EQ(&t.one(ui::find::text("Dune")).view(), title);
  EXPECT_EQ(&t.one(ui::find::text("2021")).view(), year);
}

}  // namespace
}  // namespace bl
