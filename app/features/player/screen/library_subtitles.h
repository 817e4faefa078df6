#pragma once
// Subtitles of the service's library for the full player: each opening lists
// them, loads one by itself when the rules choose it (a kept copy first on a
// download), the viewer's pick loads one, and a copy is kept beside a
// downloaded file. It owns the listing and the generation that makes an
// earlier opening's loads moot; the screen lends it the rest through
// LibrarySubtitleHost.
//
//   LibrarySubtitles library(host);
//   base::spawn(library.opened());                    // the first play of a file
//   co_await library.pick(library.listed().front());  // the viewer's pick in the panel
//   library.drop();                                   // another item, or a relaunch

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "core/api/file_ref.h"
#include "features/player/data/catalogue_subtitles.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/screen/added_subtitles.h"
#include "platform/video/tracks.h"

namespace platform::video {
class Player;
}

namespace bl {

class TrackChoice;

// What the library subtitles read and ask of their screen. Every call is made on the loop.
class LibrarySubtitleHost {
 public:
  virtual ~LibrarySubtitleHost() = default;

  virtual platform::video::Player& player() = 0;
  // The screen lives and its player is not shut for the app's close.
  virtual bool mounted() const = 0;
  virtual std::optional<std::int64_t> contentId() const = 0;
  virtual bool isLocal() const = 0;
  // The local file that plays, when one does.
  virtual std::optional<std::string> playingPath() const = 0;
  // The service's file the library is asked by: the stream's, or the one matched to a local file.
  virtual std::optional<FileRef> libraryFile() const = 0;
  // The playing series episode's label (empty when none), or none outside a series.
  virtual std::optional<std::string> seriesEpisodeLabel() const = 0;
  virtual std::optional<std::string> localEpisodeLabel() const = 0;
  virtual bool localSeries() const = 0;
  // Done once the markers lookup that matches a local file to the service's ended.
  virtual base::Task<> markersLooked() = 0;
  virtual TrackChoice& trackChoice() = 0;
  virtual AddedSubtitles& addedSubtitles() = 0;
  // The state changed: rebuild.
  virtual void changed() = 0;
};

class LibrarySubtitles {
 public:
  explicit LibrarySubtitles(LibrarySubtitleHost& host) : _host(host) {}
  LibrarySubtitles(const LibrarySubtitles&) = delete;
  LibrarySubtitles& operator=(const LibrarySubtitles&) = delete;

  // A file began to play: lists the library and loads the track the rules choose.
  base::Task<> opened();
  // The viewer's pick from the listing: an error text, or none when it shows (or the screen closed).
  base::Task<std::optional<std::string>> pick(CatalogueSubTrack track);
  const std::vector<CatalogueSubTrack>& listed() const { return _listed; }
  // Another item plays or the screen relaunches: loads under way are dropped.
  void drop() { ++_generation; }
  // Another local file: its listing is not this one's.
  void clear() { _listed.clear(); }

 private:
  bool gone(int generation) const { return !_host.mounted() || generation != _generation; }
  void list(std::vector<CatalogueSubTrack> tracks);
  // The playing episode's season and number; known is false when an episode's label does not parse.
  std::optional<SeasonEpisode> coordinates(bool& known) const;
  std::vector<platform::video::SubtitleTrack> fileTextTracks();
  base::Task<std::optional<CatalogueSubTrack>> fromKept(std::int64_t contentId,
                                                        std::vector<platform::video::SubtitleTrack> fileText,
                                                        int generation,
                                                        std::optional<platform::video::SubtitleTrack>& keptRow);
  base::Task<> afterKept(std::int64_t contentId, CatalogueSubTrack kept,
                         std::optional<platform::video::SubtitleTrack> keptRow,
                         std::vector<CatalogueSubTrack> library, std::vector<platform::video::SubtitleTrack> fileText,
                         std::optional<FileRef> file, int generation);
  base::Task<std::optional<CatalogueSubTrack>> choose(std::int64_t contentId, std::vector<CatalogueSubTrack> tracks,
                                                      std::vector<platform::video::SubtitleTrack> fileText,
                                                      int generation);
  base::Task<std::optional<CatalogueSubTrack>> autoLoad(std::int64_t contentId, std::vector<CatalogueSubTrack> tracks,
                                                        std::vector<platform::video::SubtitleTrack> fileText,
                                                        int generation, std::optional<FileRef> file,
                                                        SubtitleLandedAs landedAs);
  base::Task<std::optional<CatalogueSubTrack>> load(std::int64_t contentId, CatalogueSubTrack track, int generation,
                                                    std::optional<FileRef> file, SubtitleLandedAs landedAs,
                                                    std::optional<platform::video::SubtitleTrack> replacing);
  base::Task<> keepForOffline(CatalogueSubTrack track, std::string vtt, std::optional<FileRef> file,
                              std::optional<std::string> askedFor);

  LibrarySubtitleHost& _host;
  std::vector<CatalogueSubTrack> _listed;
  int _generation = 0;
  base::AliveFlag _alive;
};

}  // namespace bl
