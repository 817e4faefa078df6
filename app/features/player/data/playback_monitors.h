#pragma once
// Health of libmpv playback, checked on the player screen's timer: the stall
// and picture monitors, the classifiers of libmpv error texts, the decoder
// choice and report, the A/V sync rule, the buffer readout, the safe property
// read and the immediate halt at application close.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/async/task.h"

namespace platform::video {
class Player;
}

namespace bl {

enum class StallAction { none, retrySoftware, giveUp, reconnect, lostConnection };

// Times in milliseconds; each tick counts 4 s.
class StallMonitor {
 public:
  StallAction tick(std::int64_t bufferEnd, std::int64_t duration, bool playing, std::int64_t position, bool isStream);
  void reset() { *this = StallMonitor{}; }
  void markSoftwareTried();

  std::int64_t lastPosition = -1000;
  int frozenSeconds = 0;
  bool softwareTried = false;
  bool gaveUp = false;
  int bufferStuckSeconds = 0;
  int noDurationSeconds = 0;
  std::int64_t lastBuffer = -1000;
  bool reconnected = false;
  std::int64_t reconnectAt = 0;

 private:
  StallAction reconnectStep(std::int64_t position);
};

bool mpvErrorLooksFatal(std::string_view text);
bool mpvErrorIsNetwork(std::string_view text);
bool mpvErrorLooksLikeVideoDecoderFailure(std::string_view text);

enum class PictureAction { none, retrySoftwareDecode, retrySoftwareRender, giveUp };

class PictureMonitor {
 public:
  PictureAction tick(bool decoderFailureSeen, bool picturePresent, bool playing, std::int64_t positionMs,
                     bool softwareDecodeTried, bool softwareRenderOn, bool pausedByViewer,
                     std::optional<int> decodedWidth);
  void reset() { *this = PictureMonitor{}; }

  std::int64_t lastMs = -1;
  std::int64_t blankMs = 0;
  bool pictureSeen = false;
  bool gaveUp = false;
  std::set<PictureAction> actionsTaken;
};

class VideoDecoder {
 public:
  static std::string forPlayer(bool softwareWanted) { return softwareWanted ? "no" : "auto-safe"; }
  static std::optional<std::string> softwareDetail(std::string_view videoFormat, std::string_view hwdecCurrent,
                                                   int height, std::string_view pixelFormat);
  static bool firstThisLaunch(const std::string& text);
  static void _resetForTest();
};

enum class AvSyncAction { none, nudge, reseek };
struct AvSyncDecision {
  AvSyncAction action = AvSyncAction::none;
  double correction = 0;
};
AvSyncDecision decideAvSync(bool buffering, bool playing, double correction, double measured);
std::optional<double> parseAvSync(std::string_view text);

struct BufferSnapshot {
  std::int64_t position = 0;  // milliseconds
  std::int64_t bufferEnd = 0;
  std::int64_t duration = 0;
  bool playing = false;

  double ahead() const;
  double readiness() const;
  bool measured() const { return duration > 0 && bufferEnd > 0; }
};
std::optional<std::string> bufferBytesLabel(const BufferSnapshot& snapshot, std::optional<std::int64_t> sizeBytes);
std::optional<std::string> bufferSpeedLabel(std::optional<double> bytesPerSecond);

class MpvRead {
 public:
  // The property's text, or none on any failure.
  static base::Task<std::optional<std::string>> read(platform::video::Player& player, std::string name);
};

class MpvHalt {
 public:
  // Sends libmpv "quit" at once, with the wakeup callback detached; nothing waits for it.
  static base::Task<> now(platform::video::Player& player);
  static constexpr std::uint64_t kReplyUserdata = 482787552372;  // "phalt"
};

}  // namespace bl
