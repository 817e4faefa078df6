/*
 * Picks tracks from lists by pure functions: nothing here touches the player or keeps state
 * between calls. The automatic subtitle picks drop picture subtitles first and then decide by
 * language, with list order breaking ties. The rules for added subtitles all rest on
 * subtitleRowStandsFor, which decides whether a row of the list is the track being added. They
 * follow one addition: look for a row to reuse, check that the list grew, find the new row, or
 * work out what to select again.
 */
#include "features/player/screen/track_rules.h"

#include <algorithm>

#include "core/utils/pattern.h"

#include "features/player/data/language_codes.h"
#include "features/player/data/subtitle_language_prefs.h"
#include "features/player/sheets/track_labels.h"

namespace bl {

namespace {

using platform::video::SubtitleTrack;

std::string lowerTrimmed(std::string_view s) { return lowerText(trimView(s)); }

// Keeps the order of the list, so the front of the result is the file's first usable text track.
std::vector<SubtitleTrack> textTracks(const std::vector<SubtitleTrack>& tracks) {
  std::vector<SubtitleTrack> out;
  for (const SubtitleTrack& t : tracks) {
    if (t.isReal() && !isPictureSubtitle(t)) out.push_back(t);
  }
  return out;
}

}  // namespace

bool fileTracksLoaded(const platform::video::Tracks& tracks) {
  // Subtitle tracks are not looked at: a list with only those counts as not loaded.
  return std::any_of(tracks.video.begin(), tracks.video.end(), [](const auto& t) { return t.isReal(); }) ||
         std::any_of(tracks.audio.begin(), tracks.audio.end(), [](const auto& t) { return t.isReal(); });
}

std::optional<SubtitleTrack> preferredSubtitle(const std::vector<SubtitleTrack>& tracks,
                                               const std::vector<std::string>& languages) {
  const std::vector<SubtitleTrack> candidates = textTracks(tracks);
  if (candidates.empty()) return std::nullopt;
  std::vector<std::string> codes;
  // One code per candidate, in the same order, so the index pickByLanguage returns can be used on
  // candidates. It would not fit tracks, which may hold entries that were left out.
  for (const SubtitleTrack& t : candidates) codes.push_back(t.language);
  const int picked = pickByLanguage(codes, languages);
  if (picked >= 0) return candidates[static_cast<std::size_t>(picked)];
  // Reached when no viewer language matched. The prefix takes "en", "eng" and "en-US" alike.
  for (const SubtitleTrack& t : candidates) {
    if (lowerTrimmed(t.language).starts_with("en")) return t;
  }
  return candidates.front();
}

std::optional<SubtitleTrack> carriedSubtitle(const std::optional<SubtitleTrack>& previous,
                                             const std::vector<SubtitleTrack>& tracks) {
  if (!previous || !previous->isReal()) return std::nullopt;
  const std::optional<std::string> language = canonicalLanguage(previous->language);
  // Without this stop, a pick with no known language would match every track whose language is
  // unknown too.
  if (!language || language->empty()) return std::nullopt;
  std::vector<SubtitleTrack> candidates;
  for (const SubtitleTrack& t : textTracks(tracks)) {
    // A track with a uri or data was added by hand and is not the file's own, so it is passed over
    // even in the right language.
    if (!t.uri && !t.data && canonicalLanguage(t.language) == language) candidates.push_back(t);
  }
  if (candidates.empty()) return std::nullopt;
  const std::string title = lowerTrimmed(previous->title);
  if (!title.empty()) {
    // Titles are compared trimmed and in lower case: "sdh" finds "SDH" behind an earlier "Full".
    // With no such title the first candidate is taken.
    for (const SubtitleTrack& t : candidates) {
      if (lowerTrimmed(t.title) == title) return t;
    }
  }
  return candidates.front();
}

bool captionsComeUp(const SubtitleTrack& track, bool hasLibraryChoice, bool offByViewer,
                    const std::vector<std::string>& languages) {
  if (offByViewer || hasLibraryChoice || !track.isReal() || isPictureSubtitle(track)) return false;
  return pickByLanguage({track.language}, languages) >= 0;
}

std::optional<platform::video::AudioTrack> preferredAudioIn(const std::vector<platform::video::AudioTrack>& tracks,
                                                            const std::vector<std::string>& codes) {
  // Languages are the outer loop, so their order outranks track order: {"fre", "amh", "eng"} over
  // an English and then an Amharic track gives the Amharic one. Only the track's side is made
  // canonical, so codes must come in that form.
  for (const std::string& code : codes) {
    for (const auto& t : tracks) {
      if (t.isReal() && canonicalLanguage(t.language) == code) return t;
    }
  }
  return std::nullopt;
}

// The two arguments are not interchangeable: the empty checks look at track, the one being
// searched for.
bool subtitleRowStandsFor(const SubtitleTrack& row, const SubtitleTrack& track) {
  if (!track.id.empty() && row.id == track.id) return true;
  // A file's own track matches by id alone; its title could belong to an unrelated row.
  if (!track.uri && !track.data) return false;
  if (!track.source.empty() && row.uri == track.uri && row.data == track.data && row.source == track.source)
    return true;
  // An empty title never matches, or all untitled rows would stand for each other. The comparison
  // is exact, case included.
  return !track.title.empty() && row.title == track.title;
}

std::optional<SubtitleTrack> subtitleRowToReuse(const std::vector<SubtitleTrack>& rows, const SubtitleTrack& track,
                                                const std::optional<SubtitleTrack>& replacing) {
  if (replacing) return std::nullopt;
  for (const SubtitleTrack& row : rows) {
    if (row.isReal() && subtitleRowStandsFor(row, track)) return row;
  }
  return std::nullopt;
}

bool addedSubtitleLanded(const std::vector<SubtitleTrack>& rows, const SubtitleTrack& track, std::size_t rowsBefore) {
  if (rows.size() <= rowsBefore) return false;
  // With no title to look for, growth of the list is the only sign used.
  if (track.title.empty()) return true;
  return std::any_of(rows.begin(), rows.end(), [&](const SubtitleTrack& r) { return subtitleRowStandsFor(r, track); });
}

std::optional<SubtitleTrack> addedSubtitleRow(const std::vector<SubtitleTrack>& rows, const SubtitleTrack& track,
                                              const std::vector<SubtitleTrack>& before) {
  for (const SubtitleTrack& row : rows) {
    // A row is new when its id is absent from the earlier list, wherever it now stands.
    const bool old = std::any_of(before.begin(), before.end(), [&](const SubtitleTrack& b) { return b.id == row.id; });
    if (!old && subtitleRowStandsFor(row, track)) return row;
  }
  return std::nullopt;
}

std::optional<SubtitleTrack> subtitleRestoreTarget(const SubtitleTrack& selectedBefore,
                                                   const std::vector<SubtitleTrack>& before) {
  // Covers "no subtitle" as well, which is returned unchanged without being looked up in the list.
  if (!selectedBefore.uri && !selectedBefore.data) return selectedBefore;
  for (const SubtitleTrack& row : before) {
    if (row.isReal() && subtitleRowStandsFor(row, selectedBefore)) return row;
  }
  return std::nullopt;
}

}  // namespace bl
