// The offline home over a shelf the test hands it: what shows, what plays, and
// which read wins.
#include "features/home/widgets/offline_home.h"

#include <filesystem>
#include <fstream>

#include "base/async/event.h"
#include "core/theme/app_theme.h"
#include "features/home/data/home_test_fixture.h"
#include "features/home/screen/home_screen.h"
#include "features/player/launch/open_player.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/shell/app_shell.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/update_card.h"
#include "testing/pictures.h"
#include "ui/animation/ticker_mode.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/scroll/scrollable.h"
#include "ui/tester.h"

namespace bl {
namespace {

// Fills the three slots the page reaches out through, so a test sets shelf and hold, acts, and
// then looks at reads, played and downloadsOpened.
class OfflineHomeTest : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    ContinueWatching::resetForTest();
    PlayerLaunchGate::resetForTest();
    // A read is counted when it starts, and takes its gate and answer before it waits. A test can
    // therefore change hold and shelf for the next read while an earlier one still waits with the
    // old ones.
    hooks += OfflineHome::readShelf.fill([this](std::vector<ContinueEntry>) -> base::Task<OfflineHomeShelf> {
      ++reads;
      auto gate = hold;
      OfflineHomeShelf answer = shelf;
      if (gate) co_await gate->wait();
      co_return answer;
    });
    // Keeps the config and answers at once with no relaunch, so the launch ends without a player
    // page.
    hooks += PlayerPageHooks::present.fill([this](LaunchView, PlayerScreenConfig config) {
      played.push_back(std::move(config));
      return base::ready(std::optional<PlayerRelaunch>());
    });
    hooks += AppShell::downloadsTabHook.fill([this] { ++downloadsOpened; });
  }
  void TearDown() override {
    // The page goes first, while the slots that capture this fixture are still filled; clearing
    // the hooks earlier would leave a live page calling the defaults.
    t.mount(ui::Nothing());
    t.pump();
    hooks.clear();
    ContinueWatching::resetForTest();
    PlayerLaunchGate::resetForTest();
    HomeDataTest::TearDown();
  }
  // fresh: a new page with these options; else only the shown flag changes.
  void mount(OfflineHomeOptions o = {}, bool shown = true, bool fresh = true) {
    // Mounting nothing in between throws the old state away, so the next page starts with its own
    // first read. Without it the state is kept, which the hidden and shown checks rely on.
    if (fresh) t.mount(ui::Nothing());
    auto page = ui::pageRoute(
        {.builder = [o](ui::Context&) -> ui::Ref { return ui::ScrollView({}, ui::make<OfflineHome>(o)); }});
    t.mount(Themed(AppTheme::dark(), ui::TickerMode(shown, ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                               ui::NavigatorOptions{.initialRoutes = {page}})))));
    pass();
  }
  // The condition never holds, so each runUntil lasts to its limit and lets pending tasks move on;
  // the pump then draws what they changed. Four rounds cover chains such as tap, read, new shelf
  // and new frame.
  void pass() {
    for (int i = 0; i < 4; ++i) {
      base::runUntil([] { return false; }, 3);
      t.pump(50);
    }
  }
  bool has(const std::string& key) { return t.exists(ui::find::byKey(ui::Key(key))); }
  bool hasText(const std::string& text) { return t.exists(ui::find::text(text)); }
  // A finished file under the test's folders.
  std::string file(const std::string& name) {
    const auto path = folders->root / "downloads" / name;
    // One byte is enough for the file to count as present, though copy() states 1234 expected
    // bytes.
    writeFile(path, "x");
    return path.string();
  }
  // Writes the file as well, so the copy can be played until a test removes it.
  OfflineCopy copy(const std::string& title, bool series = false) {
    return {.title = title,
            .path = file(title + ".mkv"),
            .isSeries = series,
            .expectedBytes = 1234,
            .contentId = 7,
            .posterUrl = "https://cdn.example/" + title + ".jpg"};
  }
  static ContinueEntry entry(std::int64_t id, const std::string& title, std::optional<std::string> label = {}) {
    return {.contentId = id, .title = title, .episodeLabel = label, .position = 1500, .duration = 5400};
  }

  OfflineHomeShelf shelf;
  std::shared_ptr<base::Event> hold;
  int reads = 0, downloadsOpened = 0;
  std::vector<PlayerScreenConfig> played;
  base::Subscriptions hooks;
  // At 1280 wide both rails are at their widest cards: 62% and 44% of the window are far above the
  // limits of 320 and 220.
  ui::Tester t{{.size = {1280, 900}}};
};

TEST_F(OfflineHomeTest, SizesAndMetaLinesReadAsTheViewerExpects) {
  // Units step by 1024, so 1'572'864 is 1.5 × 1024 × 1024. The small figures keep one decimal and
  // 100 and 512 have none. TB is the last unit: 1 << 52 stays "4096 TB" instead of moving to a
  // larger one.
  const std::vector<std::pair<std::int64_t, const char*>> sizes = {
      {900, "900 B"},          {1024, "1.0 KB"},          {102'400, "100 KB"},   {1'572'864, "1.5 MB"},
      {536'870'912, "512 MB"}, {5'368'709'120, "5.0 GB"}, {1LL << 52, "4096 TB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(updateBytes(bytes), text) << bytes;
  // The last case shows that a film's file count has no effect on its line.
  const std::vector<std::pair<OfflineTitleItem, const char*>> metas = {
      {{.isSeries = true, .fileCount = 1, .bytes = 1'572'864}, "1 episode · 1.5 MB"},
      {{.isSeries = true, .fileCount = 3, .bytes = 0}, "3 episodes"},
      {{.isSeries = false, .fileCount = 1, .bytes = 0}, "Film"},
      {{.isSeries = false, .fileCount = 2, .bytes = 900}, "Film · 900 B"}};
  for (const auto& [title, text] : metas) EXPECT_EQ(offlineTitleMeta(title), text);
}

TEST_F(OfflineHomeTest, ShowsOnlyTheRailsTheShelfFills) {
  // Before the first read: banner, a blank space and the link, nothing else.
  hold = std::make_shared<base::Event>();
  // The first read is now waiting at the gate, so _shelf has no value yet and the page shows its
  // state before any answer.
  mount();
  EXPECT_TRUE(hasText("Couldn't reach Brisalune."));
  EXPECT_TRUE(hasText("Showing what's on this device."));
  EXPECT_TRUE(has("offline-downloads"));
  EXPECT_FALSE(hasText("Nothing downloaded yet"));
  EXPECT_FALSE(has("offline-continue-rail"));
  // Measured from the button, not the banner's edge, so the banner's padding and the 24 gap add to
  // the blank 160; hence at least, not equal.
  EXPECT_GE(t.rect(ui::find::byKey(ui::Key("offline-downloads"))).top() -
                t.rect(ui::find::byKey(ui::Key("offline-retry"))).bottom(),
            160);
  // Setting the event lets the waiting read finish. It holds its own reference, so dropping hold
  // here is harmless to it and leaves later reads without a gate.
  hold->set();
  hold.reset();
  pass();
  EXPECT_TRUE(hasText("Nothing downloaded yet"));

  struct Case {
    bool resumes, titles;
  };
  // The fourth combination, with neither rail, was checked just above.
  for (const Case& k : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    shelf = {};
    if (k.resumes) shelf.resumes.push_back({.entry = entry(7, "Harbor"), .copy = copy("Harbor")});
    if (k.titles) shelf.titles.push_back({.title = "Dunes", .fileCount = 1});
    mount();
    EXPECT_EQ(has("offline-continue-rail"), k.resumes);
    EXPECT_EQ(has("offline-titles-rail"), k.titles);
    EXPECT_FALSE(hasText("Nothing downloaded yet"));
  }
}

TEST_F(OfflineHomeTest, CardsPlayTheirFileOrOpenDownloads) {
  // This resume is not exact, so its card must hide the entry's 1500 of 5400 as progress.
  shelf.resumes = {{.entry = entry(7, "Harbor", "S01E02"), .copy = copy("Harbor · S01E02", true), .exact = false}};
  shelf.titles = {{.title = "Harbor",
                   .isSeries = true,
                   .poster = "/local/poster.jpg",
                   .fileCount = 1,
                   .bytes = 1'572'864,
                   .copy = copy("Harbor · S01E03", true)},
                  {.title = "Dunes", .isSeries = true, .fileCount = 3, .bytes = 3000}};
  mount();
  // Only the same episode by its label: no progress, "Your download".
  EXPECT_TRUE(hasText("Harbor  ·  S01E02"));
  EXPECT_TRUE(hasText("Your download"));
  EXPECT_TRUE(hasText("1 episode · 1.5 MB"));
  // 3000 bytes are 2.93 KB, shown with one decimal.
  EXPECT_TRUE(hasText("3 episodes · 2.9 KB"));

  // Harbor is a series but has a single finished file with a copy, so its card plays straight
  // away. Its poster is a local path, so no picture is asked for.
  t.tap(ui::find::byKey(ui::Key("offline-title-Harbor")));
  pass();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].localPath, shelf.titles[0].copy->path);
  EXPECT_EQ(played[0].title, "Harbor · S01E03");
  EXPECT_TRUE(played[0].localIsSeries);
  EXPECT_EQ(played[0].localExpectedBytes, 1234);
  EXPECT_TRUE(played[0].recordProgress);

  // Dunes has three files and no copy, so the tap must open Downloads and leave the played count
  // at one.
  t.tap(ui::find::byKey(ui::Key("offline-title-Dunes")));
  pass();
  EXPECT_EQ(downloadsOpened, 1);
  EXPECT_EQ(played.size(), 1u);
  // The hook runs within the tap itself, so the count can be checked without a pass.
  t.tap(ui::find::byKey(ui::Key("offline-downloads")));
  EXPECT_EQ(downloadsOpened, 2);
}

TEST_F(OfflineHomeTest, AFileThatWentIsToldAndItsCardGoes) {
  OfflineCopy gone = copy("Harbor");
  // The copy keeps its path after the file is gone, as a shelf read before the removal would.
  std::filesystem::remove(gone.path);
  shelf.resumes = {{.entry = entry(7, "Harbor"), .copy = gone}};
  mount();
  // Taken after the mount has settled, so the one extra read below can only come from the failed
  // play.
  const int before = reads;
  shelf = {};  // the next read no longer finds it
  t.tap(ui::find::byKey(ui::Key("offline-continue-7")));
  pass();
  EXPECT_TRUE(played.empty());
  EXPECT_TRUE(hasText("No longer on this device"));
  EXPECT_TRUE(hasText("This download has been removed."));
  EXPECT_EQ(reads, before + 1);
  // Tells that the new answer was applied, not merely asked for.
  EXPECT_FALSE(has("offline-continue-7"));
  EXPECT_TRUE(hasText("Nothing downloaded yet"));
}

TEST_F(OfflineHomeTest, TheRetryDoesNothingWhileTheViewersRetryRuns) {
  int retries = 0;
  // A working onRetry is passed on purpose: the count of 0 then proves that the banner holds it
  // back while retrying.
  mount({.onRetry = [&] { ++retries; }, .retrying = true, .deviceOffline = true});
  EXPECT_TRUE(hasText("You're offline"));
  EXPECT_FALSE(hasText("Try again"));  // a spinner stands in its place
  t.tap(ui::find::byKey(ui::Key("offline-retry")));
  EXPECT_EQ(retries, 0);
  // The same counter with retrying left false: the label is back and the tap gets through.
  mount({.onRetry = [&] { ++retries; }});
  t.tap(ui::find::text("Try again"));
  EXPECT_EQ(retries, 1);
}

TEST_F(OfflineHomeTest, TheLastReadStartedWinsAndAHiddenHomeCatchesUpWhenShown) {
  shelf.titles = {{.title = "First"}};
  hold = std::make_shared<base::Event>();
  // Keeps the first read's event within reach after hold is cleared, so that read can be released
  // last.
  auto slow = hold;
  mount();
  // The next read finds no gate and answers at once, overtaking the first.
  hold.reset();
  shelf.titles = {{.title = "Second"}};
  // Recording an entry changes the store, and the page's listener starts the second read.
  base::runUntil(
      ContinueWatching::instance().record({.contentId = 9, .title = "X", .position = 600'000, .duration = 3'600'000}));
  pass();
  EXPECT_TRUE(has("offline-title-Second"));
  // The first read now returns "First" under an outdated generation, so the page must stay as it
  // is.
  slow->set();  // the older answer comes last
  pass();
  EXPECT_TRUE(has("offline-title-Second"));
  EXPECT_FALSE(has("offline-title-First"));

  // Hidden: store changes are ignored until the home is shown again.
  mount({}, false, false);
  const int before = reads;
  base::runUntil(
      ContinueWatching::instance().record({.contentId = 10, .title = "Y", .position = 600'000, .duration = 3'600'000}));
  pass();
  EXPECT_EQ(reads, before);
  // Showing the page again brings one catch-up read, not a replay of the changes missed.
  mount({}, true, false);
  EXPECT_EQ(reads, before + 1);
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

// The Home tab while the service is away, on the desktop (docs/pictures/home/offline-home-*.png).
TEST_F(OfflineHomeTest, TheOfflineHomeTabHasNoChipsAndPaintsItsGallery) {
  const std::string img = std::string(BL_SOURCE_DIR) + "/testing/fake_service/fixtures/home/img/";
  svc.on("GET", "/img/poster.png").file(img + "poster.png", "image/png");
  svc.on("GET", "/img/backdrop.png").file(img + "backdrop.png", "image/png");
  // The pictures above still answer, while requests under this path are dropped, so HomeScreen
  // must turn to the offline home by itself; the test does not mount it directly.
  svc.on("GET", "/svc/*").drop();
  const std::string pictures = svc.origin() + "/img/";
  for (int i = 1; i <= 2; ++i) {
    ContinueEntry e =
        entry(100 + i, i == 1 ? "The Long Harbor" : "Salt Roads", i == 2 ? "S02E05" : std::optional<std::string>());
    // The number makes the two addresses differ, though one file answers both.
    e.backdrop = pictures + "backdrop.png?" + std::to_string(i);
    shelf.resumes.push_back({.entry = e, .copy = copy(e.title)});
  }
  // One file makes a film with a copy and a play sign; four make a series with none and a folder
  // sign. Each file counts 700 MB, so "Salt Roads" adds up to 2800 MB, about 2.7 GB.
  const std::vector<std::pair<const char*, int>> titles = {{"The Long Harbor", 1}, {"Salt Roads", 4}, {"Dunes", 1}};
  for (const auto& [title, files] : titles)
    shelf.titles.push_back({.title = title,
                            .isSeries = files > 1,
                            .poster = pictures + "backdrop.png?" + title,
                            .fileCount = files,
                            .bytes = files * 734'003'200LL,
                            .copy = files == 1 ? std::optional(copy(title)) : std::nullopt});
  t.setWindow({1280, 720});
  t.mount(Themed(AppTheme::dark(), ui::make<DesktopShell>(true, ui::make<ui::SnackBarMessenger>(
                                                                    ui::TickerMode(true, ui::make<HomeScreen>())))));
  // The offline home appears only after the screen's own requests have failed, so this waits up to
  // 200 passes and stops as soon as it is there.
  for (int i = 0; i < 200 && !has("offline-home"); ++i) pass();
  ASSERT_TRUE(has("offline-home"));
  EXPECT_TRUE(has("home-desktop-bar"));
  EXPECT_FALSE(has("chip-movie"));
  const std::string dir = "docs/pictures/home/";
  for (int i = 0; i < 10; ++i) pass();  // the pictures decode
  EXPECT_TRUE(testing_pictures::matches(t, dir + "offline-home-1280x720.png"));
  // The page stays mounted and is only laid out again. The cards keep their widths, already at the
  // limit at 1280, so the wider window just gives the rails more room.
  t.setWindow({1920, 1080});
  for (int i = 0; i < 10; ++i) pass();
  EXPECT_TRUE(testing_pictures::matches(t, dir + "offline-home-1920x1080.png"));
}

}  // namespace
}  // namespace bl
