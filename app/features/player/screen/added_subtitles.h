#pragma once
// Subtitles added to the full player from a file or from text: the row that
// is already there is reused, a new one is confirmed by the player's track
// list within 6 s, an addition that does not land gives the earlier pick back,
// and the added track is remembered so the next file gets it again. It owns
// that track; the screen lends it the player through AddedSubtitleHost.
//
//   AddedSubtitles added(host);
//   std::optional<std::string> failed = co_await added.add(SubtitleTrack::fromUri(path, "Mine"));
//   if (added.track()) co_await player.setSubtitleTrack(added.again());   // a new file opened

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "platform/video/tracks.h"

namespace platform::video {
class Player;
}

namespace bl {

// How a subtitle track is added: from the library, told the row it landed as, retiring a row it replaces.
using SubtitleLandedAs = std::function<void(const platform::video::SubtitleTrack& row)>;
struct SubtitleAddOptions {
  bool fromLibrary = false;
  SubtitleLandedAs landedAs;
  std::optional<platform::video::SubtitleTrack> replacing;
};

// What the added subtitles read and ask of their screen. Every call is made on the loop.
class AddedSubtitleHost {
 public:
  virtual ~AddedSubtitleHost() = default;

  virtual platform::video::Player& player() = 0;
  // The screen lives and its player is not shut for the app's close.
  virtual bool mounted() const = 0;
  // An added subtitle shows: captions are on.
  virtual void addedSubtitleShows() = 0;
};

class AddedSubtitles {
 public:
  explicit AddedSubtitles(AddedSubtitleHost& host) : _host(host) {}
  AddedSubtitles(const AddedSubtitles&) = delete;
  AddedSubtitles& operator=(const AddedSubtitles&) = delete;

  // An error text, or none when the track shows (or the screen closed).
  base::Task<std::optional<std::string>> add(platform::video::SubtitleTrack track, SubtitleAddOptions options = {});
  // The added track, whether it came from the library, and the track to add to a new file.
  const std::optional<platform::video::SubtitleTrack>& track() const { return _track; }
  bool fromLibrary() const { return _fromLibrary; }
  platform::video::SubtitleTrack again() const;
  // Another item plays, or the viewer picked a track that is not the added one.
  void forget() { _track.reset(); }
  void picked(const platform::video::SubtitleTrack& track);

 private:
  void adopt(platform::video::SubtitleTrack track, bool fromLibrary);
  base::Task<> restore(platform::video::SubtitleTrack before, std::vector<platform::video::SubtitleTrack> rowsBefore);
  base::Task<> retire(platform::video::SubtitleTrack row);

  AddedSubtitleHost& _host;
  std::optional<platform::video::SubtitleTrack> _track;
  bool _fromLibrary = false;
  base::AliveFlag _alive;
};

}  // namespace bl
