// Subtitles added to the player from a file or from text: the row that is
// already there is reused, a new one is confirmed by the player's track list
// within 6 s, and an addition that does not land gives the earlier pick back.
#include "base/async/worker.h"
#include "features/player/screen/screen_hooks.h"
#include "features/player/screen/screen_parts.h"
#include "features/player/screen/screen_state.h"
#include "features/player/screen/track_rules.h"

namespace bl {

using platform::video::SubtitleTrack;

base::Slot<std::vector<CatalogueSubTrack>(std::string)> PlayerScreenHooks::keptSubtitles{
    "PlayerScreenHooks.keptSubtitles"};
base::Slot<base::Task<bool>(std::string, std::string, std::string, bool)> PlayerScreenHooks::keepSubtitle{
    "PlayerScreenHooks.keepSubtitle"};

namespace {

constexpr const char* kUnreadable = "The player could not read that subtitle file.";
constexpr const char* kUnconfirmed = "The player has not confirmed that file. Try adding it again.";

// What the wait for a new row has seen.
struct Landing {
  base::Event done;
  std::optional<SubtitleTrack> row;
  bool confirmed = false;
};

}  // namespace

// Both success paths of addSubtitle end here. It keeps the track as the caller passed it, not the
// row the player listed for it.
void PlayerScreenState::adoptAddedSubtitle(SubtitleTrack track, bool fromLibrary) {
  _addedSubtitle = std::move(track);
  _addedFromLibrary = fromLibrary;
  _parts->tracks.captionsShownForAdded();
}

// Returns no text when the subtitle is in place, and also when the screen went away meanwhile; any
// text returned is an error to show. Each resume after an await tests the alive flag before
// touching members, since the screen may be gone by then.
base::Task<std::optional<std::string>> PlayerScreenState::addSubtitle(SubtitleTrack track, SubtitleAddOptions o) {
  auto a = alive();
  if (playerShut()) co_return std::nullopt;
  // Both are copied before the first await, because the player's state changes once the new track
  // is set and a failed addition must go back to this selection.
  const SubtitleTrack before = _player->state().track.subtitle;
  const std::vector<SubtitleTrack> rowsBefore = _player->state().tracks.subtitle;
  if (std::optional<SubtitleTrack> row = subtitleRowToReuse(rowsBefore, track, o.replacing)) {
    try {
      co_await _player->setSubtitleTrack(*row);
    } catch (...) {
      co_return std::string(kUnreadable);
    }
    if (!a || !mounted()) co_return std::nullopt;
    if (o.landedAs) o.landedAs(*row);
    adoptAddedSubtitle(std::move(track), o.fromLibrary);
    co_return std::nullopt;
  }
  auto landing = std::make_shared<Landing>();
  // Connected before the track is set, so a track list sent during that call is not missed. The
  // landing is shared because the posted callback and the timer may still hold it after this
  // coroutine has returned.
  base::Subscription listening = _player->stream.tracks.connect(
      [landing, track, rowsBefore, replacing = o.replacing.has_value()](const platform::video::Tracks& t) {
        if (landing->confirmed || !addedSubtitleLanded(t.subtitle, track, rowsBefore.size())) return;
        landing->row = addedSubtitleRow(t.subtitle, track, rowsBefore);
        // A replacement needs the exact new row, so without one it stays unconfirmed and waits for
        // a later track list.
        if (replacing && !landing->row) return;
        landing->confirmed = true;
        // Resumed after this event, once the player has also told which row it selected.
        base::postToLoop([landing] { landing->done.set(); });
      });
  // C++ does not allow co_await inside a catch block, so the refusal is noted here and the restore
  // runs after it.
  bool refused = false;
  try {
    co_await _player->setSubtitleTrack(track);
  } catch (...) {
    refused = true;
  }
  if (refused) {
    listening = {};
    if (!a || playerShut()) co_return std::nullopt;
    co_await restoreSubtitle(before, rowsBefore);
    co_return std::string(kUnreadable);
  }
  // The timer and the listener set the same event; the confirmed flag tells afterwards which of
  // them ended the wait.
  base::Timer limit = base::Timer::once(6'000, [landing] { landing->done.set(); });
  co_await landing->done.wait();
  listening = {};
  if (!a || !mounted()) co_return std::nullopt;
  if (!landing->confirmed) {
    co_await restoreSubtitle(before, rowsBefore);
    co_return std::string(kUnconfirmed);
  }
  adoptAddedSubtitle(std::move(track), o.fromLibrary);
  if (o.landedAs && landing->row) o.landedAs(*landing->row);
  // The replaced row goes last, once the new one is confirmed, so a failed addition still has it
  // to return to.
  if (o.replacing) co_await retireSubtitleRow(*o.replacing);
  co_return std::nullopt;
}

// Best effort: with no target or a closed player nothing happens, and a refusal is swallowed
// because the caller already has an error text to return.
base::Task<> PlayerScreenState::restoreSubtitle(SubtitleTrack before, std::vector<SubtitleTrack> rowsBefore) {
  std::optional<SubtitleTrack> target = subtitleRestoreTarget(before, rowsBefore);
  if (!target || playerShut()) co_return;
  try {
    co_await _player->setSubtitleTrack(*target);
  } catch (...) {
  }
}

base::Task<> PlayerScreenState::retireSubtitleRow(SubtitleTrack row) {
  if (playerShut()) co_return;
  const platform::video::PlayerState& s = _player->state();
  // Both id and title must match, so a different row that now carries the same id is left alone.
  const bool listed = std::any_of(s.tracks.subtitle.begin(), s.tracks.subtitle.end(),
                                  [&](const SubtitleTrack& t) { return t.id == row.id && t.title == row.title; });
  // A row that is still selected is kept, as removing it would take away the subtitle in use.
  if (!listed || s.track.subtitle.id == row.id) co_return;
  try {
    std::vector<std::string> remove = {"sub-remove", row.id};
    co_await _player->command(std::move(remove));
  } catch (...) {
  }
}

}  // namespace bl
