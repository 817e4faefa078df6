/*
 * Brings season episodes, film candidates and service files into one value type, so that grouping,
 * ranking and audio picking read the same fields whatever the source. The two templates need only
 * matching member names and pass plain values on to the non-template builders, which leaves this
 * header without the API types. Labels, resolution and release group are computed on call instead
 * of being stored. The list functions take const lists and return new ones.
 */
#pragma once
// One playable file of a title as the player and the launcher see it, the
// name readers shared by every ranking rule (resolution, codec, container,
// release group), its labels, the audio choices and the two reorderings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/utils/stream_names.h"
#include "features/player/data/audio_language.h"

namespace bl {

// A declaration is enough for the reference in fromFile; a caller that builds an ApiFile includes
// its own header.
struct ApiFile;

// Rates below 1000 stay in kbps, so 999 gives "999 kbps" and 1000 gives "1.0 Mbps"; absent or zero
// gives no label.
std::optional<std::string> formatBitrate(std::optional<std::int64_t> kbps);
// Units are binary: 1073741824 bytes read "1.0 GB". Zero bytes give no label.
std::optional<std::string> formatSize(std::int64_t bytes);

struct StreamOption {
  // Candidates state seconds, so 6000 there becomes 6000000 here.
  std::optional<std::int64_t> durationMs;
  std::int64_t channelId = 0;
  std::int64_t messageId = 0;
  std::string name;
  std::int64_t sizeBytes = 0;
  std::optional<std::string> declaredResolution;
  std::optional<std::int64_t> bitrateKbps;
  // Empty means the rate is unknown, which is not the same as a rate of zero.
  std::optional<std::int64_t> demandKbps;
  std::optional<std::string> variantLabel;
  std::optional<std::string> variantKey;
  // Canonical three-letter codes: a declared "en" is held as "eng", and an unknown "xx" is
  // dropped.
  std::vector<std::string> languages;
  std::optional<AudioTags> audioTags;

  // Episode of a season variant. E has channelId, messageId, name, sizeBytes,
  // durationMs and languages (as StreamEpisode); V has key and label.
  template <typename E, typename V>
  static StreamOption fromEpisode(const E& episode, const V& variant) {
    return episodeOption(episode.channelId, episode.messageId, episode.name, episode.sizeBytes, episode.durationMs,
                         episode.languages, variant.key, variant.label);
  }
  // A film's stream candidate: channelId, messageId, name, sizeBytes,
  // resolution, videoBitrateKbps, durationSeconds and languages (as StreamCandidate).
  template <typename C>
  static StreamOption fromCandidate(const C& c) {
    return candidateOption(c.channelId, c.messageId, c.name, c.sizeBytes, c.resolution, c.videoBitrateKbps,
                           c.durationSeconds, c.languages);
  }
  // The demand comes from runtimeMinutes, not from the file's own duration; without it demandKbps
  // stays empty.
  static StreamOption fromFile(const ApiFile& file, std::optional<std::int64_t> runtimeMinutes);
  static StreamOption bare(std::int64_t channelId, std::int64_t messageId, std::string name, std::int64_t sizeBytes);

  static StreamOption episodeOption(std::int64_t channelId, std::int64_t messageId, const std::string& name,
                                    std::int64_t sizeBytes, std::optional<std::int64_t> durationMs,
                                    const std::vector<std::string>& audioLanguages, const std::string& variantKey,
                                    const std::string& variantLabel);
  static StreamOption candidateOption(std::int64_t channelId, std::int64_t messageId, const std::string& name,
                                      std::int64_t sizeBytes, const std::optional<std::string>& resolution,
                                      std::optional<std::int64_t> videoBitrateKbps,
                                      std::optional<std::int64_t> durationSeconds,
                                      const std::vector<std::string>& audioLanguages);
  // The demand rate of a candidate: declared bitrate, else size over running time.
  static std::optional<std::int64_t> candidateDemand(std::int64_t sizeBytes, std::optional<std::int64_t> bitrateKbps,
                                                     std::optional<std::int64_t> durationSeconds);

  std::optional<std::string> resolution() const;
  // Channel and message joined by a colon, as in "12:57".
  std::string fileKey() const;
  std::optional<std::string> encoder() const { return parseEncoder(name); }
  std::optional<std::string> bitrateLabel() const { return formatBitrate(bitrateKbps); }
  // An unknown size becomes an empty string here, where formatSize gives no value.
  std::string sizeLabel() const { return formatSize(sizeBytes).value_or(""); }
  // Codec and container joined by a dot, either one alone, or nothing when the name shows neither.
  std::optional<std::string> codecLabel() const;
  std::optional<std::string> audioLine(bool withLanguages) const;
};

std::vector<std::string> _mergeLanguages(const std::vector<std::string>& declared, const AudioTags& tags);

struct PlayerAudioTrack {
  std::string id;
  std::optional<std::string> language;
};

// Either a track of the playing file, with trackId set, or another file to switch to, held in
// option.
struct AudioChoice {
  std::string code;
  bool inCurrentFile = false;
  std::string label;
  std::optional<StreamOption> option;
  std::optional<std::string> trackId;
};

// current may be null when nothing is playing.
std::vector<AudioChoice> audioChoices(const std::vector<StreamOption>& options, const StreamOption* current,
                                      const std::vector<PlayerAudioTrack>& tracks);
std::optional<StreamOption> _optionForLanguage(const std::vector<StreamOption>& options, std::string_view code,
                                               std::optional<int> height);
// Duplicates collapse and "eng" is added if missing, so two empty arguments still give one entry.
std::vector<std::string> audioPriority(std::optional<std::string> first, std::optional<std::string> second);
std::vector<StreamOption> copyInLanguageFirst(const std::vector<StreamOption>& ranked,
                                              const std::vector<std::string>& priority,
                                              std::optional<std::int64_t> linkKbps);

struct ResolutionGroup {
  // Empty for the group of files whose resolution is unknown, which sorts last.
  std::optional<std::string> heightLabel;
  std::vector<StreamOption> groupOptions;
};
std::vector<ResolutionGroup> groupByResolution(const std::vector<StreamOption>& options);
bool rungAudioDiffers(const std::vector<StreamOption>& options, bool withLanguages);
bool audioLanguagesWorthDrawing(const std::vector<std::string>& codes);

}  // namespace bl
