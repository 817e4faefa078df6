// Where the viewer is, written into continue watching under the screen's
// guards; the position tick; the end of an item; and moving to another
// episode of a streamed series or of a run of downloaded episodes.
#include "core/telemetry/qoe_fault.h"
#include "core/telemetry/trail.h"
#include "features/auth/auth_service.h"
#include "features/content/data/interactions_store.h"
#include "features/home/data/continue_watching.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/player/screen/screen_parts.h"
#include "features/player/screen/screen_state.h"

namespace bl {

bool shouldAutoWatch(std::int64_t positionMs, std::int64_t durationMs, std::int64_t seenSeconds) {
  const std::int64_t duration = durationMs / 1000;
  if (duration <= 0) return false;
  const std::int64_t position = positionMs / 1000;
  return position * 10 >= duration * 9 && seenSeconds * 2 >= duration;
}

bool atSeriesEnd(const SeriesCatalogue* catalogue, const StreamEpisode* episode,
                 const std::optional<std::string>& seasonKey) {
  if (!catalogue || !catalogue->lastSeasonKey || !seasonKey || !episode || !episode->isLastEpisode) return false;
  const auto last = catalogue->variant(*catalogue->lastSeasonKey);
  const auto playing = catalogue->variant(*seasonKey);
  return last && playing && last->season == playing->season;
}

bool PlayerScreenState::localSeries() const { return isLocal() && (config().localIsSeries || _localRun); }

std::optional<LocalEpisodeIdentity> PlayerScreenState::localIdentity() const {
  if (!isLocal() || !_localRun || _localRun->index >= _localRun->episodes().size()) return std::nullopt;
  return localEpisodeIdentity(_localRun->current().label);
}

std::optional<LocalProgress> PlayerScreenState::localProgress() const {
  if (!config().recordProgress || !_contentId) return std::nullopt;
  const std::optional<LocalEpisodeIdentity> id = localIdentity();
  if (localSeries() && !id) return std::nullopt;
  LocalProgress p{.contentId = *_contentId, .posterUrl = _posterUrl, .title = _title};
  if (id) {
    p.episodeIndex = id->episode;
    p.seasonKey = id->seasonKey;
  }
  if (_localRun && _localRun->index < _localRun->episodes().size()) p.episodeLabel = _localRun->current().label;
  return p;
}

ProgressItem PlayerScreenState::progressItem() const {
  const std::optional<LocalEpisodeIdentity> id = localIdentity();
  ProgressItem item{.title = _title,
                    .posterUrl = _posterUrl,
                    .episodic = _series || _localRun,
                    .film = !_series && !id,
                    .unplaced = isLocal() && localSeries() && !id,
                    .localSeries = localSeries(),
                    .series = _series.has_value(),
                    .seriesEnd = _series && atSeriesEnd(_series->catalogue.get(), episode(), _seasonKey)};
  if (_series) {
    if (const StreamEpisode* e = episode(); e && !e->label.empty()) item.episodeLabel = e->label;
    item.seasonKey = _seasonKey;
    item.episodeIndex = static_cast<std::int64_t>(_episodeIndex);
  } else if (_localRun && _localRun->index < _localRun->episodes().size()) {
    item.episodeLabel = _localRun->current().label;
    if (id) {
      item.seasonKey = id->seasonKey;
      item.episodeIndex = id->episode;
    }
  }
  if (!isLocal()) {
    if (const StreamOption* o = current()) item.fileKey = o->fileKey();
  }
  return item;
}

void PlayerScreenState::watchTick(std::int64_t positionMs) {
  if (!_parts->recorder.tickAccepted()) return;
  _reach.observe(positionMs);
  _parts->local.played(positionMs);
  const std::int64_t duration = _player->state().duration;
  if (!isLocal() && !_stallAtEndSeen && _readerSeekAt && duration > 300'000 &&
      base::Clock::instance().nowMs() - *_readerSeekAt < 8'000 && _readerSeekTo < duration - 45'000 &&
      positionMs >= duration - 3'000) {
    // A seek that landed on a false end: reopen without the cache at the seek's target.
    _stallAtEndSeen = true;
    _readerSeekAt.reset();
    QoeFault::record("stream_stall", "player");
    _resumePoint = _readerSeekTo;
    base::spawn(recoverWithoutCache());
    return;
  }
  if (_resumePoint > 0 && positionMs >= _resumePoint) _resumePoint = 0;
  _parts->skips.markerTick(positionMs);
  if (positionMs > 0 && !_opening) {
    if (!_begun && (conn().lostNotice() || conn().offline())) _parts->ladder.recovered();
    _parts->quality.armAbr();
    _begun = true;
    _lapseRestarted = false;
    _forbiddenSeen = false;
    _networkErrorSeen = false;
  }
  if (!_past5s && positionMs > 5'000) {
    _past5s = true;
    _resumeFallbackTimer.cancel();
  }
  _parts->recorder.seen(positionMs, duration);
}

void markWatchedQuietly(bool seriesEnd, std::int64_t contentId, bool isSeries) {
  if (!AuthService::instance().user()) return;
  if (isSeries && !seriesEnd) return;
  if (InteractionsStore::instance().has(Interaction::watched, contentId)) return;
  base::spawn(base::launch([contentId]() -> base::Task<> {
    try {
      co_await InteractionsStore::instance().toggle(Interaction::watched, contentId);
    } catch (...) {
    }
  }));
}

void PlayerScreenState::onCompleted(bool completed) {
  if (completed) Trail::player("ended");
  if (!mounted()) return;
  if (!completed) {
    if (_endedWithNext) setState([&] { _endedWithNext = false; });
    return;
  }
  const std::int64_t duration = _player->state().duration;
  if (_reach.reachedEnd(duration, !_series && !localIdentity())) {
    _parts->recorder.record(duration, true);
    if (_sleep && _sleep->choice == SleepTimerChoice::endOfItem) return;
    if (!config().onEnded) {
      if (hasNextEpisode()) setState([&] { _endedWithNext = true; });
    } else {
      base::spawn(handoff());
    }
    return;
  }
  if (!isLocal()) {
    // Played to its end after a seek there: not watched, but not a stream that stopped early either.
    if (!_reach.playheadAtEnd(duration, !_series && !localIdentity())) onDeadEnd();
  } else if (_parts->local.partialHere()) {
    _parts->local.endedEarly();
  }
}

std::optional<SeasonVariantView> PlayerScreenState::seasonNeighbour(int step) const {
  if (!_series || !_series->catalogue || !_seasonKey) return std::nullopt;
  const SeriesCatalogue& c = *_series->catalogue;
  return bl::seasonNeighbour(seasonVariantViews(c.variants), seasonVariantViews(c.distinctSeasons()), *_seasonKey,
                             step);
}

void PlayerScreenState::leaveItem() {
  _parts->recorder.leaveItem();
  _parts->skips.forgetItem();
}

void PlayerScreenState::fileOpened() { _parts->recorder.fileOpened(); }

bool PlayerScreenState::hasNextEpisode() const {
  if (config().onEnded) return true;
  if (_localRun && _localRun->step(1)) return true;
  if (!_series) return false;
  if (_episodeIndex + 1 >= _episodes.size() && !seasonNeighbour(1)) return false;
  return true;
}

bool PlayerScreenState::hasPrevEpisode() const {
  if (config().onEnded) return false;
  if (_localRun && _localRun->index > 0) return true;
  if (!_series) return false;
  return _episodeIndex > 0 || seasonNeighbour(-1).has_value();
}

base::Task<> PlayerScreenState::nextEpisode() {
  auto a = alive();
  if (config().onEnded) {
    co_await handoff();
    co_return;
  }
  _steppingNext = true;
  if (_localRun) {
    co_await stepLocalRun(1);
  } else if (_series && _seasonKey) {
    if (_episodeIndex + 1 < _episodes.size()) {
      co_await playEpisode(*_seasonKey, _episodeIndex + 1);
    } else {
      co_await playAcrossSeason(1);
    }
  }
  if (a) _steppingNext = false;
}

base::Task<> PlayerScreenState::prevEpisode() {
  if (_localRun) {
    co_await stepLocalRun(-1);
  } else if (_series && _seasonKey) {
    if (_episodeIndex == 0) {
      co_await playAcrossSeason(-1);
    } else {
      co_await playEpisode(*_seasonKey, _episodeIndex - 1);
    }
  }
}

base::Task<std::vector<StreamEpisode>> PlayerScreenState::loadSeason(std::string seasonKey) {
  auto a = alive();
  if (auto known = _seasonEpisodes.find(seasonKey); known != _seasonEpisodes.end()) co_return known->second;
  if (!_contentId) co_return std::vector<StreamEpisode>{};
  auto fetching = PremiumStreamApi::episodes(*_contentId, seasonKey);
  std::vector<StreamEpisode> list = co_await fetching;
  if (a) _seasonEpisodes[seasonKey] = list;
  co_return list;
}

base::Task<> PlayerScreenState::playAcrossSeason(int step) {
  auto a = alive();
  const std::optional<SeasonVariantView> neighbour = seasonNeighbour(step);
  if (!neighbour) co_return;
  std::vector<StreamEpisode> list;
  try {
    list = co_await loadSeason(neighbour->key);
  } catch (...) {
    co_return;
  }
  if (!a || !mounted() || list.empty()) co_return;
  co_await playEpisode(neighbour->key, step > 0 ? 0 : list.size() - 1);
}

base::Task<> PlayerScreenState::playEpisode(std::string seasonKey, std::size_t index) {
  auto a = alive();
  if (_endedWithNext) setState([&] { _endedWithNext = false; });
  _arrivedByNext = std::exchange(_steppingNext, false);
  auto season = _seasonEpisodes.find(seasonKey);
  if (season == _seasonEpisodes.end() || index >= season->second.size()) co_return;
  if (seasonKey == _seasonKey && index == _episodeIndex) co_return;
  if (routeLeaving()) {
    _parts->recorder.record();
    co_return;
  }
  if (config().hlsEpisode) config().hlsEpisode(seasonKey, season->second, index);
  _parts->recorder.record();
  leaveItem();
  resetStallGuard();
  _parts->sessions.stopRenewing();
  _startAt = 0;
  _parts->recorder.newItem();
  _addedSubtitle.reset();
  _parts->sessions.close("episode-switch");
  setState([&] {
    _seasonKey = seasonKey;
    _episodes = season->second;
    _episodeIndex = index;
    _error.reset();
    _errorOffline = false;
    _aspect.reset();
    _options = episodeOptions();
    _optionIndex = 0;
    for (std::size_t i = 0; i < _options.size(); ++i) {
      if (_options[i].variantKey == seasonKey) {
        _optionIndex = i;
        break;
      }
    }
  });
  co_await start();
  if (a) base::spawn(loadVariants());
}

base::Task<> PlayerScreenState::stepLocalRun(int step) {
  if (_endedWithNext) setState([&] { _endedWithNext = false; });
  _arrivedByNext = std::exchange(_steppingNext, false);
  if (!_localRun) co_return;
  std::optional<LocalEpisodeRun> next = _localRun->step(step);
  if (!next) co_return;
  _parts->recorder.record();
  leaveItem();
  resetStallGuard();
  _localFile.reset();
  _parts->recorder.newItem();
  _addedSubtitle.reset();
  setState([&] {
    _librarySubs.clear();
    _localRun = std::move(next);
    _error.reset();
    _errorOffline = false;
    _aspect.reset();
  });
  co_await start();
}

}  // namespace bl
