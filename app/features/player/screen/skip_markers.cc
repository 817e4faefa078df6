/*
 * Turns position events into button offers, automatic seeks and a finish record, using markers
 * fetched in the background. A load first forgets the previous item, which raises a generation
 * number, and its answer is kept only while that number still stands and the screen is mounted.
 * The tick then works in a fixed order: next button, intro, credits, finish point. One-shot flags,
 * cleared only when the item is forgotten, keep an automatic jump from repeating after an undo.
 */
#include "features/player/screen/skip_markers.h"

#include "core/i18n/tr.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/launch/player_launch_gate.h"
#include "platform/video/player.h"

namespace bl {

SkipMarkers::SkipMarkers(MarkersHost& host) : _host(host) {}

template <typename T>
void SkipMarkers::set(T& field, T value) {
  // An unchanged value stops here, so ticks that alter nothing cause no rebuild.
  if (field == value) return;
  field = std::move(value);
  if (_host.mounted()) _host.changed();
}

bool SkipMarkers::current(int generation) const { return _host.mounted() && generation == _generation; }

// Loading -------------------------------------------------------------------

void SkipMarkers::forgetItem() {
  // Raised even when there is nothing to clear: a load still waiting for its answer then fails
  // current() and stores nothing.
  ++_generation;
  _creditsChosen = _introSkipped = _creditsSkipped = _finishHandled = false;
  _noticeTimer.cancel();
  if (_markers || _introOffered || _notice || _nextButton || _nextOffered || _creditsOffered) {
    _markers.reset();
    _introOffered = _nextButton = _nextOffered = _creditsOffered = false;
    _notice.reset();
    if (_host.mounted()) _host.changed();
  }
}

base::Task<> SkipMarkers::loadMarkers() {
  forgetItem();
  // Read after forgetItem has raised it; an earlier copy would make this load stale from the
  // start.
  const int generation = _generation;
  const auto contentId = _host.contentId();
  if (!contentId) co_return;
  if (_host.isLocal()) {
    co_await loadLocalMarkers(*contentId, generation);
  } else {
    co_await loadStreamMarkers(*contentId, generation);
  }
}

base::Task<> SkipMarkers::loadStreamMarkers(std::int64_t contentId, int generation) {
  const auto file = _host.playingFile();
  if (!file) co_return;
  const auto season = _host.seasonKey();
  auto alive = _alive.guard();
  std::function<base::Task<StreamMarkersAnswer>()> ask = [file, contentId, season] {
    return fetchStreamMarkers(file->channelId, contentId, file->messageId, season);
  };
  // The guard is tested before current(), which reads this object and must not run once the object
  // is gone.
  std::function<bool()> stillWanted = [this, alive, generation] { return alive && current(generation); };
  std::optional<StreamMarkers> markers;
  try {
    markers = co_await askStreamMarkersUntilReady(ask, stillWanted);
  } catch (...) {
  }
  // A failed fetch leaves the markers empty and ends here too, so playback goes on without them.
  if (!alive || !current(generation) || !markers) co_return;
  _markers = std::move(markers);
  _host.changed();
}

base::Task<> SkipMarkers::loadLocalMarkers(std::int64_t contentId, int generation) {
  _host.setPlayingFileRecord(std::nullopt);
  auto alive = _alive.guard();
  auto& player = _host.player();
  // Waits for the player to learn the duration, at most 20 x 250 ms = 5 s. The item may change
  // during any wait, hence the check after each one.
  for (int tries = 0; tries < 20 && player.state().duration <= 0; ++tries) {
    co_await base::delay(250);
    if (!alive || !current(generation)) co_return;
  }
  const std::int64_t duration = player.state().duration;
  if (duration <= 0) co_return;
  const auto label = _host.localEpisodeLabel();
  const auto numbers = parseEpisodeLabel(label ? std::optional<std::string_view>(*label) : std::nullopt);
  // A series episode without readable numbers is not looked up; a film goes on with both left
  // empty.
  if (_host.localSeries() && !numbers) co_return;
  std::optional<int> episode, season;
  if (numbers) {
    episode = static_cast<int>(numbers->episode);
    season = static_cast<int>(numbers->season);
  }
  LocalMarkersAnswer answer;
  try {
    answer = co_await fetchLocalStreamMarkers(contentId, duration, episode, season);
  } catch (...) {
    co_return;
  }
  if (!alive || !current(generation)) co_return;
  // The matching file is recorded even when the answer carries no markers.
  _host.setPlayingFileRecord(answer.file);
  if (answer.markers) {
    _markers = std::move(answer.markers);
    _host.changed();
  }
}

// The tick ------------------------------------------------------------------

void SkipMarkers::markerTick(std::int64_t position) {
  const auto& state = _host.player().state();
  const std::int64_t duration = state.duration;
  bool next = false;
  if (_host.hasNextEpisode() && !_host.resumePending()) {
    next = _markers ? _markers->nextButtonVisible(position, duration) : nextButtonFallback(position, duration);
  }
  set(_nextButton, next);
  if (!_markers || !_markers->fits(duration) || _host.resumePending()) return;
  set(_introOffered, _markers->skipIntroTarget(position).has_value());
  // While paused, the offers above still follow the position, but nothing skips or finishes by
  // itself.
  if (!state.playing) return;
  if (!_introSkipped) {
    if (auto target = _markers->autoSkipIntroTarget(position, _host.arrivedByNext())) {
      // An undo leaves this set, so going back to the intro's start plays it instead of skipping
      // it again.
      _introSkipped = true;
      jumpFor(tr("Intro skipped"), tr("Watch intro"), _markers->intro->startAt, *target);
      return;
    }
  }
  if (!_host.episodic()) return;
  if (skipCredits(position)) return;
  finishPoint(position, duration);
}

bool SkipMarkers::skipCredits(std::int64_t position) {
  const auto credits = _markers->skippableCredits();
  // Credits from 100,000 to 160,000 ms are skipped at positions 100,000 to 157,999; the last two
  // seconds simply play out.
  if (!credits || _creditsSkipped || position < credits->start || position >= credits->end - 2000) return false;
  _creditsSkipped = true;
  jumpFor(tr("Credits skipped — there is more"), tr("Watch credits"), credits->start, credits->end);
  return true;
}

void SkipMarkers::finishPoint(std::int64_t position, std::int64_t duration) {
  const auto point = _markers->finishPoint(duration);
  if (!point || _finishHandled || position < *point || position >= duration - 1000) return;
  // A seek straight into the credits is not watching to the end.
  if (_host.reach().furthest < *point - 5000) return;
  _finishHandled = true;
  // Stores the full duration rather than the position, whether or not the prompt below is raised.
  _host.recordProgress(duration, true);
  if (_host.hasNextEpisode() && !_creditsChosen && !_host.hasOnEnded() && !_host.sleepAtEndOfItem()) {
    _creditsOffered = true;
    _nextOffered = true;
    if (_host.mounted()) _host.changed();
  }
}

// Skips ---------------------------------------------------------------------

void SkipMarkers::seekTo(std::int64_t target) {
  // Noted before the seek starts, so the host knows of the jump before positions from beyond it
  // arrive.
  _host.noteSkip(target);
  base::spawn(PlayerLifetime::seekSafely(_host.player(), target));
}

void SkipMarkers::jumpFor(std::string message, std::string action, std::int64_t back, std::int64_t target) {
  seekTo(target);
  // An older timer left running would clear the new notice early: one raised 4 s after the last
  // would show for only 2 s.
  _noticeTimer.cancel();
  if (!_host.mounted()) return;
  _introOffered = false;
  _notice = SkipNotice{back, std::move(message), std::move(action)};
  _host.changed();
  _noticeTimer = base::Timer::once(kNoticeMs, [this] {
    _notice.reset();
    if (_host.mounted()) _host.changed();
  });
}

void SkipMarkers::undoSkip() {
  _noticeTimer.cancel();
  if (!_notice) return;
  // Copied out first, because the reset destroys the notice that holds it.
  const std::int64_t back = _notice->back;
  _notice.reset();
  _host.changed();
  seekTo(back);
}

void SkipMarkers::skipIntroNow() {
  if (!_markers) return;
  const auto target = _markers->skipIntroTarget(_host.player().state().position);
  if (!target) return;
  // A skip by hand also uses up the automatic one, so seeking back into the intro does not jump
  // again.
  _introSkipped = true;
  set(_introOffered, false);
  seekTo(*target);
}

void SkipMarkers::cancelAutoNext() {
  if (_creditsOffered) _creditsChosen = true;
  // Lowered first, so the rebuild that set() asks for sees both flags down.
  _creditsOffered = false;
  set(_nextOffered, false);
}

std::optional<std::int64_t> episodeFinishPoint(const std::optional<StreamMarkers>& markers, std::int64_t durationMs) {
  if (!markers || !markers->fits(durationMs)) return std::nullopt;
  return markers->finishPoint(durationMs);
}

}  // namespace bl
