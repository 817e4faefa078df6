/*
 * Drives a Player against real libmpv on real clips and checks what reaches the application
 * through awaited calls, state and signals. The fixture gives each of its tests a fresh player
 * with null audio output and a list of collected error events, then destroys it and waits for the
 * core count to reach zero. The usual pattern is to issue a call, spin the loop until the state
 * shows the effect, and then assert, because a finished call does not mean the matching event has
 * arrived. Given a task, runUntil yields its result or rethrows its error; given a condition, it
 * tells whether the condition came true. The library and whitelist tests do without the fixture.
 */
#include "platform/video/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/async/run_until.h"
#include "platform/video/mpv_library.h"
#include "testing/media/media.h"

namespace platform::video {
namespace {

using base::runUntil;

// Real libmpv on real clips: waits are for what libmpv reports, bounded in real time.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clip = testing_media::barsClip();
    player = std::make_unique<Player>();
    // No sound card in tests.
    runUntil(player->setProperty("ao", "null"));
    errorSub = player->stream.error.connect([this](const std::string& e) { errors.push_back(e); });
  }
  void TearDown() override {
    // Releasing libmpv happens off the loop, so the count can still be above zero when reset()
    // returns. Waiting here keeps a leftover core from overlapping the next test, which matters
    // most to the whitelist test, since it needs to be the first live instance.
    player.reset();
    EXPECT_TRUE(base::runUntil([] { return Player::liveCores() == 0; }, 10000)) << "libmpv was not released";
  }

  // Drops the "auto" and "no" rows and keeps the rest in order as "language/title", such as
  // "eng/English", so one comparison covers filtering, order and labels.
  std::vector<std::string> realIds(const std::vector<AudioTrack>& v) {
    std::vector<std::string> out;
    for (const auto& t : v)
      if (t.isReal()) out.push_back(t.language + "/" + t.title);
    return out;
  }

  // open() completes once libmpv has taken the file, before its contents are known; a duration
  // above zero is the sign that it was really read. A failed ASSERT returns from this helper, not
  // from the test that called it.
  void openAndWait(OpenOptions options = {}) {
    runUntil(player->open(clip, options));
    ASSERT_TRUE(runUntil([&] { return player->state().duration > 0; })) << "no duration";
  }

  std::string clip;
  std::unique_ptr<Player> player;
  std::vector<std::string> errors;
  // Still connected when TearDown destroys the player, so a Subscription has to cope with its
  // signal going first.
  base::Subscription errorSub;
};

TEST(MpvLibrary, AMissingLibraryIsNamedInTheError) {
  std::string error;
  EXPECT_FALSE(detail::openMpvLibrary("libmpv-not-installed.so.9", error));
  EXPECT_NE(error.find("libmpv could not be loaded (libmpv-not-installed.so.9)"), std::string::npos) << error;

  // The installed one has every function the table names.
  error.clear();
  auto api = detail::openMpvLibrary(kMpvLibrary, error);
  ASSERT_TRUE(api) << error;
  EXPECT_TRUE(api->create && api->render_context_update);
  // Loading ahead of the first player, off the loop, leaves the same table in place.
  runUntil(loadMpv());
  // Compares the texts returned through both tables, not the table addresses.
  EXPECT_STREQ(api->error_string(MPV_ERROR_NOMEM), mpv().error_string(MPV_ERROR_NOMEM));
}

TEST_F(PlayerTest, OpensPausedAtStartPositionThenPlays) {
  std::vector<bool> playing;
  auto sub = player->stream.playing.connect([&](bool p) { playing.push_back(p); });
  openAndWait({.start = 1500, .play = false});
  ASSERT_TRUE(runUntil([&] { return player->state().position >= 1400; })) << player->state().position;
  // Paused at the start position: nothing played.
  EXPECT_FALSE(player->state().playing);
  // With a start of 1500, the window from 1400 to 1700 allows for an inexact landing yet fails if
  // the clock has been running. The later wait for more than 1900 lies outside that window, so it
  // takes real playback to pass.
  EXPECT_LT(player->state().position, 1700);
  // The signal may not have fired at all; if it did, its last value must be false.
  EXPECT_TRUE(playing.empty() || playing.back() == false);

  runUntil(player->play());
  ASSERT_TRUE(runUntil([&] { return player->state().playing; }));
  ASSERT_TRUE(runUntil([&] { return player->state().position > 1900; })) << player->state().position;
  // The streamed message is evaluated only on failure, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(PlayerTest, ReportsDurationAndRisingPositions) {
  std::vector<std::int64_t> durations, positions;
  // Both connections are made before the file is opened, so the first reports are not missed.
  auto d = player->stream.duration.connect([&](std::int64_t v) { durations.push_back(v); });
  auto p = player->stream.position.connect([&](std::int64_t v) { positions.push_back(v); });
  openAndWait();
  ASSERT_TRUE(runUntil([&] { return player->state().position > 1000; }));
  ASSERT_FALSE(durations.empty());
  EXPECT_NEAR(durations.back(), 4000, 100);
  ASSERT_GE(positions.size(), 5u);
  // Equal neighbours count as sorted; a step backwards fails.
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
}

TEST_F(PlayerTest, ListsTracksWithLanguagesAndSwitchesThem) {
  openAndWait({.play = false});
  // Two pseudo-tracks plus two real ones make 4, so real audio tracks start at index 2. The
  // subtitle and video lists have one real track each, hence 3.
  ASSERT_TRUE(runUntil([&] { return player->state().tracks.audio.size() == 4; }));
  const Tracks& t = player->state().tracks;
  EXPECT_EQ(realIds(t.audio), (std::vector<std::string>{"eng/English", "fre/Francais"}));
  EXPECT_EQ(t.audio[0].id, "auto");
  EXPECT_EQ(t.audio[1].id, "no");
  ASSERT_EQ(t.subtitle.size(), 3u);
  EXPECT_EQ(t.subtitle[2].language, "eng");
  EXPECT_EQ(t.subtitle[2].title, "English subs");
  EXPECT_EQ(t.subtitle[2].codec, "subrip");
  EXPECT_FALSE(t.subtitle[2].uri || t.subtitle[2].data);
  ASSERT_EQ(t.video.size(), 3u);
  EXPECT_EQ(t.video[2].codec, "h264");

  // A copy, because t refers to the player's live state, which later track reports can change.
  const AudioTrack french = t.audio[3];
  runUntil(player->setAudioTrack(french));
  ASSERT_TRUE(runUntil([&] { return player->state().track.audio.language == "fre"; }));

  // Captions drawn by the app: libmpv's own drawing is off, the text still comes.
  runUntil(player->setProperty("sub-visibility", "no"));
  runUntil(player->setSubtitleTrack(t.subtitle[2]));
  ASSERT_TRUE(runUntil([&] { return player->state().track.subtitle.title == "English subs"; }));
  runUntil(player->play());
  // The text shows up when playback reaches the cue, so play() has to come before this wait.
  ASSERT_TRUE(runUntil([&] { return player->state().subtitle == testing_media::kEmbeddedSubtitle; }))
      << player->state().subtitle;

  runUntil(player->setSubtitleTrack(SubtitleTrack::none()));
  ASSERT_TRUE(runUntil([&] { return player->state().track.subtitle.id == "no"; }));
  EXPECT_TRUE(runUntil([&] { return player->state().subtitle.empty(); }));
}

TEST_F(PlayerTest, AddsExternalSubtitleFilesAndTexts) {
  openAndWait({.play = false});
  runUntil(player->setProperty("sub-visibility", "no"));
  // A track from fromUri has no id yet, which makes the player add it before selecting it.
  runUntil(player->setSubtitleTrack(SubtitleTrack::fromUri(testing_media::webVttFile(), "Outside", "eng")));
  ASSERT_TRUE(runUntil([&] { return player->state().track.subtitle.uri; }));
  // Copied with the id libmpv gave it, so it can be selected again below after another track has
  // taken its place.
  const SubtitleTrack added = player->state().track.subtitle;
  EXPECT_EQ(added.title, "Outside");
  EXPECT_EQ(added.language, "eng");
  EXPECT_EQ(added.source, testing_media::webVttFile());
  EXPECT_TRUE(added.isReal());
  runUntil(player->play());
  ASSERT_TRUE(runUntil([&] { return player->state().subtitle == testing_media::kExternalSubtitle; }))
      << player->state().subtitle;

  runUntil(player->setSubtitleTrack(
      SubtitleTrack::fromData("WEBVTT\n\n00:00:00.000 --> 00:00:09.000\nFrom memory\n", "Typed", "fre")));
  ASSERT_TRUE(runUntil([&] { return player->state().track.subtitle.data; }));
  EXPECT_EQ(player->state().track.subtitle.title, "Typed");
  // The cue runs from 0 to 9 seconds and the clip lasts about 4, so the text is due wherever
  // playback stands.
  ASSERT_TRUE(runUntil([&] { return player->state().subtitle == "From memory"; })) << player->state().subtitle;

  // A file libmpv cannot read is refused, and the selection stays as it was.
  auto bad = player->setSubtitleTrack(SubtitleTrack::fromUri("/nonexistent/none.vtt", "Missing"));
  EXPECT_THROW(runUntil(bad), PlayerError);
  EXPECT_EQ(player->state().track.subtitle.title, "Typed");

  // A listed row of an added file is selected again, not added a second time.
  const std::size_t rows = player->state().tracks.subtitle.size();
  // This track still has uri set, but its id marks it as listed. Adding it again would raise the
  // row count taken just before.
  runUntil(player->setSubtitleTrack(added));
  ASSERT_TRUE(runUntil([&] { return player->state().track.subtitle.id == added.id; }));
  EXPECT_EQ(player->state().tracks.subtitle.size(), rows);
}

TEST_F(PlayerTest, SeeksAndCompletesAtTheEnd) {
  std::vector<bool> completed;
  auto sub = player->stream.completed.connect([&](bool c) { completed.push_back(c); });
  openAndWait({.play = false});
  runUntil(player->seek(3000));
  ASSERT_TRUE(runUntil([&] { return player->state().position >= 2900; })) << player->state().position;
  EXPECT_LT(player->state().position, 3300);
  runUntil(player->play());
  ASSERT_TRUE(runUntil([&] { return player->state().completed; }));
  EXPECT_FALSE(player->state().playing);
  EXPECT_NEAR(player->state().position, player->state().duration, 200);
  // Exactly one event: neither an initial false nor a repeated true is accepted.
  EXPECT_EQ(completed, std::vector<bool>{true});
}

TEST_F(PlayerTest, UnreadableFilesGiveErrorEvents) {
  struct Case {
    std::string uri;
    std::string expected;
  };
  for (const Case& c : {Case{testing_media::garbageFile(), "failed to recognize file format"},
                        Case{"/nonexistent/clip.mkv", "cannot open file"}}) {
    // Both cases share one player, so the first case's messages must not satisfy the second. This
    // also shows that a failed open leaves the player able to take another file.
    errors.clear();
    runUntil(player->open(c.uri));
    ASSERT_TRUE(runUntil([&] {
      return std::any_of(errors.begin(), errors.end(), [&](std::string e) {
        // Works on a copy of the message, since e is taken by value; the expected strings must
        // therefore be lower case.
        std::transform(e.begin(), e.end(), e.begin(), ::tolower);
        return e.find(c.expected) != std::string::npos;
      });
    })) << c.uri;
    EXPECT_FALSE(player->state().playing);
  }
}

// libmpv routes FFmpeg's log to its first live instance only, so this test
// makes no other player.
TEST(PlayerWhitelistTest, RefusalsArriveAsErrorEvents) {
  // An HLS playlist whose segment is a local file, with "file" off the list.
  const std::string clip = testing_media::barsClip();
  const std::string playlist = testing_media::cacheDir() + "/local_segment.m3u8";
  {
    FILE* f = std::fopen(playlist.c_str(), "w");
    ASSERT_TRUE(f);
    std::fprintf(f, "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4,\nfile://%s\n#EXT-X-ENDLIST\n", clip.c_str());
    std::fclose(f);
  }
  // Declared outside the block so that it outlives the subscription writing to it; the player is
  // gone at the closing brace, before the core count is checked.
  std::vector<std::string> errors;
  {
    // Fields not named here keep their defaults, including the "error" log level that error events
    // depend on.
    Player player(PlayerConfiguration{.protocolWhitelist = {"http", "https", "tcp", "tls"}});
    runUntil(player.setProperty("ao", "null"));
    auto sub = player.stream.error.connect([&](const std::string& e) { errors.push_back(e); });
    runUntil(player.open(playlist, {.play = false}));
    EXPECT_TRUE(runUntil([&] {
      return std::any_of(errors.begin(), errors.end(),
                         [](const std::string& e) { return e.find("not on whitelist") != std::string::npos; });
    })) << (errors.empty() ? "no error" : errors.front());
  }
  EXPECT_TRUE(runUntil([] { return Player::liveCores() == 0; }));
}

TEST_F(PlayerTest, SetsAndReadsProperties) {
  openAndWait({.play = false});
  runUntil(player->setRate(1.5));
  ASSERT_TRUE(runUntil([&] { return player->state().rate == 1.5; }));
  runUntil(player->setProperty("sub-delay", "-1.5"));
  // The value comes back in libmpv's own formatting, with six decimals, not as the text that was
  // set.
  EXPECT_EQ(runUntil(player->getProperty("sub-delay")), "-1.500000");
  // 33554432, the default bufferSize, which shows that the configuration reached libmpv.
  EXPECT_EQ(runUntil(player->getProperty("demuxer-max-bytes")), std::to_string(32 * 1024 * 1024));
  auto params = runUntil(player->getPropertyValue("video-params"));
  // A missing "w" yields 0 and fails the comparison instead of throwing.
  EXPECT_EQ(params.value("w", 0), 320);
  // Two different refusals end in the same exception type: an unknown name, and a known property
  // given a value that is not a number.
  EXPECT_THROW(runUntil(player->getProperty("no-such-property")), PlayerError);
  EXPECT_THROW(runUntil(player->setProperty("speed", "fast")), PlayerError);
}

TEST_F(PlayerTest, LabelledAudioFiltersCanBeAddedReadBackAndRemoved) {
  openAndWait();
  const std::string filter =
      "@bl-volume-boost:lavfi=[alimiter=level_in=1.50:limit=0.95:level=disabled:attack=5:release=50:latency=1]";
  runUntil(player->command({"af", "add", filter}));
  const std::string chain = runUntil(player->getProperty("af"));
  EXPECT_NE(chain.find("@bl-volume-boost"), std::string::npos) << chain;
  EXPECT_NE(chain.find("alimiter=level_in=1.50:limit=0.95"), std::string::npos) << chain;
  // The label alone identifies the filter, so its parameters need not be repeated to remove it.
  runUntil(player->command({"af", "remove", "@bl-volume-boost"}));
  EXPECT_EQ(runUntil(player->getProperty("af")).find("@bl-volume-boost"), std::string::npos);
  runUntil(player->setVolume(125.99));
  EXPECT_NEAR(std::stod(runUntil(player->getProperty("volume"))), 125.99, 0.01);
}

TEST_F(PlayerTest, DisposingDuringPlaybackStopsEverythingWithoutBlocking) {
  openAndWait();
  ASSERT_TRUE(runUntil([&] { return player->state().playing; }));
  int after = 0;
  base::Subscriptions subs;
  // Connected while playing, with no turn of the loop before dispose(), so the expected count is
  // exactly 0.
  subs += player->stream.position.connect([&](std::int64_t) { ++after; });
  subs += player->stream.playing.connect([&](bool) { ++after; });
  subs += player->stream.tracks.connect([&](const Tracks&) { ++after; });

  // A call in flight when the player goes fails as disposed.
  auto pending = player->getProperty("track-list");
  player->dispose();
  EXPECT_TRUE(player->disposed());
  try {
    runUntil(pending);
    ADD_FAILURE() << "a call in flight succeeded after dispose";
  } catch (const PlayerDisposed& e) {
    EXPECT_NE(std::string(e.what()).find("has been disposed"), std::string::npos);
  }
  EXPECT_THROW(runUntil(player->play()), PlayerDisposed);
  EXPECT_THROW(runUntil(player->seek(100)), PlayerDisposed);
  player->dispose();  // twice is fine

  // Events libmpv had already queued are dropped.
  ASSERT_TRUE(runUntil([] { return Player::liveCores() == 0; }));
  // Order matters: once no core is left, nothing new can be queued, so draining the loop runs
  // whatever was still posted and makes the zero count conclusive.
  base::drainLoop();
  EXPECT_EQ(after, 0);
}

TEST_F(PlayerTest, QuittingLibmpvEndsThePlayerLikeDisposal) {
  openAndWait();
  ASSERT_TRUE(runUntil([&] { return player->state().playing; }));
  // What an application that closes does to halt libmpv at once.
  auto quit = player->command({"quit"});
  // Nobody calls dispose() here; the player reaches the disposed state through libmpv's own
  // shutdown.
  ASSERT_TRUE(runUntil([&] { return player->disposed(); }));
  ASSERT_TRUE(quit.done());
  // The command may have succeeded or been cut off by the shutdown. Either is accepted, and
  // PlayerDisposed is caught as a PlayerError; what matters is that the call does not stay
  // pending.
  try {
    quit.result();
  } catch (const PlayerError&) {
  }
  EXPECT_FALSE(player->state().playing);
  EXPECT_THROW(runUntil(player->pause()), PlayerDisposed);
}

}  // namespace
}  // namespace platform::video
