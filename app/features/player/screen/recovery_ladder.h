#pragma once
// The player screen's health watch and recovery ladder. A 4 s tick runs three
// independent checks: A/V sync (nudge the audio delay, or reseek), the stall
// watch (reopen here, reconnect through the connection watch, reopen with
// software decoding, give up) and the picture watch (reopen with software
// decoding, relaunch with software rendering, give up). The error face's Retry
// also lives here. The screen owns the state these steps act on and lends it
// through RecoveryHost.
//
//   RecoveryLadder ladder(host);   // host: the screen
//   ladder.arm();                  // at start-up; stop() when it closes
//   ladder.resetForOpening();      // from every _start
//   ladder.retryStart();           // the error face's Retry

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/observe/notifier.h"
#include "core/widgets/app_snack_bar.h"
#include "features/player/data/playback_connection.h"
#include "features/player/data/playback_monitors.h"

namespace platform::video {
class Player;
}

namespace bl {

// What the ladder reads and asks of its screen. Every call is made on the loop.
class RecoveryHost {
 public:
  virtual ~RecoveryHost() = default;

  // The screen's main libmpv player.
  virtual platform::video::Player& player() = 0;
  virtual bool mounted() const = 0;
  // A premium stream is playing (no local path).
  virtual bool isStream() const = 0;
  // The first start attempt has finished.
  virtual bool ready() const = 0;
  // A seamless quality switch shows the standby picture.
  virtual bool switching() const = 0;

  // The error face's text, none while it is hidden.
  virtual std::optional<std::string> errorText() const = 0;
  // Shows the error face (Retry only when retryable) and sets ready.
  virtual void showError(std::string text, bool retryable) = 0;
  // Hides the error face and clears ready, so the loading face shows again.
  virtual void clearErrorForRetry() = 0;

  virtual bool softwareDecode() const = 0;
  // Puts software decoding in force for the rest of this opening's item.
  virtual void setSoftwareDecode() = 0;
  // The video output draws without hardware acceleration.
  virtual bool softwareRender() const = 0;
  // A picture with a width and a height is on show in the video output.
  virtual bool hasPicture() const = 0;

  // The viewer's last play/pause toggle paused playback.
  virtual bool viewerPaused() const = 0;
  // Holds the viewer's pause while a reconnect reopens the file.
  virtual void setReconnectFlag(bool paused) = 0;
  // The viewer's own audio delay in seconds (the sync correction is added to it).
  virtual double audioDelay() const = 0;

  // The relay of a partly downloaded file has a range in flight or waiting to
  // be retried, or waits for the network.
  virtual bool partialBusy() const = 0;
  // Where the next start opens the file, in milliseconds.
  virtual std::int64_t startPosition() const = 0;
  virtual void setStartPosition(std::int64_t ms) = 0;
  // The screen's played reach (fed by its position tick and seeks).
  virtual const PlayedReach& reach() const = 0;
  // A start has handed the player a file at least once.
  virtual bool freshPlayerNeeded() const = 0;
  // The screen was opened with an onEnded hand-off.
  virtual bool hasOnEnded() const = 0;
  // The text for a local file that will not play.
  virtual std::string localDiskFace() = 0;

  // Closes the held stream session with the reason when it has a token (not awaited).
  virtual void closeSession(std::string reason) = 0;
  // The screen's start: claims a new session (or takes the early one) and opens
  // the current item at the start position; it reports its own failures and never throws.
  virtual base::Task<> start() = 0;
  // Closes the screen with a relaunch request at `at` (the player's position when
  // none), with software decoding when asked or already in force. Does nothing
  // while a relaunch is under way or the screen's route is leaving.
  virtual void relaunchWith(std::optional<std::int64_t> at, bool softwareDecode) = 0;
  virtual bool relaunching() const = 0;
  virtual bool routeLeaving() const = 0;

  // A quality-of-experience fault of the area "player".
  virtual void recordFault(std::string code, std::optional<std::string> detail) = 0;
  // Texts come looked up.
  virtual void snack(AppSnackKind kind, std::string title, std::optional<std::string> detail) = 0;
  // The reachability probe of the connection watch (the service ping).
  virtual base::Task<bool> probe() = 0;
  // The connection watch changed: rebuild, so the connection notice follows it.
  virtual void connectionChanged() = 0;
};

// The main player's position, or while that is zero the reach's playhead.
std::int64_t playheadNow(const platform::video::Player& player, const PlayedReach& reach);

class RecoveryLadder {
 public:
  static constexpr std::int64_t kTickMs = 4000;
  static constexpr int kMaxReseeks = 3;

  explicit RecoveryLadder(RecoveryHost& host);
  ~RecoveryLadder();
  RecoveryLadder(const RecoveryLadder&) = delete;
  RecoveryLadder& operator=(const RecoveryLadder&) = delete;

  // Arms the 4 s health tick (once); stop() cancels it and the connection watch.
  void arm();
  void stop();

  // One tick: the three checks start in order, none waits for another.
  void healthTick();
  base::Task<> checkAvSync();
  base::Task<> checkStalled();
  base::Task<> checkPicture();

  // The error face's Retry.
  base::Task<> retryStart();
  bool retryNeedsFreshPlayer() const;

  // Sets libmpv "audio-delay" to the viewer's delay plus the sync correction.
  base::Task<> applyAudioDelay();

  // Per opening (the screen's start): reseek count, picture watch and its flags.
  void resetForOpening();
  // A reopen of the same stream: the stall watch as well as what an opening resets.
  void resetForReopen() {
    resetStallWatch();
    resetForOpening();
  }
  // The stall part of the screen's stall guard: the stall watch (software
  // decoding marked tried when in force) and the connection watch.
  void resetStallGuard();
  // From the screen's libmpv error handler: a video decoder failed.
  void noteDecoderFailure() { _decoderFailure = true; }
  // The screen's position tick: playback moved again.
  void recovered() { conn().recovered(); }

  PlaybackConnection& conn();
  StallMonitor& stallMonitor() { return _stall; }
  double avCorrection() const { return _avCorrection; }

 private:
  base::Task<> checkDecoder();
  base::Task<> reopenWithSoftwareDecode(std::string reason);
  base::Task<> reopenFromHere(std::string reason, std::optional<std::int64_t> from);
  void relaunchWithSoftwareRender();
  void relaunchForRetry();
  void showLostConnection(std::int64_t position);
  void giveUpWith(std::string text);
  std::string wontPlayFace();
  bool midFilm();
  // No engine but libmpv plays here.
  bool tryOtherEngine() const { return false; }
  void connectionGaveUp();
  base::Task<> reconnectStream();
  void resetStallWatch();
  // Whether libmpv means to play: a file still loading after a play counts.
  base::Task<bool> playingNow();

  RecoveryHost& _host;
  base::Timer _tick;
  StallMonitor _stall;
  PictureMonitor _picture;
  bool _decoderFailure = false;
  std::optional<int> _videoWidth;
  bool _decoderReported = false;
  double _avCorrection = 0;
  int _avChecks = 0;
  std::unique_ptr<PlaybackConnection> _conn;
  base::Subscription _connSub;
  base::Subscription _paramsSub;
  base::AliveFlag _alive;
};

}  // namespace bl
