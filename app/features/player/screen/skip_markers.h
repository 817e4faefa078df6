#pragma once
// Skip markers on the player screen: loads the playing file's markers once per
// opening, offers "Skip Intro" while the intro plays, skips the intro by itself
// after a Next, skips credits with more story after them, records the title as
// played to its end when its closing credits begin and raises the auto-next
// prompt, and shows a notice with an undo after each automatic skip. The screen
// lends its state through MarkersHost and draws what this holds.
//
//   SkipMarkers skips(host);
//   base::spawn(skips.loadMarkers());                 // first play of an opening
//   auto sub = player.stream.position.connect([&](auto ms) { skips.markerTick(ms); });

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "features/player/data/catalogue_subtitles.h"
#include "features/player/data/playback_connection.h"
#include "features/player/data/stream_markers.h"

namespace platform::video {
class Player;
}

namespace bl {

// What the markers read and ask of their screen. Every call is made on the loop.
class MarkersHost {
 public:
  virtual ~MarkersHost() = default;

  // The screen's main libmpv player.
  virtual platform::video::Player& player() = 0;
  virtual bool mounted() const = 0;
  virtual std::optional<std::int64_t> contentId() const = 0;
  // A local file plays (a download or an outside file).
  virtual bool isLocal() const = 0;
  // The streamed file: the current option's channel and message ids, none when either is 0.
  virtual std::optional<FileRef> playingFile() const = 0;
  // A series' season key: the current option's, else the playing one; none for a film.
  virtual std::optional<std::string> seasonKey() const = 0;
  // The playing local episode's label, and whether the local file is an episode of a series.
  virtual std::optional<std::string> localEpisodeLabel() const = 0;
  virtual bool localSeries() const = 0;
  // A series or a run of local episodes plays (a film has neither).
  virtual bool episodic() const = 0;
  virtual bool hasNextEpisode() const = 0;
  // A start still has to reach its resume position.
  virtual bool resumePending() const = 0;
  // This episode was reached with the next-episode command.
  virtual bool arrivedByNext() const = 0;
  // The screen hands the end to an onEnded callback.
  virtual bool hasOnEnded() const = 0;
  // The sleep timer is set to the end of the item.
  virtual bool sleepAtEndOfItem() const = 0;
  virtual const PlayedReach& reach() const = 0;

  // Records the position in continue watching (deliberate: as the viewer chose it).
  virtual void recordProgress(std::int64_t at, bool deliberate) = 0;
  // Notes a seek made on the viewer's behalf (the seek guard and the played reach).
  virtual void noteReaderSeek(std::int64_t target) = 0;
  // The same for a skip over a marked stretch, which the played reach carries over.
  virtual void noteSkip(std::int64_t target) = 0;
  // The service's file that matches the playing local file.
  virtual void setPlayingFileRecord(std::optional<FileRef> file) = 0;
  // Something this holds changed: rebuild.
  virtual void changed() = 0;
};

struct SkipNotice {
  std::int64_t back = 0;
  std::string message;
  std::string action;
};

class SkipMarkers {
 public:
  static constexpr std::int64_t kNoticeMs = 6000;

  explicit SkipMarkers(MarkersHost& host);
  SkipMarkers(const SkipMarkers&) = delete;
  SkipMarkers& operator=(const SkipMarkers&) = delete;

  // Loads the playing file's markers; a newer load drops an older one's answer.
  base::Task<> loadMarkers();
  // Forgets the item that played: its markers, buttons, notice and prompt.
  void forgetItem();
  // On every position event.
  void markerTick(std::int64_t position);
  // The skip notice's action: back to where the skip began.
  void undoSkip();
  // The "Skip Intro" button.
  void skipIntroNow();
  // The auto-next prompt's cancel ("Watch credits" when the finish point raised it).
  void cancelAutoNext();

  const std::optional<StreamMarkers>& markers() const { return _markers; }
  bool introOffered() const { return _introOffered; }
  bool nextButtonOffered() const { return _nextButton; }
  bool nextOffered() const { return _nextOffered; }
  bool creditsOffered() const { return _creditsOffered; }
  const std::optional<SkipNotice>& skipNotice() const { return _notice; }

 private:
  base::Task<> loadStreamMarkers(std::int64_t contentId, int generation);
  base::Task<> loadLocalMarkers(std::int64_t contentId, int generation);
  bool current(int generation) const;
  void jumpFor(std::string message, std::string action, std::int64_t back, std::int64_t target);
  void seekTo(std::int64_t target);
  bool skipCredits(std::int64_t position);
  void finishPoint(std::int64_t position, std::int64_t duration);
  template <typename T>
  void set(T& field, T value);

  MarkersHost& _host;
  std::optional<StreamMarkers> _markers;
  int _generation = 0;
  bool _introOffered = false;
  bool _nextButton = false;
  bool _introSkipped = false;
  bool _creditsSkipped = false;
  bool _finishHandled = false;
  bool _nextOffered = false;
  bool _creditsOffered = false;
  bool _creditsChosen = false;
  std::optional<SkipNotice> _notice;
  base::Timer _noticeTimer;
  base::AliveFlag _alive;
};

// Where an episode counts as played to its end: the markers' finish point, only when they were
// made for this cut of the file (another cut's credits would finish it with minutes left).
std::optional<std::int64_t> episodeFinishPoint(const std::optional<StreamMarkers>& markers, std::int64_t durationMs);

}  // namespace bl
