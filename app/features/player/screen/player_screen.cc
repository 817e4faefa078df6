// The screen's lifetime: what initState sets up, the playing handler, the
// app's closing, and the order in which dispose lets everything go.
#include "features/player/screen/player_screen.h"

#include "base/log/log.h"
#include "core/api/api_client.h"
#include "core/telemetry/trail.h"
#include "core/theme/app_theme.h"
#include "features/player/controls/desktop_input.h"
#include "features/player/data/episode_meta.h"
#include "features/player/launch/stream_launch.h"
#include "features/player/pip_link.h"
#include "features/player/screen/screen_parts.h"
#include "features/player/screen/screen_state.h"
#include "platform/video/video_engine.h"
#include "ui/embed/plugin_registry.h"

namespace bl {

std::unique_ptr<ui::StateBase> PlayerScreen::createState() const { return std::make_unique<PlayerScreenState>(); }

std::shared_ptr<ui::PageRoute> playerRoute(PlayerScreenConfig config) {
  // The view is made once, outside the builder, so each rebuild of the route shows the same screen
  // with the same configuration.
  auto screen = ui::make<PlayerScreen>(std::move(config));
  return ui::pageRoute({.settings = {.name = "PlayerScreen"},
                        .builder = [screen](ui::Context&) { return alwaysDark(screen); },
                        .durations = {.forwardMs = 160, .reverseMs = 160},
                        .transition = ui::PageTransition::fade});
}

PlayerScreenState::PlayerScreenState() : _keys(ui::FocusNodeOptions{.debugLabel = "player-keys"}) {}
PlayerScreenState::~PlayerScreenState() = default;

namespace {

std::unique_ptr<platform::video::Player> makePlayer() {
  // The buffer is 64 << 20, which is 67,108,864.
  platform::video::PlayerConfiguration config{.title = "Brisalune", .logLevel = "error", .bufferSize = 64 << 20};
  // An engine found in the plugin registry takes precedence; without one the player is constructed
  // directly. makeScreenOutput() chooses its output in the same way.
  if (auto engine = ui::PluginRegistry::instance().find<platform::video::VideoEngine>()) {
    return engine->createPlayer(config);
  }
  return std::make_unique<platform::video::Player>(config);
}

// Sets done once the work has ended, however it ended.
base::Task<> settle(base::Task<> work, std::shared_ptr<base::Event> done) {
  try {
    co_await work;
  } catch (...) {
    // The event is set on failure too, so a waiter is never left hanging, and the rethrow still
    // passes the error to whoever runs the task.
    done->set();
    throw;
  }
  done->set();
}

}  // namespace

std::unique_ptr<platform::video::VideoOutput> makeScreenOutput(platform::video::Player& player, bool softwareRender,
                                                               ui::PixelBufferRef frames) {
  platform::video::VideoOutputConfiguration out{.enableHardwareAcceleration = !softwareRender,
                                                .target = std::move(frames)};
  if (auto outputs = ui::PluginRegistry::instance().find<platform::video::VideoOutputs>()) {
    return outputs->createOutput(player, out);
  }
  return std::make_unique<platform::video::VideoOutput>(player, out);
}

// Builds in order of dependence: the player and the pixel buffer first, then the output that needs
// both, then the parts, which work on this state. The series and local run are handed over before
// the options are chosen, and the listeners are attached once the parts they call exist.
void PlayerScreenState::initState() {
  const PlayerScreenConfig& c = config();
  Trail::player("open");
  _contentId = c.contentId;
  _title = c.title;
  _posterUrl = c.posterUrl;
  _series = c.series;
  _marker = c.handoffMarker;
  _startOver = c.startOver;
  _softwareRender = PlayerRenderPrefs::instance().softwareRender;
  _adaptive = LaunchAdaptive::take();
  _startAt = c.atMs.value_or(0);
  _softwareDecode = c.softwareDecode;
  _player = makePlayer();
  _frames = ui::PixelBuffer::make();
  _output = makeScreenOutput(*_player, _softwareRender, _frames);
  _parts = std::make_unique<ScreenParts>(*this);
  _parts->episodes.playSeries(_series);
  _parts->episodes.playLocalRun(c.localRun);
  _options = _series ? episodeOptions() : c.options;
  joinPanels();
  _parts->ladder.resetStallGuard();
  base::spawn(_parts->tracks.tune());
  // Progress is recorded every 10 s as well as on each pause and at closing, so a sudden end loses
  // about ten seconds of it at most while this timer runs.
  _progressTimer = base::Timer::periodic(10'000, [this] {
    _parts->recorder.record();
    amCount();
  });
  _parts->arm();
  _listenToPlayer();
  _listenForFace();
  showFace();
  // The listener is kept in a member because dispose() must pass the same one to remove it.
  _flushProgress = MacWindow::listener([this] { _parts->recorder.recordForClose(); });
  MacWindow::addWillCloseListener(_flushProgress);
  MacWindow::attachPlayer(
      [this, alive = alive()](const std::string& command) {
        if (alive) onWindowCommand(command);
      },
      this);
  _fullscreen = true;
  _closingSub = AppClosing::closing().listen([this] { onAppClosing(); });
  _pip = PipLink::inPip();
  PipLink::attach(
      this,
      [this, alive = alive()](bool inPip) {
        // A report that repeats the known state causes no rebuild.
        if (alive && mounted() && inPip != _pip) setState([&] { _pip = inPip; });
      },
      [this, alive = alive()] { return alive ? togglePlayPause() : base::ready(); });
  _parts->tracks.loadPrefs();
  base::spawn(_parts->tracks.seedAudio());
  prefetchEpisodeMeta();
  // After this step of the loop: the first opening, and a close already under way.
  _startTimer = base::Timer::once(0, [this] {
    // Keys go to the player, not to the focus left on the page below.
    _keys.requestFocus();
    // And stay with it while the pointer or Tab puts the focus elsewhere on this page.
    _releaseKeys = holdDesktopPlayerKeys(context(), _keys);
    if (AppClosing::now()) onAppClosing();
    base::spawn(start());
  });
}

// The episode titles are warmed for the season that plays; an arc has none of its own.
void PlayerScreenState::prefetchEpisodeMeta() {
  // A title without a catalogue has nothing to warm. If the season key matches no variant, the
  // prefetch still runs, with an empty season.
  if (!_series || !_series->catalogue) return;
  const std::optional<SeasonVariant> variant = _series->catalogue->variant(_series->seasonKey);
  if (variant && variant->arc) return;
  std::optional<int> season;
  if (variant && variant->season) season = static_cast<int>(*variant->season);
  EpisodeMetaResolver::prefetch(_contentId, season, _title);
}

// Connects the player's streams to this state. Each handler tests an alive guard before using a
// member, and the connections are held in _subs so that _unlisten() can end them all at once.
void PlayerScreenState::_listenToPlayer() {
  platform::video::Player::Streams& s = _player->stream;
  auto a = alive();
  _subs.push_back(s.playing.connect([this, a](bool p) {
    if (a) onPlaying(p);
  }));
  _subs.push_back(s.position.connect([this, a](std::int64_t ms) {
    if (a) watchTick(ms);
  }));
  _subs.push_back(s.error.connect([this, a](const std::string& text) {
    if (a) noteMpvError(text);
  }));
  _subs.push_back(s.completed.connect([this, a](bool done) {
    if (a) onCompleted(done);
  }));
  _subs.push_back(s.buffering.connect([this, a](bool buffering) {
    if (!a) return;
    if (buffering) Trail::player("buffering");
    // Both the start and the end of buffering are passed on. A local file has no stream connection
    // to judge, and the buffering of a quality switch must not count as a stall.
    if (!isLocal() && !_parts->quality.switching()) conn().stalled(buffering);
  }));
  _subs.push_back(s.videoParams.connect([this, a](const platform::video::VideoParams& p) {
    if (!a) return;
    if (p.width > 0) _videoWidth = p.width;
    // Sizes below 1 are skipped, which also keeps zero out of the division below.
    if (p.displayWidth < 1 || p.displayHeight < 1) return;
    const bool turned = p.rotate == 90 || p.rotate == 270;
    // A quarter turn swaps the sides: 1920 by 1080 gives about 1.78 upright, but 1080 / 1920 =
    // 0.5625 at 90 or 270 degrees.
    const double aspect = turned ? double(p.displayHeight) / p.displayWidth : double(p.displayWidth) / p.displayHeight;
    if (mounted() && aspect != _aspect) setState([&] { _aspect = aspect; });
  }));
  _subs.push_back(s.tracks.connect([this, a](const platform::video::Tracks& t) {
    if (!a) return;
    std::vector<PlayerAudioTrack> audio;
    for (const auto& track : t.audio) audio.push_back({track.id, track.language});
    // The choices are joined into one string, such as "en,fr", so that a track report leading to
    // the same codes in the same order does not rebuild the screen.
    std::string key;
    for (const AudioChoice& choice : audioChoices(_options, current(), audio)) {
      key += (key.empty() ? "" : ",") + choice.code;
    }
    if (mounted() && key != _audioChoicesKey) setState([&] { _audioChoicesKey = key; });
  }));
  _subs.push_back(s.subtitle.connect([this, a](const std::string&) {
    // The text itself is not used here; the event only prompts a rebuild, and with captions off
    // there is nothing to redraw.
    if (a && mounted() && _parts->tracks.captionsOn()) setState();
  }));
}

void PlayerScreenState::onPlaying(bool playing) {
  Trail::player(playing ? "playing" : "paused");
  if (playing && mounted()) _parts->episodes.setEndedWithNext(false);
  if (!playing) _parts->recorder.record();
  PipLink::send(this, ui::EncodableMap{{"playing", playing}});
  // What follows is work for the first play. Pausing and resuming stop here for as long as
  // _firstPlaySeen stays set.
  if (!playing || _firstPlaySeen) return;
  _firstPlaySeen = true;
  _warmedThisOpen = true;
  base::spawn(_parts->tracks.warmOnceLoaded());
  // The markers lookup first: for a local file it finds the service's file that the library subtitles ask by.
  auto markersLoad = std::make_shared<base::Event>();
  // The event is stored before either task is spawned, so whatever they run can already find it.
  // settle() sets it even when the lookup fails.
  _markersLoad = markersLoad;
  base::spawn(settle(_parts->skips.loadMarkers(), std::move(markersLoad)));
  base::spawn(_parts->library.opened());
}

void PlayerScreenState::onAppClosing() {
  // Both the closing subscription and the start timer can call this; _closedForApp turns the
  // second call into a no-op, so the player is not shut twice.
  if (!AppClosing::now() || _closedForApp) return;
  // Recorded once for the close; dispose then leaves the shut player alone.
  _parts->recorder.recordForClose();
  _closedForApp = true;
  _progressTimer.cancel();
  _parts->stop();
  base::spawn(MpvHalt::now(*_player));
  _player->dispose();
}

// Lets go in order: the parts stop and outside registrations are removed, progress is recorded
// while the output still exists, and the stream handlers are disconnected before the player goes.
// Timers are cancelled because their callbacks use this state.
void PlayerScreenState::dispose() {
  Trail::player("closed");
  hideFace();
  _closingSub = {};
  _parts->stop();
  _startTimer.cancel();
  // Empty if the screen is disposed before the start timer has fired, since that timer sets it.
  if (_releaseKeys) _releaseKeys();
  _keys.unfocus();
  MacWindow::removeWillCloseListener(_flushProgress);
  MacWindow::detachPlayer(this);
  _parts->recorder.recordForClose();
  PipLink::detach(this);
  _unlisten();
  _sleepTimer.cancel();
  _keySeekTimer.cancel();
  if (_nativeFullscreen) base::spawn(MacWindow::setFullscreen(false));
  _errorTimer.cancel();
  _progressTimer.cancel();
  _resumeFallbackTimer.cancel();
  _parts->local.close();
  _parts->sessions.close("closed");
  // The output was created on the player, so it is disposed first. After an app close the player
  // has already been disposed in onAppClosing().
  _output->dispose();
  if (!_closedForApp) _player->dispose();
}

void PlayerScreenState::_unlisten() { _subs.clear(); }

bool PlayerScreenState::captionsOn() const { return _parts->tracks.captionsOn(); }
const std::string& PlayerScreenState::audioLanguage() const { return _parts->tracks.audioLanguage(); }
bool PlayerScreenState::audioPickedByViewer() const { return _parts->tracks.audioPickedByViewer(); }

const StreamOption* PlayerScreenState::current() const {
  // Null when there are no options or the index is past the end. The pointer refers into _options,
  // so it must not be kept across a change to that list.
  return _optionIndex < _options.size() ? &_options[_optionIndex] : nullptr;
}

const StreamEpisode* PlayerScreenState::episode() const {
  return _parts->episodes.episode();
}

std::optional<std::string> PlayerScreenState::localPath() const {
  // In a local run the current episode's path wins over the configured one. The result is empty
  // when neither exists.
  if (const LocalEpisode* e = _parts->episodes.localEpisode()) return e->path;
  return config().localPath;
}

PlaybackConnection& PlayerScreenState::conn() { return _parts->ladder.conn(); }

}  // namespace bl
