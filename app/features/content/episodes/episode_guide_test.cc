// The episode guides mounted in the tester against the fake service: the
// placeholders while a season loads, the season key on the wire, the locked
// guide with its free first episode, the watched marks and the card menu.
#include <glib.h>

#include "core/theme/app_theme.h"
#include "features/content/episodes/desktop_episode_guide.h"
#include "features/content/episodes/episode_guide_section.h"
#include "features/content/episodes/episode_rail.h"
#include "features/content/section_test_fixture.h"
#include "features/home/data/watch_progress_test_fixture.h"
#include "features/player/data/episode_meta.h"
#include "features/player/launch/launch_services.h"
#include "features/shell/desktop_shell.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl {
namespace {

using base::Json;

// A reply with a single season, which is also the default. Without a count the field is left out
// altogether, which makes the guide fall back to its own number of placeholders.
Json catalogue(const std::string& key, std::optional<int> episodeCount) {
  Json season = {{"key", key}, {"label", "Season 1"}, {"season", 1}};
  if (episodeCount) season["episodeCount"] = *episodeCount;
  return {{"kind", "episodic"}, {"seasons", {season}}, {"defaultSeasonKey", key}};
}

// Labels and message ids count from 1 while the guide's indices count from 0, so index 2 is
// S01E03. The names put a fixed 0 before the number, so n should stay below 10 to keep two digits.
Json episodes(int n) {
  Json list = Json::array();
  for (int i = 1; i <= n; ++i) {
    list.push_back({{"channelId", 1},
                    {"messageId", i},
                    {"name", "Night.Rails.S01E0" + std::to_string(i) + ".mkv"},
                    {"label", "S01E0" + std::to_string(i)},
                    {"sizeBytes", 1000000}});
  }
  return {{"episodes", list}};
}

// Mounts either guide against the fake service and records what its callbacks do: played collects
// "index@key" entries from onPlay, and streams counts calls of onStream.
class EpisodeGuideTest : public WatchProgressTest {
 protected:
  void SetUp() override {
    WatchProgressTest::SetUp();
    // Sends requests for these two origins to the fake service. Environment variables outlast a
    // test case, so TearDown has to unset them.
    g_setenv("BL_CDN_ORIGIN", svc.origin().c_str(), TRUE);
    g_setenv("BL_TVMAZE_ORIGIN", svc.origin().c_str(), TRUE);
    EpisodeMetaResolver::_reset();
    BrisaluneEpisodeApi::_reset();  // no case reads another's episode guide
  }
  void TearDown() override {
    // The order matters: the guide is unmounted before the hooks go, and the loop then runs on
    // while the origins still point to the fake service. Its condition is never true, so it runs
    // up to its limit and gives leftover work a chance to finish.
    t.mount(ui::Nothing());
    t.pumpAndSettle();
    hooks.clear();
    base::runUntil([] { return false; }, 50);
    EpisodeMetaResolver::_reset();
    g_unsetenv("BL_TVMAZE_ORIGIN");
    g_unsetenv("BL_CDN_ORIGIN");
    WatchProgressTest::TearDown();
  }
  GuideTitle title() const { return {.contentId = 42, .title = "Night Rails", .seasonCount = 1, .episodeCount = 3}; }
  // Gives both guides the same title, counts and callbacks, so one test body can run against
  // either. The play callback finishes at once and leaves nothing but its entry in played.
  ui::Ref guide(bool desktop, FreeEpisodeRef free = std::nullopt) {
    auto play = [this](std::string key, std::int64_t index) -> base::Task<> {
      played.push_back(std::to_string(index) + "@" + key);
      co_return;
    };
    auto stream = [this] { ++streams; };
    if (desktop)
      return ui::make<DesktopEpisodeGuide>(
          DesktopEpisodeGuide::Args{.title = title(), .onPlay = play, .freeEpisode = free, .onStream = stream});
    ContentDetail d;
    d.contentId = 42;
    d.title = "Night Rails";
    d.contentType = "SERIES";
    d.seasonNumber = 1;
    d.episodeCount = 3;
    return ui::make<EpisodeGuideSection>(
        EpisodeGuideSection::Args{.detail = d, .onPlay = play, .freeEpisode = free, .onStream = stream});
  }
  void mount(ui::Ref view, bool desktop) {
    test::mountPage(
        t, [view](ui::Context&) { return ui::Padding({.all = 24}, view); }, desktop);
  }
  bool pumpUntil(const std::function<bool()>& done) { return test::pumpUntil(t, done); }
  bool shows(const std::string& key) { return t.exists(ui::find::byKey(ui::Key(key))); }

  ui::Tester t{{.size = {1280, 900}}};
  base::Subscriptions hooks;
  std::vector<std::string> played;
  int streams = 0;
};

// A compact season shows its episode count held between 1 and 10, or 6 when unknown. The desktop
// guide is expected to show 8 cards for 40 episodes, 4 for an unknown count and 2 for a single
// episode.
TEST_F(EpisodeGuideTest, WhileASeasonLoadsThePlaceholdersFollowItsEpisodeCount) {
  struct Case {
    bool desktop;
    std::optional<int> count;
    int shown;
    const char* key;
  } cases[] = {{false, 40, 10, "skeleton-row-"},
               {false, std::nullopt, 6, "skeleton-row-"},
               {true, 40, 8, "skeleton-card-"},
               {true, std::nullopt, 4, "skeleton-card-"},
               {true, 1, 2, "skeleton-card-"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.desktop ? "desktop " : "compact ") + std::to_string(c.count.value_or(-1)));
    const std::string key = "k" + std::to_string(++n);  // a route of its own for each case
    svc.on("GET", "/svc/api/premium/stream/42").json(catalogue(key, c.count));
    clock->advance(121'000);  // past the client's memory of the last catalogue
    // Holding the reply keeps the season in its loading state until release, so the placeholders
    // can be counted without a race.
    auto& held = svc.on("GET", "/svc/api/premium/stream/42/season/" + key).json(episodes(3)).hold();
    mount(guide(c.desktop), c.desktop);
    // The compact guide draws skeleton-row-0 to skeleton-row-5 while the catalogue loads as well,
    // so for a count of 6 the key alone would pass too early. The held season request proves that
    // the catalogue has been read.
    ASSERT_TRUE(pumpUntil([&] { return held.held() == 1 && shows(c.key + std::to_string(c.shown - 1)); }));
    t.pump(400);  // the loading pane has faded out
    // Keys count from 0: with 10 placeholders, number 9 must exist and number 10 must not.
    EXPECT_FALSE(shows(c.key + std::to_string(c.shown)));
    held.release();
    ASSERT_TRUE(pumpUntil([&] { return !shows(c.key + std::string("0")); }));
  }
}

// The key holds a space and a slash; left as it is, the slash would split it into two path
// components. It must go out as a%20b%2Fc, yet reach onPlay unescaped.
TEST_F(EpisodeGuideTest, ASeasonKeyTravelsAsOneEscapedPathComponent) {
  svc.on("GET", "/svc/api/premium/stream/42").json(catalogue("a b/c", 3));
  // The wildcard leaves the exact spelling of the path to the assertion on the recorded requests.
  svc.on("GET", "/svc/api/premium/stream/42/season/*").json(episodes(3));
  mount(guide(false), false);
  ASSERT_TRUE(pumpUntil([&] { return shows("episode-row-2"); }));
  t.pump(400);
  std::vector<std::string> paths;
  for (const auto& r : svc.requests()) paths.push_back(r.path);
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/svc/api/premium/stream/42/season/a%20b%2Fc"), paths.end())
      << ::testing::PrintToString(paths);
  t.tap(ui::find::byKey(ui::Key("episode-row-1")));
  ASSERT_TRUE(pumpUntil([&] { return !played.empty(); }));
  // Row keys and played entries both count from 0, so this is the second file.
  EXPECT_EQ(played, std::vector<std::string>{"1@a b/c"});
}

TEST_F(EpisodeGuideTest, ARefusedGuideShowsSeasonOneFromTheMetadataAndOnlyTheFreeEpisodePlays) {
  svc.on("GET", "/svc/api/premium/stream/42").status(403).json({{"error", "premium_required"}});
  // Episode 2 is listed first on purpose of the check: the desktop cards are expected in episode
  // order, with The First as card 0.
  svc.on("GET", "/svc/api/content/42/episode-guide")
      .json({{"episodes",
              {{{"season_number", 1}, {"episode_number", 2}, {"title", "The Second"}},
               {{"season_number", 1}, {"episode_number", 1}, {"title", "The First"}}}}});
  int premiums = 0;
  // Stands in for opening Premium, counts the calls and checks that the series title is passed
  // along.
  hooks += LaunchHooks::openPremium.fill([&](LaunchView, PremiumUnlock unlock) -> base::Task<> {
    EXPECT_EQ(unlock.title, "Night Rails");
    ++premiums;
    co_return;
  });
  for (bool desktop : {false, true}) {
    SCOPED_TRACE(desktop ? "desktop" : "compact");
    premiums = streams = 0;
    mount(guide(desktop, std::pair<std::int64_t, std::int64_t>(1, 1)), desktop);
    const std::string first = desktop ? "episode-card-0" : "locked-row-1";
    const std::string second = desktop ? "episode-card-1" : "locked-row-2";
    ASSERT_TRUE(pumpUntil([&] { return shows(second); }));
    t.pump(400);
    EXPECT_TRUE(t.exists(ui::find::text("Streaming is included with Premium")));
    EXPECT_TRUE(t.exists(ui::find::textContaining("The First")));
    // Three taps follow: the second episode opens Premium, the free first one calls onStream, and
    // the Premium line opens Premium again. That makes two premiums and one stream. Nothing lands
    // in played, since the free episode does not go through onPlay.
    t.tap(ui::find::byKey(ui::Key(second)));
    t.pump(300);
    t.tap(ui::find::byKey(ui::Key(first)));
    t.pump(300);
    t.tap(ui::find::byKey(ui::Key("guide-premium")));
    ASSERT_TRUE(pumpUntil([&] { return premiums == 2; }));
    EXPECT_EQ(streams, 1);
    EXPECT_TRUE(played.empty());
  }
}

// A coming-soon episode is one sentence and not a button; an episode that plays is a button.
TEST_F(EpisodeGuideTest, AComingSoonEpisodeIsReadAsOneSentenceAndNotAsAButton) {
  svc.on("GET", "/svc/api/premium/stream/42").status(403).json({{"error", "premium_required"}});
  svc.on("GET", "/svc/api/content/42/episode-guide")
      .json({{"episodes",
              {{{"season_number", 1}, {"episode_number", 1}, {"title", "The First"}},
               {{"season_number", 1}, {"episode_number", 2}, {"title", "The Second"}, {"coming_soon", true}}}}});
  // The two layouts word the sentence differently: the compact row says "Episode 2", the desktop
  // card "2.".
  struct Case {
    bool desktop;
    const char* soon;
    const char* playable;
  } cases[] = {{false, "Episode 2, The Second, coming soon", "The First"},
               {true, "2. The Second, coming soon", "1. The First"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desktop ? "desktop" : "compact");
    // No free episode is passed, so the first episode leads to Premium when tapped; it must still
    // be read as a button.
    mount(guide(c.desktop), c.desktop);
    ASSERT_TRUE(pumpUntil([&] { return t.semanticsExists({c.soon}); })) << t.dumpSemantics();
    const ui::SemanticsNode& soon = t.semanticsOne({c.soon});
    EXPECT_EQ(soon.data.role, ui::SemanticsRole::none);
    EXPECT_FALSE(soon.data.actions.tap);
    EXPECT_TRUE(soon.children.empty());  // its texts are not read again
    EXPECT_FALSE(t.semanticsExists({"Coming soon", std::nullopt, true}));
    EXPECT_TRUE(t.semanticsExists({c.playable, ui::SemanticsRole::button, true})) << t.dumpSemantics();
  }
}

TEST_F(EpisodeGuideTest, ACardNearlyWatchedButUnmarkedOffersToMarkItWatched) {
  // 96 % seen and no mark: done on screen, and the menu says what its action does.
  for (bool marked : {false, true}) {
    SCOPED_TRACE(marked ? "marked" : "unmarked");
    bool toggled = false;
    // Progress of 0.96 lies above the 95 % at which an episode counts as done, so the progress bar
    // must be gone with or without a mark.
    EpisodeCardFields f{.index = 0, .title = "Pilot", .progress = 0.96, .watched = marked};
    f.onToggleWatched = [&] { toggled = true; };
    f.onTap = [] {};
    mount(ui::make<EpisodeGuideCard>(f, ui::Key("card")), true);
    EXPECT_FALSE(shows("episode-progress"));
    // The argument 3 makes this the tap that opens the card's menu instead of playing.
    t.tap(ui::find::byKey(ui::Key("card")), 3);
    t.pumpAndSettle();
    // The wording follows the mark and not the progress, so the unmarked card at 96 % still offers
    // to mark it.
    const char* label = marked ? "Mark as not watched" : "Mark as watched";
    ASSERT_TRUE(t.exists(ui::find::text(label))) << t.dumpTree();
    t.tap(ui::find::text(label));
    t.pumpAndSettle();
    EXPECT_TRUE(toggled);
  }
}

TEST_F(EpisodeGuideTest, ADesktopCardsHoverToggleAndMenuReachAScreenReader) {
  int toggled = 0;
  EpisodeCardFields f{.index = 1, .title = "The Second"};
  f.onToggleWatched = [&] { ++toggled; };
  f.onTap = [] {};
  mount(ui::make<EpisodeGuideCard>(f, ui::Key("card")), true);
  // No pointer over the card: the toggle is not drawn, yet it is read and flips through its action.
  ASSERT_TRUE(t.semanticsExists({"Mark as watched", ui::SemanticsRole::toggleButton})) << t.dumpSemantics();
  EXPECT_TRUE(t.perform({"Mark as watched", ui::SemanticsRole::toggleButton}, ui::SemanticsAction::tap));
  // The hover toggle and the menu entry share one callback, so the count goes to 1 here and to 2
  // after the menu.
  EXPECT_EQ(toggled, 1);
  // The card's menu is its long press.
  EXPECT_TRUE(t.perform({"2. The Second", ui::SemanticsRole::button}, ui::SemanticsAction::longPress))
      << t.dumpSemantics();
  t.pumpAndSettle();
  ASSERT_TRUE(t.exists(ui::find::text("Play"))) << t.dumpTree();
  // The wording is unchanged after the first toggle because the callback only counts and the
  // card's watched field stays false.
  t.tap(ui::find::text("Mark as watched"));
  t.pumpAndSettle();
  EXPECT_EQ(toggled, 2);
}

// Nothing is marked at the start, so one tap on the season button must mark the whole season, from
// the first episode to the last.
TEST_F(EpisodeGuideTest, SignedInTheSeasonButtonMarksEveryEpisode) {
  sync().start();
  signIn("A");
  svc.on("GET", "/svc/api/premium/stream/42").json(catalogue("s1", 3));
  svc.on("GET", "/svc/api/premium/stream/42/season/s1").json(episodes(3));
  mount(guide(true), true);
  ASSERT_TRUE(pumpUntil([&] { return shows("season-watched") && shows("episode-card-2"); }));
  t.tap(ui::find::byKey(ui::Key("season-watched")));
  // A mark is looked up by content id, season key, index from 0 and label, so the third episode is
  // index 2 with S01E03. Waiting for the last one comes before checking the first.
  ASSERT_TRUE(pumpUntil([&] { return watched().isWatched(42, "s1", 2, std::string("S01E03")); }));
  EXPECT_TRUE(watched().isWatched(42, "s1", 0, std::string("S01E01")));
  settle();
}

// A width of 1200 moves the rail by three strides. Widths of 600 and 200 both move it by one, so a
// narrow view still advances instead of getting a step of 0.
TEST(EpisodeRail, TheArrowStepLeavesOneCardOfTheLastView) {
  EXPECT_EQ(guideRailStep(1200), 3 * kGuideStride);
  EXPECT_EQ(guideRailStep(600), kGuideStride);
  EXPECT_EQ(guideRailStep(200), kGuideStride);
  // A title that already reads "Episode 7" gets no number in front. "Pilot" has no number of its
  // own, so index 2 supplies the 3.
  EXPECT_EQ(guideCardHeading({.index = 6, .number = 7, .title = "Episode 7"}), "Episode 7");
  EXPECT_EQ(guideCardHeading({.index = 2, .title = "Pilot"}), "3. Pilot");
  // A count of 1 takes the singular in each half, and two zeros give no label at all.
  EXPECT_EQ(guideCountLabel(1, 1), "1 season · 1 episode");
  EXPECT_EQ(guideCountLabel(3, 24), "3 seasons · 24 episodes");
  EXPECT_EQ(guideCountLabel(0, 0), std::nullopt);
}

}  // namespace
}  // namespace bl
