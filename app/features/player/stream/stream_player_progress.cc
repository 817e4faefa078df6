// Progress of the stream player screen: the watched rule over 5 s buckets,
// the end of playback, and the reload and give-up of a lost connection.
#include "core/api/api_client.h"
#include "core/edition.h"
#include "core/utils/pattern.h"
#include "features/player/data/episode_meta_matching.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/data/player_prefs.h"
#include "features/player/stream/stream_player_state.h"

namespace bl {

// Turns playback positions into watched marks and play counts, decides what follows the end of a
// title, and brings back a lost stream. Position events drive watchTick, the ten-second timer
// drives amCount, and completion starts ended(). conn() builds the connection watch on first use;
// that watch calls reloadStream to retry and connectionGaveUp to close the screen. ended() and
// loadEpisodeName take a guard before they suspend and test it afterwards, because the screen may
// be gone by then.
void StreamPlayerScreenState::watchTick(std::int64_t positionMs, std::int64_t durationMs) {
  if (!args().autoWatch || !_seen.tick(positionMs, durationMs) || !args().contentId) return;
  const std::optional<SeriesPlayback>& series = args().series;
  // An index past the episode list passes a null episode: index 12 of 12 episodes never reaches
  // episode().
  const bool seriesEnd =
      series && atSeriesEnd(series->catalogue.get(),
                            series->index < series->episodes.size() ? &series->episode() : nullptr, series->seasonKey);
  markWatchedQuietly(seriesEnd, *args().contentId, series.has_value());
}

void StreamPlayerScreenState::amCount(const NativeVideo& engine) {
  if (!AppEdition::amharic || !args().contentId) return;
  std::string audio;
  for (const NativeTrack& t : engine.tracks.audios) {
    if (!t.selected) continue;
    // The language wins over the label; a selected track with neither counts with an empty audio
    // name.
    audio = t.language.value_or(t.label.value_or(""));
    break;
  }
  std::optional<int> season, episode;
  const std::optional<SeriesPlayback>& series = args().series;
  if (series && series->index < series->episodes.size()) {
    if (const auto se = parseEpisodeLabel(series->episode().label)) {
      season = static_cast<int>(se->season);
      episode = static_cast<int>(se->episode);
    }
  }
  _amCount.tick(*args().contentId, audio, episode, season);
}

base::Task<> StreamPlayerScreenState::ended() {
  auto a = _alive.guard();
  if (_leaving) co_return;
  if (hasNext()) {
    // A guest's party moves on when its controller decides.
    if (partyGuest()) co_return;
    // Starts true so that a check that throws still lets the next episode follow; only a clear no
    // holds the screen at its end with the prompt.
    bool allowed = true;
    try {
      auto asking = autoplayAllowedNow();
      allowed = co_await asking;
    } catch (...) {
    }
    if (!a || !mounted() || _leaving) co_return;
    if (!allowed) {
      setState([&] {
        _autoNext = true;
        _atEnd = true;
      });
      co_return;
    }
  }
  leave(exitWith("ended"));
}

base::Task<> StreamPlayerScreenState::loadEpisodeName() {
  auto a = _alive.guard();
  const StreamPlayerArgs& in = args();
  const std::optional<SeasonEpisode> place = parseEpisodeLabel(in.episodeLabel);
  if (!place) co_return;
  const int season = static_cast<int>(place->season);
  auto resolving = EpisodeMetaResolver::resolve(in.contentId, season, in.title);
  const EpisodeMetaMap meta = co_await resolving;
  if (!a || !mounted()) co_return;
  std::optional<EpisodeMeta> found;
  // In a series the name is matched through the episode list and index; a single title is looked
  // up directly by its season and episode key.
  if (in.series) {
    found = matchedEpisodeMetaOf(in.series->episodes, static_cast<std::int64_t>(in.series->index), meta, season);
  } else if (auto it = meta.find(episodeMetaKey(place->season, place->episode)); it != meta.end()) {
    found = it->second;
  }
  const std::optional<std::string> name = meaningfulEpisodeTitle(found ? found->title : std::nullopt);
  // A name that merely repeats the label, ignoring case and outer spaces, is not shown a second
  // time.
  if (!name || lowerText(*name) == lowerText(trimView(in.episodeLabel.value_or("")))) co_return;
  setState([&] { _episodeName = name; });
}

PlaybackConnection& StreamPlayerScreenState::conn() {
  if (!_conn) {
    auto a = _alive.guard();
    _conn = std::make_unique<PlaybackConnection>(
        [this, a] {
          if (a) connectionGaveUp();
        },
        []() -> base::Task<bool> {
          auto pinging = api().ping();
          const bool answered = co_await pinging;
          co_return answered;
        },
        [this, a]() -> base::Task<> {
          if (!a) co_return;
          auto reloading = reloadStream();
          co_await reloading;
        });
    _subsConn = _conn->listen([this, a] {
      if (a && mounted()) setState();
    });
  }
  return *_conn;
}

base::Task<> StreamPlayerScreenState::reloadStream() {
  if (!_video || !mounted() || _leaving) co_return;
  // An engine that reports zero has lost its place, so the reload starts from the last playhead
  // instead.
  const std::int64_t at = _video->position() > 0 ? _video->position() : _reach.playhead;
  // Set before the reload is awaited, since onTracks or onPosition may report the recovery while
  // it is still running.
  _reloading = true;
  _reloadFrom = at;
  std::shared_ptr<NativeVideo> engine = _video;
  try {
    auto reloading = engine->reload(at);
    co_await reloading;
  } catch (...) {
  }
}

void StreamPlayerScreenState::connectionGaveUp() {
  if (_leaving || !mounted()) return;
  leave(exitWith("failed", _lastError));
}

}  // namespace bl
