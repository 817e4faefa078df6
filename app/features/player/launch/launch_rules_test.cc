// The launch gate and the pure launch rules: file choice, refusal texts,
// outside file names, episode places and free-episode answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "core/api/api_exception.h"
#include "core/mac_window.h"
#include "features/player/launch/external_video.h"
#include "features/player/launch/free_episode.h"
#include "features/player/launch/hls_handoff.h"
#include "features/player/launch/launch_file_choice.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/player/launch/stream_launch.h"
#include "features/player/launch/stream_refusal.h"
#include "platform/video/player.h"

namespace bl {
namespace {

// ---- the gate

class Gate : public ::testing::Test {
 protected:
  // The gate and the closing flag are static state shared by the whole process, so a launch left
  // over from one test would otherwise block the next.
  void SetUp() override {
    PlayerLaunchGate::resetForTest();
    AppClosing::resetForTest();
  }
  void TearDown() override { PlayerLaunchGate::resetForTest(); }

  // A launch that stays open until its event is set.
  struct Held {
    // The test sets this to let the launch run on to its opened() call.
    base::Event release;
    bool started = false;
    bool openedAnswer = false;
    // Tells an opened() that answered false from a launch that never got that far, since
    // openedAnswer is false in both cases.
    bool reachedEnd = false;
  };
  // The lambda keeps a reference to h, so the Held must outlive the launch.
  base::Task<bool> holdOpen(Held& h, std::function<bool()> alive, bool takeOver = false) {
    return PlayerLaunchGate::run(
        [&h]() -> base::Task<> {
          // Set before the first wait, so a test can see right after the call whether the gate let
          // the launch in.
          h.started = true;
          co_await h.release.wait();
          h.openedAnswer = PlayerLaunchGate::opened();
          h.reachedEnd = true;
        },
        std::move(alive), takeOver);
  }

  // Time moves only when a test advances it, so the thirty-second limit is met to the millisecond
  // without waiting.
  base::ScopedFakeClock clock;
};

TEST_F(Gate, RefusesASecondPressWhileOpeningAndAdmitsItAfterThirtySeconds) {
  Held first, second, third;
  auto a = holdOpen(first, [] { return true; });
  ASSERT_TRUE(first.started);
  EXPECT_TRUE(PlayerLaunchGate::busy());

  auto b = holdOpen(second, [] { return true; });
  // A refusal is settled at once: the task is already done and its body never ran.
  ASSERT_TRUE(b.done());
  EXPECT_FALSE(b.result());
  EXPECT_FALSE(second.started);

  // One millisecond short of the limit. As this press is refused, third stays untouched and can be
  // used again for the next one.
  clock->advance(29'999);
  auto c = holdOpen(third, [] { return true; });
  EXPECT_FALSE(c.result());

  // Exactly 30,000 ms after the first press, which shows that the limit itself already admits.
  clock->advance(1);
  auto d = holdOpen(third, [] { return true; });
  EXPECT_TRUE(third.started);
  // The first launch was overtaken: it may not show its player.
  first.release.set();
  EXPECT_TRUE(first.reachedEnd);
  EXPECT_FALSE(first.openedAnswer);
  // The result says that the launch was let in and ran, not that it showed a player, so it is true
  // even for the overtaken one.
  EXPECT_TRUE(a.result());
  third.release.set();
  EXPECT_TRUE(third.openedAnswer);
  EXPECT_TRUE(d.result());
  EXPECT_FALSE(PlayerLaunchGate::busy());
}

TEST_F(Gate, AGoneViewOrATakeOverLetsTheNextLaunchIn) {
  bool mounted = true;
  Held first, second, third;
  auto a = holdOpen(first, [&] { return mounted; });
  // The gate asks the first launch's callback when the second one arrives, and the captured flag
  // now tells it that the view is gone.
  mounted = false;
  auto b = holdOpen(second, [] { return true; });
  EXPECT_TRUE(second.started);
  // An outside file takes over a launch that is still opening.
  auto c = holdOpen(
      third, [] { return true; }, true);
  EXPECT_TRUE(third.started);
  second.release.set();
  // second was displaced while still waiting, so it may not open although its own view is alive.
  EXPECT_FALSE(second.openedAnswer);
  third.release.set();
  EXPECT_TRUE(third.openedAnswer);
  // The first launch is still suspended and has to finish before its result can be read below.
  first.release.set();
  for (auto* t : {&a, &b, &c}) EXPECT_TRUE(t->result());
}

TEST_F(Gate, OpenedFreesTheGateAndReclaimTakesItBackNestedRunsKeepTheHold) {
  EXPECT_TRUE(PlayerLaunchGate::opened());  // outside any launch
  // Collects the answers in the order they come, so one comparison at the end checks both the
  // values and their sequence.
  std::vector<std::string> steps;
  base::Event more;
  auto a = PlayerLaunchGate::run(
      [&]() -> base::Task<> {
        // This call is made from inside the launch that holds the gate. It is let in, where a
        // press from outside would be refused.
        auto nested = PlayerLaunchGate::run(
            [&]() -> base::Task<> {
              steps.push_back(PlayerLaunchGate::busy() ? "nested, held" : "nested, free");
              co_return;
            },
            [] { return true; });
        steps.push_back(co_await nested ? "nested ran" : "nested refused");
        steps.push_back(PlayerLaunchGate::opened() ? "opened" : "not opened");
        steps.push_back(PlayerLaunchGate::busy() ? "busy" : "free");
        // Suspends the launch while the gate is free, so that reclaim() is tried after a real
        // pause.
        co_await more.wait();
        steps.push_back(PlayerLaunchGate::reclaim() ? "reclaimed" : "not reclaimed");
        steps.push_back(PlayerLaunchGate::busy() ? "busy" : "free");
      },
      [] { return true; });
  more.set();
  EXPECT_TRUE(a.result());
  EXPECT_EQ(steps, (std::vector<std::string>{"nested, held", "nested ran", "opened", "free", "reclaimed", "busy"}));
  // The launch ended holding the gate it had reclaimed, and its end frees it again.
  EXPECT_FALSE(PlayerLaunchGate::busy());
}

TEST_F(Gate, AFailingTaskFreesTheGateBeforeTheFailureArrives) {
  auto a = PlayerLaunchGate::run(
      []() -> base::Task<> {
        throw std::runtime_error("boom");
        // Never reached, but it makes the lambda a coroutine. The exception is then kept in the
        // task and comes out of result(), not out of the call itself.
        co_return;
      },
      [] { return true; });
  EXPECT_THROW(a.result(), std::runtime_error);
  EXPECT_FALSE(PlayerLaunchGate::busy());
}

TEST_F(Gate, ClosingRefusesEverything) {
  bool ran = false;
  base::Event release;
  std::optional<bool> openedAnswer, reclaimAnswer;
  // Let in before closing begins, so this launch shows what opened() and reclaim() answer once the
  // flag changes underway.
  auto a = PlayerLaunchGate::run(
      [&]() -> base::Task<> {
        co_await release.wait();
        openedAnswer = PlayerLaunchGate::opened();
        reclaimAnswer = PlayerLaunchGate::reclaim();
      },
      [] { return true; });
  AppClosing::closing().set(true);
  auto b = PlayerLaunchGate::run(
      [&]() -> base::Task<> {
        ran = true;
        co_return;
      },
      [] { return true; });
  EXPECT_FALSE(b.result());
  EXPECT_FALSE(ran);
  release.set();
  // An empty optional does not equal false, so these lines also prove that both calls were
  // reached.
  EXPECT_EQ(openedAnswer, false);
  EXPECT_EQ(reclaimAnswer, false);
  // TearDown resets only the gate, so the closing flag is put back here for the tests outside this
  // fixture.
  AppClosing::resetForTest();
}

// runSafely has three outcomes: true when the body finishes, false when it throws PlayerDisposed,
// and any other exception passed on. The second case shows that the type decides and not the
// message.
TEST(PlayerLifetime, OnlyDisposedPlayerErrorsAreDropped) {
  auto disposed = PlayerLifetime::runSafely([]() -> base::Task<> {
    throw platform::video::PlayerDisposed();
    co_return;
  });
  EXPECT_FALSE(disposed.result());
  auto other = PlayerLifetime::runSafely([]() -> base::Task<> {
    throw std::runtime_error("Player has been disposed");  // same text, other type
    co_return;
  });
  EXPECT_THROW(other.result(), std::runtime_error);
  auto fine = PlayerLifetime::runSafely([]() -> base::Task<> { co_return; });
  EXPECT_TRUE(fine.result());
}

// ---- file choice

ApiFile file(std::string name, std::string resolution, std::int64_t size, std::int64_t channel, std::int64_t message) {
  // No duration is given, so the tests' demand figures come from the size and the running time
  // passed to filmStreamOrder.
  ApiFile f;
  f.fileName = std::move(name);
  f.resolutionLabel = std::move(resolution);
  f.fileSizeBytes = size;
  f.channelId = channel;
  f.messageId = message;
  return f;
}

std::vector<std::string> names(const std::vector<ApiFile>& files) {
  std::vector<std::string> out;
  for (const auto& f : files) out.push_back(f.fileName);
  return out;
}

// Bytes of a 100-minute film at that rate.
std::int64_t sizeAt(std::int64_t kbps) { return kbps * 1000 / 8 * 6000; }

TEST(FilmOrder, TheLinkBudgetPutsTheFileThatFitsFirst) {
  // Both files are 720p, so no height move takes place and only their demands, 9000 and 6000 kbps,
  // can change the order.
  const std::vector<ApiFile> files = {file("Film.2020.720p.WEB-DL.x264.mkv", "720p", sizeAt(9000), 1, 10),
                                      file("Film.2020.720p.WEBRip.x264.mkv", "720p", sizeAt(6000), 1, 11)};
  // 10 666 kbps: a budget of 7999.
  EXPECT_EQ(names(filmStreamOrder(files, 10'666, 100))[0], "Film.2020.720p.WEBRip.x264.mkv");
  // Without a probe there is no budget: the service's order stays.
  EXPECT_EQ(names(filmStreamOrder(files, std::nullopt, 100))[0], "Film.2020.720p.WEB-DL.x264.mkv");
  // 8000 kbps: 6000 fits exactly, 6001 does not.
  EXPECT_EQ(fileDemandKbps(sizeAt(6000), 100), 6000);
  // Both calls on this list end in the same order by different paths. At 8000 kbps only C is
  // within the budget of 6000; at 4000 the budget is 3000, nothing fits, and C moves up as the
  // least demanding.
  const std::vector<ApiFile> tight = {file("A.720p.mkv", "720p", sizeAt(9000), 1, 1),
                                      file("B.720p.mkv", "720p", sizeAt(6001), 1, 2),
                                      file("C.720p.mkv", "720p", sizeAt(6000), 1, 3)};
  EXPECT_EQ(names(filmStreamOrder(tight, 8000, 100)),
            (std::vector<std::string>{"C.720p.mkv", "A.720p.mkv", "B.720p.mkv"}));
  // Nothing fits: the least demanding first, the rest in order.
  EXPECT_EQ(names(filmStreamOrder(tight, 4000, 100)),
            (std::vector<std::string>{"C.720p.mkv", "A.720p.mkv", "B.720p.mkv"}));
}

TEST(FilmOrder, SevenTwentyComesBeforeAnEquallyGoodTenEightyAndFilesWithoutIdsAreDropped) {
  ApiFile noIds = file("Film.2020.1080p.BluRay.mkv", "1080p", 1, 0, 0);
  // An id of 0 is still an id. Only an empty one drops the file, so it has to be cleared here.
  noIds.channelId.reset();
  // The file without ids stands first, so it would lead the result if it were kept. The 720p file
  // stands last and has to pass both others, which then keep their order.
  const std::vector<ApiFile> files = {noIds, file("Film.2020.1080p.BluRay.x264.mkv", "1080p", 8'000'000'000, 1, 1),
                                      file("Film.2020.2160p.WEB-DL.mkv", "2160p", 9'000'000'000, 1, 2),
                                      file("Film.2020.720p.BluRay.x264.mkv", "720p", 4'000'000'000, 1, 3)};
  EXPECT_EQ(names(filmStreamOrder(files, std::nullopt, std::nullopt)),
            (std::vector<std::string>{"Film.2020.720p.BluRay.x264.mkv", "Film.2020.1080p.BluRay.x264.mkv",
                                      "Film.2020.2160p.WEB-DL.mkv"}));
  // A camera copy at 720p is worse than the top item: no move.
  const std::vector<ApiFile> cam = {file("Film.2020.1080p.BluRay.x264.mkv", "1080p", 8'000'000'000, 1, 1),
                                    file("Film.2020.720p.HDCAM.mkv", "720p", 2'000'000'000, 1, 2)};
  EXPECT_EQ(names(filmStreamOrder(cam, std::nullopt, std::nullopt))[0], "Film.2020.1080p.BluRay.x264.mkv");
}

TEST(FilmOrder, RankTermsReadBitrateAndSize) {
  // Index 5 is the bitrate or size term. This size lies just above the first bound of
  // 6,979,321,856 bytes, so it gets 1 and not 0.
  RankInput seven{.name = "Film.mkv", .sizeBytes = 7'000'000'000};
  EXPECT_EQ(streamRankTerms(seven)[5], 1);  // 7 GB, unknown duration and bitrate
  RankInput fast{.durationSeconds = 1000, .name = "Film.mkv", .sizeBytes = 1'500'000'000};
  EXPECT_EQ(streamRankTerms(fast)[5], 2);  // 12 000 kbps
  // The number of terms does not depend on which facts are known, so an index means the same in
  // every vector.
  EXPECT_EQ(streamRankTerms(fast).size(), 14u);
}

SeriesCatalogue catalogue(std::vector<SeasonVariant> variants, std::optional<std::string> defaultKey = std::nullopt) {
  SeriesCatalogue c;
  c.variants = std::move(variants);
  c.defaultSeasonKey = std::move(defaultKey);
  return c;
}

SeasonVariant variant(std::string key, std::string label, std::optional<std::int64_t> season, bool amharic = false,
                      bool extras = false) {
  SeasonVariant v;
  v.key = std::move(key);
  v.label = std::move(label);
  v.season = season;
  v.amharic = amharic;
  v.extras = extras;
  return v;
}

TEST(SeriesChoice, SeasonKeysIndexesAndVariants) {
  // Season 1 has two variants that disagree: the 1080p one has the better codec class, the 720p
  // one the better height class. The default is the one expected to lose.
  const auto c = catalogue({variant("s1-1080", "Season 1 1080p h264", 1), variant("s1-720", "Season 1 720p hevc", 1),
                            variant("s2", "Season 2", 2), variant("x", "Extras", std::nullopt, false, true)},
                           "s1-1080");
  // Height class before codec.
  EXPECT_EQ(bestVariantKey(c, "s1-1080"), "s1-720");
  // Season 2 has a single variant, so its key comes straight back.
  EXPECT_EQ(bestVariantKey(c, "s2"), "s2");
  // Both keys exist in the catalogue, so this shows that the asked one outranks the saved one.
  EXPECT_EQ(seriesLaunchSeason(c, "s2", "s1-720", std::nullopt)->key, "s2");
  // "gone" is not in the catalogue, which leaves the label: it names season 2, and the choice is
  // marked as rekeyed.
  auto rekeyed = seriesLaunchSeason(c, std::nullopt, "gone", "S02E04");
  ASSERT_TRUE(rekeyed);
  EXPECT_EQ(rekeyed->key, "s2");
  EXPECT_TRUE(rekeyed->rekeyed);
  // Nothing asked or saved: the default "s1-1080" is only the starting point, and its better
  // sibling is chosen.
  EXPECT_EQ(seriesLaunchSeason(c, std::nullopt, std::nullopt, std::nullopt)->key, "s1-720");
  EXPECT_TRUE(resumeIsInExtras(c, "x"));

  EXPECT_EQ(seriesLaunchIndex(5, 5, 3, "s2", "s2"), 0u);  // asked out of range: 0, not the saved one
  EXPECT_EQ(seriesLaunchIndex(5, std::nullopt, 3, "s2", "s2"), 3u);
  // Index 3 would be in range, but it was saved under another season.
  EXPECT_EQ(seriesLaunchIndex(5, std::nullopt, 3, "s1", "s2"), 0u);

  // Both ends of the accepted range with their outer neighbours, and a key that is not a number.
  for (auto [key, hls] : std::vector<std::pair<std::string, bool>>{
           {"1900000000", true}, {"1900000399", true}, {"1900000400", false}, {"1899999999", false}, {"19x", false}}) {
    EXPECT_EQ(isHlsSeasonKey(key), hls) << key;
  }
}

TEST(StreamRefusal, OnlyDefiniteRefusalsAreRememberedAndEachHasItsText) {
  struct Case {
    int status;
    std::optional<std::string> code;
    bool definite;
    std::string text;
  };
  // Among these rows 403, 404 and 409 are definite. The text does not follow that split: 401 and
  // 403 share one, and the code "restricted" has its own text with 409 but not with 429.
  const std::vector<Case> cases = {
      {401, std::nullopt, false, "Streaming needs an active Premium subscription."},
      {408, std::nullopt, false, "boom"},
      {429, "restricted", false, "Could not start playback. Try again."},
      {403, std::nullopt, true, "Streaming needs an active Premium subscription."},
      {404, std::nullopt, true, "boom"},
      {409, "restricted", true, "Streaming is paused on your account."},
      {400, std::nullopt, false, "boom"},
      {503, std::nullopt, false, "boom"},
  };
  for (const Case& c : cases) {
    // Rows that expect "boom" show that the exception's own message is passed through when no
    // special text applies.
    ApiException e("boom", {.status = c.status, .code = c.code});
    EXPECT_EQ(isDefiniteStreamRefusal(e), c.definite) << c.status;
    EXPECT_EQ(claimRefusalText(e).text, c.text) << c.status;
  }
  // A failure without a status: the text is the fixed one for being offline, not the message
  // "down".
  ApiException offline("down", {.failure = ApiFailure::offline});
  EXPECT_FALSE(isDefiniteStreamRefusal(offline));
  EXPECT_TRUE(claimRefusalText(offline).offline);
  EXPECT_EQ(claimRefusalText(offline).text, "Could not reach the server. Check the connection and try again.");
}

TEST(StartOver, AsksFromExactlyNinetyFivePercentWithTheMinutesLeft) {
  // 949 of 1000 is 94.9 percent and asks nothing; 950 is exactly the limit and does.
  EXPECT_FALSE(startOverQuestion(949, 1000, "Film"));
  ASSERT_TRUE(startOverQuestion(950, 1000, "Film"));
  auto q = startOverQuestion(970, 1000, "Film");  // 30 s left
  ASSERT_TRUE(q);
  EXPECT_EQ(q->title, "You're near the end");
  EXPECT_EQ(q->text, "Less than a minute of Film is left. Carry on from there, or start it again from the beginning?");
  // 90 seconds are left, and one and a half minutes are given as 2.
  EXPECT_EQ(startOverQuestion(5910, 6000, "Film")->text,
            "About 2 minutes of Film is left. Carry on from there, or start it again from the beginning?");
  // Exactly 60 seconds counts as a minute, so the text is not "Less than a minute", and the word
  // is in the singular.
  EXPECT_EQ(startOverQuestion(5940, 6000, "Film")->text,
            "About 1 minute of Film is left. Carry on from there, or start it again from the beginning?");
  // A length of zero gives no share to compare, so there is no question.
  EXPECT_FALSE(startOverQuestion(0, 0, "Film"));
  // One byte below the smallest accepted sample of 32768 bytes. At that size, 32768 * 8 / 1000
  // gives 262 after truncation. A time of 0 yields no figure.
  EXPECT_EQ(linkKbpsOf(32767, 1000), std::nullopt);
  EXPECT_EQ(linkKbpsOf(32768, 1000), 262);
  EXPECT_EQ(linkKbpsOf(40000, 0), std::nullopt);
}

TEST(HlsHandoffRules, PlacesAndTimelines) {
  const auto c = catalogue({variant("s3", "Season 3", 3)});
  StreamEpisode labelled;
  // The label disagrees with the season's number 3 on purpose, and the label wins.
  labelled.label = "S02E05";
  EXPECT_EQ(episodePlace(c, "s3", labelled, 0), (EpisodePlace{2, 5}));
  StreamEpisode bare;
  // Without a label the season comes from the catalogue and the episode is the index plus one.
  EXPECT_EQ(episodePlace(c, "s3", bare, 2), (EpisodePlace{3, 3}));
  StreamEpisode show;
  show.showEpisode = 57;
  // An episode numbered across the whole show is placed in season 0.
  EXPECT_EQ(episodePlace(c, "s3", show, 0), (EpisodePlace{0, 57}));
  // 12 - 10.5 is 1.5 s, hence 1500 ms. In the next line the position lies before the offset, and
  // the negative result becomes 0.
  EXPECT_EQ(streamStartMs(12, 10.5), 1500);
  EXPECT_EQ(streamStartMs(5, 10), 0);
  // 2.345 + 10.5 is 12.845, which rounds up to 13.
  EXPECT_EQ(fileSeconds(2345, 10.5), 13);
  HlsTarget film{.contentId = 1};
  EXPECT_FALSE(HlsHandoff::start(film).result());
}

TEST(HlsHandoffRules, StepSeriesMovesWithinAndAcrossSeasons) {
  auto cat = std::make_shared<SeriesCatalogue>(catalogue({variant("s1", "Season 1", 1), variant("s2", "Season 2", 2)}));
  StreamEpisode e1, e2;
  e1.messageId = 1;
  e2.messageId = 2;
  // Records the season keys asked of the loader, to show when a step needs no loading.
  std::vector<std::string> loaded;
  // Three episodes come back, so the first and last index of a loaded season cannot be confused.
  // The lambda refers to loaded, which must outlive it.
  EpisodeLoader loader = [&](std::string key) -> base::Task<std::vector<StreamEpisode>> {
    loaded.push_back(key);
    StreamEpisode a, b, c;
    a.messageId = 10, b.messageId = 11, c.messageId = 12;
    co_return std::vector<StreamEpisode>{a, b, c};
  };
  SeriesPlayback s1{cat, "s1", {e1, e2}, 0};
  auto next = stepSeries(s1, {.reason = "next"}, loader).result();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->index, 1u);
  // The next episode is in the list already held, so the loader is not called.
  EXPECT_TRUE(loaded.empty());
  // Now at the last of two episodes. A finished episode leads on just as "next" does, here into
  // the following season.
  s1.index = 1;
  auto across = stepSeries(s1, {.reason = "ended"}, loader).result();
  ASSERT_TRUE(across);
  EXPECT_EQ(across->seasonKey, "s2");
  EXPECT_EQ(across->index, 0u);
  SeriesPlayback s2{cat, "s2", {e1}, 0};
  auto back = stepSeries(s2, {.reason = "prev"}, loader).result();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->seasonKey, "s1");
  EXPECT_EQ(back->index, 2u);                                         // the last episode of the season before
  EXPECT_FALSE(stepSeries(s2, {.reason = "next"}, loader).result());  // no season after
  // "back" leaves the player without a target, although "prev" from the same place found one.
  EXPECT_FALSE(stepSeries(s2, {.reason = "back"}, loader).result());
}

TEST(FreePlaceAnswer, ReadsOnlyWholeSeasonAndEpisode) {
  // A missing maxHeight and one of 0 both give 540.
  EXPECT_EQ(FreePlace::fromJson(7, base::Json::parse(R"({"free":{"season":1,"episode":1}})"))->maxHeight, 540);
  EXPECT_EQ(FreePlace::fromJson(7, base::Json::parse(R"({"free":{"season":1,"episode":1,"maxHeight":0}})"))->maxHeight,
            540);
  EXPECT_EQ(FreePlace::fromJson(7, base::Json::parse(R"({"free":{"season":1,"episode":2,"maxHeight":720}})")),
            (FreePlace{7, 1, 2, 720}));
  // A season given as text is refused, not converted to a number.
  EXPECT_FALSE(FreePlace::fromJson(7, base::Json::parse(R"({"free":{"season":"1","episode":1}})")));
  EXPECT_FALSE(FreePlace::fromJson(7, base::Json::parse(R"({"free":null})")));
  EXPECT_EQ(toString(FreeRefusal::busy), "FreeRefusal.busy");
}

// ---- outside video files

TEST(OutsideFiles, NamesGiveTitleYearSeasonAndEpisode) {
  struct Case {
    std::string file;
    std::string title;
    std::optional<std::int64_t> year, season, episode;
  };
  // The hard rows are names that look like tags or years. With two year-like numbers the first is
  // the title and the second the year; a tag word in first place stays in the title; and a name
  // that is only a bracketed group is kept whole.
  const std::vector<Case> cases = {
      {"The.Office.S02E03.720p.WEB-DL.mkv", "The Office", std::nullopt, 2, 3},
      {"Show.Name.2x05.avi", "Show Name", std::nullopt, 2, 5},
      {"2012.2009.1080p.BluRay.mkv", "2012", 2009, std::nullopt, std::nullopt},
      {"1917.2019.1080p.mkv", "1917", 2019, std::nullopt, std::nullopt},
      {"Film Name (2012) [1080p].mp4", "Film Name", 2012, std::nullopt, std::nullopt},
      {"Movie.Title.HDR.mkv", "Movie Title", std::nullopt, std::nullopt, std::nullopt},
      {"HDR.Stories.mkv", "HDR Stories", std::nullopt, std::nullopt, std::nullopt},
      {"[Group].mkv", "[Group]", std::nullopt, std::nullopt, std::nullopt},
      {"Series - S01E05.mkv", "Series", std::nullopt, 1, 5},
  };
  for (const Case& c : cases) {
    ExternalVideoName n = parseExternalVideoName(c.file);
    EXPECT_EQ(n.title, c.title) << c.file;
    EXPECT_EQ(n.year, c.year) << c.file;
    EXPECT_EQ(n.season, c.season) << c.file;
    EXPECT_EQ(n.episode, c.episode) << c.file;
  }
  EXPECT_EQ(parseExternalVideoName("The.Office.S02E03.mkv").label(), "S02E03");
  // The apostrophe and the choice between space and dot do not count when titles are compared.
  EXPECT_EQ(externalTitleKey("Don't Stop"), externalTitleKey("Dont.Stop"));
  // Only the last part of the address is kept, with %20 decoded. Backslashes separate folders too,
  // as the next line shows.
  EXPECT_EQ(externalVideoFileName("https://x/a/My%20Film.mkv"), "My Film.mkv");
  EXPECT_EQ(externalVideoFileName("C:\\films\\a.mkv"), "a.mkv");
}

TEST(OutsideFiles, ArgumentsSiblingsAndCatalogueMatches) {
  // The process id keeps test runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("bl-outside-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto touch = [&](const std::string& name) { std::ofstream(dir / name) << "x"; };
  for (int e = 1; e <= 8; ++e) touch("Series.S01E0" + std::to_string(e) + ".mkv");
  // Another season and another series in the same folder, which the run of season 1 must leave
  // out.
  touch("Series.S02E01.mkv");
  touch("Other.S01E03.mkv");
  touch("notes.txt");
  touch("The.Movie.2019.1080p.mkv");

  const std::string movie = (dir / "The.Movie.2019.1080p.mkv").string();
  // The option, the text file and the path that does not exist are passed over, and the first
  // existing video is the answer.
  EXPECT_EQ(externalVideoFromArgs({"--fullscreen", (dir / "notes.txt").string(), "/nowhere/x.mkv", movie}), movie);

  const std::string fifth = (dir / "Series.S01E05.mkv").string();
  auto run = siblingRun(fifth, parseExternalVideoName("Series.S01E05.mkv"));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->episodes().size(), 8u);
  // Counted from zero, so the fifth episode is at 4.
  EXPECT_EQ(run->index, 4u);
  EXPECT_EQ(run->current().label, "S01E05");

  ApiContent film2002, film2003, show;
  film2002.title = film2003.title = show.title = "The Movie";
  film2002.releaseDate = "2002-05-01";
  film2003.releaseDate = "2003-01-01";
  show.contentType = "SERIES";
  // The name says 2001: a film from 2002 is close enough, one from 2003 is not. The second check
  // lists the unsuitable film first, so a match has to look past it.
  const ExternalVideoName name = parseExternalVideoName("The.Movie.2001.mkv");
  EXPECT_FALSE(matchExternalVideo(name, {film2003}));
  EXPECT_TRUE(matchExternalVideo(name, {film2003, film2002}));
  // The titles agree, but a name with season and episode matches only the entry marked as a
  // series.
  EXPECT_FALSE(matchExternalVideo(parseExternalVideoName("The.Movie.S01E01.mkv"), {film2002}));
  EXPECT_TRUE(matchExternalVideo(parseExternalVideoName("The.Movie.S01E01.mkv"), {show}));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bl
