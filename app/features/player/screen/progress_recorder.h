#pragma once
// Where the viewer is in the full player's item, written into continue
// watching under the screen's guards (a shut player reads as 0, a step to
// another item reports the last item's place until the new file's first tick,
// a resume point is not overwritten from before it), and the watched mark once
// enough of the item was seen. It owns that state; the screen lends it the
// player and the playing item through ProgressHost.
//
//   ProgressRecorder recorder(host);
//   recorder.record();                         // every 10 s, on pause, on leaving
//   if (recorder.tickAccepted()) recorder.seen(positionMs, durationMs);
//   recorder.leaveItem(); ...; recorder.fileOpened();   // a step to another item

#include <cstdint>
#include <optional>
#include <string>

#include "features/player/data/playback_connection.h"
#include "features/player/data/stream_markers.h"
#include "features/player/screen/seen_tracker.h"

namespace platform::video {
class Player;
}

namespace bl {

// The playing item as continue watching keeps it.
struct ProgressItem {
  std::string title;
  std::optional<std::string> posterUrl;
  std::optional<std::string> episodeLabel;
  std::optional<std::string> seasonKey;
  std::optional<std::int64_t> episodeIndex;
  std::optional<std::string> fileKey;
  // A series episode or one of a run of downloaded episodes: the markers' finish point counts as the end.
  bool episodic = false;
  // Neither a series episode nor a downloaded episode of known number (the finished rule of films).
  bool film = true;
  // A downloaded series episode whose number is not known: nothing is recorded or marked.
  bool unplaced = false;
  // A downloaded series episode: never marked watched.
  bool localSeries = false;
  bool series = false;
  // The last episode of the series' last season.
  bool seriesEnd = false;
};

// What the recorder reads of its screen. Every call is made on the loop.
class ProgressHost {
 public:
  virtual ~ProgressHost() = default;

  virtual platform::video::Player& player() = 0;
  virtual std::optional<std::int64_t> contentId() const = 0;
  // The screen was opened to record progress, and its player lives and is not shut for the app's close.
  virtual bool recordsProgress() const = 0;
  virtual ProgressItem progressItem() const = 0;
  // The screen's played reach.
  virtual const PlayedReach& reach() const = 0;
  // A resume point the player has not reached yet, in milliseconds (0: none).
  virtual std::int64_t pendingResumePoint() const = 0;
  virtual const std::optional<StreamMarkers>& playingMarkers() const = 0;
};

class ProgressRecorder {
 public:
  explicit ProgressRecorder(ProgressHost& host) : _host(host) {}
  ProgressRecorder(const ProgressRecorder&) = delete;
  ProgressRecorder& operator=(const ProgressRecorder&) = delete;

  // Writes the place (the player's position unless given); deliberate for the viewer's own seek.
  void record(std::optional<std::int64_t> atMs = std::nullopt, bool deliberate = false);
  // The place as the window or the app closes: written once.
  void recordForClose();
  // A position tick: false while a step's old position still shows.
  bool tickAccepted();
  // Counts the tick towards the watched rule and marks the title watched once it is met.
  void seen(std::int64_t positionMs, std::int64_t durationMs);
  void markWatched();

  // A step leaves the playing item; the new item's file opened; another item plays.
  void leaveItem() { _held = Held::stepping; }
  void fileOpened() {
    if (_held == Held::stepping) _held = Held::opened;
  }
  void newItem() { _seen.reset(); }

 private:
  ProgressHost& _host;
  SeenTracker _seen;
  // After a step to another item the player reports the last item's position
  // until the new file's first tick: nothing is recorded or judged from it.
  enum class Held { none, stepping, opened };
  Held _held = Held::none;
  bool _recordedForClose = false;
};

}  // namespace bl
