/*
 * Runs one name through the release-name, stream-name, language and episode readers and checks
 * that each checked result stays within its allowed values. The first broken rule ends the run and
 * its text is returned, so a caller only compares the result with an empty string. The name may be
 * any bytes, not just a plausible file name.
 */
#pragma once
// What must hold of the release-name readers for any name: shared by the
// fuzz target and the test that replays its corpus.

#include <set>
#include <string>
#include <string_view>

#include "core/utils/pattern.h"
#include "core/utils/stream_names.h"
#include "features/content/data/download_file.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/data/language_codes.h"

namespace bl {

// Empty when everything holds, else what broke.
inline std::string releaseNameBreaks(std::string_view name) {
  static const std::set<std::string> heights = {"360p", "480p", "540p", "576p", "720p", "1080p", "1440p", "2160p"};
  if (int g = releaseGrade(name); g < 0 || g > 3) return "grade out of range";
  // The name doubles as the source, so arbitrary text reaches that argument too.
  if (int r = releaseSourceRank(name, name); r < 0 || r > 4) return "source rank out of range";
  if (int e = editionNameRank(name); e != 0 && e != 1) return "edition rank out of range";
  if (int d = decodeBurdenRank(name); d != 0 && d != 1) return "decode rank out of range";
  // The result is dropped here and in the other bare calls below: either answer is allowed, and
  // the call only has to return.
  isHdrRelease(name);
  auto resolution = parseResolution(name);
  if (resolution && !heights.contains(*resolution)) return "unknown resolution";
  if (resolution && !resolutionHeight(*resolution)) return "resolution without a height";
  resolutionHeight(name);
  auto codec = parseCodec(name);
  if (codec && *codec != "h264" && *codec != "hevc" && *codec != "av1") return "unknown codec";
  auto container = parseContainer(name);
  if (container && *container != "mkv" && *container != "mp4" && *container != "m4v") return "unknown container";
  if (auto group = parseEncoder(name)) {
    // The same limits as the group pattern in releaseBodyCut: one letter, then 1 to 19 letters or
    // digits.
    if (group->size() < 2 || group->size() > 20) return "release group of a wrong length";
    if (nonGroupWords().contains(asciiLower(*group))) return "a tag read as a release group";
  }
  for (bool label : {false, true}) {
    auto tags = parseAudioTags(name, label);
    std::set<std::string> seen;
    for (const auto& c : tags.codes) {
      // A canonical code must map to itself.
      if (canonicalLanguage(c) != c) return "an audio code that is not canonical";
      if (!seen.insert(c).second) return "a repeated audio code";
    }
  }
  canonicalLanguage(name);
  languageName(name);
  parseEpisodeLabel(name);
  if (auto range = fileEpisodes(name, name)) {
    // At most four episodes: 3 to 6 passes, 3 to 7 does not.
    if (range->to < range->from || range->to > range->from + 3) return "an episode range out of bounds";
  }
  localEpisodeIdentity(name);
  return {};
}

}  // namespace bl
