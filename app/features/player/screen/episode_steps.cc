/*
 * Holds the position in a series (season key, episode list, index) or in a local run, and moves
 * it. Series steps end in play(), which takes episodes from the kept seasons alone;
 * playAcrossSeason() therefore has loadSeason() fill in the neighbour first. play() and
 * stepLocalRun() share one order: beginStep(), leave the old item, change the position, open the
 * new item. The host is called on both sides of that change, so the order matters.
 */
#include "features/player/screen/episode_steps.h"

#include <utility>

#include "core/api/premium_stream_api.h"

namespace bl {

// Without a series just the kept seasons are dropped; key, list and index keep their last values.
void EpisodeSteps::playSeries(const std::optional<SeriesPlayback>& series) {
  _seasonEpisodes.clear();
  if (!series) return;
  _seasonKey = series->seasonKey;
  _episodes = series->episodes;
  _episodeIndex = series->index;
  _seasonEpisodes[series->seasonKey] = series->episodes;
}

const StreamEpisode* EpisodeSteps::episode() const {
  return _episodeIndex < _episodes.size() ? &_episodes[_episodeIndex] : nullptr;
}

const std::vector<StreamEpisode>* EpisodeSteps::keptSeason(const std::string& key) const {
  auto kept = _seasonEpisodes.find(key);
  return kept == _seasonEpisodes.end() ? nullptr : &kept->second;
}

void EpisodeSteps::keepSeason(std::string key, std::vector<StreamEpisode> episodes) {
  _seasonEpisodes[std::move(key)] = std::move(episodes);
}

// Does nothing for a season that is not kept. The index stays as it was when no episode matches
// both ids.
void EpisodeSteps::moveToVariant(const std::string& key, std::int64_t channelId, std::int64_t messageId) {
  if (key == _seasonKey) return;
  const std::vector<StreamEpisode>* list = keptSeason(key);
  if (!list) return;
  _seasonKey = key;
  _episodes = *list;
  for (std::size_t i = 0; i < _episodes.size(); ++i) {
    if (_episodes[i].channelId == channelId && _episodes[i].messageId == messageId) _episodeIndex = i;
  }
}

const LocalEpisode* EpisodeSteps::localEpisode() const {
  if (!_localRun || _localRun->index >= _localRun->episodes().size()) return nullptr;
  return &_localRun->current();
}

std::optional<std::string> EpisodeSteps::localLabel() const {
  if (const LocalEpisode* e = localEpisode()) return e->label;
  return std::nullopt;
}

std::optional<LocalEpisodeIdentity> EpisodeSteps::localIdentity() const {
  const LocalEpisode* e = localEpisode();
  if (!_host.isLocal() || !e) return std::nullopt;
  return localEpisodeIdentity(e->label);
}

std::optional<SeasonVariantView> EpisodeSteps::seasonNeighbour(int step) const {
  const SeriesPlayback* series = _host.seriesPlaying();
  if (!series || !series->catalogue || !_seasonKey) return std::nullopt;
  const SeriesCatalogue& c = *series->catalogue;
  return bl::seasonNeighbour(seasonVariantViews(c.variants), seasonVariantViews(c.distinctSeasons()), *_seasonKey,
                             step);
}

// With 10 episodes and index 9, 10 < 10 fails and the answer depends on a following season.
bool EpisodeSteps::hasNext() const {
  if (_host.hasOnEnded()) return true;
  if (_localRun && _localRun->step(1)) return true;
  if (!_host.seriesPlaying()) return false;
  return _episodeIndex + 1 < _episodes.size() || seasonNeighbour(1).has_value();
}

bool EpisodeSteps::hasPrev() const {
  if (_host.hasOnEnded()) return false;
  if (_localRun && _localRun->index > 0) return true;
  if (!_host.seriesPlaying()) return false;
  return _episodeIndex > 0 || seasonNeighbour(-1).has_value();
}

base::Task<> EpisodeSteps::next() {
  auto a = _alive.guard();
  if (_host.hasOnEnded()) {
    co_await _host.handOffToNext();
    co_return;
  }
  // Raised before the step so that beginStep() can move it into _arrivedByNext. The reset at the
  // end covers steps that stop before beginStep(), such as at the last season.
  _steppingNext = true;
  if (_localRun) {
    co_await stepLocalRun(1);
  } else if (_host.seriesPlaying() && _seasonKey) {
    if (_episodeIndex + 1 < _episodes.size()) {
      co_await play(*_seasonKey, _episodeIndex + 1);
    } else {
      co_await playAcrossSeason(1);
    }
  }
  if (a) _steppingNext = false;
}

base::Task<> EpisodeSteps::prev() {
  if (_localRun) {
    co_await stepLocalRun(-1);
  } else if (_host.seriesPlaying() && _seasonKey) {
    // The index is unsigned, so 0 has to be handled before subtracting 1.
    if (_episodeIndex == 0) {
      co_await playAcrossSeason(-1);
    } else {
      co_await play(*_seasonKey, _episodeIndex - 1);
    }
  }
}

base::Task<std::vector<StreamEpisode>> EpisodeSteps::loadSeason(std::string seasonKey) {
  auto a = _alive.guard();
  if (const std::vector<StreamEpisode>* known = keptSeason(seasonKey)) co_return *known;
  const std::optional<std::int64_t> content = _host.contentId();
  if (!content) co_return std::vector<StreamEpisode>{};
  auto fetching = PremiumStreamApi::episodes(*content, seasonKey);
  std::vector<StreamEpisode> list = co_await fetching;
  // An empty answer is kept too and is not asked for again, while a throw keeps nothing, so the
  // next call asks anew.
  if (a) _seasonEpisodes[seasonKey] = list;
  co_return list;
}

base::Task<> EpisodeSteps::playAcrossSeason(int step) {
  auto a = _alive.guard();
  const std::optional<SeasonVariantView> neighbour = seasonNeighbour(step);
  if (!neighbour) co_return;
  std::vector<StreamEpisode> list;
  try {
    list = co_await loadSeason(neighbour->key);
  } catch (...) {
    co_return;
  }
  // The empty check also protects the subtraction below, where size() - 1 would wrap. For a list
  // of 8, stepping back opens index 7 and stepping forward index 0.
  if (!a || !_host.mounted() || list.empty()) co_return;
  co_await play(neighbour->key, step > 0 ? 0 : list.size() - 1);
}

void EpisodeSteps::setEndedWithNext(bool on) {
  if (_endedWithNext == on) return;
  _endedWithNext = on;
  _host.changed();
}

void EpisodeSteps::beginStep() {
  setEndedWithNext(false);
  // Reads and clears the flag in one go, so one next step cannot mark a later one.
  _arrivedByNext = std::exchange(_steppingNext, false);
}

base::Task<> EpisodeSteps::play(std::string seasonKey, std::size_t index) {
  // Runs ahead of the checks, so the end card goes even when the step then turns out to lead
  // nowhere.
  beginStep();
  const std::vector<StreamEpisode>* kept = keptSeason(seasonKey);
  if (!kept || index >= kept->size()) co_return;
  if (seasonKey == _seasonKey && index == _episodeIndex) co_return;
  if (_host.routeLeaving()) {
    _host.recordPlace();
    co_return;
  }
  // Copied because `kept` points into _seasonEpisodes, which playSeries() or keepSeason() may
  // change, and the list is still needed after the host calls.
  std::vector<StreamEpisode> season = *kept;
  _host.episodeChosen(seasonKey, season, index);
  // Must precede the new position: the host writes the old item's place here, and openStep() then
  // opens whatever the position names.
  _host.leaveForStep(false);
  _seasonKey = std::move(seasonKey);
  _episodes = std::move(season);
  _episodeIndex = index;
  co_await _host.openStep(false);
}

base::Task<> EpisodeSteps::stepLocalRun(int step) {
  beginStep();
  if (!_localRun) co_return;
  std::optional<LocalEpisodeRun> next = _localRun->step(step);
  // At either end of the run there is no next file, and the playing one is not left.
  if (!next) co_return;
  _host.leaveForStep(true);
  _localRun = std::move(next);
  co_await _host.openStep(true);
}

}  // namespace bl
