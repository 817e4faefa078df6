#pragma once
// How the player's audio and subtitle tracks are labelled in the tracks panel,
// which subtitle tracks are pictures that cannot be drawn, and which row counts
// as the chosen subtitle (also while the player's choice is automatic).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video/tracks.h"

namespace bl {

using platform::video::SubtitleTrack;

std::string trackLabel(std::string_view id, std::optional<std::string_view> title,
                       std::optional<std::string_view> language);
// Adds the title's attribute ("English (SDH)") and numbers labels that repeat.
std::vector<std::string> disambiguateTrackLabels(const std::vector<std::string>& labels,
                                                 const std::vector<std::string>& titles);
std::optional<std::string> trackTitleAttribute(std::optional<std::string_view> title);
// The label of a subtitle added from a file: its name without the bracketed
// tails release groups put there, or "Added subtitle" when that is an advert.
std::string addedFileLabel(std::string_view title);

bool isPictureSubtitle(const SubtitleTrack& track);
bool subtitleRowSelected(const SubtitleTrack& row, const SubtitleTrack& current);
bool subtitleRowMarked(const SubtitleTrack& row, const SubtitleTrack& current, const std::vector<SubtitleTrack>& rows,
                       const std::vector<std::string>& languages, bool subtitlesOn);
std::optional<SubtitleTrack> resolveAutoSubtitle(const std::vector<SubtitleTrack>& rows,
                                                 const std::vector<std::string>& languages);

// The subtitle side of the tracks panel as rows and notes, from the player's
// subtitle list (with its "auto" and "no" pseudo-tracks).
struct SubtitleRow {
  SubtitleTrack track;
  std::string label;
  bool picture = false;  // shown disabled, never marked
};
struct SubtitleListing {
  std::vector<SubtitleRow> rows;
  std::vector<std::string> notes;
};
SubtitleListing subtitleListing(const std::vector<SubtitleTrack>& playerTracks);

}  // namespace bl
