// libmpv's errors before playback begins, collected for 8 s into one verdict
// (a lapsed link is reopened once on a fresh claim, a connection failure goes
// to the connection watch, anything else shows its face), dead ends, and the
// way out of a screen that must reopen on a fresh player.
#include "core/i18n/tr.h"
#include "core/telemetry/qoe_fault.h"
#include "core/telemetry/trail.h"
#include "features/player/data/adaptive_bitrate.h"
#include "features/player/screen/screen_state.h"

namespace bl {

void PlayerScreenState::noteMpvError(const std::string& text) {
  Trail::player("error");
  if (!mounted()) return;
  if (mpvErrorLooksLikeVideoDecoderFailure(text)) _decoderFailed = true;
  if (mpvErrorIsForbidden(text)) _forbiddenSeen = true;
  if (!_begun && mpvErrorIsNetwork(text)) _networkErrorSeen = true;
  if (_begun) return;
  if (!_errorTimer.active()) {
    _errorText = text;
    _errorTimer = base::Timer::once(8'000, [this, a = alive()] {
      if (a) base::spawn(errorVerdict());
    });
  } else if (!mpvErrorLooksFatal(_errorText) && mpvErrorLooksFatal(text)) {
    _errorText = text;
  }
}

base::Task<> PlayerScreenState::errorVerdict() {
  auto a = alive();
  if (!mounted() || _begun || _userPaused) co_return;
  if (!mpvErrorLooksFatal(_errorText) || _error) co_return;
  if (_seamless) {
    _seamlessError = true;
    PlayerScreenHooks::seamlessError(*this);
    co_return;
  }
  if (!isLocal() && !_lapseRestarted &&
      ((_session && streamLinkLapsing(_session->expiresAtMs, base::Clock::instance().wallMs())) || _forbiddenSeen)) {
    _lapseRestarted = true;
    _forbiddenSeen = false;
    _renewTimer.cancel();
    if (_resumePoint > 0) _startAt = _resumePoint;
    closeSession("link-lapsed");
    co_await start();
    co_return;
  }
  if (!isLocal() && _networkErrorSeen && conn().lostNotice()) {
    conn().lost();
    co_return;
  }
  std::string text;
  bool offline = false;
  if (isLocal()) {
    text = localDiskFace();
    offline = partialNeedsNetwork();
  } else if (_networkErrorSeen) {
    text = kUnreachableText;
    offline = true;
  } else {
    text = tr("Could not start the stream.");
  }
  if (a) setError(std::move(text), offline);
}

void PlayerScreenState::onDeadEnd() {
  if (!mounted() || _error || _seamless || _reach.playhead <= 0) return;
  const bool afterReconnect = conn().offline() || conn().lostNotice();
  QoeFault::record("stream_stall", "player", afterReconnect ? "dead_end_after_reconnect" : "dead_end");
  conn().lost();
}

void PlayerScreenState::resetStallGuard() {
  _stallWatch.reset();
  if (_conn) _conn->recovered();
  _softwareDecode = config().softwareDecode;
  if (_softwareDecode) _stallWatch.markSoftwareTried();
  _resumePoint = 0;
  _readerSeekAt.reset();
  _readerSeekTo = 0;
  _stallAtEndSeen = false;
  ++_guardEpoch;
}

PlayerRelaunch PlayerScreenState::relaunchFrom(std::optional<std::int64_t> atMs, bool softwareDecode, bool otherEngine,
                                               bool otherApp, bool hung) {
  PlayerRelaunch r{.atMs = atMs,
                   .softwareDecode = softwareDecode,
                   .otherEngine = otherEngine,
                   .otherApp = otherApp,
                   .hung = hung,
                   .localPath = localPath(),
                   .localRun = _localRun};
  if (_localRun && _localRun->index < _localRun->episodes().size()) r.localEpisodeId = _localRun->current().path;
  if (otherEngine) r.localProgress = localProgress();
  if (_series) {
    r.series = SeriesPlayback{_series->catalogue, _seasonKey.value_or(_series->seasonKey), _episodes, _episodeIndex};
  }
  return r;
}

bool PlayerScreenState::routeLeaving() {
  if (!mounted()) return true;
  ui::ViewRoute* route = ui::ViewRoute::of(context());
  return route && !route->isActive();
}

void PlayerScreenState::relaunchWith(std::optional<std::int64_t> atMs, bool softwareDecode, bool otherEngine,
                                     bool otherApp, bool hung) {
  if (!mounted() || _relaunching || routeLeaving()) return;
  _relaunching = true;
  PlayerRelaunch r = relaunchFrom(atMs ? atMs : std::optional<std::int64_t>(_player->state().position),
                                  softwareDecode || config().softwareDecode, otherEngine, otherApp, hung);
  ui::NavigatorState* nav = ui::Navigator::maybeOf(context());
  ui::ViewRoute* mine = ui::ViewRoute::of(context());
  if (!nav || !mine) return;
  // Sheets and panels above the screen go first.
  nav->popUntil([mine](const ui::Route& route) { return &route == mine; });
  nav->pop(std::any(std::move(r)));
}

void PlayerScreenState::closePlayer() {
  if (!mounted()) return;
  if (ui::NavigatorState* nav = ui::Navigator::maybeOf(context())) nav->maybePop();
}

base::Task<> PlayerScreenState::togglePlayPause() {
  _userPaused = _player->state().playing;
  try {
    co_await _player->playOrPause();
  } catch (...) {
    // A player shut for closing answers nothing.
  }
}

base::Task<> PlayerScreenState::retryStart() {
  auto a = alive();
  const bool freshPlayer = _tracksSetUp && !isLocal() && !config().onEnded;
  if (freshPlayer) {
    const std::int64_t at = _startAt > 0 ? _startAt : _reach.playhead;
    relaunchWith(at);
    co_return;
  }
  setState([&] {
    _error.reset();
    _errorOffline = false;
    _opened = false;
  });
  _stallWatch.reset();
  if (_softwareDecode) _stallWatch.markSoftwareTried();
  closeSession("retry");
  co_await start();
  (void)a;
}

}  // namespace bl
