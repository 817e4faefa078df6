// Stream launches against the loopback fake service: the link probe, the
// files and catalogue reads, the early claim the player takes over, the
// refusal roads, and the saved place read from and moved in continue watching.
#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/stream_api.h"
#include "core/mac_window.h"
#include "features/auth/auth_service.h"
#include "features/home/data/watch_progress_test_fixture.h"
#include "features/player/data/playback_env.h"
#include "features/player/launch/free_episode.h"
#include "features/player/launch/hls_handoff.h"
#include "features/player/launch/open_player.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/player/launch/stream_launch.h"
#include "features/player/launch/stream_refusal.h"

namespace bl {
namespace {

using base::Json;

// Bytes of a 100-minute film at that rate.
std::int64_t sizeAt(std::int64_t kbps) { return kbps * 1000 / 8 * 6000; }

// One file as the files endpoint lists it. The size follows from the rate, so a launch with a
// runtime of 100 minutes can work the rate back out: 4000 kbps becomes 4000 * 1000 / 8 * 6000 =
// 3,000,000,000 bytes.
Json fileJson(int id, std::string name, std::int64_t kbps, std::int64_t channel, std::int64_t message) {
  return {{"id", id},
          {"file_name", name},
          {"resolution_label", "720p"},
          {"file_size_bytes", sizeAt(kbps)},
          {"channel_id", channel},
          {"message_id", message},
          {"position", id}};
}

// Runs whole launches of title 77 against the fake service, with the player page, the sheets and
// the snack bar replaced by hooks. The hooks write to fired and pages in the order they are
// called. Tests compare fired as a whole list, so an unexpected extra message fails them as well.
class StreamLaunch : public WatchProgressTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, as the service and the stores used below come from it. The
    // resets that follow clear static state which would otherwise carry over from the test before.
    WatchProgressTest::SetUp();
    resetPlaybackEnv();
    StreamApi::resetForTest();
    PlayerLaunchGate::resetForTest();
    FreeEpisode::resetForTest();
    AppClosing::resetForTest();
    // In place of the player page, openLikeTheScreen claims, reads the start position and closes,
    // so a launch runs to its end without a window.
    hooks += PlayerPageHooks::present.fill(
        [this](LaunchView, PlayerScreenConfig config) { return openLikeTheScreen(std::move(config)); });
    hooks += LaunchHooks::openPremium.fill([this](LaunchView, PremiumUnlock u) {
      fired.push_back("premium:" + u.title + ":" + u.posterUrl.value_or(""));
      return base::ready();
    });
    hooks += LaunchHooks::showPartyNoStream.fill([this](LaunchView) {
      fired.push_back("party-no-stream");
      return base::ready();
    });
    // The answer is read when the question is asked, so a test can set startOverAnswer at any time
    // before its launch.
    hooks += LaunchHooks::askStartOver.fill([this](LaunchView, StartOverQuestion) {
      fired.push_back("start-over?");
      return base::ready(startOverAnswer);
    });
    hooks += LaunchHooks::snackBar.fill([this](LaunchView, SnackMessage m) { fired.push_back("snack:" + m.title); });
    // Defaults for each test: claims succeed, and the catalogue is a film without candidates, so
    // the choice rests on the files served. A test replaces an answer by registering the same path
    // again.
    svc.on("POST", "/svc/api/premium/stream/claim")
        .json({{"url", svc.origin() + "/media/film.mkv"}, {"sessionToken", "tok"}});
    svc.on("POST", "/svc/api/premium/stream/close").json(Json::object());
    svc.on("GET", "/svc/api/premium/stream/77").json({{"kind", "movie"}, {"candidates", Json::array()}});
  }
  void TearDown() override {
    // The hooks capture this fixture and must be gone before it is.
    hooks.clear();
    StreamApi::resetForTest();
    WatchProgressTest::TearDown();
  }

  // The list a previous run left in "bl:continue:v1".
  void seed(std::vector<ContinueEntry> entries) {
    Json list = Json::array();
    for (const ContinueEntry& e : entries) list.push_back(e.toJson());
    prefs()->setString(ContinueWatching::kKey, list.dump());
  }
  // The title's entry as stored now.
  std::optional<ContinueEntry> stored(std::int64_t contentId) {
    // Reads the saved text instead of asking the store, so a passing check shows that the change
    // was written and not only held in memory.
    auto text = prefs()->getString(ContinueWatching::kKey);
    if (!text) return std::nullopt;
    for (const Json& item : Json::parse(*text)) {
      if (item.value("contentId", 0) == contentId) return ContinueEntry::fromJson(item);
    }
    return std::nullopt;
  }
  // Makes title 77 a series with one season, which is also the default, so a launch that names no
  // season ends up in it.
  void serveSeason(const std::string& key, Json episodes) {
    svc.on("GET", "/svc/api/premium/stream/77")
        .json({{"kind", "episodic"},
               {"seasons", {{{"key", key}, {"label", "Season 1"}, {"season", 1}}}},
               {"defaultSeasonKey", key}});
    svc.on("GET", "/svc/api/premium/stream/77/season/" + key).json({{"episodes", episodes}});
  }

  void serveFiles(std::vector<Json> files) {
    svc.on("GET", "/svc/api/content/77/files").json({{"English", {{"720p", files}}}});
  }

  // Runs a launch of title 77 to its end.
  void launch(StreamLaunchOptions options = {}) {
    // Overwrites any onSettled in the options, so a test that needs its own callback has to call
    // startStream itself.
    options.onSettled = [this] { ++settled; };
    auto t = startStream(LaunchView(nullptr, alive.guard()), 77, "https://img/77.jpg", "Film", std::move(options));
    base::runUntil(t);
    // Work the launch left detached gets to run before the test looks at the results.
    base::drainLoop();
  }

  // Claim bodies in the order they arrived. A count of one after a launch that opened a player
  // means the early claim was taken over and no second one was sent.
  std::vector<Json> claims() {
    std::vector<Json> out;
    for (const auto& r : svc.requests("POST", "/svc/api/premium/stream/claim")) out.push_back(r.json());
    return out;
  }

  // What the player screen was handed, and what its first opening found.
  struct Shown {
    PlayerScreenConfig config;
    std::optional<std::string> fileKey;
    std::optional<std::string> address;
    std::optional<std::string> error;
    std::optional<std::int64_t> startMs;
  };
  // Stands in for the screen's first opening: claims the file it is handed
  // (taking the launch's early claim over), reads where it would start, and
  // closes the session as the screen closes.
  base::Task<std::optional<PlayerRelaunch>> openLikeTheScreen(PlayerScreenConfig c) {
    Shown s{.config = c};
    StreamFile file{.contentId = c.contentId, .title = c.title};
    std::optional<std::int64_t> index;
    std::optional<std::string> seasonKey;
    if (c.series) {
      // Picks the file the way play does, the current episode or the first option, so that the
      // claim is for the same file as the prewarm.
      const StreamEpisode& e = c.series->episode();
      file.channelId = e.channelId;
      file.messageId = e.messageId;
      file.sizeBytes = e.sizeBytes;
      index = static_cast<std::int64_t>(c.series->index);
      seasonKey = c.series->seasonKey;
    } else if (!c.options.empty()) {
      file.channelId = c.options.front().channelId;
      file.messageId = c.options.front().messageId;
      file.sizeBytes = c.options.front().sizeBytes;
    }
    s.fileKey = std::to_string(file.channelId) + ":" + std::to_string(file.messageId);
    try {
      auto claiming = StreamApi::claim(file);
      StreamSession session = co_await claiming;
      s.address = session.url;
      co_await cw().load();
      const std::int64_t at = cw().positionFor(77, index, seasonKey, s.fileKey);
      // Positions are kept in seconds and the player starts in milliseconds. startMs stays unset
      // for a place of 0 and when the viewer chose to start over.
      if (at > 0 && !c.startOver) s.startMs = at * 1000;
      co_await StreamApi::close(session.sessionToken, "closed");
    } catch (const ApiException& e) {
      // A refused claim still records a page, with the text a viewer would read in place of an
      // address.
      s.error = claimRefusalText(e).text;
    }
    pages.push_back(std::move(s));
    co_return std::nullopt;
  }

  base::AliveFlag alive;
  std::vector<Shown> pages;
  std::vector<std::string> fired;
  base::Subscriptions hooks;
  bool startOverAnswer = false;
  int settled = 0;
};

// Both files have the same resolution, so the rate has to decide: 9000 kbps is over the budget of
// 7999 and 6000 is under it. Message 60 is claimed although it is listed second.
TEST_F(StreamLaunch, TheProbedLinkPicksTheFileItCarriesAndThePlayerTakesTheEarlyClaim) {
  // 1 333 333 bytes in 1000 ms: about 10 666 kbps, a budget of 7999.
  svc.on("GET", "/app/probe.bin").body(std::string(1'333'333, 'x'), "application/octet-stream").delay(1000);
  serveFiles(
      {fileJson(1, "Film.2020.720p.WEB-DL.mkv", 9000, 5, 50), fileJson(2, "Film.2020.720p.WEBRip.mkv", 6000, 5, 60)});
  auto t = startStream(LaunchView(nullptr, alive.guard()), 77, "https://img/77.jpg", "Film",
                       {.runtimeMinutes = 100, .onSettled = [this] { ++settled; }});
  // The clock may move only once the probe request has arrived. Advanced earlier, the 1000 ms
  // would not fall within the time being measured.
  ASSERT_TRUE(reached("GET", "/app/probe.bin", 1));
  clock->advance(1000);
  base::runUntil(t);
  base::drainLoop();
  ASSERT_EQ(claims().size(), 1u);  // the player took the early claim
  EXPECT_EQ(claims()[0]["messageId"], 60);
  EXPECT_EQ(claims()[0]["contentId"], 77);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].address, svc.origin() + "/media/film.mkv");
  ASSERT_TRUE(reached("POST", "/svc/api/premium/stream/close", 1));
  EXPECT_EQ(svc.requests("POST", "/svc/api/premium/stream/close")[0].json()["reason"], "closed");
  EXPECT_EQ(settled, 1);
}

// Neither file has the saved key 9:99, so play repoints the entry to its first choice, 5:50, and
// leaves the position alone. 1200 of 6000 seconds is 20 %, far from the start-over question, which
// is why fired stays empty.
TEST_F(StreamLaunch, ASavedFileNoLongerOfferedMovesTheSavedPositionToTheFirstFile) {
  seed({{.contentId = 77, .title = "Film", .fileKey = "9:99", .position = 1200, .duration = 6000}});
  serveFiles(
      {fileJson(1, "Film.2020.720p.WEB-DL.mkv", 4000, 5, 50), fileJson(2, "Film.2020.720p.WEBRip.mkv", 3000, 5, 60)});
  launch({.runtimeMinutes = 100});
  ASSERT_EQ(claims().size(), 1u);
  EXPECT_EQ(claims()[0]["messageId"], 50);
  auto entry = stored(77);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->fileKey, "5:50");
  EXPECT_EQ(entry->position, 1200);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].startMs, 1'200'000);
  // The screen records under the file it plays.
  EXPECT_EQ(pages[0].fileKey, "5:50");
  EXPECT_FALSE(pages[0].config.series);
  EXPECT_TRUE(fired.empty());
}

TEST_F(StreamLaunch, TheStartOverQuestionComesFromNinetyFivePercent) {
  // An episode: a film this near its end already counts as finished and leaves the list.
  serveSeason("s1", {{{"channelId", 5}, {"messageId", 70}, {"label", "S01E01"}, {"sizeBytes", 10}}});
  struct Case {
    std::int64_t position;
    bool asked;
  };
  // With a duration of 6000, 5700 * 100 equals 6000 * 95 and the question is asked; 5694 * 100 =
  // 569,400 falls short of 570,000.
  for (Case c : {Case{5694, false}, Case{5700, true}}) {  // 94.9 % and 95 %
    fired.clear();
    pages.clear();
    // Drops what the stores still hold from the previous round, so the entry seeded next is the
    // one that gets read.
    resetStores();
    seed({{.contentId = 77,
           .title = "Show",
           .episodeLabel = "S01E01",
           .seasonKey = "s1",
           .episodeIndex = 0,
           .fileKey = "5:70",
           .position = c.position,
           .duration = 6000}});
    // True in both rounds on purpose: at 5694 nobody asks, so the answer must have no effect and
    // the player resumes at 5,694,000 ms.
    startOverAnswer = true;
    launch();
    EXPECT_EQ(fired, c.asked ? std::vector<std::string>{"start-over?"} : std::vector<std::string>{}) << c.position;
    ASSERT_EQ(pages.size(), 1u);
    // Starting over opens at the beginning; resuming at the saved place.
    EXPECT_EQ(pages[0].startMs, c.asked ? std::nullopt : std::optional<std::int64_t>(c.position * 1000));
  }
}

// Nothing is seeded locally; the place comes from the service's progress list alone. These are the
// same two files as in the test with the vanished saved file, where 5:50 went first, so a claim
// for message 60 shows that the service's file key was used.
TEST_F(StreamLaunch, TheRefreshBringsTheServicesPlaceBeforeTheFileIsChosen) {
  progress->list({{{"contentId", 77},
                   {"position", 1800},
                   {"duration", 6000},
                   {"updatedAt", "2026-01-01T00:00:00Z"},
                   {"payload", {{"title", "Film"}, {"fileKey", "5:60"}}}}});
  signIn("u1");
  sync().start();
  settle();
  serveFiles(
      {fileJson(1, "Film.2020.720p.WEB-DL.mkv", 4000, 5, 50), fileJson(2, "Film.2020.720p.WEBRip.mkv", 3000, 5, 60)});
  launch({.runtimeMinutes = 100});
  // The saved copy goes first and the player resumes where the service says.
  ASSERT_EQ(claims().size(), 1u);
  EXPECT_EQ(claims()[0]["messageId"], 60);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].startMs, 1'800'000);
}

// A streamable file is served throughout, so it is the refusal that keeps the launch from
// claiming. A 403 without a party value and a 401 both lead to the Premium page, while "hls_only"
// gets its own sheet.
TEST_F(StreamLaunch, CatalogueRefusalsOpenTheirSheetAndClaimNothing) {
  serveFiles({fileJson(1, "Film.2020.720p.WEB-DL.mkv", 4000, 5, 50)});
  struct Case {
    int status;
    Json body;
    std::string hook;
  };
  const std::vector<Case> cases = {
      {403, {{"error", "stream only"}, {"party", "hls_only"}}, "party-no-stream"},
      {403, {{"error", "premium"}}, "premium:Film:https://img/77.jpg"},
      {401, {{"error", "sign in"}}, "premium:Film:https://img/77.jpg"},
  };
  for (const Case& c : cases) {
    fired.clear();
    settled = 0;
    svc.on("GET", "/svc/api/premium/stream/77").status(c.status).json(c.body);
    // Without this a round could be answered from the cache with the status of the round before.
    ApiClient::instance().clearCache();
    launch();
    EXPECT_EQ(fired, std::vector<std::string>{c.hook}) << c.body.dump();
    EXPECT_EQ(settled, 1);
  }
  EXPECT_TRUE(claims().empty());
  EXPECT_TRUE(pages.empty());
}

// Here the catalogue is readable and only the claim is refused, so the player page does open and
// carries the text. The 429 and the 409 share the code "restricted" but differ in text, so the
// code alone does not decide it.
TEST_F(StreamLaunch, ARefusedClaimShowsItsText) {
  serveFiles({fileJson(1, "Film.2020.720p.WEB-DL.mkv", 4000, 5, 50)});
  struct Case {
    int status;
    Json body;
    std::string text;
  };
  const std::vector<Case> cases = {
      {403, {{"error", "no"}}, "Streaming needs an active Premium subscription."},
      {429, {{"error", "busy"}, {"code", "restricted"}}, "Could not start playback. Try again."},
      {409, {{"error", "paused"}, {"code", "restricted"}}, "Streaming is paused on your account."},
  };
  for (const Case& c : cases) {
    pages.clear();
    svc.on("POST", "/svc/api/premium/stream/claim").status(c.status).json(c.body);
    launch();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].error, c.text);
    EXPECT_FALSE(pages[0].address);
  }
}

// The files answer is empty, so filmRoad falls back on the candidates. The two copies agree in
// name, size, resolution and length; only the language tells them apart. The first launch keeps
// the catalogue's order and claims 90, the second claims 91. openLikeTheScreen saves no place, so
// the first launch cannot tie the second to its file.
TEST_F(StreamLaunch, CatalogueCandidatesBringTheirLanguagesToTheAudioChoice) {
  svc.on("GET", "/svc/api/content/77/files").json(Json::object());
  svc.on("GET", "/svc/api/premium/stream/77")
      .json({{"kind", "movie"},
             {"candidates",
              {{{"channelId", 5},
                {"messageId", 90},
                {"name", "Film.2019.720p.WEB-DL.mkv"},
                {"sizeBytes", sizeAt(3000)},
                {"resolution", "720p"},
                {"durationSeconds", 6000},
                {"languages", {"eng"}}},
               {{"channelId", 5},
                {"messageId", 91},
                {"name", "Film.2019.720p.WEB-DL.mkv"},
                {"sizeBytes", sizeAt(3000)},
                {"resolution", "720p"},
                {"durationSeconds", 6000},
                {"languages", {"fre"}}}}}});
  launch();
  // The title's remembered language moves its copy first.
  prefs()->setString("player.audio.title.77", "fre");
  launch();
  ASSERT_EQ(claims().size(), 2u);
  EXPECT_EQ(claims()[0]["messageId"], 90);
  EXPECT_EQ(claims()[1]["messageId"], 91);
}

TEST_F(StreamLaunch, AFilmWithoutStreamableFilesSaysWhy) {
  // The file is listed but cannot be streamed without its ids, so the message points to the
  // download. An empty files answer, in the second half, gets the other message.
  serveFiles({Json{{"id", 1}, {"file_name", "Film.720p.mkv"}, {"file_size_bytes", 5}}});  // no channel or message
  launch();
  EXPECT_EQ(fired, std::vector<std::string>{"snack:Not available to stream"});
  svc.on("GET", "/svc/api/content/77/files").json(Json::object());
  // The first launch's files answer may be cached, and the second half needs the new one.
  ApiClient::instance().clearCache();
  fired.clear();
  launch();
  EXPECT_EQ(fired, std::vector<std::string>{"snack:Nothing to stream"});
  EXPECT_TRUE(claims().empty());
  // One for each of the two launches: a launch that ends in a message still has to stop the
  // caller's indicator.
  EXPECT_EQ(settled, 2);
}

// The held season keeps the first launch inside seriesRoad while the second press arrives. That
// press must end at once, call its own onSettled and open no page, and the first must then go on
// undisturbed.
TEST_F(StreamLaunch, ASeriesPlaysTheAskedEpisodeAndASecondPressIsRefused) {
  svc.on("GET", "/svc/api/premium/stream/77")
      .json({{"kind", "episodic"},
             {"seasons", {{{"key", "s1"}, {"label", "Season 1"}, {"season", 1}}}},
             {"defaultSeasonKey", "s1"}});
  // The launch waits on the season's episodes; the player screen then frees the gate.
  auto& held = svc.on("GET", "/svc/api/premium/stream/77/season/s1")
                   .json({{"episodes",
                           {{{"channelId", 5}, {"messageId", 70}, {"label", "S01E01"}, {"sizeBytes", 10}},
                            {{"channelId", 5}, {"messageId", 71}, {"label", "S01E02"}, {"sizeBytes", 11}}}}})
                   .hold();
  auto first = startStream(LaunchView(nullptr, alive.guard()), 77, "img", "Show",
                           {.seasonKey = "s1", .episodeIndex = 1, .onSettled = [this] { ++settled; }});
  // Once this request is waiting, the first launch has passed the gate. Pressing again any earlier
  // would not be sure to meet a launch in progress.
  ASSERT_TRUE(base::runUntil([&] { return held.held() >= 1; }, 5000));
  int refusedSettled = 0;
  auto second =
      startStream(LaunchView(nullptr, alive.guard()), 77, "img", "Show", {.onSettled = [&] { ++refusedSettled; }});
  base::runUntil(second);
  EXPECT_EQ(refusedSettled, 1);
  held.release();
  base::runUntil(first);
  EXPECT_EQ(settled, 1);
  // Index 1 counts from zero, so the claim is for S01E02, message 71.
  EXPECT_EQ(claims()[0]["messageId"], 71);
  EXPECT_EQ(pages.size(), 1u);
}

// The saved season "gone" is not in the catalogue, and index 3 is out of range in both variants,
// so only the file key or the label can find the episode. s1a has neither; s1b has file 5:81 at
// index 1. The entry has to move to s1b and index 1 with its file and position unchanged.
TEST_F(StreamLaunch, ASavedSeasonThatVanishedIsFoundAgainAndTheSavedEntryFollowsItsFile) {
  svc.on("GET", "/svc/api/premium/stream/77")
      .json({{"kind", "episodic"},
             {"seasons",
              {{{"key", "s1a"}, {"label", "Season 1 720p"}, {"season", 1}},
               {{"key", "s1b"}, {"label", "Season 1 1080p"}, {"season", 1}}}},
             {"defaultSeasonKey", "s1a"}});
  svc.on("GET", "/svc/api/premium/stream/77/season/s1a")
      .json({{"episodes", {{{"channelId", 5}, {"messageId", 70}, {"label", "S01E01"}}}}});
  svc.on("GET", "/svc/api/premium/stream/77/season/s1b")
      .json({{"episodes",
              {{{"channelId", 5}, {"messageId", 80}, {"label", "S01E01"}},
               {{"channelId", 5}, {"messageId", 81}, {"label", "S01E02"}}}}});
  seed({{.contentId = 77,
         .title = "Show",
         .episodeLabel = "S01E02",
         .seasonKey = "gone",
         .episodeIndex = 3,
         .fileKey = "5:81",
         .position = 600,
         .duration = 2400}});
  // 600 of 2400 seconds is 25 %, so no question is expected and the player resumes at 600,000 ms.
  launch();
  ASSERT_EQ(claims().size(), 1u);
  EXPECT_EQ(claims()[0]["messageId"], 81);
  auto entry = stored(77);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->seasonKey, "s1b");
  EXPECT_EQ(entry->episodeIndex, 1);
  EXPECT_EQ(entry->fileKey, "5:81");
  EXPECT_EQ(entry->position, 600);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].startMs, 600'000);
  ASSERT_TRUE(pages[0].config.series);
  EXPECT_EQ(pages[0].config.series->seasonKey, "s1b");
  EXPECT_EQ(pages[0].config.series->index, 1u);
  EXPECT_EQ(pages[0].config.series->episode().label, "S01E02");
  EXPECT_EQ(pages[0].fileKey, "5:81");
  EXPECT_TRUE(fired.empty());
}

// ---- free episodes

TEST_F(StreamLaunch, AFreeEpisodeRunTagsItsStreamRequestsAndEndsNotReadyHere) {
  svc.on("GET", "/svc/api/free-episode/77").json({{"free", {{"season", 1}, {"episode", 2}}}});
  // Both calls are made before the answer is in and must share one request, which the count below
  // confirms.
  auto first = FreeEpisode::of(77);
  auto second = FreeEpisode::of(77);
  auto place = base::runUntil(first);
  ASSERT_TRUE(place);
  EXPECT_EQ(base::runUntil(second), place);
  EXPECT_EQ(svc.requests("GET", "/svc/api/free-episode/77").size(), 1u);

  svc.on("GET", "/svc/api/premium/stream/77")
      .json({{"kind", "episodic"},
             {"seasons",
              {{{"key", "x"}, {"label", "Extras"}, {"season", 1}, {"extras", true}},
               {{"key", "s1"}, {"label", "Season 1"}, {"season", 1}}}},
             {"defaultSeasonKey", "s1"}});
  // The wildcard answers for the extras as well, so a wrong look into them would succeed quietly
  // and show only in the list of paths.
  svc.on("GET", "/svc/api/premium/stream/77/season/*")
      .json({{"episodes",
              {{{"channelId", 5}, {"messageId", 70}, {"label", "S01E01"}},
               {{"channelId", 5}, {"messageId", 71}, {"label", "S01E02"}}}}});
  // Signed in for the first run only. The reset after it leaves the second run without a user.
  AuthService::instance().setUser(std::make_shared<AuthUser>(AuthUser{.id = "u1"}));
  auto t = startFreeEpisode(
      LaunchView(nullptr, alive.guard()), [this] { ++settled; }, *place, "img", "Show", "poster");
  base::runUntil(t);
  AuthService::resetForTest();
  // While the run is current, play stops before the prewarm and the file player, so the run ends
  // in a message and no claim is sent.
  EXPECT_EQ(fired, std::vector<std::string>{"snack:Free first episode"});
  EXPECT_EQ(settled, 1);
  EXPECT_TRUE(claims().empty());
  std::vector<std::string> streamPaths;
  for (const auto& r : svc.requests()) {
    // Picks out the catalogue and season reads. Each must carry the header, including those made
    // while searching for the episode before the launch.
    if (r.path.rfind("/svc/api/premium/stream", 0) != 0) continue;
    streamPaths.push_back(r.path);
    EXPECT_EQ(r.header("X-BL-Free-Episode"), "1") << r.path;
  }
  // The extras variant of season 1 is never looked into.
  // (The launch inside the run reuses the answers the search for the episode got.)
  EXPECT_EQ(streamPaths,
            (std::vector<std::string>{"/svc/api/premium/stream/77", "/svc/api/premium/stream/77/season/s1"}));
  // If this stayed set, later presses would be handled as free episode runs and skip casting.
  EXPECT_FALSE(FreeEpisode::current);

  // A viewer who is not signed in and closes the sign-in screen gets no launch.
  svc.clearRequests();
  fired.clear();
  settled = 0;
  auto signedOut = startFreeEpisode(
      LaunchView(nullptr, alive.guard()), [this] { ++settled; }, *place, "img", "Show", "poster", SeasonAt{"s1", 1});
  // Ending at the sign-in must still settle the caller, with no message and no request to the
  // service.
  base::runUntil(signedOut);
  EXPECT_EQ(settled, 1);
  EXPECT_TRUE(fired.empty());
  EXPECT_TRUE(svc.requests().empty());
}

// The first beat is held at the service when the second is called, so the second has to finish
// without sending anything. The count stays at one after both are done.
TEST_F(StreamLaunch, OneHeartbeatIsInFlightAtATimeAndNoneAfterStop) {
  auto& held = svc.on("POST", "/svc/api/premium/stream/beat").json(Json::object()).hold();
  HlsBeat beat(77, "https://cdn/hls/77/base", 1, 2);
  auto a = beat.beat();
  auto b = beat.beat();
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 1; }, 5000));
  held.release();
  base::runUntil(a);
  base::runUntil(b);
  EXPECT_EQ(svc.requests("POST", "/svc/api/premium/stream/beat").size(), 1u);
  beat.stop();
  // A beat after stop still completes, so a caller can await it, but it sends no request.
  base::runUntil(beat.beat());
  base::drainLoop();
  EXPECT_EQ(svc.requests("POST", "/svc/api/premium/stream/beat").size(), 1u);
}

}  // namespace
}  // namespace bl
