#pragma once
// Quality of a premium stream on the player screen: the viewer's pick (a plain
// switch that claims a session for the other file and hands the screen over to
// it), the adaptive loop that measures libmpv's cache fill every second and
// asks the rate rules to step, and the seamless switch it steps with: a muted
// standby player opens the other file ahead of the playhead, shows its picture
// while the main player reopens on the new file behind it, and hands back once
// the main player has caught up. The screen lends its state through QualityHost.
//
//   QualitySwitch quality(host);
//   quality.armAbr();                          // from the position tick
//   co_await quality.switchQuality(index);     // a hand pick
//   quality.switching();                       // the view lays quality.standbyOutput() over the picture

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/observe/signal.h"
#include "core/api/stream_api.h"
#include "core/widgets/app_snack_bar.h"
#include "features/player/data/adaptive_bitrate.h"
#include "features/player/data/playback_connection.h"
#include "features/player/data/stream_option.h"

namespace platform::video {
class Player;
class VideoOutput;
}  // namespace platform::video

namespace bl {

// The quality panel's answer: automatic quality, an option index, or a problem report.
struct QualityPick {
  bool automatic = false;
  std::optional<int> option;
  std::optional<PlaybackProblem> problem;
};

// What the quality panel shows besides the screen's options.
struct QualityPanelArgs {
  int current = 0;
  // The automatic entry (its readout and whether it is on), none when not offered.
  bool autoOffered = false;
  std::optional<std::string> autoLabel;
  bool automatic = false;
};

// What the switch reads and asks of its screen. Every call is made on the loop.
class QualityHost {
 public:
  virtual ~QualityHost() = default;

  // The screen's main libmpv player.
  virtual platform::video::Player& player() = 0;
  virtual bool mounted() const = 0;
  // The playable files and the index of the one playing.
  virtual const std::vector<StreamOption>& options() const = 0;
  virtual int optionIndex() const = 0;
  virtual std::optional<std::int64_t> contentId() const = 0;
  virtual std::string title() const = 0;
  // The stream session in use, none while none is held.
  virtual std::optional<StreamSession> session() const = 0;
  // The launch allowed adaptive switching for this title.
  virtual bool adaptive() const = 0;
  // A local file plays.
  virtual bool isLocal() const = 0;
  // An onEnded hand-off runs.
  virtual bool handingOff() const = 0;
  // The viewer's last play/pause toggle paused playback.
  virtual bool viewerPaused() const = 0;
  // The main player's position, or its last known playhead while that is zero.
  virtual std::int64_t playheadNow() const = 0;
  virtual bool errorShown() const = 0;
  // Shows the error face (Retry only when retryable) and sets ready.
  virtual void showError(std::string text, bool retryable) = 0;
  virtual void setStartPosition(std::int64_t ms) = 0;

  // The screen's hand-over: records progress, resets the stall guard, makes the
  // option current with the session (closing the old one with "quality-switch")
  // and restarts playback at `at` (the player's position when none).
  virtual base::Task<> handOver(int index, StreamOption option, StreamSession session,
                                std::optional<std::int64_t> at) = 0;
  // The standby player's video output, made as the main one is (hardware unless
  // software rendering is on); it may answer null where no picture is wanted.
  virtual std::unique_ptr<platform::video::VideoOutput> makeStandbyOutput(platform::video::Player& standby) = 0;
  // switching() or the automatic label changed: rebuild.
  virtual void changed() = 0;

  // The quality panel; none when dismissed.
  virtual base::Task<std::optional<QualityPick>> showQualityPanel(QualityPanelArgs args) = 0;
  // Sends a problem report; true when it was accepted or queued.
  virtual bool reportProblem(PlaybackProblem problem) = 0;
  // A quality-of-experience fault of the area "player".
  virtual void recordFault(std::string code, std::optional<std::string> detail) = 0;
  // Texts come looked up.
  virtual void snack(AppSnackKind kind, std::string title, std::optional<std::string> detail) = 0;
};

// The quality button's label.
std::string qualityActionLabel(bool automatic, const std::optional<std::string>& resolution);

class QualitySwitch {
 public:
  static constexpr std::int64_t kStandbyBuffer = 33554432;

  explicit QualitySwitch(QualityHost& host);
  ~QualitySwitch();
  QualitySwitch(const QualitySwitch&) = delete;
  QualitySwitch& operator=(const QualitySwitch&) = delete;

  // The viewer's pick of an option; completes when it and any pick queued behind it ran.
  base::Task<> switchQuality(int index);
  // The audio-language pick: the option with that file, with automatic quality off.
  base::Task<> switchQualityTo(const StreamOption& option);
  // Claims a session for the option, once more after a short 429.
  base::Task<StreamSession> claimForSwitch(const StreamOption& option);
  // Switches without a gap; true when the switch completed.
  base::Task<bool> seamlessSwitch(int index);
  // The quality panel and its answer.
  base::Task<> pickQuality();

  // Arms the 1 s adaptive loop once, when the title qualifies.
  void armAbr();
  base::Task<> abrTick();
  std::vector<Rung> abrRungs(const StreamOption& option) const;
  // Adaptive, no local file and at least 2 options.
  bool autoOffered() const;

  // From the screen's libmpv error handler: a fatal error of the main player
  // before its position moved, while the standby picture shows.
  void noteHandBackFailure() { _handBackFailure = true; }
  void stop();

  bool switchInFlight() const { return _inFlight; }
  bool switching() const { return _switching; }
  platform::video::VideoOutput* standbyOutput() const { return _standbyOutput.get(); }
  bool automatic() const { return _automatic; }
  const std::optional<std::string>& automaticLabel() const { return _autoLabel; }
  const RungPenalty& rungPenalty() const { return _penalty; }
  const StepUpLadder& stepUp() const { return _stepUp; }

 private:
  struct AbrLoop {
    std::int64_t lastTick = 0;
    bool busy = false;
    std::optional<std::int64_t> stalledSince;
    double played = 0;
    double upHold = 0;
    std::int64_t lastSwitch = 0;
    bool lastDown = false;
    std::optional<std::pair<std::int64_t, std::string>> lastUp;
    ThroughputEstimator estimator;
  };
  enum class HandBack { done, lost, gaveUp };
  // Whether the main player has loaded the file a hand-over gave it: until then
  // its state still tells of the old file, which sits at the very same position.
  struct ReloadWatch {
    bool loading = false;
    bool loaded = false;
    base::Subscription sub;
    void arm(platform::video::Player& player);
  };

  base::Task<> switchGuarded(int index);
  void tellSwitchFailed();
  base::Task<bool> seamlessRun(int index, const StreamOption& option, StreamSession session, base::AliveGuard alive,
                               bool& handedOver);
  base::Task<HandBack> handBack(int index, const StreamOption& option, StreamSession session,
                                std::int64_t handOverPoint, bool wasPlaying, double volume, ReloadWatch& reload,
                                base::AliveGuard alive);
  bool handBackGoing(const std::string& fileKey) const;
  // Jumps the main player to jump and waits until it has passed it; false when the player was disposed.
  base::Task<bool> catchUp(std::int64_t jump, std::function<bool()> stopped);
  void showReadout(const Rung& rung);
  void endSwitch();
  base::Task<> stepTo(const std::vector<Rung>& rungs, const AbrDecision& decision, int current, std::int64_t now);
  const StreamOption* current() const;

  QualityHost& _host;
  bool _automatic = true;
  std::optional<std::string> _autoLabel;
  base::Timer _abrTimer;
  std::unique_ptr<AbrLoop> _loop;
  RungPenalty _penalty;
  StepUpLadder _stepUp;
  bool _inFlight = false;
  std::optional<int> _pending;
  bool _switching = false;
  bool _handBackFailure = false;
  std::unique_ptr<platform::video::Player> _standby;
  std::unique_ptr<platform::video::VideoOutput> _standbyOutput;
  base::AliveFlag _alive;
};

}  // namespace bl
