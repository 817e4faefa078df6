#pragma once
// The state of one stream player screen: the engine and its events, the
// first-frame watchdog, the connection watch, progress and the watched rule,
// and the one way out (leave with an exit).

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/observe/subscription.h"
#include "core/mac_window.h"
#include "features/player/data/playback_connection.h"
#include "features/player/free_episode.h"
#include "features/player/stream/stream_player_screen.h"
#include "ui/focus/focus.h"
#include "ui/lifecycle.h"

namespace bl {

class StreamPlayerScreenState : public ui::State<StreamPlayerScreen> {
 public:
  StreamPlayerScreenState();
  ~StreamPlayerScreenState() override;

  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  const StreamPlayerArgs& args() const { return view().args; }

  // Runs a call of the engine with the engine kept alive until it is answered.
  void engineCall(base::Task<> call);
  void engineCall(base::Task<bool> call);

  // ---- opening and the engine's events (stream_player_screen.cc)
  base::Task<> open();
  void listenToEngine(NativeVideo& engine);
  void onFirstFrame();
  void onError(const NativeError& error);
  void onSteppedDown(const NativeSteppedDown& step);
  void onPosition(std::int64_t positionMs);
  void onLoading(bool loading);
  void onTracks();
  // A free first episode plays no higher than its cap while quality is Auto.
  base::Task<> capFree();
  std::vector<std::int64_t> heights() const;

  // ---- the way out (stream_player_exit.cc)
  StreamPlayerExit exitWith(std::string reason, std::optional<std::string> error = std::nullopt);
  void leave(StreamPlayerExit exit);
  void watchFirstFrame();
  void onLifecycle(ui::AppLifecycle state);
  void flushProgress();

  // ---- keys, window commands and the sleep timer (stream_player_commands.cc)
  void onWindowCommand(const std::string& command);
  void closeFromKey();
  void playPauseFromKey();
  void seekFromKey(int seconds);
  void readerSeeked(std::int64_t positionMs);
  base::Task<> cycleAudio();
  void resumeSleep();
  void sleepFired();

  // ---- progress, the end and the connection (stream_player_progress.cc)
  void watchTick(std::int64_t positionMs, std::int64_t durationMs);
  base::Task<> ended();
  bool hasNext() const;
  // The episode's own title for the heading, when the guide has a meaningful one.
  base::Task<> loadEpisodeName();
  PlaybackConnection& conn();
  base::Task<> reloadStream();
  void connectionGaveUp();

  // ================= state (initial values as a new screen has them)
  std::shared_ptr<NativeVideo> _video;
  bool _started = false;
  bool _leaving = false;
  std::string _lastError = "unknown";
  bool _reloading = false;
  std::int64_t _reloadFrom = 0;
  std::unique_ptr<PlaybackConnection> _conn;
  base::Subscription _subsConn;
  std::optional<double> _aspect;
  std::int64_t _qualityHeight = 0;
  std::optional<FreePlace> _freeEpisode;
  base::Timer _progressTimer;
  base::Timer _firstFrameTimer;
  std::vector<base::Subscription> _engineSubs;
  std::int64_t _position = 0;
  PlayedReach _reach;
  std::set<std::int64_t> _watchBuckets;
  std::optional<std::int64_t> _lastBucket;
  bool _autoWatched = false;
  std::vector<std::string> _engineLines;
  std::optional<std::string> _episodeName;
  bool _autoNext = false;
  bool _atEnd = false;
  bool _canCast = false;
  std::optional<ArmedSleepTimer> _sleep;
  base::Timer _sleepTimer;
  bool _sleepPending = false;
  std::optional<std::int64_t> _keySeekTarget;
  base::Timer _keySeekTimer;
  bool _fullscreen = false;
  ui::FocusNode _keysFocus;
  MacWindow::WillCloseListener _flush;

 private:
  std::function<void()> _stopParty;
  std::function<void()> _stopCastWatch;
  base::AliveFlag _alive;
};

}  // namespace bl
