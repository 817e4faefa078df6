/*
 * Writes the player's place into continue watching once a chain of guards has let it through, and
 * marks a title watched when enough ticks have counted. Both paths read the content id and the
 * item from the host at the moment of the call. A step to another item sets a hold that makes
 * record() return early until tickAccepted() clears it, so ticks must pass through there before
 * seen().
 */
#include "features/player/screen/progress_recorder.h"

#include <algorithm>
#include <utility>

#include "features/home/data/continue_watching.h"
#include "features/player/screen/player_screen.h"
#include "features/player/screen/skip_markers.h"
#include "platform/video/player.h"

namespace bl {

void ProgressRecorder::record(std::optional<std::int64_t> atMs, bool deliberate) {
  // A shut player reads as 0 and would overwrite a good position.
  const std::optional<std::int64_t> content = _host.contentId();
  if (!_host.recordsProgress() || !content || _host.player().disposed()) return;
  if (_held != Held::none) return;
  const ProgressItem item = _host.progressItem();
  if (item.unplaced) return;
  const platform::video::PlayerState& s = _host.player().state();
  // Whole seconds, rounded down: 20'999 ms is kept as 20.
  std::int64_t position = atMs.value_or(s.position) / 1000;
  const std::int64_t duration = s.duration / 1000;
  if (duration < 1) return;
  const PlayedReach& reach = _host.reach();
  // An episode at its finish point is stored at full length. For a finish of 1'300'000 ms the
  // position must be at least 1300 s and the furthest reach at least 1'295'000 ms.
  if (std::optional<std::int64_t> finish =
          item.episodic ? episodeFinishPoint(_host.playingMarkers(), s.duration) : std::nullopt;
      finish && position >= *finish / 1000 && reach.furthest >= *finish - 5'000) {
    deliberate = true;
    position = duration;
  }
  const std::int64_t resumePoint = _host.pendingResumePoint();
  if (resumePoint > 0 && position < resumePoint / 1000) return;
  if (!deliberate && ContinueWatching::finished(position, duration, item.film) &&
      !reach.reachedEnd(s.duration, item.film)) {
    return;
  }
  RecordArgs r{.contentId = *content,
               .title = item.title,
               .poster = item.posterUrl,
               .seasonKey = item.seasonKey,
               .episodeIndex = item.episodeIndex,
               .episodeLabel = item.episodeLabel,
               .position = std::min(position, duration),
               .duration = duration,
               .fileKey = item.fileKey,
               .deliberate = deliberate};
  base::spawn(ContinueWatching::instance().record(std::move(r)));
}

void ProgressRecorder::recordForClose() {
  // The flag is set before the write, so a second call returns even if a guard dropped the first.
  if (std::exchange(_recordedForClose, true)) return;
  record();
}

bool ProgressRecorder::tickAccepted() {
  if (_held == Held::stepping) return false;
  _held = Held::none;
  return true;
}

void ProgressRecorder::seen(std::int64_t positionMs, std::int64_t durationMs) {
  if (_seen.tick(positionMs, durationMs)) markWatched();
}

void ProgressRecorder::markWatched() {
  const std::optional<std::int64_t> content = _host.contentId();
  if (!_host.recordsProgress() || !content) return;
  const ProgressItem item = _host.progressItem();
  if (item.localSeries) return;
  markWatchedQuietly(item.series && item.seriesEnd, *content, item.series);
}

}  // namespace bl
