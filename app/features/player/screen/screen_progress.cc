// The playing item as continue watching keeps it; the position tick; the end
// of an item. The steps to another episode live in EpisodeSteps.
#include "core/telemetry/qoe_fault.h"
#include "core/telemetry/trail.h"
#include "features/auth/auth_service.h"
#include "features/content/data/interactions_store.h"
#include "features/home/data/continue_watching.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/data/playback_env.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/player/screen/screen_parts.h"
#include "features/player/screen/screen_state.h"

namespace bl {

// Both times are cut to whole seconds first, and the shares are compared by multiplying so nothing
// is lost to division. The position must reach nine tenths of the duration and the seen time half
// of it. With 100'000 ms, a position of 90'000 and 50 s seen pass (900 >= 900, 100 >= 100), while
// 89'999 counts as 89 s and fails. A duration under one second, zero or negative gives false.
bool shouldAutoWatch(std::int64_t positionMs, std::int64_t durationMs, std::int64_t seenSeconds) {
  const std::int64_t duration = durationMs / 1000;
  if (duration <= 0) return false;
  const std::int64_t position = positionMs / 1000;
  return position * 10 >= duration * 9 && seenSeconds * 2 >= duration;
}

// The two season keys may differ and still match, because what is compared is the season each
// one's catalogue entry carries. A missing catalogue, key, episode or entry gives false, so an
// incomplete catalogue never reports the end of a series.
bool atSeriesEnd(const SeriesCatalogue* catalogue, const StreamEpisode* episode,
                 const std::optional<std::string>& seasonKey) {
  if (!catalogue || !catalogue->lastSeasonKey || !seasonKey || !episode || !episode->isLastEpisode) return false;
  const auto last = catalogue->variant(*catalogue->lastSeasonKey);
  const auto playing = catalogue->variant(*seasonKey);
  return last && playing && last->season == playing->season;
}

bool PlayerScreenState::localSeries() const {
  return isLocal() && (config().localIsSeries || _parts->episodes.localRun());
}

// A local series file that has no episode identity yields nothing, so its position is not kept
// under the wrong episode. A local film has no identity either, but it goes on with the episode
// index and season key left unset.
std::optional<LocalProgress> PlayerScreenState::localProgress() const {
  if (!config().recordProgress || !_contentId) return std::nullopt;
  const std::optional<LocalEpisodeIdentity> id = _parts->episodes.localIdentity();
  if (localSeries() && !id) return std::nullopt;
  LocalProgress p{.contentId = *_contentId, .posterUrl = _posterUrl, .title = _title};
  if (id) {
    p.episodeIndex = id->episode;
    p.seasonKey = id->seasonKey;
  }
  p.episodeLabel = _parts->episodes.localLabel();
  return p;
}

// Nothing is counted while the player is paused or disposed. Season and episode stay empty outside
// a series or when the label does not parse, and an unknown audio language is passed as empty
// text.
void PlayerScreenState::amCount() {
  if (!amharicEdition() || !_contentId || !_player || _player->disposed() || !_player->state().playing) return;
  std::optional<int> season, episode;
  if (_series) {
    const StreamEpisode* e = this->episode();
    if (const auto se = parseEpisodeLabel(e ? std::optional<std::string_view>(e->label) : std::nullopt)) {
      season = static_cast<int>(se->season);
      episode = static_cast<int>(se->episode);
    }
  }
  _amCount.tick(*_contentId, _parts->tracks.audioLanguageNow().value_or(""), episode, season);
}

// The flags are worked out separately and can overlap: a local series file without an episode
// identity is both film and unplaced, so a reader of the item has to look at unplaced too.
ProgressItem PlayerScreenState::progressItem() const {
  const EpisodeSteps& steps = _parts->episodes;
  const std::optional<LocalEpisodeIdentity> id = steps.localIdentity();
  ProgressItem item{.title = _title,
                    .posterUrl = _posterUrl,
                    .episodic = _series || steps.localRun(),
                    .film = !_series && !id,
                    .unplaced = isLocal() && localSeries() && !id,
                    .localSeries = localSeries(),
                    .series = _series.has_value(),
                    .seriesEnd = _series && atSeriesEnd(_series->catalogue.get(), episode(), steps.seasonKey())};
  if (_series) {
    if (const StreamEpisode* e = episode(); e && !e->label.empty()) item.episodeLabel = e->label;
    item.seasonKey = steps.seasonKey();
    item.episodeIndex = static_cast<std::int64_t>(steps.index());
  } else if (const LocalEpisode* local = steps.localEpisode()) {
    item.episodeLabel = local->label;
    // The label is taken from the local episode even without an identity; season key and index
    // come only with one.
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
  // This check stands before the lines that clear the resume point and record the position, so a
  // false end reaches neither. Local files skip it.
  if (const std::optional<std::int64_t> target = isLocal() ? std::nullopt : _falseEnd.falseEnd(positionMs, duration)) {
    // A seek that landed on a false end: reopen without the cache at the seek's target.
    QoeFault::record("stream_stall", "player");
    _resumePoint = *target;
    base::spawn(recoverWithoutCache());
    return;
  }
  // The pending resume point is dropped once playback gets there: with 60'000 pending, a tick at
  // 59'900 keeps it and one at 60'000 clears it.
  if (_resumePoint > 0 && positionMs >= _resumePoint) _resumePoint = 0;
  _parts->skips.markerTick(positionMs);
  if (positionMs > 0 && !_opening) {
    // This must come before _begun is set, since it is meant for the first moving tick after a
    // lost connection.
    if (!_begun && (conn().lostNotice() || conn().offline())) _parts->ladder.recovered();
    _parts->quality.armAbr();
    _begun = true;
    _lapseRestarted = false;
    _forbiddenSeen = false;
    _networkErrorSeen = false;
  }
  // Exactly 5'000 ms is not enough. Once past it, the fallback timer for resuming is no longer
  // needed.
  if (!_past5s && positionMs > 5'000) {
    _past5s = true;
    _resumeFallbackTimer.cancel();
  }
  _parts->recorder.seen(positionMs, duration);
}

// A series is marked only at its end, while a film needs no such condition. An item that already
// has the mark returns before the toggle, and nothing happens without a signed-in user.
void markWatchedQuietly(bool seriesEnd, std::int64_t contentId, bool isSeries) {
  if (!AuthService::instance().user()) return;
  if (isSeries && !seriesEnd) return;
  if (InteractionsStore::instance().has(Interaction::watched, contentId)) return;
  base::spawn(base::launch([contentId]() -> base::Task<> {
    // Nobody waits for this task, so a failed toggle is swallowed here and the viewer sees nothing
    // of it.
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
    _parts->episodes.setEndedWithNext(false);
    return;
  }
  const std::int64_t duration = _player->state().duration;
  const bool film = !_series && !_parts->episodes.localIdentity();
  // The player's end signal alone does not make an item watched; the reach must agree. The record
  // uses the full duration as its position, not the last tick.
  if (_reach.reachedEnd(duration, film)) {
    _parts->recorder.record(duration, true);
    // The sleep timer returns after the record, so the item still counts as finished but no next
    // episode or hand-off follows.
    if (_sleep && _sleep->choice == SleepTimerChoice::endOfItem) return;
    if (!config().onEnded) {
      if (_parts->episodes.hasNext()) _parts->episodes.setEndedWithNext(true);
    } else {
      base::spawn(handoff());
    }
    return;
  }
  if (!isLocal()) {
    // Played to its end after a seek there: not watched, but not a stream that stopped early either.
    if (!_reach.playheadAtEnd(duration, film)) onDeadEnd();
  } else if (_parts->local.partialHere()) {
    _parts->local.endedEarly();
  }
}

void PlayerScreenState::leaveItem() {
  _parts->recorder.leaveItem();
  _parts->skips.forgetItem();
}

void PlayerScreenState::fileOpened() { _parts->recorder.fileOpened(); }

}  // namespace bl
