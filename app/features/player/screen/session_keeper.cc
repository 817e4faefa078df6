#include "features/player/screen/session_keeper.h"

#include "features/player/data/adaptive_bitrate.h"
#include "features/player/launch/player_launch_gate.h"
#include "platform/video/player.h"

namespace bl {

base::Task<StreamSession> SessionKeeper::claim(StreamFile file) {
  if (_handed) co_return *std::exchange(_handed, std::nullopt);
  auto claiming = StreamApi::claim(std::move(file));
  co_return co_await claiming;
}

void SessionKeeper::hold(StreamSession session) { _held = std::move(session); }

bool SessionKeeper::lapsing() const {
  return _held && streamLinkLapsing(_held->expiresAtMs, base::Clock::instance().wallMs());
}

bool SessionKeeper::stillHeld(const StreamSession& session) const {
  return _host.mounted() && _held && _held->sessionToken == session.sessionToken;
}

void SessionKeeper::scheduleRenew(const StreamSession& session, bool now) {
  _renewTimer.cancel();
  _renewTimer = base::Timer::once(now ? 0 : session.renewInMs(), [this, session, a = _alive.guard()] {
    if (a) base::spawn(renewAttempt(session));
  });
}

base::Task<> SessionKeeper::renewAttempt(StreamSession session) {
  auto a = _alive.guard();
  auto renewing = StreamApi::renew(session.sessionToken);
  std::optional<StreamSession> renewed = co_await renewing;
  if (!a || !stillHeld(session)) co_return;
  if (!renewed || renewed->url.empty()) {
    _renewFailures += 1;
    _renewTimer.cancel();
    _renewTimer = base::Timer::once(renewRetryDelay(_renewFailures), [this, session, a] {
      if (a && stillHeld(session)) scheduleRenew(session, true);
    });
    co_return;
  }
  _renewFailures = 0;
  co_await reopenOn(*renewed, session);
}

// The renewed address opens where the old one was, with the same tracks and rate.
base::Task<> SessionKeeper::reopenOn(StreamSession renewed, StreamSession was) {
  auto a = _alive.guard();
  platform::video::Player& p = _host.player();
  const std::int64_t at = p.state().position;
  const bool playing = p.state().playing;
  const platform::video::AudioTrack audio = p.state().track.audio;
  const platform::video::SubtitleTrack subtitle = p.state().track.subtitle;
  const std::string url = renewed.url;
  // Tracks and the seek back wait until libmpv has the new file.
  base::Task<bool> tracks = _host.nextFileTracks();
  // The seek below confirms the place once the file is in.
  const platform::video::OpenOptions open{.start = at, .play = playing};
  auto reopening = PlayerLifetime::runSafely([&p, url, open] { return p.open(url, open); });
  bool reopened = false;
  try {
    reopened = co_await reopening;
  } catch (...) {
  }
  if (!reopened || !a || !stillHeld(was)) co_return;
  _host.setResumePoint(at);
  // The new address is the one playing now: the session in use is the renewed one, whatever the
  // restoring steps below manage.
  _held = renewed;
  _host.changed();
  scheduleRenew(renewed);
  co_await tracks;
  if (!a) co_return;
  try {
    auto pickAudio = PlayerLifetime::runSafely([&p, audio] { return p.setAudioTrack(audio); });
    co_await pickAudio;
    if (!a) co_return;
    auto pickSubtitle = PlayerLifetime::runSafely([&p, subtitle] { return p.setSubtitleTrack(subtitle); });
    co_await pickSubtitle;
  } catch (...) {
    // A track the new file lacks stays unselected.
  }
  if (!a) co_return;
  _host.warmSubtitles();
  if (const double rate = _host.playbackRate(); rate != 1) {
    try {
      auto setting = PlayerLifetime::runSafely([&p, rate] { return p.setRate(rate); });
      co_await setting;
    } catch (...) {
    }
    if (!a) co_return;
  }
  try {
    co_await PlayerLifetime::seekSafely(p, at);
  } catch (...) {
    // The file opened at its place already; the seek only confirms it.
  }
}

void SessionKeeper::renewIfLapsing() {
  if (!_host.mounted() || !_held || _held->url.empty()) return;
  if (!lapsing()) return;
  _renewFailures = 0;
  scheduleRenew(*_held, true);
}

void SessionKeeper::close(const std::string& reason) {
  if (!_held || _held->sessionToken.empty()) return;
  base::spawn(StreamApi::close(_held->sessionToken, reason));
  _held.reset();
}

void SessionKeeper::handOver(StreamSession session) {
  _renewTimer.cancel();
  if (_held && !_held->sessionToken.empty() && _held->sessionToken != session.sessionToken) {
    base::spawn(StreamApi::close(_held->sessionToken, "quality-switch"));
  }
  _held.reset();
  _handed = std::move(session);
}

}  // namespace bl
