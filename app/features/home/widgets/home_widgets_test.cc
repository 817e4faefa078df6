// The follow-picks offer, tonight's pick per account and the hero's play button.
#include <filesystem>

#include "core/theme/app_theme.h"
#include "features/home/data/continue_watching.h"
#include "features/home/data/home_test_fixture.h"
#include "features/home/screen/home_actions.h"
#include "features/home/widgets/follow_picks.h"
#include "core/widgets/overlay_circle_button.h"
#include "features/home/widgets/home_hero.h"
#include "features/home/widgets/home_rails.h"
#include "features/home/widgets/poster_rail_section.h"
#include "core/widgets/tactile.h"
#include "features/home/widgets/rail_controls.h"
#include "features/home/widgets/tonights_pick.h"
#include "features/home/widgets/trending_section.h"
#include "features/player/launch/launch_services.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/shell/desktop_shell.h"
#include "testing/pictures.h"
#include "ui/animation/ticker_mode.h"
#include "ui/layout.h"
#include "ui/lifecycle.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/semantics_checks.h"
#include "ui/tester.h"

namespace bl {
namespace {

using base::Json;

// The ids run from 1 to n, so choices(3) offers the series 1, 2 and 3. The tests lean on that: a
// tap on the key "follow-2" must send the id 2.
Json choices(int n) {
  Json items = Json::array();
  for (int i = 1; i <= n; ++i)
    items.push_back({{"content_id", i}, {"title", "Series " + std::to_string(i)}, {"poster", "/p.jpg"}});
  return items;
}

// FollowPicks, PlayerLaunchGate and ContinueWatching keep static state that outlives a test. They
// are reset both before and after the body, so a test neither inherits nor leaves an answered
// offer, a busy gate or a watched title.
class HomeWidgetsTest : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    FollowPicks::resetForTest();
    PlayerLaunchGate::resetForTest();
    ContinueWatching::resetForTest();
  }
  void TearDown() override {
    // The tree is unmounted and pumped before the resets, so that no mounted state is left to work
    // with the services while they are cleared. The base fixture is torn down last.
    t.mount(ui::Nothing());
    t.pump();
    FollowPicks::resetForTest();
    PlayerLaunchGate::resetForTest();
    ContinueWatching::resetForTest();
    HomeDataTest::TearDown();
  }
  // Puts the child on a page under a Navigator and a SnackBarMessenger, which the follow-picks
  // sheet and its messages are shown through. The page's builder leaves its context in cx, which
  // stays null until a page has been built.
  void mountPage(ui::Ref child = ui::Expand()) {
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                                         .initialRoutes = {ui::pageRoute({.builder = [this, child](ui::Context& c) {
                                           cx = &c;
                                           return child;
                                         }})}}))));
  }
  // Needs mountPage first, as cx is dereferenced here. The callback answers true, so it does not
  // stand in the way of the offer.
  base::Task<> ask() {
    return FollowPicks::maybeAsk(*cx, [] { return true; });
  }
  // Drives a task that needs both the event loop and frames. Each round gives the loop a short
  // turn, then moves the tester's clock by 50 ms, for at most 300 rounds or 15 000 ms. ASSERT_TRUE
  // requires a function that returns void, and its failure leaves this helper rather than the test
  // body.
  void settle(base::Task<>& task) {
    for (int i = 0; i < 300 && !task.done(); ++i) {
      // The condition does not come true, so the call runs to its limit, which lets pending
      // answers and coroutines move on.
      base::runUntil([] { return false; }, 3);
      t.pump(50);
    }
    ASSERT_TRUE(task.done());
  }
  // The optional tells "nothing kept" from a kept value. EXPECT_FALSE(settled("a")) passes when
  // there is no entry at all and would fail on a stored false; a settled account is compared with
  // true instead.
  std::optional<bool> settled(const std::string& id) {
    return AppStorage::prefs()->getBool(std::string(kFollowDoneKey) + id);
  }
  // One round of settle without a task, for loops that wait until a widget or a value turns up.
  void pass() {
    base::runUntil([] { return false; }, 3);
    t.pump(50);
  }
  // Counts the requests of the whole test so far. Resetting FollowPicks does not bring the number
  // back to 0, so the expected counts add up over the runs.
  std::size_t checks() { return svc.requests("GET", "/svc/api/me/follow-picks").size(); }

  ui::Tester t{{.size = {1280, 800}}};
  ui::Context* cx = nullptr;
};

TEST_F(HomeWidgetsTest, FollowPicksAreAskedOncePerAccountAndSettledOnlyWhenAnswered) {
  signIn("a");
  mountPage();
  // Two choices are one short of the 3 a sheet needs, so this offer ends without being shown,
  // although the service said to ask.
  svc.on("GET", "/svc/api/me/follow-picks").json({{"ask", true}, {"items", choices(2)}});
  auto few = ask();
  settle(few);
  EXPECT_FALSE(settled("a"));  // fewer than 3: no sheet, nothing kept
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("follow-picks-sheet"))));
  auto again = ask();  // once per run
  settle(again);
  EXPECT_EQ(checks(), 1u);

  // The answer fails: the picks are not settled, and the viewer hears of it.
  FollowPicks::resetForTest();  // the next run
  svc.on("GET", "/svc/api/me/follow-picks").json({{"ask", true}, {"items", choices(3)}});
  // The "shown" event is posted to this same path, so it gets the 400 as well. The sheet must open
  // regardless, since the test goes on to tap in it.
  svc.on("POST", "/svc/api/me/follow-picks").status(400);
  auto failing = ask();
  // The sheet opens once the service has answered, some rounds after the call, hence the polling.
  // If it has not come after 100 rounds, the loop ends and the taps below have nothing to hit.
  for (int i = 0; i < 100 && !t.exists(ui::find::byKey(ui::Key("follow-2"))); ++i) pass();
  t.tap(ui::find::byKey(ui::Key("follow-2")));
  t.tap(ui::find::byKey(ui::Key("follow-done")));
  settle(failing);
  t.pump(500);
  EXPECT_FALSE(settled("a"));
  EXPECT_TRUE(t.exists(ui::find::text("Your picks weren't saved")));

  FollowPicks::resetForTest();
  // The answer to GET from the step before, with its three choices, still stands; the POST alone
  // is given a new one.
  svc.on("POST", "/svc/api/me/follow-picks").json({{"followed", {2}}});
  auto answered = ask();
  for (int i = 0; i < 100 && !t.exists(ui::find::byKey(ui::Key("follow-2"))); ++i) pass();
  t.tap(ui::find::byKey(ui::Key("follow-2")));
  t.tap(ui::find::byKey(ui::Key("follow-done")));
  settle(answered);
  t.pump(500);
  EXPECT_EQ(settled("a"), true);
  EXPECT_TRUE(t.exists(ui::find::text("Following 1 series. We'll tell you when new episodes land.")));
  // The list holds the posts of the failing run and of the answered one. For that reason sent()
  // looks for some request whose JSON equals the whole body, and checks neither position nor
  // number.
  const auto posts = svc.requests("POST", "/svc/api/me/follow-picks");
  auto sent = [&](const nlohmann::json& body) {
    return std::any_of(posts.begin(), posts.end(), [&](const fake::RecordedRequest& r) { return r.json() == body; });
  };
  EXPECT_TRUE(sent({{"event", "shown"}, {"client", "app"}}));  // sent as the sheet opens, not awaited
  EXPECT_TRUE(sent({{"event", "done"}, {"ids", {2}}, {"client", "app"}}));

  // Settled: no later run asks the service; a service that says no settles too.
  FollowPicks::resetForTest();
  auto later = ask();
  settle(later);
  // The three are the first run, the failing one and the answered one. The later run found the
  // stored answer and sent nothing.
  EXPECT_EQ(checks(), 3u);
  // The stored key ends in the account's id, so what A answered says nothing about B, who is asked
  // about afresh.
  signIn("b");
  svc.on("GET", "/svc/api/me/follow-picks").json({{"ask", false}});
  auto no = ask();
  settle(no);
  EXPECT_EQ(settled("b"), true);
}

TEST_F(HomeWidgetsTest, TonightsPickBelongsToTheAccount) {
  signIn("a");
  svc.on("GET", "/svc/api/home/tonight").json({{"pick", {{"content_id", 1}, {"title", "For A"}}}});
  mountPage(ui::make<TonightsPick>("Tonight"));
  // The page is mounted once, and the change of account below does not replace the widget, so this
  // reference stays good to the end of the test.
  auto& pick = t.state<TonightsPickState>(ui::find::byType<TonightsPick>());
  for (int i = 0; i < 100 && !pick.pick(); ++i) pass();
  ASSERT_TRUE(pick.pick());
  EXPECT_EQ(pick.pick()->pick.title, "For A");
  t.pump();
  // The picture, which opens the title, is called by the title.
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  EXPECT_TRUE(t.semanticsExists({"For A", ui::SemanticsRole::button})) << t.dumpSemantics();

  // B's answer is put in place before the sign-in, because the change of account is what makes the
  // section ask again.
  svc.on("GET", "/svc/api/home/tonight").json({{"pick", {{"content_id", 2}, {"title", "For B"}}}});
  signIn("b");  // still signed in, another viewer
  t.pump();
  // The event loop has had no turn of its own since the sign-in, just a frame. The old pick must
  // therefore go with the change of account and not wait for the new answer to replace it.
  EXPECT_FALSE(pick.pick());  // A's pick is gone at once
  for (int i = 0; i < 100 && !pick.pick(); ++i) pass();
  ASSERT_TRUE(pick.pick());
  EXPECT_EQ(pick.pick()->pick.title, "For B");
}

TEST_F(HomeWidgetsTest, ResumeFromTheHeroRunsThroughTheLaunchGate) {
  // The saved entry has the content id 9, the same as the title further down. That match turns the
  // hero's button into "Resume S01E02"; the position, 600 of 2400, is a quarter of the way in.
  base::runUntil(ContinueWatching::instance().record({.contentId = 9,
                                                      .title = "Show",
                                                      .seasonKey = "s1",
                                                      .episodeIndex = 1,
                                                      .episodeLabel = "S01E02",
                                                      .position = 600,
                                                      .duration = 2400}));
  int casts = 0;
  // Keeps the cast hook suspended, so that the launch is still under way when the second press
  // comes. Without it the first launch could be over by then, and a second cast would be right.
  base::Event release;
  base::Subscription tv = LaunchHooks::castStream.fill([&](LaunchView, CastRequest) -> base::Task<bool> {
    ++casts;
    co_await release.wait();
    co_return true;
  });
  mountPage();
  base::AliveFlag alive;
  ApiContent title;
  title.contentId = 9;
  title.title = "Show";
  HeroAction action = heroActionFor(*cx, alive.guard(), title);
  EXPECT_EQ(action.label, "Resume S01E02");
  // The task from run() ends while the cast is still waiting: release is set further down, so a
  // run() that waited for the cast could not finish here.
  base::runUntil(action.run());
  base::runUntil(action.run());  // a double click: the second press starts nothing
  pass();
  EXPECT_EQ(casts, 1);
  // Lets the hook return true. The gate must then be free again, or later launches would be turned
  // away.
  release.set();
  pass();
  EXPECT_FALSE(PlayerLaunchGate::busy());
}

TEST_F(HomeWidgetsTest, TheHeroTurnsOnItsTimingAndHoldsWhileHoveredOrHidden) {
  std::vector<ApiContent> titles(3);
  for (int i = 0; i < 3; ++i) {
    titles[static_cast<std::size_t>(i)].contentId = i + 1;
    titles[static_cast<std::size_t>(i)].title = "Hero " + std::to_string(i + 1);
  }
  // The type, the key and the place in the tree stay the same, so mounting again updates the
  // present state instead of making a new one. The reference to the hero stays valid and its
  // current title carries over. TickerMode with false stands for a tab that is not in front.
  auto mountHero = [&](bool shown) {
    t.mount(
        Themed(AppTheme::dark(),
               ui::TickerMode(shown, ui::make<HomeHero>(HomeHeroOptions{.titles = titles,
                                                                        .rotateSeconds = 5,
                                                                        .open = [](ui::Context&, const ApiContent&) {}},
                                                        ui::Key("hero-all")))));
  };
  // Time goes by in steps of 100 ms, so that a turn that starts midway still gets its frames. A
  // value that is not a multiple of 100 is rounded up to the next one.
  auto wait = [&](std::int64_t ms) {
    for (std::int64_t done = 0; done < ms; done += 100) t.pump(100);
  };
  mountHero(true);
  t.pump();
  auto& hero = t.state<HomeHeroState>(ui::find::byType<HomeHero>());
  EXPECT_EQ(hero.current(), 0);
  wait(5000);
  // The turn in frames (docs/pictures/home/hero-turn-*.png).
  const std::string dir = "docs/pictures/home/";
  // The turn starts at 5000 ms, and the four pictures show it 0, 100, 200 and 300 ms in. The last
  // pump brings it to 400 ms, after which the second title must be current.
  for (int frame = 0; frame < 4; ++frame) {
    EXPECT_TRUE(testing_pictures::matches(t, dir + ("hero-turn-" + std::to_string(frame) + ".png")));
    t.pump(100);
  }
  EXPECT_EQ(hero.current(), 1);
  EXPECT_TRUE(t.exists(ui::find::text("Hero 2")));

  const ui::Offset middle = t.center(ui::find::byType<HomeHero>());
  t.hover(middle);  // the pointer over it holds it
  // Two intervals of 5 s and 400 ms for a turn. A hero that did not hold would go from 1 over 2 to
  // 0, so finding 1 proves that it stood still; a wait of three intervals would end on 1 either
  // way.
  wait(10'400);
  EXPECT_EQ(hero.current(), 1);
  t.hoverOut();
  wait(5000);
  EXPECT_EQ(hero.current(), 2);

  mountHero(false);  // another tab
  wait(10'400);
  EXPECT_EQ(hero.current(), 2);
  // No time is pumped between showing the hero again and hiding the app, so it has no chance to
  // turn, and in the next wait the lifecycle alone holds it.
  mountHero(true);
  t.setLifecycle(ui::AppLifecycle::hidden);  // minimised
  wait(10'400);
  EXPECT_EQ(hero.current(), 2);
  t.setLifecycle(ui::AppLifecycle::resumed);
  wait(5000);
  EXPECT_EQ(hero.current(), 0);  // past the last: the first again
  // Hovering, another tab and a minimised window pause the hero without counting as a touch, so it
  // can still turn by itself.
  EXPECT_FALSE(hero.touched());

  // A press touches it for good; the arrow keys page it, back from the first to the last.
  t.pointerDown(middle);
  t.pointerUp();
  EXPECT_TRUE(hero.touched());
  EXPECT_FALSE(hero.rotating());
  t.sendKey("Left");
  wait(400);
  EXPECT_EQ(hero.current(), 2);
  // Four intervals. A hero still turning would go from 2 to 0, 1, 2 and 0, so it could not end on
  // 2 by chance.
  wait(20'000);
  EXPECT_EQ(hero.current(), 2);
}

// At 1280×720 a two-line title with its chip and synopsis stands clear of the previous arrow.
TEST_F(HomeWidgetsTest, TheHerosCaptionStandsClearOfItsArrows) {
  std::vector<ApiContent> titles(2);
  for (int i = 0; i < 2; ++i) {
    titles[static_cast<std::size_t>(i)].contentId = i + 1;
    // The number at the end makes the two titles differ, so a search by text finds the caption of
    // the first one alone.
    titles[static_cast<std::size_t>(i)].title = "A title long enough to need a second line on the hero " + std::to_string(i);
    titles[static_cast<std::size_t>(i)].plotSummary = "What happens, told at some length so that it fills its lines.";
  }
  // The size is fixed when a tester is made and the fixture's is 1280×800, so this test brings its
  // own.
  ui::Tester wide({.size = {1218, 720}});
  wide.mount(Themed(AppTheme::dark(),
                    std::make_shared<const DesktopShell>(
                        true, ui::Align({.alignment = ui::Alignment::topCenter},
                                        ui::make<HomeHero>(HomeHeroOptions{.titles = titles,
                                                                           .chips = {"#1 today", "#2 today"},
                                                                           .open = [](ui::Context&, const ApiContent&) {}},
                                                           ui::Key("hero"))))));
  wide.pump();
  const ui::Rect chip = wide.rect(ui::find::text("#1 today"));
  const ui::Rect title = wide.rect(ui::find::text(titles[0].title));
  const std::vector<ui::Element*> arrows = wide.all(ui::find::byType<OverlayCircleButtonView>());
  // Checked before the loop, because with no arrows found the loop would pass without comparing
  // anything.
  ASSERT_EQ(arrows.size(), 2u);
  for (ui::Element* arrow : arrows) {
    const ui::Rect at = *arrow->rect();
    EXPECT_FALSE(at.overlaps(chip));
    EXPECT_FALSE(at.overlaps(title));
  }
}

// Both ends are included: numbered(1, 3) gives T1, T2 and T3, numbered(9, 9) a single title, and a
// start past the end an empty list. The id tells the tests which list a card came from.
std::vector<ApiContent> numbered(int from, int to) {
  std::vector<ApiContent> out;
  for (int id = from; id <= to; ++id) {
    ApiContent c;
    c.contentId = id;
    c.title = "T" + std::to_string(id);
    out.push_back(c);
  }
  return out;
}

// New titles bring a new pager; the old one unmounts still holding its controller, which must
// still be there (AddressSanitizer names the write otherwise, and the engine reports it).
TEST_F(HomeWidgetsTest, TheHeroTakesNewTitlesAndPagesThem) {
  auto mountHero = [&](int first) {
    t.mount(Themed(AppTheme::dark(), ui::make<HomeHero>(HomeHeroOptions{.titles = numbered(first, first + 2),
                                                                        .rotateSeconds = 0,
                                                                        .open = [](ui::Context&, const ApiContent&) {}},
                                                        ui::Key("hero-all"))));
    t.pump();
  };
  mountHero(1);
  EXPECT_TRUE(t.exists(ui::find::text("T1")));
  // Two changes in a row, from 1–3 to 4–6 and on to 7–9, so that a pager that was itself a
  // replacement is replaced too.
  mountHero(4);
  mountHero(7);
  EXPECT_TRUE(t.exists(ui::find::text("T7")));
  EXPECT_FALSE(t.exists(ui::find::text("T1")));
  auto& hero = t.state<HomeHeroState>(ui::find::byType<HomeHero>());
  // The step has to reach the newest pager: from T7 at 0 to T8 at 1. current() counts within the
  // present titles.
  hero.step(1);
  t.pumpAndSettle();
  EXPECT_EQ(hero.current(), 1);
  EXPECT_TRUE(t.exists(ui::find::text("T8")));
}

TEST_F(HomeWidgetsTest, ATypeSlicedRailFallsBackToAllAndStopsAskingForASliceThatDoesNotGrow) {
  std::vector<int> asked;
  TypeSlicedOptions o{
      .title = "Latest",
      .byType = {{"movie", numbered(1, 3)}, {"all", numbered(1, 5)}},
      .moreLoader = [&](int n) -> base::Task<TitlesBySlice> {
        asked.push_back(n);
        // The "movie" and "all" slices come back as long as they were, and there is no "series"
        // slice at all. To the rail neither has grown, which is what marks a slice as exhausted.
        co_return TitlesBySlice{{"movie", numbered(1, 3)}, {"all", numbered(1, 5)}, {"anime", numbered(9, 9)}};
      },
      .railKey = "latest"};
  // Only the filter changes between mounts. The section stays the same widget in the same place,
  // so its state, with what it loaded and which slices are exhausted, lives on.
  auto mountRail = [&](ContentTypeFilter f) {
    o.typeFilter = f;
    t.mount(Themed(AppTheme::dark(), ui::make<TypeSlicedSection>(o)));
    t.pump();
    pass();  // cards that all fit ask for more at once
  };
  mountRail(ContentTypeFilter::tvShow);  // the row has no series slice: its "all" slice
  auto& rail = t.state<TypeSlicedSectionState>(ui::find::byType<TypeSlicedSection>());
  EXPECT_EQ(rail.shown().size(), 5u);
  // Exhaustion is kept under the slice that was wanted, "series", and not under "all", whose
  // titles are on show.
  EXPECT_TRUE(rail.exhausted("series"));
  mountRail(ContentTypeFilter::all);  // the tabs, from "Movie"
  EXPECT_EQ(rail.sliceKey(), "movie");
  EXPECT_EQ(rail.shown().size(), 3u);
  // The "series" slice held nothing, so 0 + 24 = 24 were asked for, although five cards of "all"
  // were showing. "movie" held 3, so 3 + 24 = 27.
  EXPECT_EQ(asked, (std::vector<int>{24, 27}));  // what it holds and 24 more
  EXPECT_TRUE(rail.exhausted("movie"));
  // The slice is already exhausted, so this ends without calling the loader, and the count stays
  // at 2.
  base::runUntil(rail.loadMore("movie"));
  EXPECT_EQ(asked.size(), 2u);
  // An anime title came along in the answers, but that slice was not the one asked for, so it is
  // not marked.
  EXPECT_FALSE(rail.exhausted("anime"));
  // A tab whose type has no titles says so. It does not borrow the "all" slice, as the page's
  // filter did above.
  rail.selectTab(1);
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("Nothing here for this type yet.")));
  // Sets another filter while the second tab is selected and then goes back, so that the return to
  // "movie" comes from the filter change.
  mountRail(ContentTypeFilter::anime);
  mountRail(ContentTypeFilter::all);  // a filter change sends the tabs back to the first
  EXPECT_EQ(rail.sliceKey(), "movie");
}

TEST_F(HomeWidgetsTest, ABucketPickedWhileAnotherLoadsDropsTheLateAnswer) {
  base::Event slow;
  BucketOptions o{.title = "Moods",
                  .buckets = {{"calm", "Calm"}, {"tense", "Tense"}, {"funny", "Funny"}},
                  .firstSlug = "calm",
                  .firstTitles = numbered(1, 2),
                  .fetch = [&](std::string slug, int limit) -> base::Task<std::vector<ApiContent>> {
                    // Only "tense" waits, so a bucket picked after it can answer first.
                    if (slug == "tense") co_await slow.wait();
                    if (slug == "funny") throw std::runtime_error("offline");
                    // The ids tell the answers apart: "tense" gives 10 to 12, and "calm" starts at
                    // 20 with as many titles as the limit asks for, while the titles given at the
                    // start are 1 and 2.
                    co_return numbered(slug == "tense" ? 10 : 20, slug == "tense" ? 12 : 20 + limit - 1);
                  },
                  .railKey = "moods"};
  t.mount(Themed(AppTheme::dark(), ui::make<BucketSection>(o)));
  t.pump();
  auto& rail = t.state<BucketSectionState>(ui::find::byType<BucketSection>());
  auto tense = rail.pick("tense");
  t.pump();
  EXPECT_FALSE(rail.items());  // loading: the skeleton
  auto calm = rail.pick("calm");
  base::runUntil(calm);
  ASSERT_TRUE(rail.items());
  // The front is 20 and not 1: coming back to the first bucket fetches it again instead of showing
  // the titles it was given.
  EXPECT_EQ(rail.items()->front().contentId, 20);
  slow.set();
  // Runs the overtaken pick to its end. Without this its answer would not have arrived yet, and
  // the next check would prove nothing.
  base::runUntil(tense);
  EXPECT_EQ(rail.items()->front().contentId, 20);  // the tense answer came too late
  base::runUntil(rail.loadMore());
  // The fetch returns exactly as many titles as the limit, so 48 titles mean that a limit of 48
  // was asked for.
  EXPECT_EQ(rail.items()->size(), 48u);
  // The exception from the fetch has to stay inside the rail: the pick ends normally and a text
  // takes the place of the cards.
  base::runUntil(rail.pick("funny"));
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("That didn't load. Pick it again to retry.")));
  // A page moves by whole cards: three pitches at a width of 700, and one at 300.
  EXPECT_EQ(railPageStep(700), 3 * kRailPitch);
  EXPECT_EQ(railPageStep(300), kRailPitch);
}

TEST_F(HomeWidgetsTest, TheDropdownReportsOnlyANewChoiceAndHeadingsStackWhenTheControlDoesNotFit) {
  std::vector<std::string> picked;
  const std::vector<MenuItem> items = {{"day", "Today"}, {"week", "This week"}};
  EXPECT_EQ(RailDropdown(items, "year", {}).label(), "Today");  // an unknown value: the first label
  mountPage(ui::Center(ui::make<RailDropdown>(items, "day", [&](const std::string& v) { picked.push_back(v); })));
  pass();
  // The pill holds every label (to keep its width): the menu's entry is the one outside it.
  auto tapEntry = [&](const std::string& label) {
    const ui::Rect pill = t.rect(ui::find::byKey(ui::Key("rail-dropdown")));
    for (ui::Element* e : t.all(ui::find::text(label))) {
      const ui::Rect r = e->renderBox()->globalRect();
      // Accepts a label that lies wholly below or wholly above the pill, so it works whichever way
      // the menu opens. The return ends the search at the first match.
      if (r.y > pill.y + pill.height || r.y + r.height < pill.y) return t.tapAt(r.center());
    }
    ADD_FAILURE() << "no menu entry " << label;
  };
  t.tap(ui::find::byKey(ui::Key("rail-dropdown")));
  // Ten rounds are 500 ms of frames, enough for the menu to open before its entries are measured,
  // and below for it to close before the next tap.
  for (int i = 0; i < 10; ++i) pass();
  tapEntry("Today");  // the current value again
  for (int i = 0; i < 10; ++i) pass();
  EXPECT_TRUE(picked.empty());
  t.tap(ui::find::byKey(ui::Key("rail-dropdown")));
  for (int i = 0; i < 10; ++i) pass();
  tapEntry("This week");
  for (int i = 0; i < 10; ++i) pass();
  EXPECT_EQ(picked, (std::vector<std::string>{"week"}));

  // A heading alone on its row is as wide as its words, and so is its focus ring.
  t.mount(Themed(AppTheme::dark(), ui::Align({.alignment = ui::Alignment::topLeft},
                                              ui::Sized({.width = 800}, ui::make<RailHeading>(RailHeadingOptions{
                                                                            .title = "Trending now",
                                                                            .onTap = [] {},
                                                                            .chevron = true})))));
  t.pump();
  // The row is 800 wide, so a heading stretched over it would measure far more than the upper
  // bound of 200.
  const ui::Rect words = t.rect(ui::find::byType<TactileView>());
  EXPECT_GT(words.width, 60);
  EXPECT_LT(words.width, 200);

  // The trailing gap is 1 wide, yet the heading stacks at 400. What counts is the width reserved
  // for a control, not the control's own. With no control there is nothing to make room for, even
  // at 100.
  RailHeading heading({.title = "Something worth watching tonight", .trailing = ui::Gap(1)});
  EXPECT_TRUE(heading.stacked(400));  // the 262 reserved for the control does not fit beside it
  EXPECT_FALSE(heading.stacked(1200));
  EXPECT_FALSE(RailHeading({.title = "Something worth watching tonight"}).stacked(100));
}

TEST_F(HomeWidgetsTest, TrendingTabsAskForTheirWindowAndKeepOnlyTheLastPicked) {
  auto list = [](int from, int to) {
    Json items = Json::array();
    for (int id = from; id <= to; ++id) items.push_back({{"content_id", id}, {"title", "T" + std::to_string(id)}});
    return items;
  };
  svc.on("GET", "/svc/api/home/trending").handle([&](const fake::RecordedRequest& r) {
    const bool week = r.param("window") == "week";
    // The lists differ in length and ids: the week has three titles from 10, while the month, like
    // anything else, has two from 20.
    fake::Answer a = fake::jsonAnswer({{"byType", {{"all", week ? list(10, 12) : list(20, 21)}}}});
    // Holds back the week's answer, so the month, asked for second, answers first.
    if (week) a.delayMs = 500;
    return a;
  });
  t.mount(Themed(AppTheme::dark(), ui::make<TrendingSection>(TrendingSectionOptions{
                                       .title = "Trending",
                                       .today = TrendingLists{{"all", numbered(1, 4)}, {"movie", numbered(1, 1)}}})));
  t.pump();
  auto& rail = t.state<TrendingSectionState>(ui::find::byType<TrendingSection>());
  EXPECT_EQ(rail.shown().size(), 4u);  // no series list: the "all" one
  // The key ends in the index of the window, 0 here and 2 once the month is picked, so it shows
  // which window the list on screen belongs to.
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("trending-all-0"))));

  auto week = rail.pickWindow(1);
  auto month = rail.pickWindow(2);  // picked before the week answered
  base::runUntil(month);
  // 600 ms takes the clock past the week's delay of 500. Together with the run of its task below,
  // this makes sure that the late answer has really come in before the list is checked.
  t.pump(600);
  base::runUntil(week);
  t.pump();
  auto asked = svc.requests("GET", "/svc/api/home/trending");
  // Today's lists were handed in and needed no request, so the two are the week and the month, in
  // the order they were picked.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].param("window"), "week");
  EXPECT_EQ(asked[1].param("window"), "month");
  EXPECT_EQ(asked[1].param("limit"), "24");
  // Two titles from 20 are the month's. Had the late week won, there would be three, from 10.
  ASSERT_EQ(rail.shown().size(), 2u);
  EXPECT_EQ(rail.shown()[0].contentId, 20);
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("trending-all-2"))));
}

}  // namespace
}  // namespace bl
