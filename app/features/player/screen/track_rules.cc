#include "features/player/screen/track_rules.h"

#include <algorithm>

#include "core/utils/pattern.h"

#include "features/player/data/language_codes.h"
#include "features/player/data/subtitle_language_prefs.h"

namespace bl {

namespace {

using platform::video::SubtitleTrack;

std::string lowerTrimmed(std::string_view s) { return lowerText(trimView(s)); }

std::vector<SubtitleTrack> textTracks(const std::vector<SubtitleTrack>& tracks) {
  std::vector<SubtitleTrack> out;
  for (const SubtitleTrack& t : tracks) {
    if (t.isReal() && !isPictureSubtitle(t)) out.push_back(t);
  }
  return out;
}

}  // namespace

bool fileTracksLoaded(const platform::video::Tracks& tracks) {
  return std::any_of(tracks.video.begin(), tracks.video.end(), [](const auto& t) { return t.isReal(); }) ||
         std::any_of(tracks.audio.begin(), tracks.audio.end(), [](const auto& t) { return t.isReal(); });
}

std::optional<SubtitleTrack> preferredSubtitle(const std::vector<SubtitleTrack>& tracks,
                                               const std::vector<std::string>& languages) {
  const std::vector<SubtitleTrack> candidates = textTracks(tracks);
  if (candidates.empty()) return std::nullopt;
  std::vector<std::string> codes;
  for (const SubtitleTrack& t : candidates) codes.push_back(t.language);
  const int picked = pickByLanguage(codes, languages);
  if (picked >= 0) return candidates[static_cast<std::size_t>(picked)];
  for (const SubtitleTrack& t : candidates) {
    if (lowerTrimmed(t.language).starts_with("en")) return t;
  }
  return candidates.front();
}

std::optional<SubtitleTrack> carriedSubtitle(const std::optional<SubtitleTrack>& previous,
                                             const std::vector<SubtitleTrack>& tracks) {
  if (!previous || !previous->isReal()) return std::nullopt;
  const std::optional<std::string> language = canonicalLanguage(previous->language);
  if (!language || language->empty()) return std::nullopt;
  std::vector<SubtitleTrack> candidates;
  for (const SubtitleTrack& t : textTracks(tracks)) {
    if (!t.uri && !t.data && canonicalLanguage(t.language) == language) candidates.push_back(t);
  }
  if (candidates.empty()) return std::nullopt;
  const std::string title = lowerTrimmed(previous->title);
  if (!title.empty()) {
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
  for (const std::string& code : codes) {
    for (const auto& t : tracks) {
      if (t.isReal() && canonicalLanguage(t.language) == code) return t;
    }
  }
  return std::nullopt;
}

std::string subtitleFileComponent(std::string_view language) {
  std::string out;
  for (unsigned char c : language) {
    if (std::isalnum(c) || c == '-' || c == '_') out.push_back(static_cast<char>(std::tolower(c)));
    if (out.size() == 32) break;
  }
  return out.empty() ? "und" : out;
}

std::string keptSubtitleName(std::string_view downloadPath, std::string_view language) {
  std::string_view base = downloadPath.substr(downloadPath.find_last_of('/') + 1);
  if (const auto dot = base.find_last_of('.'); dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
  std::string stem;
  for (unsigned char c : base) stem.push_back(c == '/' || c == '\\' || c < 0x20 ? '_' : static_cast<char>(c));
  while (stem.starts_with('.')) stem.erase(0, 1);
  if (stem.empty()) stem = "download";
  return stem + "." + subtitleFileComponent(language) + ".vtt";
}

}  // namespace bl
