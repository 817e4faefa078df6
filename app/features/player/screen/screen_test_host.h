/*
 * Lets the player screen's collaborators run together against one object that plays the host for
 * all of them. Each part is built with a reference to the screen and calls back into it; the
 * screen answers from fields that a test sets, writes the call into a list or counter, or does the
 * real work of claiming and opening. Openings go through start(), which takes a handed session if
 * there is one and claims one otherwise, and both handOver() and openStep() end there. The fixture
 * supplies the fake clock and service, and destroys the screen before it checks that no player
 * core is left.
 */
#pragma once
// A small stand-in of the player screen for the screen's collaborators' tests:
// a real libmpv player (no sound card), stream sessions claimed from the fake
// service, and the screen state the collaborators read, kept in plain fields.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/async/run_until.h"
#include "core/api/stream_api.h"
#include "features/player/data/playback_test_env.h"
#include "features/player/screen/added_subtitles.h"
#include "features/player/screen/episode_steps.h"
#include "features/player/screen/library_subtitles.h"
#include "features/player/screen/local_source.h"
#include "features/player/screen/progress_recorder.h"
#include "features/player/screen/player_screen.h"
#include "features/player/screen/quality_switch.h"
#include "features/player/screen/recovery_ladder.h"
#include "features/player/screen/session_keeper.h"
#include "features/player/screen/skip_markers.h"
#include "features/player/screen/track_choice.h"
#include "features/player/screen/track_rules.h"
#include "platform/video/player.h"
#include "platform/video/video_output.h"

namespace bl::testing {

using platform::video::Player;

// An override here serves all the bases that declare the same function, so the parts share one
// answer to questions such as isLocal(). Changing such an answer for one part's test changes it
// for the others too.
class TestScreen : public RecoveryHost,
                   public QualityHost,
                   public MarkersHost,
                   public SessionHost,
                   public LocalSourceHost,
                   public TrackHost,
                   public ProgressHost,
                   public EpisodeHost,
                   public AddedSubtitleHost,
                   public LibrarySubtitleHost {
 public:
  // The parts receive the screen while it is still being built. The plain fields are declared
  // after them and have no values yet at this point, so a part's constructor may keep the
  // reference but must not read the host's state through it.
  TestScreen()
      : main(std::make_unique<Player>()),
        ladder(*this),
        quality(*this),
        skips(*this),
        sessions(*this),
        local(*this),
        tracks(*this),
        recorder(*this),
        episodes(*this),
        subtitles(*this),
        library(*this) {
    // Waiting here makes sure the null audio output is set before a test can open a file.
    base::runUntil(main->setProperty("ao", "null"));
  }
  // The parts are stopped while the player still works, because they reach it through player().
  // Disposing it first would leave their timers and pending steps with a dead player.
  ~TestScreen() override {
    ladder.stop();
    quality.stop();
    sessions.stop();
    local.close();
    main->dispose();
  }

  // The screen's start: a claim (or the handed session) and an open at the start position.
  base::Task<> start() override {
    ++starts;
    // Each opening starts with a clean ladder and a clean reach, so what was played before a
    // hand-over or retry does not count towards the new opening.
    ladder.resetForOpening();
    played.reset();
    std::string address;
    if (localPath) {
      address = *localPath;
    } else {
      // The handed session is moved out, so it serves one opening only. A later start(), such as a
      // retry, finds none and claims again.
      if (handed) {
        held = std::exchange(handed, std::nullopt);
      } else {
        // The index is not checked, so opts must hold an entry at that position before a stream is
        // started.
        const StreamOption& o = opts[static_cast<std::size_t>(index)];
        StreamFile file{.channelId = o.channelId, .messageId = o.messageId, .sizeBytes = o.sizeBytes, .title = "T"};
        try {
          held = co_await StreamApi::claim(std::move(file));
        } catch (...) {
          // After a failed claim the error can be retried, and showError() also sets ready_. The
          // player is not touched, and startAt keeps its value for the next attempt.
          showError("claim failed", true);
          co_return;
        }
      }
      address = held->url;
    }
    fresh = true;
    // A pause by the viewer survives the opening: with paused set, the file is loaded at startAt
    // but does not play.
    platform::video::OpenOptions at{.start = startAt, .play = !paused};
    try {
      // A player disposed during the opening ends the start quietly, with neither an error nor
      // ready_ set.
      co_await main->open(address, at);
    } catch (const platform::video::PlayerDisposed&) {
      co_return;
    }
    ready_ = true;
  }

  base::Task<> handOver(int to, StreamOption, StreamSession session, std::optional<std::int64_t> at) override {
    handOvers.push_back(to);
    ladder.resetStallGuard();
    // The position has to be read before start() opens the new address, since the player's state
    // then belongs to the new file.
    startAt = at.value_or(main->state().position);
    // The old session is closed only if the new one has another token. Moving from "tok-1" to
    // "tok-2" closes "tok-1"; a handed session with the same token stays open, as closing it would
    // end the one about to play.
    if (held && held->sessionToken != session.sessionToken) closeSession("quality-switch");
    handed = session;
    index = to;
    held.reset();
    error.reset();
    co_await start();
  }

  // Shared ------------------------------------------------------------------
  Player& player() override { return *main; }
  bool mounted() const override { return isMounted; }
  // These two follow the screen's own localPath, while playingPath() reads configured.localPath. A
  // test that needs both views of a local file sets both.
  bool isStream() const override { return !localPath; }
  bool isLocal() const override { return localPath.has_value(); }
  std::optional<std::int64_t> contentId() const override { return content; }
  const PlayedReach& reach() const override { return played; }
  void recordFault(std::string code, std::optional<std::string> detail) override {
    // A fault is kept as one string, either "code" or "code/detail", which tests can compare
    // directly.
    faults.push_back(code + (detail ? "/" + *detail : ""));
  }
  void snack(AppSnackKind, std::string title, std::optional<std::string> detail) override {
    snacks.push_back(title + (detail ? " | " + *detail : ""));
  }
  void showError(std::string text, bool canRetry) override {
    error = std::move(text);
    retryable = canRetry;
    // An error face counts as ready as well: the opening is over, though it failed.
    ready_ = true;
  }
  void setStartPosition(std::int64_t ms) override { startAt = ms; }
  bool viewerPaused() const override { return paused; }
  bool hasOnEnded() const override { return onEnded; }

  // Recovery ------------------------------------------------------------------
  bool ready() const override { return ready_; }
  // A test can claim a switch is under way through standbyShown without running one; otherwise the
  // real quality part decides.
  bool switching() const override { return standbyShown || quality.switching(); }
  std::optional<std::string> errorText() const override { return error; }
  // This is where ready_ goes back to false. start() does not lower it, so after a hand-over the
  // screen stays ready while the new file opens.
  void clearErrorForRetry() override {
    error.reset();
    retryable = false;
    ready_ = false;
  }
  bool softwareDecode() const override { return software; }
  void setSoftwareDecode() override { software = true; }
  bool softwareRender() const override { return softwareRendering; }
  bool hasPicture() const override { return picture; }
  void setReconnectFlag(bool) override {}
  double audioDelay() const override { return tracks.audioDelay(); }
  bool partialBusy() const override { return false; }
  std::int64_t startPosition() const override { return startAt; }
  // True from the first opening that gets as far as the player; nothing in this class lowers it
  // again.
  bool freshPlayerNeeded() const override { return fresh; }
  std::string localDiskFace() override { return "local face"; }
  void closeSession(std::string reason) override {
    // Without a held session, or with an empty token, no close is sent. A second call after a
    // successful one therefore does nothing.
    if (!held || held->sessionToken.empty()) return;
    // The request is spawned and not awaited, so a test must run the loop before the close shows
    // up at the fake service.
    base::spawn(StreamApi::close(held->sessionToken, std::move(reason)));
    held.reset();
  }
  void relaunchWith(std::optional<std::int64_t> at, bool softwareDecode) override {
    // Only the first request is kept. Later ones change neither the position nor the decode
    // choice, so a test sees what was asked first.
    if (relaunchAsked) return;
    relaunchAsked = true;
    relaunchAt = at;
    // Software decoding that is already on stays on over a relaunch, even if the caller does not
    // ask for it.
    relaunchSoftware = softwareDecode || software;
  }
  bool relaunching() const override { return relaunchAsked; }
  bool routeLeaving() const override { return leaving; }
  base::Task<bool> probe() override { co_return reachable; }
  void connectionChanged() override {}

  // Quality -------------------------------------------------------------------
  const std::vector<StreamOption>& options() const override { return opts; }
  int optionIndex() const override { return index; }
  std::string title() const override { return "T"; }
  std::optional<StreamSession> session() const override { return held; }
  bool adaptive() const override { return true; }
  bool handingOff() const override { return false; }
  // The namespace is needed because this member hides the free function of the same name.
  std::int64_t playheadNow() const override { return bl::playheadNow(*main, played); }
  bool errorShown() const override { return error.has_value(); }
  // The standby player is silenced too, but without waiting for it, since this call cannot
  // suspend. The null result means the standby has no picture output in tests.
  std::unique_ptr<platform::video::VideoOutput> makeStandbyOutput(Player& standby) override {
    base::spawn(standby.setProperty("ao", "null"));
    return nullptr;
  }
  void changed() override { ++rebuilds; }
  base::Task<std::optional<QualityPick>> showQualityPanel(QualityPanelArgs) override { co_return panelAnswer; }
  bool reportProblem(PlaybackProblem problem) override {
    return PlaybackReport::send(problem, content, std::nullopt, std::string("1:2"));
  }

  // Markers -------------------------------------------------------------------
  std::optional<FileRef> playingFile() const override { return FileRef{5, 70}; }
  std::optional<std::string> seasonKey() const override { return season; }
  std::optional<std::string> localEpisodeLabel() const override { return std::nullopt; }
  bool localSeries() const override { return false; }
  // Setting season alone turns the screen into an episode with a next one, because this and
  // hasNextEpisode() both depend on it.
  bool episodic() const override { return season.has_value(); }
  bool hasNextEpisode() const override { return season.has_value(); }
  bool resumePending() const override { return false; }
  bool arrivedByNext() const override { return byNext; }
  bool sleepAtEndOfItem() const override { return false; }
  void recordProgress(std::int64_t at, bool deliberate) override {
    // Entries look like "5000" or "5000 deliberate". recordPlace() adds "place" to the same list,
    // so the order of the two kinds can be checked.
    progress.push_back(std::to_string(at) + (deliberate ? " deliberate" : ""));
  }
  // A seek and a skip are passed to the reach as different events, so the parts must call the
  // right one of the two.
  void noteReaderSeek(std::int64_t target) override { played.seekedTo(target); }
  void noteSkip(std::int64_t target) override { played.skippedTo(target); }
  void setPlayingFileRecord(std::optional<FileRef>) override {}

  // Session -------------------------------------------------------------------
  base::Task<bool> nextFileTracks() override { return tracks.nextFileTracks(); }
  void warmSubtitles() override { ++warms; }
  double playbackRate() const override { return rate; }
  void setResumePoint(std::int64_t ms) override { resumePoint = ms; }

  // Local files ---------------------------------------------------------------
  const PlayerScreenConfig& config() const override { return configured; }
  std::optional<std::string> playingPath() const override { return configured.localPath; }
  base::Task<> videoOutputReady() override { co_return; }

  // Tracks --------------------------------------------------------------------
  bool partialSource() const override { return configured.localPartial.has_value(); }
  int startCount() const override { return starts; }
  std::vector<std::string> optionLanguages() const override { return opts[static_cast<std::size_t>(index)].languages; }
  double avCorrection() const override { return ladder.avCorrection(); }

  // Progress ------------------------------------------------------------------
  bool recordsProgress() const override { return recording; }
  // The item is not derived from title, series or season here. A test that changes those must also
  // fill in item if the recorder is to see it.
  ProgressItem progressItem() const override { return item; }
  std::int64_t pendingResumePoint() const override { return resumePoint; }
  const std::optional<StreamMarkers>& playingMarkers() const override { return skips.markers(); }

  // Added subtitles -----------------------------------------------------------
  void addedSubtitleShows() override { ++addedShown; }

  // Library subtitles ---------------------------------------------------------
  std::optional<FileRef> libraryFile() const override { return libFile; }
  std::optional<std::string> seriesEpisodeLabel() const override { return seriesLabel; }
  base::Task<> markersLooked() override { co_return; }
  TrackChoice& trackChoice() override { return tracks; }
  AddedSubtitles& addedSubtitles() override { return subtitles; }

  // Episodes ------------------------------------------------------------------
  const SeriesPlayback* seriesPlaying() const override { return series ? &*series : nullptr; }
  base::Task<> handOffToNext() override {
    // Only the call is noted; nothing is opened, so the playing file stays as it was.
    steps.push_back("hand-off");
    co_return;
  }
  void recordPlace() override { progress.push_back("place"); }
  void episodeChosen(const std::string& key, const std::vector<StreamEpisode>&, std::size_t at) override {
    // Choosing position 2 under the key "s1" is logged as "chose s1/2". The steps list holds the
    // leave entries too, which shows whether leaving came before choosing.
    steps.push_back("chose " + key + "/" + std::to_string(at));
  }
  void leaveForStep(bool isLocalFile) override {
    steps.push_back(isLocalFile ? "leave file" : "leave episode");
    // Only a stream has a session to give back, so a step between local files sends no close.
    if (!isLocalFile) closeSession("episode-switch");
  }
  // The position's episode (or file of the run) opened as the screen opens it.
  base::Task<> openStep(bool isLocalFile) override {
    if (isLocalFile) {
      // The episode steps must already stand on a local file, as the pointer is used without a
      // check. The same holds for the episode in the other branch.
      localPath = episodes.localEpisode()->path;
    } else {
      const StreamEpisode& e = *episodes.episode();
      opts = {StreamOption::bare(e.channelId, e.messageId, e.label, e.sizeBytes)};
      // The option list now has a single entry, so an index left from a longer list would point
      // past its end.
      index = 0;
    }
    co_await start();
  }

  // The player is declared first so that it exists before the parts and is destroyed after them,
  // members being destroyed in reverse order.
  std::unique_ptr<Player> main;
  RecoveryLadder ladder;
  QualitySwitch quality;
  SkipMarkers skips;
  SessionKeeper sessions;
  LocalSource local;
  TrackChoice tracks;
  ProgressRecorder recorder;
  EpisodeSteps episodes;
  AddedSubtitles subtitles;
  LibrarySubtitles library;

  bool isMounted = true;
  bool leaving = false;
  std::optional<SeriesPlayback> series;
  std::optional<std::int64_t> content = 77;
  std::optional<std::string> localPath;
  std::optional<std::string> season;
  std::optional<std::string> seriesLabel;
  std::optional<FileRef> libFile = FileRef{5, 70};
  std::vector<StreamOption> opts = {StreamOption::bare(5, 70, "Film.1080p.mkv", 1000)};
  int index = 0;
  // held is the session now in use, handed the one waiting for the next start(). handOver() fills
  // handed and empties held, and start() moves it across.
  std::optional<StreamSession> held, handed;
  std::optional<std::string> error;
  bool retryable = false;
  bool ready_ = false;
  bool software = false;
  bool softwareRendering = false;
  bool picture = true;
  bool standbyShown = false;
  bool paused = false;
  bool onEnded = false;
  bool fresh = false;
  bool reachable = true;
  bool byNext = false;
  std::int64_t startAt = 0;
  PlayedReach played;
  int starts = 0;
  int rebuilds = 0;
  bool relaunchAsked = false;
  std::optional<std::int64_t> relaunchAt;
  bool relaunchSoftware = false;
  std::optional<QualityPick> panelAnswer;
  std::vector<int> handOvers;
  double rate = 1;
  std::int64_t resumePoint = 0;
  int warms = 0;
  int addedShown = 0;
  PlayerScreenConfig configured;
  bool recording = true;
  ProgressItem item{.title = "T"};
  std::vector<std::string> faults, snacks, progress, steps;
};

// The fake clock, the fake service with claim and close routes, and a screen.
class ScreenTest : public ::testing::Test {
 protected:
  // The screen already exists when this runs, but it claims nothing until a test calls start(), so
  // the routes are in place in time.
  void SetUp() override {
    claims = &env.svc.on("POST", "/svc/api/premium/stream/claim");
    claimAnswers(1);
    env.svc.on("POST", "/svc/api/premium/stream/close").json(base::Json::object());
  }
  void TearDown() override {
    // The screen owns a player, so it must go before the count of live cores can fall to zero. The
    // wait allows for cores that are released only after some turns of the loop.
    screen.reset();
    StreamApi::resetForTest();
    EXPECT_TRUE(base::runUntil([] { return Player::liveCores() == 0; }, 10000)) << "libmpv was not released";
  }

  // Claims answer sessions "tok-1", "tok-2", ... for the media address.
  void claimAnswers(int n, const std::string& path = "/media/a.mkv") {
    for (int i = 1; i <= n; ++i) {
      // The first answer goes on the route itself and each further one is chained behind it, so n
      // = 3 gives "tok-1", "tok-2" and "tok-3" in that order.
      if (i > 1) claims->then();
      claims->json({{"url", env.svc.origin() + path}, {"sessionToken", "tok-" + std::to_string(i)}});
    }
  }
  // The next claim answers this session.
  fake::Route& nextClaim(const std::string& token, const std::string& path) {
    return claims->then().json({{"url", env.svc.origin() + path}, {"sessionToken", token}});
  }
  std::vector<std::string> closes() const {
    std::vector<std::string> out;
    // The calls are looked up without the "/svc" prefix that the routes are registered with. Each
    // becomes "token:reason", for example "tok-1:quality-switch", and a missing field leaves its
    // side empty.
    for (const auto& r : env.calls("POST", "/api/premium/stream/close")) {
      out.push_back(r.json().value("sessionToken", "") + ":" + r.json().value("reason", ""));
    }
    return out;
  }
  std::size_t claimCount() const { return env.calls("POST", "/api/premium/stream/claim").size(); }

  // Runs the loop while fake time keeps step with real time, until done or limitMs of real time.
  bool runInStep(const std::function<bool()>& done, std::int64_t limitMs = 15000) {
    // The GLib clock counts microseconds, hence the division to milliseconds. Each poll moves the
    // fake clock by the real time since the last one: polls at 1000, 1016 and 1040 advance it by
    // 16 and then 24. Timers on the fake clock thus fire while libmpv plays in real time.
    std::int64_t last = g_get_monotonic_time() / 1000;
    return base::runUntil(
        [&] {
          const std::int64_t now = g_get_monotonic_time() / 1000;
          clock->advance(now - last);
          last = now;
          return done();
        },
        limitMs);
  }
  // One health tick, and the loop run until its property reads came back.
  void tick() {
    clock->advance(RecoveryLadder::kTickMs);
    // The value of pause is not used; waiting for it gives the loop the turns in which the tick's
    // own reads are answered.
    base::runUntil(screen->main->getProperty("pause"));
  }

  // The clock and the service are declared before the screen, whose initialiser runs with both
  // already in place.
  base::ScopedFakeClock clock;
  ScopedEnv env;
  fake::Route* claims = nullptr;
  std::unique_ptr<TestScreen> screen = std::make_unique<TestScreen>();
};

}  // namespace bl::testing
