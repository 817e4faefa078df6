// The stream session in use: its renewal shortly before it expires (with
// growing waits while the service does not answer), its close with a reason,
// and the hand-over to a session claimed for another option.
#include "base/async/clock.h"
#include "features/player/data/adaptive_bitrate.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/player/screen/screen_parts.h"
#include "features/player/screen/screen_state.h"

namespace bl {

namespace {

bool sameToken(const std::optional<StreamSession>& held, const StreamSession& s) {
  return held && held->sessionToken == s.sessionToken;
}

}  // namespace

void PlayerScreenState::scheduleRenew(const StreamSession& session, bool now) {
  _renewTimer.cancel();
  _renewTimer = base::Timer::once(now ? 0 : session.renewInMs(), [this, session, a = alive()] {
    if (a) base::spawn(renewAttempt(session));
  });
}

base::Task<> PlayerScreenState::renewAttempt(StreamSession session) {
  auto a = alive();
  auto renewing = StreamApi::renew(session.sessionToken);
  std::optional<StreamSession> renewed = co_await renewing;
  if (!a || !mounted() || !sameToken(_session, session)) co_return;
  if (!renewed || renewed->url.empty()) {
    _renewFailures += 1;
    _renewTimer.cancel();
    _renewTimer = base::Timer::once(renewRetryDelay(_renewFailures), [this, session, a] {
      if (a && mounted() && sameToken(_session, session)) scheduleRenew(session, true);
    });
    co_return;
  }
  _renewFailures = 0;
  platform::video::Player& p = *_player;
  const std::int64_t at = p.state().position;
  const bool playing = p.state().playing;
  const platform::video::AudioTrack audio = p.state().track.audio;
  const platform::video::SubtitleTrack subtitle = p.state().track.subtitle;
  const std::string url = renewed->url;
  // Tracks and the seek back wait until libmpv has the new file.
  base::Task<bool> tracks = nextFileTracks();
  // The new address opens where the old one was; the seek below confirms it once the file is in.
  const platform::video::OpenOptions open{.start = at, .play = playing};
  auto reopening = PlayerLifetime::runSafely([&p, url, open] { return p.open(url, open); });
  bool reopened = false;
  try {
    reopened = co_await reopening;
  } catch (...) {
  }
  if (!reopened || !a || !mounted() || !sameToken(_session, session)) co_return;
  _resumePoint = at;
  // The new address is the one playing now: the session in use is the renewed one, whatever the
  // restoring steps below manage.
  setState([&] { _session = *renewed; });
  scheduleRenew(*renewed);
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
  base::spawn(warmSubtitles());
  if (_rate != 1) {
    const double rate = _rate;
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

void PlayerScreenState::renewIfLapsing() {
  if (!mounted() || !_session || _session->url.empty()) return;
  if (!streamLinkLapsing(_session->expiresAtMs, base::Clock::instance().wallMs())) return;
  _renewFailures = 0;
  scheduleRenew(*_session, true);
}

void PlayerScreenState::closeSession(const std::string& reason) {
  if (!_session || _session->sessionToken.empty()) return;
  base::spawn(StreamApi::close(_session->sessionToken, reason));
  _session.reset();
}

base::Task<> PlayerScreenState::handOver(std::size_t index, StreamOption option, StreamSession session,
                                         std::optional<std::int64_t> atMs) {
  recordProgress();
  resetStallGuard();
  _renewTimer.cancel();
  _startAt = atMs.value_or(_player->state().position);
  if (_session && !_session->sessionToken.empty() && _session->sessionToken != session.sessionToken) {
    base::spawn(StreamApi::close(_session->sessionToken, "quality-switch"));
  }
  _handedSession = session;
  setState([&] {
    _optionIndex = index;
    _session.reset();
    _error.reset();
    _errorOffline = false;
    _aspect.reset();
    if (option.variantKey && option.variantKey != _seasonKey) {
      auto list = _seasonEpisodes.find(*option.variantKey);
      if (list != _seasonEpisodes.end()) {
        _seasonKey = *option.variantKey;
        _episodes = list->second;
        for (std::size_t i = 0; i < _episodes.size(); ++i) {
          if (_episodes[i].channelId == option.channelId && _episodes[i].messageId == option.messageId) {
            _episodeIndex = i;
          }
        }
      }
    }
  });
  co_await start();
}

base::Task<> PlayerScreenState::switchQualityTo(const StreamOption& option) {
  return _parts->quality.switchQualityTo(option);
}

}  // namespace bl
