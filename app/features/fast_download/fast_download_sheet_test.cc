/*
 * Drives the real sheet in a UI tester against canned service answers and checks the steps shown,
 * the body posted for links, the download requests and the notices. Hooks filled in SetUp take the
 * place of the metered question, the download start and the Premium page, and record what they get
 * in started and premium. A test calls open, moves through the steps by taps or sheet().go, and
 * taps the main button on the last step. The answer for the links must be set before that tap.
 */
#include "features/fast_download/fast_download_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "features/fast_download/sheet_test_host.h"
#include "features/player/launch/launch_services.h"
#include "testing/pictures.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl::test {
namespace {

constexpr const char* kLinks = "/svc/api/fast-download/42/links";

// One season with one episode of each sort. Episode 1 is an own copy of 1000 + 10 bytes and
// episode 2 a release file of 2000, so both together are 3010 bytes, shown as 2.9 KB.
nlohmann::json seriesOptions() {
  return {{"contentId", 42},
          {"kind", "series"},
          {"seasons", {{{"season", 1}, {"total", 2}}}},
          {"season", 1},
          {"episodes",
           {{{"episode", 1}, {"label", "S01E01"}, {"videoBytes", {{"1080", 1000}}}, {"audioBytes", {{"en", 10}}}},
            {{"episode", 2},
             {"label", "S01E02"},
             {"source", "release"},
             {"copies", {{{"id", "r2"}, {"episode", 2}, {"last", 2}, {"height", 1080}, {"bytes", 2000}}}}}}},
          {"qualities", {{{"height", 1080}, {"label", "1080p"}}}},
          {"audios", {{{"key", "en"}, {"language", "eng"}, {"label", "English"}, {"original", true}}}},
          {"subtitles", {{{"language", "am"}, {"label", "Amharic"}, {"episodes", 2}}}},
          {"defaults", {{"quality", 1080}, {"audio", "en"}, {"subtitles", {"am"}}}}};
}

class FastSheet : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    svc.on("GET", "/svc/api/fast-download/42/options").json(seriesOptions());
    // Agrees at once, so a download goes on without a question on screen.
    fills.push_back(FastSheetHooks::confirmMetered.fill([](MeteredStart) -> base::Task<bool> { co_return true; }));
    // Builds the request with the real fastDownloadRequest, so the tests see what the download
    // manager would be handed. The request is stored first, so the ids run from q_1.
    fills.push_back(FastSheetHooks::start.fill(
        [this](FastFile f, std::optional<FastLink> link, FastStartArgs a) -> base::Task<DownloadResult> {
          started.push_back(fastDownloadRequest(f, link, a));
          co_return DownloadResult{.id = "q_" + std::to_string(started.size())};
        }));
    fills.push_back(LaunchHooks::openPremium.fill([this](LaunchView, PremiumUnlock u) -> base::Task<> {
      premium = u;
      co_return;
    }));
    t.mount(sheetHostPage(cx));
  }
  void TearDown() override {
    // The widgets go first, while the hooks they may call are still filled.
    t.mount(ui::Nothing());
    fills.clear();
    ApiClientTest::TearDown();
  }
  void open() {
    // The task ends only when the sheet closes, so it runs beside the test and sets closed, which
    // downloadAndWait polls.
    base::spawn(base::launch([this]() -> base::Task<> {
      auto showing = showFastDownloadSheet(
          *cx, {.contentId = 42, .title = "Harbor", .isSeries = true, .posterUrl = "https://img.example/p.jpg"});
      co_await showing;
      closed = true;
    }));
    settle();
  }
  void settle() {
    // Pumps a frame for each check until the options are in and no request is running. A failed
    // ASSERT leaves only this helper, and the test goes on.
    ASSERT_TRUE(base::runUntil([&] {
      t.pump(16);
      return !t.exists(ui::find::byKey(ui::Key("step-loading"))) && !sheet().busy();
    }));
    t.pumpAndSettle();
  }
  FastDownloadSheetState& sheet() { return t.state<FastDownloadSheetState>(ui::find::byType<FastDownloadSheet>()); }
  void next() {
    t.tap(ui::find::byKey(ui::Key("step-main")));
    t.pumpAndSettle();
  }
  // Waits for the sheet to close, so it suits a started download or a 403, not a failure that
  // keeps the sheet open.
  void downloadAndWait() {
    t.tap(ui::find::byKey(ui::Key("step-main")));
    ASSERT_TRUE(base::runUntil([&] {
      t.pump(16);
      return closed;
    }));
    t.pumpAndSettle();
  }

  void paint(const std::string& name) {
    const std::string dir = "docs/pictures/downloads/";
    EXPECT_TRUE(testing_pictures::matches(t, dir + (name + ".png")));
  }

  // The pictures compared in paint depend on this size.
  ui::Tester t{{.size = {1280, 720}}};
  ui::Context* cx = nullptr;
  std::vector<base::Subscription> fills;
  std::vector<DownloadRequest> started;
  std::optional<PremiumUnlock> premium;
  bool closed = false;
};

TEST_F(FastSheet, TheStepsLeadToDownloadsOfTheAllowedFilesWithTheirLinks) {
  open();
  EXPECT_EQ(sheet().step(), FastStep::episodes) << "one season: the episodes come first";
  EXPECT_TRUE(t.exists(ui::find::text("2 of 2 selected")));
  EXPECT_TRUE(t.exists(ui::find::text("Next · 2 episodes · 2.9 KB")));
  paint("fast-download-episodes");
  // Both episodes start picked, so the first tap clears the choice and the second picks them
  // again.
  t.tap(ui::find::byKey(ui::Key("fast-select-all")));
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("step-main-off")))) << "nothing picked: Next is off";
  t.tap(ui::find::byKey(ui::Key("fast-select-all")));
  t.pumpAndSettle();
  next();
  EXPECT_EQ(sheet().step(), FastStep::quality);
  // From quality to audio, then to subtitles, the last step, where the same button downloads.
  next();
  next();
  EXPECT_EQ(sheet().step(), FastStep::subtitles);
  EXPECT_TRUE(t.exists(ui::find::text("Download 2 episodes · 2.9 KB")));
  paint("fast-download-subtitles");

  // An own copy, a plain http address and a release file with its channel and message: only the
  // first and the last may become downloads.
  svc.on("POST", kLinks)
      .json({{"expiresAt", "2026-12-20T10:00:00Z"},
             {"files",
              {{{"season", 1},
                {"episode", 1},
                {"label", "S01E01"},
                {"name", "Harbor.S01E01.mkv"},
                {"url", "https://cdn.example/e1"},
                {"bytes", 1010}},
               {{"season", 1}, {"episode", 9}, {"name", "plain.mkv"}, {"url", "http://cdn.example/e9"}},
               {{"season", 1},
                {"episode", 2},
                {"label", "S01E02"},
                {"name", "Harbor.S01E02.REL.mkv"},
                {"url", "https://t.me/c/5/6"},
                {"source", "release"},
                {"file", {{"channelId", 5}, {"messageId", 6}}}}}}});
  downloadAndWait();
  // Episode 2 names the release copy its size was taken from; episode 1 is an own copy and has
  // none to name.
  EXPECT_EQ(
      svc.requests("POST", kLinks).at(0).body,
      R"({"season":1,"episodes":[1,2],"quality":1080,"audio":"en","subtitles":["am"],"blend":true,"copies":{"2":"r2"}})");
  ASSERT_EQ(started.size(), 2u) << "the http file is never started";
  ASSERT_TRUE(started[0].fast);
  // exp is the answer's expiresAt in milliseconds. The link carries the subtitles, so the
  // request's own list stays unset; the release file below has no link and gets the list instead.
  EXPECT_EQ(
      started[0].fast->dump(),
      R"({"url":"https://cdn.example/e1","exp":1797760800000,"cid":42,"s":1,"e":1,"q":1080,"a":"en","subs":["am"]})");
  EXPECT_EQ(started[0].subtitles, std::nullopt);
  EXPECT_EQ(started[0].seasonLabel, "Season 1");
  EXPECT_EQ(started[1].fast, std::nullopt);
  EXPECT_EQ(started[1].channelId, 5);
  EXPECT_EQ(started[1].subtitles, (std::vector<std::string>{"am"}));
  EXPECT_FALSE(t.exists(ui::find::byType<FastDownloadSheet>()));
}

TEST_F(FastSheet, SkippedFilesAreToldAndARefusalOpensPremium) {
  open();
  svc.on("POST", kLinks)
      .json({{"files", {{{"episode", 1}, {"url", "https://cdn.example/e1"}}}},
             {"skipped", {{{"label", "S01E02"}, {"reason", "quota"}}}}});
  for (FastStep s : {FastStep::quality, FastStep::audio, FastStep::subtitles}) sheet().go(s);
  t.pumpAndSettle();
  downloadAndWait();
  EXPECT_TRUE(t.exists(ui::find::text("Started 1, 1 not included")));
  EXPECT_TRUE(t.exists(ui::find::text("S01E02: monthly download allowance used")));

  // Still true from the first round; without the reset downloadAndWait would return before the
  // refusal arrives.
  closed = false;
  open();
  svc.on("POST", kLinks).status(403).json({{"message", "Premium only"}});
  sheet().go(FastStep::subtitles);
  t.pumpAndSettle();
  downloadAndWait();
  ASSERT_TRUE(premium);
  EXPECT_EQ(premium->title, "Harbor");
  EXPECT_EQ(premium->posterUrl, "https://img.example/p.jpg");
  EXPECT_TRUE(premium->download);
}

TEST_F(FastSheet, AFailedLoadOffersRetryAndAnOtherFailureKeepsTheSheetOpen) {
  svc.on("GET", "/svc/api/fast-download/42/options").status(404).json({{"message", "no"}});
  open();
  EXPECT_TRUE(t.exists(ui::find::text("This title is not ready for fast download yet.")));
  // Has to be in place before the tap, because Retry asks for the options again.
  svc.on("GET", "/svc/api/fast-download/42/options").json(seriesOptions());
  t.tap(ui::find::text("Retry"));
  settle();
  EXPECT_EQ(sheet().step(), FastStep::episodes);

  svc.on("POST", kLinks).status(400).json({{"message", "bad"}});
  sheet().go(FastStep::subtitles);
  t.pumpAndSettle();
  // The sheet stays open after this failure, so the test waits for the notice instead of for
  // closed.
  t.tap(ui::find::byKey(ui::Key("step-main")));
  ASSERT_TRUE(base::runUntil([&] {
    t.pump(16);
    return t.exists(ui::find::text("Couldn't prepare the download"));
  }));
  EXPECT_TRUE(t.exists(ui::find::text("Check your connection and try again.")));
  EXPECT_FALSE(sheet().busy()) << "the button works again";
  EXPECT_TRUE(started.empty());
}

}  // namespace
}  // namespace bl::test
