#pragma once
// Which of a file's tracks the player screen picks: the subtitle that comes
// up by itself (or is only selected, hidden), the one carried over from the
// previous file, and the audio track of the viewer's languages.

#include <optional>
#include <string>
#include <vector>

#include "features/player/sheets/track_labels.h"
#include "platform/video/tracks.h"

namespace bl {

// Some video or audio track of the file is real.
bool fileTracksLoaded(const platform::video::Tracks& tracks);

// The first real text track in the viewer's languages, else an English one, else the first.
std::optional<platform::video::SubtitleTrack> preferredSubtitle(
    const std::vector<platform::video::SubtitleTrack>& tracks, const std::vector<std::string>& languages);
// The file's own track of the previous pick's language, the same title first.
std::optional<platform::video::SubtitleTrack> carriedSubtitle(
    const std::optional<platform::video::SubtitleTrack>& previous,
    const std::vector<platform::video::SubtitleTrack>& tracks);
// Whether the chosen track shows by itself: only in one of the viewer's languages.
bool captionsComeUp(const platform::video::SubtitleTrack& track, bool hasLibraryChoice, bool offByViewer,
                    const std::vector<std::string>& languages);

// The first track of the first language that has one.
std::optional<platform::video::AudioTrack> preferredAudioIn(const std::vector<platform::video::AudioTrack>& tracks,
                                                            const std::vector<std::string>& codes);

// Made from a language the service names: one file-name component, never a path.
std::string subtitleFileComponent(std::string_view language);
// The name of a library subtitle kept beside a download, inside the kept-subtitles folder.
std::string keptSubtitleName(std::string_view downloadPath, std::string_view language);

}  // namespace bl
