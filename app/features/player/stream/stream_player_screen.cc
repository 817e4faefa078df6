// The stream player screen's lifetime: what initState sets up, the opening of
// the engine and each of its events, and the order in which dispose lets
// everything go.
#include "features/player/stream/stream_player_screen.h"

#include <algorithm>
#include "core/api/hls_links.h"
#include "core/later_subsystems.h"
#include "core/telemetry/qoe_fault.h"
#include "core/telemetry/trail.h"

#include "core/theme/app_theme.h"
#include "features/player/controls/desktop_input.h"
#include "features/player/launch/hls_handoff.h"
#include "features/player/pip_link.h"
#include "features/player/stream/stream_player_state.h"

namespace bl {

// Shows one title on a route, opens its engine, ties the engine's events to the screen's state and
// releases everything at the end. presentStreamPlayer pushes the route and completes with the exit
// that leave() pops; without a context it only opens and closes an engine. initState attaches the
// outside listeners and spawns open(), which stores the engine in _video before it joins the party
// and subscribes. Engine callbacks that touch the state first test a guard from _alive. The first
// frame sets _started, which changes how stalls and errors are treated.
base::Slot<StreamPartyLink(StreamPartyJoin)> StreamScreenHooks::joinParty{"StreamScreenHooks.joinParty"};
base::Slot<base::Task<bool>(ui::Context&, StreamTvSend)> StreamScreenHooks::playOnTv{"StreamScreenHooks.playOnTv",
                                                                                     base::waitsFor(later::castTv)};
base::Slot<std::function<void()>(std::int64_t, std::function<void(bool)>)> StreamScreenHooks::watchCast{
    "StreamScreenHooks.watchCast", base::waitsFor(later::castTv)};

std::unique_ptr<ui::StateBase> StreamPlayerScreen::createState() const {
  return std::make_unique<StreamPlayerScreenState>();
}

std::shared_ptr<ui::PageRoute> streamPlayerRoute(StreamPlayerArgs args) {
  auto screen = ui::make<StreamPlayerScreen>(std::move(args));
  return ui::pageRoute({.settings = {.name = "StreamPlayerScreen"},
                        .builder = [screen](ui::Context&) { return alwaysDark(screen); },
                        .durations = {.forwardMs = 160, .reverseMs = 160},
                        .transition = ui::PageTransition::fade});
}

namespace {

// Without a window to show the screen in: the engine is opened and let go.
base::Task<std::optional<StreamPlayerExit>> engineOnly(StreamPlayerArgs args) {
  std::shared_ptr<NativeVideo> engine;
  try {
    auto opening = NativeVideo::open(args.address, args.hls, args.startMs, args.audioLangs);
    engine = co_await opening;
  } catch (...) {
    // The same reason and error that open() gives, so a caller handles both paths alike.
    co_return StreamPlayerExit{.reason = "failed", .error = "open"};
  }
  auto closing = engine->dispose();
  co_await closing;
  co_return StreamPlayerExit{.reason = "back"};
}

// The unnamed pointer is held in the coroutine's frame until the call finishes, which keeps the
// engine alive even after the state has let go of _video.
template <typename T>
base::Task<> keptFor(std::shared_ptr<NativeVideo>, base::Task<T> call) {
  co_await call;
}

}  // namespace

// The screen may go before the engine answers; the engine must not.
void StreamPlayerScreenState::engineCall(base::Task<> call) { base::spawn(keptFor(_video, std::move(call))); }
void StreamPlayerScreenState::engineCall(base::Task<bool> call) { base::spawn(keptFor(_video, std::move(call))); }

base::Task<std::optional<StreamPlayerExit>> presentStreamPlayer(LaunchView view, StreamPlayerArgs args) {
  ui::Context* cx = view.context();
  if (!cx) {
    auto opening = engineOnly(std::move(args));
    co_return co_await opening;
  }
  auto route = streamPlayerRoute(std::move(args));
  auto pushing = ui::Navigator::rootOf(*cx).stack().pushFor<StreamPlayerExit>(route);
  co_return co_await pushing;
}

StreamPlayerScreenState::StreamPlayerScreenState()
    : _keysFocus(ui::FocusNodeOptions{.debugLabel = "stream-player-keys"}) {}
StreamPlayerScreenState::~StreamPlayerScreenState() = default;

void StreamPlayerScreenState::initState() {
  Trail::player("open");
  showFace();
  _freeEpisode = FreeEpisode::current;
  _subsLock = _locked.listen([this, a = _alive.guard()] {
    if (a && mounted()) setState();
  });
  _fullscreen = args().fullscreen;
  // The keys stay with the player while the pointer or Tab puts the focus elsewhere on its page.
  _releaseKeys = holdDesktopPlayerKeys(context(), _keysFocus);
  // Kept in a member because dispose must remove this same listener.
  _flush = MacWindow::listener([this] { flushProgress(); });
  MacWindow::addWillCloseListener(_flush);
  MacWindow::attachPlayer(
      [this, a = _alive.guard()](const std::string& command) {
        if (a) onWindowCommand(command);
      },
      this);
  _inPip = PipLink::inPip();
  PipLink::attach(
      this,
      [this, a = _alive.guard()](bool on) {
        if (a) onPipMode(on);
      },
      [this, a = _alive.guard()]() -> base::Task<> {
        if (a && _video) co_await _video->playOrPause();
      });
  // Without a base there is nothing to load thumbnails from and no link to keep alive, so both are
  // skipped.
  if (args().playback && !args().playback->base.empty()) {
    _thumbs = std::make_shared<StreamThumbs>(args().playback->base);
    _subsThumbs = _thumbs->listen([this, a = _alive.guard()] {
      if (a && mounted()) setState();
    });
    base::spawn(_thumbs->load());
    // A signed link that lapses within the hour is kept alive while the screen plays.
    if (args().contentId && HlsLinks::shortLived(args().playback->base)) {
      std::optional<std::int64_t> season, episode;
      if (args().place) {
        season = args().place->season;
        episode = args().place->episode;
      }
      _beat = std::make_unique<HlsBeat>(*args().contentId, args().playback->base, season, episode);
      _beat->start();
    }
  }
  if (args().contentId && args().playback) {
    _stopCastWatch = StreamScreenHooks::watchCast(*args().contentId, [this, a = _alive.guard()](bool can) {
      // Repeated answers with the same value do not rebuild the screen.
      if (a && mounted() && can != _canCast) setState([&] { _canCast = can; });
    });
  }
  resumeSleep();
  base::spawn(open());
  base::spawn(loadSubtitles());
  base::spawn(loadCaptionStyle());
  base::spawn(loadEpisodeName());
}

base::Task<> StreamPlayerScreenState::open() {
  auto a = _alive.guard();
  const StreamPlayerArgs& in = args();
  std::shared_ptr<NativeVideo> engine;
  try {
    auto opening = NativeVideo::open(in.address, in.hls, in.startMs, in.audioLangs);
    engine = co_await opening;
  } catch (...) {
  }
  if (!engine) {
    if (a) leave(StreamPlayerExit{.reason = "failed", .error = "open"});
    co_return;
  }
  // The screen left while the engine was opening. The engine was never stored in _video, so
  // dispose cannot release it and it has to be closed here.
  if (!a || !mounted() || _leaving) {
    auto closing = engine->dispose();
    co_await closing;
    co_return;
  }
  // Stored first, because the party and the event handlers below reach the engine through _video.
  setState([&] { _video = engine; });
  joinParty(engine);
  _position = in.startMs;
  listenToEngine(*engine);
  listenForFace(*engine);
  // Started after the subscriptions, so the first-frame event that cancels this timer already has
  // its listener.
  watchFirstFrame();
  // The callback holds a bare this, so dispose must cancel the timer. Nothing is reported or
  // counted while playback is paused.
  _progressTimer = base::Timer::periodic(10'000, [this] {
    if (!_video || !_video->playing()) return;
    if (args().onProgress) args().onProgress(_video->position(), _video->duration());
    amCount(*_video);
  });
}

void StreamPlayerScreenState::listenToEngine(NativeVideo& e) {
  auto a = _alive.guard();
  const auto rebuild = [this, a] {
    if (a && mounted()) setState();
  };
  _engineSubs.push_back(e.sizeEvents.connect([this, a](NativeVideoSize size) {
    // Zero sizes are dropped, which also avoids a division by zero. A 1440 by 1080 picture with a
    // ratio of 4/3 gives 1440 * 1.333 / 1080, about 1.78.
    if (a && mounted() && size.width > 0 && size.height > 0)
      setState([&] { _aspect = size.width * size.ratio / size.height; });
  }));
  _engineSubs.push_back(e.cuesEvents.connect([this, a](const std::vector<std::string>& lines) {
    if (a && mounted()) setState([&] { _engineLines = lines; });
  }));
  _engineSubs.push_back(e.tracksEvents.connect([this, a](const NativeTracks&) {
    if (a) onTracks();
  }));
  _engineSubs.push_back(e.bufferingEvents.connect([this, a](bool loading) {
    if (a) onLoading(loading);
  }));
  _engineSubs.push_back(e.heightEvents.connect([rebuild](std::int64_t) { rebuild(); }));
  _engineSubs.push_back(e.positionEvents.connect([this, a](std::int64_t ms) {
    if (a) onPosition(ms);
  }));
  _engineSubs.push_back(e.playingEvents.connect([](bool playing) { Trail::player(playing ? "playing" : "paused"); }));
  _engineSubs.push_back(e.completedEvents.connect([this, a] {
    if (!a) return;
    Trail::player("ended");
    if (mounted()) setState();
    // With the timer set to the end of the item, the title is reported as played to its full
    // length and ended() is not run, so the screen does not leave for the next episode.
    if (_sleep && _sleep->choice == SleepTimerChoice::endOfItem) {
      if (args().onProgress && _video) args().onProgress(_video->duration(), _video->duration());
      sleepFired();
      return;
    }
    base::spawn(ended());
  }));
  _engineSubs.push_back(e.errorEvents.connect([this, a](NativeError error) {
    if (a) onError(error);
  }));
  _engineSubs.push_back(e.steppedDownEvents.connect([this, a](NativeSteppedDown step) {
    if (a) onSteppedDown(step);
  }));
  _engineSubs.push_back(e.textureEvents.connect([rebuild](std::int64_t) { rebuild(); }));
  _engineSubs.push_back(e.firstFrameEvents.connect([this, a] {
    if (a) onFirstFrame();
  }));
}

// Cancels the watchdog before the mounted check. From here on an HLS error or stall goes to the
// connection watch instead of closing the screen, and the markers are asked for only once there is
// a picture.
void StreamPlayerScreenState::onFirstFrame() {
  _firstFrameTimer.cancel();
  if (!mounted()) return;
  setState([&] { _started = true; });
  if (_sleepPending) sleepFired();
  base::spawn(loadMarkers());
}

void StreamPlayerScreenState::onTracks() {
  // Fresh tracks show that a reload has taken hold. onPosition tests the same flag, and whichever
  // comes first clears it, so one reload reports one recovery.
  if (_reloading) {
    _reloading = false;
    conn().recovered();
  }
  if (!mounted()) return;
  compose();
  base::spawn(capFree());
  followSubtitleRow();
}

// Gives the distinct picture heights, tallest first, leaving out unknown ones and those above the
// free episode's limit. Tracks of 480, 1080, 720, 720 and 0 under a limit of 720 give 720, 480.
std::vector<std::int64_t> StreamPlayerScreenState::heights() const {
  std::vector<std::int64_t> out;
  if (!_video) return out;
  for (const NativeTrack& t : _video->tracks.videos) {
    if (t.height <= 0 || (_freeEpisode && t.height > _freeEpisode->maxHeight)) continue;
    if (std::find(out.begin(), out.end(), t.height) == out.end()) out.push_back(t.height);
  }
  std::sort(out.rbegin(), out.rend());
  return out;
}

// Applies the free episode's limit while no fixed height is chosen (_qualityHeight is 0). The
// fallback is the tallest allowed height, or none when no track qualifies. A failure is swallowed,
// and the next track event tries again.
base::Task<> StreamPlayerScreenState::capFree() {
  if (!_freeEpisode || !_video || _qualityHeight != 0) co_return;
  const std::vector<std::int64_t> allowed = heights();
  std::optional<std::int64_t> fallback;
  if (!allowed.empty()) fallback = allowed.front();
  std::shared_ptr<NativeVideo> engine = _video;
  try {
    auto capping = engine->setMaxHeight(_freeEpisode->maxHeight, fallback);
    co_await capping;
  } catch (...) {
  }
}

void StreamPlayerScreenState::onLoading(bool loading) {
  if (loading) Trail::player("buffering");
  // Buffering before the first frame is left to the watchdog; only a started HLS stream reports
  // stalls.
  if (args().hls && _started && !_leaving) conn().stalled(loading);
}

void StreamPlayerScreenState::onPosition(std::int64_t ms) {
  if (_leaving) return;
  // The position must move more than half a second past the reload point while playing without
  // buffering: from 60,000 ms, 60,500 is not enough but 60,501 is. This keeps the restored start
  // position from passing as recovery.
  if (_reloading && _video->playing() && !_video->buffering() && ms > _reloadFrom + 500) {
    _reloading = false;
    conn().recovered();
  }
  _position = ms;
  _positionAtMs = base::clock().nowMs();
  markerTick(ms);
  watchTick(ms, _video->duration());
}

void StreamPlayerScreenState::onError(const NativeError& error) {
  Trail::player("error");
  // Kept so that connectionGaveUp can name the error in the exit if the watch later gives up.
  _lastError = error.code;
  // After its first frame a stream's error is a lost connection, which the watch may recover.
  if (args().hls && _started) {
    // Cleared so that a late track or position event from the failed reload is not taken for a
    // recovery.
    _reloading = false;
    conn().lost();
    return;
  }
  leave(exitWith("failed", error.code));
}

void StreamPlayerScreenState::onSteppedDown(const NativeSteppedDown& step) {
  // The engine has left the chosen height, so the choice goes back to 0, the value under which
  // capFree applies its limit again.
  if (_qualityHeight != 0 && mounted()) setState([&] { _qualityHeight = 0; });
  QoeFault::record("hls_rung_dropped", "player", step.code + " " + std::to_string(step.height) + "p");
}

// Stops the party and the outside watches first, then the timers and engine subscriptions, and
// only then closes the engine, so its closing events find no listeners here. Timer callbacks that
// hold a bare this must not outlive this call.
void StreamPlayerScreenState::dispose() {
  Trail::player("closed");
  hideFace();
  if (_party.stop) _party.stop();
  _subsLock = {};
  if (_stopCastWatch) _stopCastWatch();
  // Tests the member instead of calling conn(), which would build a connection watch just to
  // dispose of it.
  if (_conn) _conn->dispose();
  PipLink::detach(this);
  _progressTimer.cancel();
  _firstFrameTimer.cancel();
  _sleepTimer.cancel();
  _skipNoticeTimer.cancel();
  _cueTicker.cancel();
  _engineSubs.clear();
  _subsThumbs = {};
  if (_thumbs) _thumbs->dispose();
  _beat.reset();
  // engineCall takes its own reference to the engine, so the closing can finish after this state
  // is destroyed.
  if (_video) engineCall(_video->dispose());
  _keySeekTimer.cancel();
  MacWindow::removeWillCloseListener(_flush);
  MacWindow::detachPlayer(this);
  if (_releaseKeys) _releaseKeys();
  _keysFocus.unfocus();
}

}  // namespace bl
