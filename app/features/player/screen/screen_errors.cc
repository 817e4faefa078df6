// libmpv's errors before playback begins, collected for 8 s into one verdict
// (a lapsed link is reopened once on a fresh claim, a connection failure goes
// to the connection watch, anything else shows its face), dead ends, and the
// way out of a screen that must reopen on a fresh player.
#include "core/i18n/tr.h"
#include "core/telemetry/qoe_fault.h"
#include "core/telemetry/trail.h"
#include "features/player/data/adaptive_bitrate.h"
#include "features/player/screen/screen_parts.h"
#include "features/player/screen/screen_state.h"
#include "platform/http/http_client.h"

namespace bl {

namespace {

// Whether the address refuses us (401, 403). libmpv reports that status only in
// an ffmpeg warning, which reaches just one of the players a process has made.
base::Task<bool> addressRefused(std::string url) {
  constexpr std::int64_t kLimitMs = 4000;
  platform::HttpClient client({.limits = {.connectMs = kLimitMs}});
  try {
    // Asking for the range 0 to 0 keeps the probe small: the status is all it wants, and the
    // response is closed unread.
    platform::Request request{
        .url = url, .range = platform::ByteRange{0, 0}, .limits = {.connectMs = kLimitMs, .headMs = kLimitMs}};
    auto sending = client.send(request);
    platform::Response response = co_await sending;
    const int status = response.status();
    response.close();
    co_return status == 401 || status == 403;
  } catch (...) {
    // A timeout or failed connection proves no refusal, so it falls through to false.
    client.abortAll();
  }
  co_return false;
}

}  // namespace

// Runs for errors before and after playback begins. The decoder, quality and forbidden notes are
// taken either way, while the network flag and the verdict timer belong to the time before _begun.
void PlayerScreenState::noteMpvError(const std::string& text) {
  Trail::player("error");
  if (!mounted()) return;
  if (mpvErrorLooksLikeVideoDecoderFailure(text)) _parts->ladder.noteDecoderFailure();
  // The switch hands back to the standby picture; the screen's own verdict stays out of it.
  if (_parts->quality.switching() && mpvErrorLooksFatal(text)) _parts->quality.noteHandBackFailure();
  if (mpvErrorIsForbidden(text)) _forbiddenSeen = true;
  if (!_begun && mpvErrorIsNetwork(text)) _networkErrorSeen = true;
  if (_begun) return;
  // The first error starts the 8 s and later ones do not extend it. They can only replace a milder
  // text with a fatal one: a warning at 0 s and a fatal error at 3 s give a verdict at 8 s on the
  // fatal text.
  if (!_errorTimer.active()) {
    _errorText = text;
    _errorTimer = base::Timer::once(8'000, [this, a = alive()] {
      if (a) base::spawn(errorVerdict());
    });
  } else if (!mpvErrorLooksFatal(_errorText) && mpvErrorLooksFatal(text)) {
    _errorText = text;
  }
}

// Playback may have begun, or the viewer paused, while the errors were collected, so everything is
// checked again before a face is shown. A text that is not fatal ends here without one.
base::Task<> PlayerScreenState::errorVerdict() {
  auto a = alive();
  if (!mounted() || _begun || _userPaused) co_return;
  if (!mpvErrorLooksFatal(_errorText) || _error) co_return;
  if (_parts->quality.switching()) co_return;
  const std::optional<StreamSession>& held = _parts->sessions.held();
  if (!isLocal() && !_lapseRestarted && !_forbiddenSeen && held) {
    // The address is copied into the probe's own parameter, so it outlives a change of the held
    // session. The screen can change during the wait too, hence the second round of checks.
    const bool refused = co_await addressRefused(held->url);
    if (!a || !mounted() || _begun || _error) co_return;
    _forbiddenSeen = refused;
  }
  if (!isLocal() && !_lapseRestarted && (_parts->sessions.lapsing() || _forbiddenSeen)) {
    // Set before the restart, so a second refusal skips both the probe and this branch and ends in
    // one of the outcomes below instead of restarting in a loop.
    _lapseRestarted = true;
    _forbiddenSeen = false;
    _parts->sessions.stopRenewing();
    if (_resumePoint > 0) _startAt = _resumePoint;
    _parts->sessions.close("link-lapsed");
    co_await start();
    co_return;
  }
  // Without the lost notice, a network error falls through to the unreachable face below.
  if (!isLocal() && _networkErrorSeen && conn().lostNotice()) {
    conn().lost();
    co_return;
  }
  std::string text;
  bool offline = false;
  if (isLocal()) {
    text = _parts->local.diskFace();
    offline = _parts->local.needsNetwork();
  } else if (_networkErrorSeen) {
    text = kUnreachableText;
    offline = true;
  } else {
    text = tr("Could not start the stream.");
  }
  if (a) setError(std::move(text), offline);
}

// A playhead still at 0 means nothing has played, and that case is left to errorVerdict().
void PlayerScreenState::onDeadEnd() {
  if (!mounted() || _error || _parts->quality.switching() || _reach.playhead <= 0) return;
  // Read before conn().lost(), so the recorded reason describes the connection as it was at the
  // dead end.
  const bool afterReconnect = conn().offline() || conn().lostNotice();
  QoeFault::record("stream_stall", "player", afterReconnect ? "dead_end_after_reconnect" : "dead_end");
  conn().lost();
}

void PlayerScreenState::resetStallGuard() {
  _softwareDecode = config().softwareDecode;
  _parts->ladder.resetStallGuard();
  _resumePoint = 0;
  _falseEnd.reset();
  _parts->library.drop();
}

// Only gathers values. The season and index come from the episode steps, so an episode changed
// since opening is the one carried over; the opening season key is the fallback.
PlayerRelaunch PlayerScreenState::relaunchFrom(std::optional<std::int64_t> atMs, bool softwareDecode, bool otherEngine,
                                               bool otherApp, bool hung) {
  PlayerRelaunch r{.atMs = atMs,
                   .softwareDecode = softwareDecode,
                   .otherEngine = otherEngine,
                   .otherApp = otherApp,
                   .hung = hung,
                   .localPath = localPath(),
                   .localRun = _parts->episodes.localRun()};
  if (const LocalEpisode* e = _parts->episodes.localEpisode()) r.localEpisodeId = e->path;
  if (otherEngine) r.localProgress = localProgress();
  if (_series) {
    const EpisodeSteps& steps = _parts->episodes;
    r.series = SeriesPlayback{_series->catalogue, steps.seasonKey().value_or(_series->seasonKey), steps.season(),
                              steps.index()};
  }
  return r;
}

// An unmounted screen counts as leaving; a mounted one without a route does not.
bool PlayerScreenState::routeLeaving() {
  if (!mounted()) return true;
  ui::ViewRoute* route = ui::ViewRoute::of(context());
  return route && !route->isActive();
}

// Hands the relaunch to whoever opened the screen, as the route's result. _relaunching lets one
// request through, so two triggers cannot pop two routes. Without atMs, the player's present
// position is used.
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
  // pop() takes the top route, so with a panel still open the panel would receive the relaunch
  // instead of the player's opener.
  nav->pop(std::any(std::move(r)));
}

void PlayerScreenState::closePlayer() {
  if (!mounted()) return;
  if (ui::NavigatorState* nav = ui::Navigator::maybeOf(context())) nav->maybePop();
}

base::Task<> PlayerScreenState::togglePlayPause() {
  // Taken before the toggle: playing now means the press is a pause. Set ahead of the wait, so a
  // verdict falling due meanwhile already respects it.
  _userPaused = _player->state().playing;
  try {
    co_await _player->playOrPause();
  } catch (...) {
    // A player shut for closing answers nothing.
  }
}

base::Task<> PlayerScreenState::retryStart() { return _parts->ladder.retryStart(); }

}  // namespace bl
