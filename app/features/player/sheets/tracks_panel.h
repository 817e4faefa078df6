#pragma once
// The side panel in which the viewer of the full player screen picks the
// audio or the subtitle track of the playing file, adds a subtitle from the
// service's library or from a file on disk, changes the caption look and the
// timing, and reports subtitles out of sync. Everything but the pick itself
// goes through the screen's callbacks; the pick is the panel's answer.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "features/player/data/catalogue_subtitles.h"
#include "features/player/data/playback_connection.h"
#include "features/player/data/stream_option.h"
#include "features/player/sheets/caption_style.h"
#include "platform/video/tracks.h"
#include "ui/view.h"

namespace platform::video {
class Player;
}

namespace bl {

enum class TracksSection { audio, subtitles };

// What the panel closes with: one of the two is set.
struct TrackPick {
  std::optional<platform::video::AudioTrack> audio;
  std::optional<platform::video::SubtitleTrack> subtitle;
};

struct AddSubtitleOptions {
  std::optional<platform::video::SubtitleTrack> replacing;
  std::optional<std::string> landedAs;
  bool fromLibrary = false;
};

struct TracksPanelInput {
  TracksSection section = TracksSection::subtitles;
  // The screen's player: its track lists and current choice are read and followed.
  platform::video::Player* player = nullptr;
  // Answers a message for the viewer, or none once the track plays.
  std::function<base::Task<std::optional<std::string>>(platform::video::SubtitleTrack, AddSubtitleOptions)>
      onAddSubtitle;
  std::vector<CatalogueSubTrack> libraryTracks;
  std::function<base::Task<std::optional<std::string>>(CatalogueSubTrack)> onLibraryPick;
  std::vector<std::string> subtitleLanguages;
  bool subtitlesOn = true;
  bool dialogueOnly = false;
  std::function<void(bool)> onDialogueOnly;
  SubtitleStyle style;
  std::function<void(const SubtitleStyle&)> onStyle;
  double subDelay = 0;
  std::function<void(double)> onSubDelay;
  double audioDelay = 0;
  std::function<void(double)> onAudioDelay;
  std::vector<AudioChoice> audioChoices;
  std::optional<std::string> audioLanguage;  // canonical code in force
  // A language only another copy has: the screen moves to that copy.
  std::function<void(AudioChoice)> onAudioChoice;
  // True when the report was accepted or waits to be sent again.
  std::function<bool(PlaybackProblem)> onReport;
};

// One audio row: its label, whether it is marked, and what a tap does.
struct AudioRow {
  std::string label;
  bool marked = false;
  std::optional<platform::video::AudioTrack> track;  // a pick of this track
  std::optional<AudioChoice> choice;                 // or a move to another copy
};
std::vector<AudioRow> audioRows(const std::vector<platform::video::AudioTrack>& playerTracks,
                                const platform::video::AudioTrack& current, const std::vector<AudioChoice>& choices,
                                const std::optional<std::string>& audioLanguage);

class TracksPanel : public ui::StatefulView {
 public:
  explicit TracksPanel(TracksPanelInput input) : input(std::move(input)) {}
  const TracksPanelInput input;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
