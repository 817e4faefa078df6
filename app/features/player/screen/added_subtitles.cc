/*
 * Adds a subtitle track to the running player and remembers it for later files. add() first looks
 * for a listed row to reuse; otherwise it listens to the track list, sets the track and waits for
 * a matching row or the time limit. Success goes through adopt(), failure through restore(). After
 * a wait, add() checks that this object and the screen still live before it touches either.
 */
#include "features/player/screen/added_subtitles.h"

#include <algorithm>
#include <memory>

#include "base/async/event.h"
#include "base/async/clock.h"
#include "base/async/worker.h"
#include "features/player/screen/track_rules.h"
#include "features/player/sheets/track_labels.h"
#include "platform/video/player.h"

namespace bl {

using platform::video::SubtitleTrack;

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

void AddedSubtitles::adopt(SubtitleTrack track, bool fromLibrary) {
  _track = std::move(track);
  _fromLibrary = fromLibrary;
  _host.addedSubtitleShows();
}

// A new file forgets the tracks added to the last one: the added file is added again, not selected by its old id.
SubtitleTrack AddedSubtitles::again() const {
  // Needs a remembered track: callers check track() first, since an empty _track is dereferenced
  // here.
  SubtitleTrack again = *_track;
  if (again.uri || again.data) again.id.clear();
  return again;
}

void AddedSubtitles::picked(const SubtitleTrack& track) {
  if (_track && !subtitleRowSelected(track, *_track)) _track.reset();
}

base::Task<std::optional<std::string>> AddedSubtitles::add(SubtitleTrack track, SubtitleAddOptions o) {
  auto a = _alive.guard();
  if (!_host.mounted()) co_return std::nullopt;
  platform::video::Player& player = _host.player();
  // Copies, because the player's state changes during the waits below, while restore() and the
  // search for the new row need the state from before.
  const SubtitleTrack before = player.state().track.subtitle;
  const std::vector<SubtitleTrack> rowsBefore = player.state().tracks.subtitle;
  if (std::optional<SubtitleTrack> row = subtitleRowToReuse(rowsBefore, track, o.replacing)) {
    try {
      co_await player.setSubtitleTrack(*row);
    } catch (...) {
      co_return std::string(kUnreadable);
    }
    if (!a || !_host.mounted()) co_return std::nullopt;
    if (o.landedAs) o.landedAs(*row);
    adopt(std::move(track), o.fromLibrary);
    co_return std::nullopt;
  }
  // Shared by this coroutine, the listener, the posted callback and the timer, so a late callback
  // still finds it.
  auto landing = std::make_shared<Landing>();
  // Connected before the track is set, so a list event sent during that call is not missed.
  base::Subscription listening = player.stream.tracks.connect(
      [landing, track, rowsBefore, replacing = o.replacing.has_value()](const platform::video::Tracks& t) {
        if (landing->confirmed || !addedSubtitleLanded(t.subtitle, track, rowsBefore.size())) return;
        landing->row = addedSubtitleRow(t.subtitle, track, rowsBefore);
        // A replacement needs its own row identified before the old one may go. A plain addition
        // counts as confirmed without one, and landedAs is then not called.
        if (replacing && !landing->row) return;
        landing->confirmed = true;
        // Resumed after this event, once the player has also told which row it selected.
        base::postToLoop([landing] { landing->done.set(); });
      });
  bool refused = false;
  try {
    co_await player.setSubtitleTrack(track);
  } catch (...) {
    // C++ allows no co_await inside a catch handler, so the flag carries the failure out to where
    // restore() can be awaited.
    refused = true;
  }
  if (refused) {
    listening = {};
    if (!a || !_host.mounted()) co_return std::nullopt;
    co_await restore(before, rowsBefore);
    co_return std::string(kUnreadable);
  }
  // The 6'000 ms count from the return of setSubtitleTrack(). The timer sets the same event but
  // leaves `confirmed` false, which is how the two endings are told apart below.
  base::Timer limit = base::Timer::once(6'000, [landing] { landing->done.set(); });
  co_await landing->done.wait();
  listening = {};
  if (!a || !_host.mounted()) co_return std::nullopt;
  if (!landing->confirmed) {
    co_await restore(before, rowsBefore);
    co_return std::string(kUnconfirmed);
  }
  adopt(std::move(track), o.fromLibrary);
  if (o.landedAs && landing->row) o.landedAs(*landing->row);
  // Comes last, once the new track has landed: retire() leaves a row alone while it is still
  // selected.
  if (o.replacing) co_await retire(*o.replacing);
  co_return std::nullopt;
}

base::Task<> AddedSubtitles::restore(SubtitleTrack before, std::vector<SubtitleTrack> rowsBefore) {
  std::optional<SubtitleTrack> target = subtitleRestoreTarget(before, rowsBefore);
  if (!target || !_host.mounted()) co_return;
  // A failure here is swallowed because add() already returns an error text for the addition
  // itself.
  try {
    co_await _host.player().setSubtitleTrack(*target);
  } catch (...) {
  }
}

base::Task<> AddedSubtitles::retire(SubtitleTrack row) {
  if (!_host.mounted()) co_return;
  const platform::video::PlayerState& s = _host.player().state();
  // Id and title must both match, so an id that now belongs to a row with another title is not
  // removed.
  const bool listed = std::any_of(s.tracks.subtitle.begin(), s.tracks.subtitle.end(),
                                  [&](const SubtitleTrack& t) { return t.id == row.id && t.title == row.title; });
  if (!listed || s.track.subtitle.id == row.id) co_return;
  try {
    std::vector<std::string> remove = {"sub-remove", row.id};
    co_await _host.player().command(std::move(remove));
  } catch (...) {
  }
}

}  // namespace bl
