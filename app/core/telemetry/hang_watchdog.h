#pragma once
// HangWatchdog notices when the UI loop stops for 5 s or more. A watcher
// thread ("bl-hang-watchdog") that shares nothing with the loop counts the
// time since the loop's last beat (sent every 500 ms while the app is in
// front) on ticks of 250 ms; while a hang lasts it keeps "hang_marker.json" in
// the error box's spool folder up to date. When the loop comes back the hang
// is reported; a marker left by a process that died during a hang is reported
// at the next start with severity 21.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace bl {

// The watcher's arithmetic. Times are milliseconds of the watcher's own clock.
class HangDetector {
 public:
  HangDetector(std::int64_t thresholdMs, std::int64_t now) : _threshold(thresholdMs), _lastBeat(now), _lastTick(now) {}

  // The length of the hang that this beat ended, if one was in progress.
  std::optional<std::int64_t> onBeat(std::int64_t now);
  // True while a hang is in progress after this tick. A gap of 2000 ms or more
  // since the last tick (the machine slept) resets the watch.
  bool onTick(std::int64_t now);
  void onPause();
  void onResume(std::int64_t now);

  bool paused() const { return _paused; }
  std::optional<std::int64_t> hangStart() const { return _hangStart; }
  std::optional<std::string> screen;

  static constexpr std::int64_t kSleepGapMs = 2000;

 private:
  std::int64_t _threshold;
  std::int64_t _lastBeat;
  std::int64_t _lastTick;
  bool _paused = false;
  std::optional<std::int64_t> _hangStart;
};

// The error of a hang report.
struct UiHang {
  std::optional<std::string> screen;
  bool previousRun = false;
  std::string text() const;
};

// The watcher thread; the loop talks to it only through these messages.
class HangHelper {
 public:
  struct Beat {
    bool withScreen = false;
    std::optional<std::string> screen;
  };
  enum class Command { resume, pause, stop };
  using Message = std::variant<Beat, Command>;

  ~HangHelper();  // sends "stop" and waits for the thread
  void send(Message message);

 private:
  friend class HangWatchdog;
  struct Impl;
  std::shared_ptr<Impl> _impl;
};

class HangWatchdog {
 public:
  static constexpr std::int64_t kThresholdMs = 5000;
  static constexpr std::int64_t kBeatMs = 500;
  static constexpr std::int64_t kTickMs = 250;
  static constexpr std::int64_t kMarkerEveryMs = 1000;
  static constexpr std::int64_t kSameScreenQuietMs = 120'000;
  static constexpr std::int64_t kDecoderExplainsMs = 10'000;
  static constexpr const char* kMarkerName = "hang_marker.json";

  // Once per process; the start-up sequence calls it after the first frame.
  static void start();
  // Starts the watcher thread. Hangs that end reach the loop as reports.
  static std::unique_ptr<HangHelper> spawnHelper(std::optional<std::filesystem::path> marker, std::int64_t thresholdMs);
  // The report throttle: a "decoder_hung" fault within 10 s before the hang
  // began explains it; one report per screen in 120 s.
  static bool shouldReport(std::int64_t lengthMs, std::int64_t now, const std::optional<std::string>& screen);
  // Reports and deletes a marker left by the previous run.
  static void reportPreviousSession(const std::filesystem::path& marker);
  // Running: the watcher exists.
  static bool running();

  static void resetForTest();
};

}  // namespace bl
