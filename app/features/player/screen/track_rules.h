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

// Rows of the player's subtitle list against a track being added from a file
// or from text: a row stands for it by its id, by its source, or by a title.
bool subtitleRowStandsFor(const platform::video::SubtitleTrack& row, const platform::video::SubtitleTrack& track);
// The row already there that an addition selects instead of adding a copy (none while replacing).
std::optional<platform::video::SubtitleTrack> subtitleRowToReuse(
    const std::vector<platform::video::SubtitleTrack>& rows, const platform::video::SubtitleTrack& track,
    const std::optional<platform::video::SubtitleTrack>& replacing);
// The list grew and, for a track with a title, some row stands for it.
bool addedSubtitleLanded(const std::vector<platform::video::SubtitleTrack>& rows,
                         const platform::video::SubtitleTrack& track, std::size_t rowsBefore);
// The first new row that stands for the track.
std::optional<platform::video::SubtitleTrack> addedSubtitleRow(
    const std::vector<platform::video::SubtitleTrack>& rows, const platform::video::SubtitleTrack& track,
    const std::vector<platform::video::SubtitleTrack>& before);
// What an addition that failed selects again: a file's track as it was, an added one by its row.
std::optional<platform::video::SubtitleTrack> subtitleRestoreTarget(
    const platform::video::SubtitleTrack& selectedBefore, const std::vector<platform::video::SubtitleTrack>& before);

}  // namespace bl
