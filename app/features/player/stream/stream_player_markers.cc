// Skip markers on the stream player screen: the Skip Intro and Next Episode
// buttons follow the position, a confident intro (and, for a series, credits
// with more after them) is skipped once with an undo notice, the finish point
// counts the title as finished, and the auto-next prompt is raised once.
#include <cmath>

#include "core/i18n/tr.h"
#include "features/player/stream/stream_player_state.h"

namespace bl {

std::int64_t StreamPlayerScreenState::offsetMs() const {
  const std::optional<HlsPlayback>& p = args().playback;
  return p ? std::llround(p->timelineOffset * 1000) : 0;
}

base::Task<> StreamPlayerScreenState::loadMarkers() {
  const StreamPlayerArgs& in = args();
  if (!in.contentId || !in.playback || !in.playback->channelId || !in.playback->messageId) co_return;
  auto a = _alive.guard();
  const std::int64_t channel = *in.playback->channelId, content = *in.contentId, message = *in.playback->messageId;
  std::optional<std::string> seasonKey;
  if (in.series) seasonKey = in.series->seasonKey;
  auto asking = askStreamMarkersUntilReady(
      [channel, content, message, seasonKey] { return fetchStreamMarkers(channel, content, message, seasonKey); },
      [this, a] { return a && mounted() && !_leaving; });
  std::optional<StreamMarkers> markers;
  try {
    markers = co_await asking;
  } catch (...) {
  }
  if (!markers || !a || !mounted() || _leaving) co_return;
  setState([&] { _markers = markers->shifted(offsetMs()); });
  markerTick(_video ? _video->position() : 0);
}

void StreamPlayerScreenState::markerTick(std::int64_t at) {
  _reach.observe(at);
  if (!_video || _leaving || !mounted()) return;
  if (_seekTarget) {
    // The engine has not arrived at a marker seek's target yet.
    if (++_seekTicks >= 5) {
      _seekTarget.reset();
    } else if (at < *_seekTarget - 2'000) {
      return;
    }
  }
  const std::int64_t duration = _video->duration();
  const bool next =
      hasNext() && (_markers ? _markers->nextButtonVisible(at, duration) : nextButtonFallback(at, duration));
  if (next != _showNextEpisode) setState([&] { _showNextEpisode = next; });
  if (!_markers || !_markers->fits(duration)) return;
  const StreamMarkers& m = *_markers;
  const bool intro = m.skipIntroTarget(at).has_value();
  if (intro != _showSkipIntro) setState([&] { _showSkipIntro = intro; });
  // In a party the party decides: no automatic skip, hand-off or prompt.
  if (!_video->playing() || partyJoined()) return;
  if (!_introSkipped) {
    if (std::optional<std::int64_t> target = m.autoSkipIntroTarget(at, args().autoSkipIntro)) {
      _introSkipped = true;
      jumpFor(tr("Intro skipped"), tr("Watch intro"), m.intro->startAt, *target);
      return;
    }
  }
  if (!args().series) return;
  if (!_creditsSkipped) {
    const std::optional<CreditsSpan> credits = m.skippableCredits();
    if (credits && at >= credits->start && at < credits->end - 2'000) {
      _creditsSkipped = true;
      jumpFor(tr("Credits skipped — there is more"), tr("Watch credits"), credits->start, credits->end);
      return;
    }
  }
  if (!_finishSeen) {
    const std::optional<std::int64_t> finish = m.finishPoint(duration);
    // A seek past the credits does not count as having watched to them.
    if (!finish || at < *finish || at >= duration - 1'000 || _reach.furthest < *finish - 5'000) return;
    _finishSeen = true;
    if (args().onProgress) args().onProgress(duration, duration);
  }
  if (!hasNext() || _creditsChosen || _autoNext) return;
  if (_sleep && _sleep->choice == SleepTimerChoice::endOfItem) return;
  setState([&] { _autoNext = true; });
}

void StreamPlayerScreenState::jumpFor(std::string message, std::string action, std::int64_t backTo,
                                      std::int64_t target) {
  seekTo(target);
  _skipNoticeTimer.cancel();
  setState([&] {
    _showSkipIntro = false;
    _skipNotice = SkipNoticeState{.backTo = backTo, .message = std::move(message), .action = std::move(action)};
  });
  _skipNoticeTimer = base::Timer::once(6'000, [this] {
    if (mounted()) setState([&] { _skipNotice.reset(); });
  });
}

void StreamPlayerScreenState::seekTo(std::int64_t target) {
  if (!_video) return;
  noteSeek(target);
  // Skips and their undo seek through here: a skip ahead carries the played reach over its stretch.
  _reach.skippedTo(target);
  engineCall(_video->seekSafely(target));
  if (args().onSeek) args().onSeek(target);
}

void StreamPlayerScreenState::noteSeek(std::int64_t target) {
  _seekTarget = target;
  _seekTicks = 0;
  _reach.seekedTo(target);
  _position = target;
  _positionAtMs = base::clock().nowMs();
  paintCues();
}

void StreamPlayerScreenState::undoSkip() {
  _skipNoticeTimer.cancel();
  if (!_skipNotice) return;
  const std::int64_t back = _skipNotice->backTo;
  setState([&] { _skipNotice.reset(); });
  seekTo(back);
}

void StreamPlayerScreenState::skipIntroNow() {
  if (!_video || !_markers) return;
  const std::optional<std::int64_t> target = _markers->skipIntroTarget(_video->position());
  if (!target) return;
  _introSkipped = true;
  setState([&] { _showSkipIntro = false; });
  seekTo(*target);
  if (_party.viewerSeeked) _party.viewerSeeked(*target, "skip_intro");
}

std::optional<SeasonVariantView> StreamPlayerScreenState::seasonNeighbour(int step) const {
  const std::optional<SeriesPlayback>& s = args().series;
  if (!s || !s->catalogue) return std::nullopt;
  const SeriesCatalogue& c = *s->catalogue;
  return bl::seasonNeighbour(seasonVariantViews(c.variants), seasonVariantViews(c.distinctSeasons()), s->seasonKey,
                             step);
}

bool StreamPlayerScreenState::hasNext() const {
  const std::optional<SeriesPlayback>& s = args().series;
  return s && (s->index + 1 < s->episodes.size() || seasonNeighbour(1));
}

bool StreamPlayerScreenState::hasPrev() const {
  const std::optional<SeriesPlayback>& s = args().series;
  return s && (s->index >= 1 || seasonNeighbour(-1));
}

}  // namespace bl
