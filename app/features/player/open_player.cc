/*
 * Turns a launch request into a page that plays, and keeps the viewer's place while it does.
 * openPlayer wraps the request in a shared Opening and runs openGated through the launch gate.
 * openGated settles on an address, from a local file or a claimed stream session, or on an error
 * text, and hands the resulting PlayerPage to the PlayerPageHooks::present slot. By default that
 * slot pushes a BarePlayer view, whose state owns the player, its video output and the
 * ProgressRecorder that reads from it. A claimed session is given back only after the page has
 * closed, so it outlives playback.
 */
#include "features/player/open_player.h"

#include <algorithm>
#include <memory>

#include "base/log/log.h"
#include "core/api/api_exception.h"
#include "core/api/stream_api.h"
#include "core/i18n/tr.h"
#include "core/telemetry/qoe_fault.h"
#include "features/player/launch_file_choice.h"
#include "features/player/native_video.h"
#include "features/player/player_launch_gate.h"
#include "features/player/stream_refusal.h"
#include "platform/video/video_engine.h"
#include "platform/video/video_output.h"
#include "ui/embed/plugin_registry.h"
#include "ui/image/texture_view.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr const char* kOffline = "Could not reach the server. Check the connection and try again.";

// Held by shared_ptr because openGated keeps a reference into args across its waits.
struct Opening {
  OpenPlayerArgs args;
  LaunchView view;
};

// Where a stream starts: the saved place unless starting over (or finished).
std::optional<std::int64_t> resumeMs(const OpenPlayerArgs& a, const std::optional<std::string>& fileKey) {
  if (a.startOver || !a.contentId) return std::nullopt;
  std::optional<std::int64_t> index;
  std::optional<std::string> key;
  if (a.series) {
    index = static_cast<std::int64_t>(a.series->index);
    key = a.series->seasonKey;
  }
  // Saved places are in seconds and the player takes milliseconds, so 95 becomes 95000. Zero or
  // less gives no start at all rather than a start at 0.
  const std::int64_t at = ContinueWatching::instance().positionFor(*a.contentId, index, key, fileKey);
  if (at <= 0) return std::nullopt;
  return at * 1000;
}

// What the page records: the title, and for a stream its episode and file.
std::optional<RecordArgs> progressOf(const OpenPlayerArgs& a, const std::optional<std::string>& fileKey) {
  if (!a.recordProgress || !a.contentId) return std::nullopt;
  // A downloaded episode whose place in its season is not known here.
  if (a.localPath && a.localIsSeries) return std::nullopt;
  RecordArgs r{.contentId = *a.contentId, .title = a.title, .poster = a.posterUrl, .fileKey = fileKey};
  if (!a.localPath && a.series) {
    r.seasonKey = a.series->seasonKey;
    r.episodeIndex = static_cast<std::int64_t>(a.series->index);
    // episode() throws for an index outside the list, so the index is tested first; season and
    // index are recorded even then, only the label is left out.
    if (a.series->index < a.series->episodes.size() && !a.series->episode().label.empty()) {
      r.episodeLabel = a.series->episode().label;
    }
  }
  return r;
}

}  // namespace

// Resume points are rounded down to seconds, so 95,500 ms becomes 95. No resume point becomes 0,
// which switches off the comparison with it in record().
ProgressRecorder::ProgressRecorder(RecordArgs what, std::optional<std::int64_t> resumeMs, std::function<Reading()> read)
    : _what(std::move(what)), _resumeAt(resumeMs.value_or(0) / 1000), _read(std::move(read)) {}

void ProgressRecorder::start() {
  // The callback captures this, so a started recorder must not be moved; the page builds it in
  // place.
  _tick = base::Timer::periodic(kEveryMs, [this] { record(); });
}

void ProgressRecorder::record() {
  const Reading now = _read();
  const std::int64_t duration = now.durationMs / 1000;
  // A length under one second counts as not known yet, and nothing is written.
  if (duration < 1) return;
  RecordArgs args = _what;
  args.duration = duration;
  args.position = std::min(now.positionMs / 1000, duration);
  if (now.ended) {
    // Played to the end: recorded as finished.
    args.position = duration;
    args.deliberate = true;
  } else {
    // Until playback reaches the resume point, a reading would overwrite the saved place with an
    // earlier one: when resuming at 600 s, a tick at 0 s while the file still opens is dropped.
    if (_resumeAt > 0 && args.position < _resumeAt) return;
    const bool film = !args.seasonKey && !args.episodeIndex && !args.episodeLabel;
    // The closing stretch counts only when it was played through, not reached by a seek.
    if (ContinueWatching::finished(args.position, duration, film)) return;
  }
  // The task gets its own copy of the record, so it does not depend on the recorder, which the
  // page resets right after its last call.
  base::spawn(ContinueWatching::instance().record(std::move(args)));
}

namespace {

base::Task<> openGated(std::shared_ptr<Opening> o) {
  OpenPlayerArgs& a = o->args;
  PlayerPage page{.title = a.title, .softwareDecode = a.softwareDecode};
  std::optional<StreamSession> session;
  if (a.localPath) {
    if (a.otherEngine) {
      OtherEngineRelaunch relaunch{.contentId = a.contentId};
      auto playing = playOnOtherEngine(o->view, *a.localPath, a.title, relaunch);
      std::optional<StreamPlayerExit> exit = co_await playing;
      // Only the reason "failed" falls through to libmpv; any other exit, or none, ends the launch
      // here.
      if (!exit || exit->reason != "failed") co_return;
      // The other engine could not play it: libmpv with software decoding.
      page.softwareDecode = true;
      // Playback takes up where the other engine stopped, not at the saved place.
      page.startMs = exit->positionMs;
    }
    page.address = *a.localPath;
    page.progress = progressOf(a, std::nullopt);
  } else {
    StreamFile file;
    file.contentId = a.contentId;
    file.title = a.title;
    std::optional<std::string> fileKey;
    // The series episode wins over the options, and an index outside its list falls back to the
    // first option. With neither, the claim carries only the content id and title, and progress
    // has no file key.
    if (a.series && a.series->index < a.series->episodes.size()) {
      const StreamEpisode& e = a.series->episode();
      file.channelId = e.channelId;
      file.messageId = e.messageId;
      file.sizeBytes = e.sizeBytes;
      fileKey = episodeFileKey(e);
    } else if (!a.options.empty()) {
      file.channelId = a.options.front().channelId;
      file.messageId = a.options.front().messageId;
      file.sizeBytes = a.options.front().sizeBytes;
      fileKey = a.options.front().fileKey();
    }
    page.progress = progressOf(a, fileKey);
    // A refused claim does not end the launch: its text becomes the page's error, and the page is
    // shown with no address to play.
    std::optional<ClaimRefusalText> refused;
    try {
      auto claiming = StreamApi::claim(file);
      session = co_await claiming;
    } catch (const ApiException& e) {
      QoeFault::record("stream_claim_refused", "player", e.faultClass());
      refused = claimRefusalText(e);
    } catch (...) {
      refused = ClaimRefusalText{kOffline, true};
    }
    if (refused) {
      page.error = refused->text;
      page.errorOffline = refused->offline;
    } else {
      page.address = session->url;
      // resumeMs() looks the place up without waiting, so the saved places have to be loaded
      // before it is called.
      auto loading = ContinueWatching::instance().load();
      co_await loading;
      page.startMs = resumeMs(a, fileKey);
    }
  }
  // The view may have gone during the waits above, so it is checked again before the gate is
  // asked. If the page is not shown, the session is still closed below.
  if (o->view.mounted() && PlayerLaunchGate::opened()) {
    auto showing = PlayerPageHooks::present(o->view, page);
    co_await showing;
    if (a.handingOver) a.handingOver();
  }
  if (session && !session->sessionToken.empty()) {
    auto closing = StreamApi::close(session->sessionToken, "closed");
    co_await closing;
  }
}

// ---- the bare page

class BarePlayer : public ui::StatefulView {
 public:
  explicit BarePlayer(PlayerPage p) : page(std::move(p)) {}
  PlayerPage page;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Owns the playback of one page. The player and output stay null on a page without an address,
// which is why dispose() tests them.
class BarePlayerState : public ui::State<BarePlayer> {
 public:
  void initState() override {
    if (!view().page.address) return;
    platform::video::PlayerConfiguration config{.title = "Brisalune", .logLevel = "error", .bufferSize = 64 << 20};
    // An engine from the plugin registry takes precedence over the built-in player; the output
    // below is chosen the same way.
    if (auto engine = ui::PluginRegistry::instance().find<platform::video::VideoEngine>()) {
      _player = engine->createPlayer(config);
    } else {
      _player = std::make_unique<platform::video::Player>(config);
    }
    _frames = ui::PixelBuffer::make();
    platform::video::VideoOutputConfiguration out{.enableHardwareAcceleration = false, .target = _frames};
    if (auto outputs = ui::PluginRegistry::instance().find<platform::video::VideoOutputs>()) {
      _output = outputs->createOutput(*_player, out);
    } else {
      _output = std::make_unique<platform::video::VideoOutput>(*_player, out);
    }
    auto alive = _alive.guard();
    _playing = _player->stream.playing.connect([this, alive](bool p) {
      // Only the first playing event rebuilds the page, so the opening text does not come back
      // after a pause.
      if (alive && p && !_started) setState([this] { _started = true; });
    });
    if (view().page.progress) {
      _completed = _player->stream.completed.connect([this](bool done) {
        // Never cleared again, so later readings, including the last one from dispose(), record
        // the title as finished.
        if (done) _ended = true;
      });
      // The reading goes through this and _player, so the recorder must be gone before the player
      // is.
      _recorder.emplace(*view().page.progress, view().page.startMs, [this] {
        const platform::video::PlayerState& s = _player->state();
        return ProgressRecorder::Reading{s.position, s.duration, _ended};
      });
      _recorder->start();
    }
    base::spawn(start(alive));
  }

  void dispose() override {
    // The last reading is taken first, while the player still knows its position. The recorder and
    // the subscriptions are let go next, and the output is disposed of before the player it was
    // built on.
    if (_recorder) _recorder->record();
    _recorder.reset();
    _playing = {};
    _completed = {};
    if (_output) _output->dispose();
    if (_player) _player->dispose();
  }

  ui::Ref build(ui::Context&) override {
    const PlayerPage& p = view().page;
    // Handled before the picture because _frames is not set on a page without an address.
    if (p.error) {
      return ui::Keyed(ui::Key("player-error"),
                       ui::Center(ui::Text(*p.error, {.style = {.color = ui::Color(0xffffffff)}})));
    }
    ui::Refs layers{ui::PositionedFill(ui::TextureView(_frames))};
    if (!_started)
      layers.push_back(ui::Center(ui::Text(tr("Opening video"), {.style = {.color = ui::Color(0xffffffff)}})));
    return ui::Keyed(ui::Key("player-page"), ui::Stack(std::move(layers)));
  }

  platform::video::Player* player() const { return _player.get(); }

 private:
  // Runs detached from initState(), so the state can be gone after a wait; alive is checked before
  // the output or the player is used again.
  base::Task<> start(base::AliveGuard alive) {
    const PlayerPage p = view().page;
    platform::video::Player* player = _player.get();
    try {
      if (p.softwareDecode) {
        // hwdec=no makes mpv decode in software; it is set before the file is opened so that it
        // holds from the first frame.
        auto hw = player->setProperty("hwdec", "no");
        co_await hw;
      }
      if (!alive) co_return;
      auto ready = _output->ready();
      co_await ready;
      if (!alive) co_return;
      platform::video::OpenOptions options{.start = p.startMs, .play = true};
      auto opening = player->open(*p.address, options);
      co_await opening;
    } catch (const std::exception& e) {
      // Closing the page while the file opens can end here with the disposed-player error, which
      // is expected and not logged.
      if (!isDisposedPlayerError(std::current_exception())) base::debugLog("player", e.what());
    }
  }

  std::unique_ptr<platform::video::Player> _player;
  std::unique_ptr<platform::video::VideoOutput> _output;
  ui::PixelBufferRef _frames;
  base::Subscription _playing;
  base::Subscription _completed;
  bool _started = false;
  bool _ended = false;
  std::optional<ProgressRecorder> _recorder;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> BarePlayer::createState() const { return std::make_unique<BarePlayerState>(); }

}  // namespace

ui::Ref BarePlayerPage(PlayerPage page) { return ui::make<BarePlayer>(std::move(page)); }

namespace {

base::Task<> pushBarePage(LaunchView view, PlayerPage page) {
  ui::Context* cx = view.context();
  ui::NavigatorState* nav = cx ? ui::Navigator::maybeOf(*cx) : nullptr;
  // Without a navigator this completes at once, and openGated goes on to close the session.
  if (!nav) co_return;
  auto route = ui::pageRoute({.builder = [page](ui::Context&) { return BarePlayerPage(page); }});
  auto pushing = nav->push(std::move(route));
  co_await pushing;
}

}  // namespace

base::Slot<base::Task<>(LaunchView, PlayerPage)> PlayerPageHooks::present{"PlayerPageHooks.present", pushBarePage};

base::Task<> openPlayer(LaunchView view, OpenPlayerArgs args) {
  auto o = std::make_shared<Opening>(Opening{std::move(args), view});
  // openGated takes its own share of the request, so the request does not depend on how long the
  // gate keeps this lambda.
  auto gated = PlayerLaunchGate::run([o]() { return openGated(o); }, view.aliveCheck());
  co_await gated;
}

}  // namespace bl
