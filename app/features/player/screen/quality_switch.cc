/*
 * Moves playback from one copy of a title to another, either by a plain hand-over of the main
 * player or by a seamless switch that lets a muted standby player carry the picture and sound
 * while the main one reloads. A one-second timer measures the line, decides on steps between rungs
 * and asks for seamless switches. Both kinds of switch share one in-flight flag, and a pick made
 * meanwhile waits in a single pending slot. Tasks take an alive guard before suspending, because
 * the object can be gone when they resume.
 */
#include "features/player/screen/quality_switch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/utils/stream_names.h"
#include "features/player/data/playback_monitors.h"
#include "features/player/launch/player_launch_gate.h"
#include "platform/video/player.h"
#include "platform/video/video_output.h"

namespace bl {

namespace {

using platform::video::Player;

double jitter() {
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_real_distribution<double>(0, 1)(generator);
}

std::int64_t nowMs() { return base::clock().nowMs(); }

// Spawned and not awaited, since the callers are on their way out and don't need the answer.
void abandon(const StreamSession& session) { base::spawn(StreamApi::close(session.sessionToken, "abandoned")); }

std::string secondsText(std::int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ms) / 1000);
  return text;
}

// Polls every stepMs until done() or stop() holds or limitMs passed; true when done.
template <typename Done, typename Stop>
base::Task<bool> pollUntil(std::int64_t limitMs, std::int64_t stepMs, Done done, Stop stop) {
  // done() is tested before the deadline, so a condition met on the last poll still counts. False
  // means either stopped or timed out; callers that care must test their stop condition again.
  const std::int64_t deadline = nowMs() + limitMs;
  while (!stop()) {
    if (done()) co_return true;
    if (nowMs() >= deadline) co_return false;
    co_await base::delay(stepMs);
  }
  co_return false;
}

}  // namespace

std::string qualityActionLabel(bool automatic, const std::optional<std::string>& resolution) {
  if (automatic) return resolution ? trf("Auto · {0}", {*resolution}) : tr("Auto");
  return resolution ? *resolution : tr("Quality");
}

QualitySwitch::QualitySwitch(QualityHost& host) : _host(host) {}

QualitySwitch::~QualitySwitch() { stop(); }

void QualitySwitch::stop() {
  _abrTimer.cancel();
  if (_standbyOutput) _standbyOutput->dispose();
  if (_standby) _standby->dispose();
}

// Null when the index is outside the list, for example -1. The pointer leads into the host's list,
// so copy what is needed before suspending if the list may change.
const StreamOption* QualitySwitch::current() const {
  const auto& options = _host.options();
  const int index = _host.optionIndex();
  if (index < 0 || index >= static_cast<int>(options.size())) return nullptr;
  return &options[static_cast<std::size_t>(index)];
}

// The viewer's pick ---------------------------------------------------------

base::Task<> QualitySwitch::switchQuality(int index) {
  _stepUp.lock();
  if (index == _host.optionIndex() || index < 0 || index >= static_cast<int>(_host.options().size())) co_return;
  if (_inFlight) {
    // One slot, so the last pick wins: tapping 1 and then 2 during a switch leaves 2 to run.
    _pending = index;
    co_return;
  }
  _inFlight = true;
  auto alive = _alive.guard();
  // A catch block cannot co_await, so the exception is kept until the flag is released and the
  // waiting pick has run, then thrown on.
  std::exception_ptr failure;
  try {
    co_await switchGuarded(index);
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive) {
    _inFlight = false;
    auto next = std::exchange(_pending, std::nullopt);
    if (next && _host.mounted() && *next != _host.optionIndex()) co_await switchQuality(*next);
  }
  if (failure) std::rethrow_exception(failure);
}

base::Task<> QualitySwitch::switchGuarded(int index) {
  // A copy, because the host's list may change while the claim is awaited.
  const StreamOption option = _host.options()[static_cast<std::size_t>(index)];
  auto alive = _alive.guard();
  std::optional<StreamSession> session;
  std::optional<std::string> refusal;
  try {
    session = co_await claimForSwitch(option);
  } catch (const ApiException& e) {
    refusal = e.faultClass();
  } catch (...) {
  }
  if (!alive) {
    // The screen went while the claim ran: nobody will use this session.
    if (session) abandon(*session);
    co_return;
  }
  if (!session) {
    if (refusal) _host.recordFault("stream_claim_refused", refusal);
    tellSwitchFailed();
    co_return;
  }
  // The object can outlive its mounted screen, so this is a separate test from the alive guard,
  // and the claimed session is closed here too.
  if (!_host.mounted()) {
    abandon(*session);
    co_return;
  }
  StreamOption chosen = option;
  StreamSession claimed = *session;
  // No start point is passed here; the seamless switch passes the position at which the main
  // player must join the standby.
  co_await _host.handOver(index, std::move(chosen), std::move(claimed), std::nullopt);
}

base::Task<> QualitySwitch::switchQualityTo(const StreamOption& option) {
  _automatic = false;
  // The option is matched by file key and turned into an index of the host's own list. An option
  // that is no longer listed starts no switch.
  const std::string key = option.fileKey();
  const auto& options = _host.options();
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i].fileKey() == key) {
      co_await switchQuality(static_cast<int>(i));
      co_return;
    }
  }
}

base::Task<StreamSession> QualitySwitch::claimForSwitch(const StreamOption& option) {
  const StreamFile file{.channelId = option.channelId,
                        .contentId = _host.contentId(),
                        .messageId = option.messageId,
                        .sizeBytes = option.sizeBytes,
                        .title = _host.title()};
  // Holds the first refusal, because the delay and the second claim have to be awaited outside the
  // catch block. There is one retry at most: a second refusal goes to the caller, as does a first
  // one for which claimRetryDelay gives no wait.
  std::exception_ptr refused;
  std::optional<std::int64_t> wait;
  try {
    StreamFile first = file;
    co_return co_await StreamApi::claim(std::move(first));
  } catch (const ApiException& e) {
    std::optional<std::int64_t> retryAfterMs;
    // Seconds to milliseconds: a retry-after of 2 becomes 2000.
    if (e.retryAfter()) retryAfterMs = *e.retryAfter() * 1000;
    wait = claimRetryDelay(e.status(), retryAfterMs, jitter());
    refused = std::current_exception();
  }
  if (!wait) std::rethrow_exception(refused);
  co_await base::delay(*wait);
  StreamFile again = file;
  co_return co_await StreamApi::claim(std::move(again));
}

void QualitySwitch::tellSwitchFailed() {
  if (!_host.mounted()) return;
  const auto* option = current();
  auto resolution = option ? option->resolution() : std::nullopt;
  _host.snack(
      AppSnackKind::error, tr("Couldn't switch quality"),
      resolution ? trf("Still playing the {0} copy.", {*resolution}) : tr("Still playing the copy you were on."));
}

base::Task<> QualitySwitch::pickQuality() {
  auto alive = _alive.guard();
  QualityPanelArgs args{
      .current = _host.optionIndex(), .autoOffered = autoOffered(), .autoLabel = _autoLabel, .automatic = _automatic};
  auto pick = co_await _host.showQualityPanel(std::move(args));
  if (!alive || !pick) co_return;
  if (pick->automatic) {
    // Turning automatic on starts no switch by itself; a later tick of the loop decides whether to
    // move.
    _automatic = true;
    _host.changed();
  } else if (pick->option) {
    // Cleared before the switch is awaited, so that the adaptive loop doesn't step away from the
    // viewer's choice.
    _automatic = false;
    _host.changed();
    co_await switchQuality(*pick->option);
  } else if (pick->problem) {
    // Thanks only for a report that went out (or waits in the queue).
    if (_host.reportProblem(*pick->problem) && _host.mounted()) {
      _host.snack(AppSnackKind::success, tr("Reported"), tr("Thank you — the file it happened on went with it."));
    }
  }
}

// The adaptive loop ---------------------------------------------------------

bool QualitySwitch::autoOffered() const { return _host.adaptive() && !_host.isLocal() && _host.options().size() >= 2; }

void QualitySwitch::armAbr() {
  // An active timer returns here, so repeated calls keep the running loop and its measurements.
  if (!autoOffered() || _abrTimer.active() || !_host.mounted()) return;
  _loop = std::make_unique<AbrLoop>();
  // Both clocks start at now, which makes the first tick measure about one second and the time
  // since the last switch start from zero.
  _loop->lastTick = _loop->lastSwitch = nowMs();
  _abrTimer = base::Timer::periodic(1000, [this] { base::spawn(abrTick()); });
}

std::vector<Rung> QualitySwitch::abrRungs(const StreamOption& option) const {
  const auto source = [](const StreamOption& o) {
    return RungSource{.fileKey = o.fileKey(),
                      .sizeBytes = o.sizeBytes,
                      .durationMs = o.durationMs,
                      .height = resolutionHeight(o.resolution()),
                      .languages = o.languages};
  };
  std::vector<RungSource> sources;
  for (const auto& o : _host.options()) sources.push_back(source(o));
  return sameTimelineRungs(sources, source(option));
}

base::Task<> QualitySwitch::abrTick() {
  if (!_host.mounted()) {
    _abrTimer.cancel();
    co_return;
  }
  AbrLoop& loop = *_loop;
  const std::int64_t now = nowMs();
  // The measured time since the last tick, since timers can run late. The clock moves on before
  // the early returns below, so after ten skipped seconds the next tick still counts about 1 s,
  // not 11.
  const double tick = static_cast<double>(now - loop.lastTick) / 1000;
  loop.lastTick = now;
  const StreamOption* option = current();
  // The timer fires every second even if the speed read of an earlier tick is still waiting; the
  // busy flag keeps two ticks from measuring at once.
  if (loop.busy || !option) co_return;
  if (_inFlight || _host.handingOff() || _switching || _host.errorShown() || !_host.session()) co_return;
  const auto rungs = abrRungs(*option);
  const std::string key = option->fileKey();
  const auto at = std::find_if(rungs.begin(), rungs.end(), [&](const Rung& r) { return r.fileKey == key; });
  // With fewer than two rungs, or the playing file not among them, there is nothing to step
  // between, and the old readout is taken down.
  if (rungs.size() < 2 || at == rungs.end()) {
    if (_autoLabel) {
      _autoLabel.reset();
      _host.changed();
    }
    co_return;
  }
  const int currentRung = static_cast<int>(at - rungs.begin());
  auto& player = _host.player();
  const auto& state = player.state();
  // The buffer is an absolute place in the file, not a length: position 60'000 and buffer 72'500
  // give 12.5 s ahead.
  const std::int64_t aheadMs = state.buffer - state.position;
  const double ahead = aheadMs < 1 ? 0 : static_cast<double>(aheadMs) / 1000;
  if (state.playing && state.buffering) {
    // Set on the first stalled tick and then left alone, so the stall is measured from its
    // beginning.
    if (!loop.stalledSince) loop.stalledSince = now;
  } else {
    loop.stalledSince.reset();
  }
  if (state.playing && !state.buffering) loop.played += tick;

  auto alive = _alive.guard();
  // With 50 s or more ahead no sample is taken, and the estimate rests on the earlier ones.
  if (ahead < 50) {
    loop.busy = true;
    auto text = co_await MpvRead::read(player, "cache-speed");
    // The loop state belongs to this object, so the guard must be tested before busy is cleared.
    if (!alive) co_return;
    loop.busy = false;
    if (auto rate = text ? parseCacheSpeed(*text) : std::nullopt) loop.estimator.add(*rate, tick);
  }
  if (!_host.mounted()) co_return;

  showReadout(rungs[static_cast<std::size_t>(currentRung)]);

  // The readout above is kept up to date for a manual pick too; from here on the tick may change
  // the quality. The player's state is read afresh because the speed read may have suspended.
  if (!_automatic || _host.viewerPaused() || !_host.player().state().playing) co_return;
  AbrState abr{.rungs = rungs,
               .current = currentRung,
               .bufferAheadSeconds = ahead,
               .stalledSeconds = loop.stalledSince ? static_cast<double>(now - *loop.stalledSince) / 1000 : 0,
               .playedSeconds = loop.played,
               .sinceSwitchSeconds = static_cast<double>(now - loop.lastSwitch) / 1000,
               .lastMoveDown = loop.lastDown,
               .upHoldSeconds = loop.upHold,
               .estimator = loop.estimator,
               .ceiling = _penalty.ceiling(rungs, currentRung, now)};
  // The hold is worked out from the old value in abr and then put back into it, so decide() sees
  // this tick's hold rather than the last one's.
  loop.upHold = nextUpHold(abr, tick);
  abr.upHoldSeconds = loop.upHold;
  const AbrDecision decision = decide(abr);
  if (decision.move == AbrMove::stay || !decision.target) co_return;
  co_await stepTo(rungs, decision, currentRung, now);
}

void QualitySwitch::showReadout(const Rung& rung) {
  std::optional<std::string> label;
  const auto add = [&label](const std::string& part) { label = label ? *label + " · " + part : part; };
  if (rung.height) add(std::to_string(*rung.height) + "p");
  // The rate appears once the estimator has a weight of 2 s. Times 8 over 1000 turns bytes into
  // kilobits: 1'250'000 reads as 10000 kbps.
  if (_loop->estimator.weightSeconds >= 2)
    add(std::to_string(std::llround(_loop->estimator.fast() * 8 / 1000)) + " kbps");
  // The host is told just when the text differs, not on each tick.
  if (label != _autoLabel) {
    _autoLabel = label;
    _host.changed();
  }
}

base::Task<> QualitySwitch::stepTo(const std::vector<Rung>& rungs, const AbrDecision& decision, int currentRung,
                                   std::int64_t now) {
  // Rung numbers and option numbers are different lists, so the target is carried over by its file
  // key.
  const std::string targetKey = rungs[static_cast<std::size_t>(*decision.target)].fileKey;
  const std::string currentKey = rungs[static_cast<std::size_t>(currentRung)].fileKey;
  const auto& options = _host.options();
  const auto found =
      std::find_if(options.begin(), options.end(), [&](const StreamOption& o) { return o.fileKey() == targetKey; });
  if (found == options.end()) co_return;
  const int index = static_cast<int>(found - options.begin());
  AbrLoop& loop = *_loop;
  const bool down = decision.move == AbrMove::down;
  // Stepping straight back down from a rung just reached: that rung did not hold.
  if (down && loop.lastUp && loop.lastUp->second == currentKey && now - loop.lastUp->first < 45'000) {
    _penalty.strike(currentKey, now);
  }
  // Noted before the attempt, so a switch that fails also restarts the time since the last switch
  // and the upward hold.
  loop.lastSwitch = now;
  loop.lastDown = down;
  loop.upHold = 0;
  auto alive = _alive.guard();
  const bool switched = co_await seamlessSwitch(index);
  // A failed step down earns no strike; a failed step up strikes the rung it could not reach.
  if (!alive || down) co_return;
  if (switched) {
    _loop->lastUp = std::make_pair(now, targetKey);
  } else {
    _penalty.strike(targetKey, now);
  }
}

// The seamless switch -------------------------------------------------------

base::Task<bool> QualitySwitch::seamlessSwitch(int index) {
  if (_inFlight || index == _host.optionIndex() || index < 0 || index >= static_cast<int>(_host.options().size())) {
    co_return false;
  }
  _inFlight = true;
  const StreamOption option = _host.options()[static_cast<std::size_t>(index)];
  auto alive = _alive.guard();
  std::optional<StreamSession> session;
  try {
    session = co_await claimForSwitch(option);
  } catch (...) {
  }
  // With the object gone, no member may be touched, not even to end the switch; just the session
  // is closed.
  if (!alive) {
    if (session) abandon(*session);
    co_return false;
  }
  if (!session || !_host.mounted()) {
    if (session) abandon(*session);
    endSwitch();
    co_return false;
  }
  // Passed by reference so that the session's owner is known here even when the run ends by an
  // exception.
  bool handedOver = false;
  bool switched = false;
  std::exception_ptr failure;
  try {
    StreamSession claimed = *session;
    switched = co_await seamlessRun(index, option, std::move(claimed), alive, handedOver);
  } catch (...) {
    failure = std::current_exception();
  }
  // Before the hand-over the session is still ours to close; afterwards it is the main player's.
  if (!handedOver) abandon(*session);
  if (!alive) co_return false;
  // Comes before the rethrow, as otherwise the in-flight flag would stay set and later switches
  // would be turned away or left waiting.
  endSwitch();
  if (failure) std::rethrow_exception(failure);
  co_return switched;
}

base::Task<bool> QualitySwitch::seamlessRun(int index, const StreamOption& option, StreamSession session,
                                            base::AliveGuard alive, bool& handedOver) {
  _standby = std::make_unique<Player>(platform::video::PlayerConfiguration{.bufferSize = kStandbyBuffer});
  _standbyOutput = _host.makeStandbyOutput(*_standby);
  Player& standby = *_standby;
  Player& main = _host.player();
  try {
    co_await standby.setVolume(0);
    co_await standby.setProperty("sid", "no");
  } catch (...) {
  }
  if (!alive) co_return false;
  const bool mainMoving = main.state().playing && !main.state().buffering;
  // A moving main player goes on while the standby loads, so the standby opens 4 s further on:
  // 60'000 becomes 64'000. A paused or buffering one is met where it stands.
  const std::int64_t target = _host.playheadNow() + (mainMoving ? 4000 : 0);
  platform::video::OpenOptions from{.start = target, .play = false};
  co_await standby.open(session.url, from);
  if (!alive) co_return false;

  const auto gone = [this, alive] { return !alive || !_host.mounted(); };
  const auto standbyReady = [&standby, target] {
    const auto& s = standby.state();
    // The buffer is an absolute position as well: for a target of 64'000 it has to reach 67'000.
    return s.duration > 0 && !s.buffering && s.buffer >= target + 3000;
  };
  if (!co_await pollUntil(25'000, 150, standbyReady, gone)) co_return false;
  if (main.state().playing && !main.state().buffering) {
    // The main player plays up to the place where the standby waits. A pause ends the wait too,
    // and a timeout is not a failure, because the seek below closes a difference of more than 150
    // ms.
    const auto reached = [&main, target] { return main.state().position >= target - 50 || !main.state().playing; };
    co_await pollUntil(8000, 16, reached, gone);
    if (gone()) co_return false;
  }

  const std::int64_t playhead = _host.playheadNow();
  if (std::llabs(standby.state().position - playhead) > 150) co_await PlayerLifetime::seekSafely(standby, playhead);
  if (gone()) co_return false;
  // Read before the main player is muted, since this value goes to the standby now and back to the
  // main player at the end.
  const double volume = main.state().volume;
  const bool mainPlayed = main.state().playing;
  try {
    if (mainPlayed) co_await standby.play();
  } catch (...) {
  }
  if (gone()) co_return false;
  _switching = true;
  _host.changed();
  try {
    // The standby becomes audible before the main player is muted, so the sound overlaps briefly
    // instead of dropping out.
    co_await standby.setVolume(volume);
  } catch (...) {
  }
  if (gone()) co_return false;
  co_await PlayerLifetime::runSafely([&main]() { return main.setVolume(0); });
  co_await PlayerLifetime::runSafely([&main]() { return main.pause(); });
  if (gone()) co_return false;

  _handBackFailure = false;
  const std::int64_t point = standby.state().position + 80;
  // Set before the hand-over is awaited, so an exception inside it doesn't make the caller close a
  // session the main player may already use.
  handedOver = true;
  ReloadWatch reload;
  // Armed ahead of the hand-over so that the buffering signals of the new file are not missed.
  reload.arm(main);
  StreamOption chosen = option;
  StreamSession handed = session;
  co_await _host.handOver(index, std::move(chosen), std::move(handed), point);
  if (!alive) co_return false;
  const HandBack result = co_await handBack(index, option, session, point, mainPlayed, volume, reload, alive);
  if (result != HandBack::done || !alive) co_return false;
  co_await PlayerLifetime::runSafely([&main, volume]() { return main.setVolume(volume); });
  co_return true;
}

// A pause by the viewer, a waiting pick or a change of file ends the hand-back loop. Leaving the
// loop this way counts as done, so the switch can be wound up.
bool QualitySwitch::handBackGoing(const std::string& fileKey) const {
  const auto* option = current();
  return _host.mounted() && !_host.viewerPaused() && !_pending && option && option->fileKey() == fileKey;
}

base::Task<QualitySwitch::HandBack> QualitySwitch::handBack(int index, const StreamOption& option,
                                                            StreamSession session, std::int64_t point, bool wasPlaying,
                                                            double volume, ReloadWatch& reload,
                                                            base::AliveGuard alive) {
  Player& main = _host.player();
  Player& standby = *_standby;
  const std::string key = option.fileKey();
  std::int64_t started = nowMs();
  int reopens = 0;
  std::optional<std::int64_t> first;
  // How far past the standby a catch-up seek aims, because the standby plays on while the main
  // player seeks.
  std::int64_t lead = 250;
  int catchUps = 0;
  const auto going = [this, alive, &key] { return alive && handBackGoing(key); };
  while (going()) {
    // Until the new file has loaded, the main player's state is the old file's.
    const auto& m = main.state();
    const bool fresh = reload.loaded;
    // Positive when the main player is behind the standby, negative when it is ahead.
    const std::int64_t gap = standby.state().position - m.position;
    if (fresh && !first && m.position > 0) first = m.position;
    const bool live = fresh && handBackLive(m.playing, m.buffering, first, m.position, point);
    const bool inStep = fresh && m.playing && !m.buffering && std::llabs(gap) <= 60;
    const std::int64_t behind = live && gap >= 1 ? gap : 0;
    const bool past = fresh && m.position > point;
    const auto step = handBackStep(catchUps, behind, inStep, past, _handBackFailure, reopens, nowMs() - started);
    if (step == HandBackStep::finish) break;
    if (step == HandBackStep::catchUp) {
      const std::function<bool()> stopped = [&going] { return !going(); };
      if (!co_await catchUp(standby.state().position + lead, stopped) || !alive) co_return HandBack::lost;
      const std::int64_t lag = std::max<std::int64_t>(0, standby.state().position - main.state().position);
      // The next jump aims further by what this one missed plus 50 ms: a lag of 400 turns 250 into
      // 700, with 2500 as the ceiling.
      lead = std::min<std::int64_t>(lead + lag + 50, 2500);
      ++catchUps;
      continue;
    }
    if (step == HandBackStep::reopen) {
      _host.recordFault("stream_stall", "hand_back_reopen");
      _handBackFailure = false;
      // The standby has played on since the first hand-over, so the joining point is taken again.
      // The watch is armed anew as well, or the old load would pass for the new one.
      point = standby.state().position + 80;
      reload.arm(main);
      StreamOption chosen = option;
      StreamSession handed = session;
      co_await _host.handOver(index, std::move(chosen), std::move(handed), point);
      if (!alive) co_return HandBack::lost;
      started = nowMs();
      ++reopens;
      // These describe one load of the file and start over with it, while reopens keeps counting
      // so that handBackStep can weigh the attempts so far.
      first.reset();
      lead = 250;
      catchUps = 0;
      continue;
    }
    if (step == HandBackStep::giveUp) {
      _host.recordFault("stream_stall", "hand_back_giveup");
      // The standby's position is the place the viewer has really reached; the main player may be
      // elsewhere.
      _host.setStartPosition(standby.state().position);
      // Paused before its volume comes back, so the main player is not heard beside the standby.
      co_await PlayerLifetime::runSafely([&main]() { return main.pause(); });
      if (!alive) co_return HandBack::lost;
      co_await PlayerLifetime::runSafely([&main, volume]() { return main.setVolume(volume); });
      if (!alive || !_host.mounted()) co_return HandBack::lost;
      _host.showError(tr("Could not reach the server. Check the connection and try again."), true);
      co_return HandBack::gaveUp;
    }
    // wait: a main player a little ahead of the standby pauses for the difference.
    if (fresh && m.playing && !m.buffering && gap < 0 && gap > -3000) {
      co_await PlayerLifetime::runSafely([&main]() { return main.pause(); });
      // With a gap of -400 the main player stays paused for 400 ms while the standby draws level.
      co_await base::delay(-gap);
      if (!alive) co_return HandBack::lost;
      if (wasPlaying && !_host.viewerPaused()) co_await PlayerLifetime::runSafely([&main]() { return main.play(); });
      if (!alive) co_return HandBack::lost;
    }
    co_await base::delay(16);
  }
  co_return alive ? HandBack::done : HandBack::lost;
}

base::Task<bool> QualitySwitch::catchUp(std::int64_t jump, std::function<bool()> stopped) {
  Player& main = _host.player();
  // An exact seek lands on the asked time instead of a nearby keyframe; the time is given in
  // seconds, so 12'345 ms is sent as 12.345.
  std::vector<std::string> seek = {"seek", secondsText(jump), "absolute+exact"};
  bool present = true;
  try {
    present = co_await PlayerLifetime::runSafely([&main, &seek]() { return main.command(seek); });
  } catch (...) {
  }
  if (!present) co_return false;
  const auto passed = [&main, jump] {
    const auto& s = main.state();
    return s.playing && !s.buffering && s.position > jump + 40;
  };
  // The result is not used: after a timeout the caller still measures the remaining lag and
  // decides on the next step. False from this method is kept for a player that runSafely reports
  // as gone.
  co_await pollUntil(3000, 16, passed, stopped);
  co_return true;
}

void QualitySwitch::ReloadWatch::arm(Player& player) {
  // A player that is already buffering may not signal the start again, so its present state is
  // taken as the start. Loaded then needs the end of buffering, which keeps the old file's state
  // from being read as the new one's. The handler holds this, so the watch must stay where it is
  // while connected.
  loading = player.state().buffering;
  loaded = false;
  sub = player.stream.buffering.connect([this](bool buffering) {
    if (buffering) {
      loading = true;
    } else if (loading) {
      loaded = true;
    }
  });
}

void QualitySwitch::endSwitch() {
  if (_switching) {
    _switching = false;
    if (_host.mounted()) _host.changed();
  }
  // Disposing never blocks; libmpv is released off the loop.
  if (auto output = std::move(_standbyOutput)) output->dispose();
  if (auto standby = std::move(_standby)) standby->dispose();
  // Cleared before the waiting pick starts; otherwise switchQuality would put that pick back into
  // the slot and return.
  _inFlight = false;
  auto next = std::exchange(_pending, std::nullopt);
  if (next && _host.mounted() && *next != _host.optionIndex()) base::spawn(switchQuality(*next));
}

}  // namespace bl
