/*
 * Builds stream options from episodes, candidates and API files, then derives what the player
 * shows and picks from them. The builders fill resolution, languages and bandwidth demand, drawing
 * on tags in the file name where declared data is missing. Those fields then drive the audio
 * choices, the move of a copy in the wanted language to the front, and the grouping by height.
 * Input order is treated as ranking throughout: on a tie the earlier option wins.
 */
#include "features/player/data/stream_option.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

#include "core/api/api_file.h"
#include "core/utils/pattern.h"
#include "features/content/data/download_file.h"
#include "features/player/data/playback_env.h"

namespace bl {

// Switches to Mbps at 1,000 and drops the decimal from 10 Mbps on: 999 stays in kbps, 8,500 shows
// as 8.5 and 12,000 as 12.
std::optional<std::string> formatBitrate(std::optional<std::int64_t> kbps) {
  if (!kbps || *kbps <= 0) return std::nullopt;
  if (*kbps < 1000) return std::to_string(*kbps) + " kbps";
  double x = static_cast<double>(*kbps) / 1000.0;
  return trf("{0} Mbps", {fixedText(x, x < 10 ? 1 : 0)});
}

std::optional<std::string> formatSize(std::int64_t bytes) {
  if (bytes < 1) return std::nullopt;
  // The divisors are powers of 1024 although the labels say MB and GB, so 1,610,612,736 bytes show
  // as 1.5 GB.
  double g = static_cast<double>(bytes) / 1073741824.0;
  if (g < 1) return fixedText(static_cast<double>(bytes) / 1048576.0, 0) + " MB";
  return fixedText(g, g < 10 ? 1 : 0) + " GB";
}

// Declared languages keep their places at the front; codes from the tags are appended only when
// not yet listed.
std::vector<std::string> _mergeLanguages(const std::vector<std::string>& declared, const AudioTags& tags) {
  std::vector<std::string> out = canonicalLanguages(declared);
  for (const auto& c : tags.codes) {
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  return out;
}

StreamOption StreamOption::episodeOption(std::int64_t channelId, std::int64_t messageId, const std::string& name,
                                         std::int64_t sizeBytes, std::optional<std::int64_t> durationMs,
                                         const std::vector<std::string>& audioLanguages, const std::string& variantKey,
                                         const std::string& variantLabel) {
  StreamOption o;
  o.channelId = channelId;
  o.messageId = messageId;
  o.name = name;
  o.sizeBytes = sizeBytes;
  o.durationMs = durationMs;
  AudioTags tags = parseAudioTags(variantLabel, true).mergedWith(parseAudioTags(name));
  // The variant label is asked before the file name, so a resolution in the label wins when the
  // two disagree.
  o.declaredResolution = parseResolution(variantLabel);
  if (!o.declaredResolution) o.declaredResolution = parseResolution(name);
  o.languages = _mergeLanguages(audioLanguages, tags);
  o.audioTags = tags;
  o.variantLabel = variantLabel;
  o.variantKey = variantKey;
  return o;
}

// A known bitrate is taken as it is. Otherwise the average over the whole file is used, and none
// is returned when size or duration is unknown, so that callers can tell unknown from small.
std::optional<std::int64_t> StreamOption::candidateDemand(std::int64_t sizeBytes,
                                                          std::optional<std::int64_t> bitrateKbps,
                                                          std::optional<std::int64_t> durationSeconds) {
  if (bitrateKbps && *bitrateKbps > 0) return bitrateKbps;
  if (sizeBytes <= 0 || !durationSeconds || *durationSeconds <= 0) return std::nullopt;
  // Bits divided by a thousand times the seconds give kbps: 4,500,000,000 bytes over 6,000 s make
  // 6,000 kbps.
  return sizeBytes * 8 / (*durationSeconds * 1000);
}

StreamOption StreamOption::candidateOption(std::int64_t channelId, std::int64_t messageId, const std::string& name,
                                           std::int64_t sizeBytes, const std::optional<std::string>& resolution,
                                           std::optional<std::int64_t> videoBitrateKbps,
                                           std::optional<std::int64_t> durationSeconds,
                                           const std::vector<std::string>& audioLanguages) {
  StreamOption o;
  o.channelId = channelId;
  o.messageId = messageId;
  o.name = name;
  o.sizeBytes = sizeBytes;
  o.declaredResolution = resolution;
  // Stays empty when no bitrate was given, whereas demandKbps may then hold the estimate from size
  // and duration.
  o.bitrateKbps = videoBitrateKbps;
  AudioTags tags = parseAudioTags(name);
  o.languages = _mergeLanguages(audioLanguages, tags);
  o.audioTags = tags;
  if (durationSeconds) o.durationMs = *durationSeconds * 1000;
  o.demandKbps = candidateDemand(sizeBytes, videoBitrateKbps, durationSeconds);
  return o;
}

StreamOption StreamOption::fromFile(const ApiFile& file, std::optional<std::int64_t> runtimeMinutes) {
  StreamOption o;
  o.name = file.fileName;
  // Missing ids become 0, so a file with neither gets the key "0:0".
  o.channelId = file.channelId.value_or(0);
  o.messageId = file.messageId.value_or(0);
  o.sizeBytes = file.fileSizeBytes;
  o.declaredResolution = file.resolutionLabel;
  AudioTags tags = parseAudioTags(file.fileName);
  o.languages = _mergeLanguages(file.languages, tags);
  o.audioTags = tags;
  if (file.duration) o.durationMs = *file.duration * 1000;
  // The estimate rests on the runtime passed in, not on the file's own duration; without a runtime
  // the demand stays unknown. 3,600,000,000 bytes over 60 minutes make 8,000 kbps.
  if (file.fileSizeBytes > 0 && runtimeMinutes && *runtimeMinutes > 0) {
    o.demandKbps = file.fileSizeBytes * 8 / (*runtimeMinutes * 60 * 1000);
  }
  return o;
}

// Parses nothing, so languages stay empty, but resolution() can still find a value in the name.
StreamOption StreamOption::bare(std::int64_t channelId, std::int64_t messageId, std::string name,
                                std::int64_t sizeBytes) {
  StreamOption o;
  o.channelId = channelId;
  o.messageId = messageId;
  o.name = std::move(name);
  o.sizeBytes = sizeBytes;
  return o;
}

// The declared value wins, then the file name, then the variant label.
std::optional<std::string> StreamOption::resolution() const {
  if (declaredResolution) return declaredResolution;
  if (auto r = parseResolution(name)) return r;
  if (variantLabel) return parseResolution(*variantLabel);
  return std::nullopt;
}

std::string StreamOption::fileKey() const { return std::to_string(channelId) + ":" + std::to_string(messageId); }

std::optional<std::string> StreamOption::codecLabel() const {
  auto codec = parseCodec(name);
  if (!codec && variantLabel) codec = parseCodec(*variantLabel);
  std::vector<std::string> parts;
  // Anything other than h264 and hevc is shown as AV1, so a further codec from parseCodec would
  // need its own case here.
  if (codec) parts.push_back(*codec == "h264" ? "H.264" : *codec == "hevc" ? "HEVC" : "AV1");
  if (auto c = containerName(parseContainer(name))) parts.push_back(*c);
  if (parts.empty()) return std::nullopt;
  return joinText(parts, " · ");
}

std::optional<std::string> StreamOption::audioLine(bool withLanguages) const {
  return audioSummary(withLanguages ? languages : std::vector<std::string>{}, audioTags.value_or(AudioTags{}));
}

namespace {
void addUnique(std::vector<std::string>& list, const std::string& code) {
  if (std::find(list.begin(), list.end(), code) == list.end()) list.push_back(code);
}
bool has(const std::vector<std::string>& list, std::string_view code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}
}  // namespace

// Takes the first option that has the language at the wanted height, or else the first that has
// the language at all. Without a height, that is simply the first match.
std::optional<StreamOption> _optionForLanguage(const std::vector<StreamOption>& options, std::string_view code,
                                               std::optional<int> height) {
  const StreamOption* first = nullptr;
  for (const auto& o : options) {
    if (!has(o.languages, code)) continue;
    if (height && resolutionHeight(o.resolution()) == height) return o;
    if (!first) first = &o;
  }
  if (first) return *first;
  return std::nullopt;
}

// Lists each language once: first those of the player's tracks, then the current option's other
// languages, then those found only in other options. A language of the current file is marked as
// such; another one carries the option to switch to, at the same height if there is one.
std::vector<AudioChoice> audioChoices(const std::vector<StreamOption>& options, const StreamOption* current,
                                      const std::vector<PlayerAudioTrack>& tracks) {
  std::vector<std::string> inFile;
  std::map<std::string, std::string> trackFor;
  for (const auto& t : tracks) {
    if (t.id == "auto" || t.id == "no") continue;
    auto code = canonicalLanguage(t.language);
    if (!code) continue;
    if (!has(inFile, *code)) {
      inFile.push_back(*code);
      // Recorded only for the first track of a language; later tracks in the same language do not
      // replace it.
      trackFor.emplace(*code, t.id);
    }
  }
  if (current) {
    // These come from the option's data, not from a track, so their choice can be marked as in the
    // current file and yet have no trackId.
    for (const auto& c : current->languages) addUnique(inFile, c);
  }
  std::vector<std::string> full = inFile;
  for (const auto& o : options) {
    for (const auto& c : o.languages) addUnique(full, c);
  }
  std::optional<int> height = current ? resolutionHeight(current->resolution()) : std::nullopt;
  std::vector<AudioChoice> out;
  for (const auto& code : full) {
    AudioChoice choice;
    choice.code = code;
    choice.label = languageName(code).value_or(upperText(code));
    if (has(inFile, code)) {
      choice.inCurrentFile = true;
      if (auto it = trackFor.find(code); it != trackFor.end()) choice.trackId = it->second;
    } else {
      choice.option = _optionForLanguage(options, code, height);
      if (!choice.option) continue;
    }
    out.push_back(std::move(choice));
  }
  return out;
}

// English closes the list unless already named: "fra" and "eng" give just those two, and no input
// gives "eng" alone.
std::vector<std::string> audioPriority(std::optional<std::string> first, std::optional<std::string> second) {
  std::vector<std::string> out;
  if (first) addUnique(out, *first);
  if (second) addUnique(out, *second);
  addUnique(out, "eng");
  return out;
}

// Moves at most one option to the front and leaves the others in ranked order. Languages are tried
// in priority order, and the search ends as soon as the leading option already has the one being
// tried.
std::vector<StreamOption> copyInLanguageFirst(const std::vector<StreamOption>& ranked,
                                              const std::vector<std::string>& priority,
                                              std::optional<std::int64_t> linkKbps) {
  if (ranked.size() < 2) return ranked;
  const StreamOption& first = ranked.front();
  int firstGrade = releaseGrade(first.name);
  int firstHeight = resolutionHeight(first.resolution()).value_or(0);
  bool firstHdr = isHdrRelease(first.name);
  // Decides whether an option may replace the leader. It must not have a higher release grade, nor
  // be HDR when the leader is not.
  auto safe = [&](const StreamOption& o) {
    if (releaseGrade(o.name) > firstGrade) return false;
    if (isHdrRelease(o.name) && !firstHdr) return false;
    int h = resolutionHeight(o.resolution()).value_or(0);
    // Heights up to 1080 are accepted even above the leader's, larger ones only up to the leader's
    // own: with a 720 leader, 1080 passes and 2160 does not.
    if (h >= 1081 && h > firstHeight) return false;
    if (linkKbps && first.demandKbps) {
      // Three quarters of the link speed, but never less than the leader already needs: a 20,000
      // kbps link gives 15,000, and a leader at 18,000 raises that to 18,000. An option of unknown
      // demand is refused, as it cannot be compared.
      std::int64_t budget = std::max(*first.demandKbps, *linkKbps * 3 / 4);
      if (!o.demandKbps || *o.demandKbps > budget) return false;
    }
    return true;
  };
  for (const auto& lang : priority) {
    if (has(first.languages, lang)) return ranked;
    // An option that lists no languages counts as English, here and in the search below, so an
    // unlabelled leader is not displaced for English.
    if (lang == "eng" && first.languages.empty()) return ranked;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
      const StreamOption& o = ranked[i];
      bool qualifies = has(o.languages, lang) || (lang == "eng" && o.languages.empty());
      if (!qualifies || !safe(o)) continue;
      std::vector<StreamOption> out{o};
      for (std::size_t j = 0; j < ranked.size(); ++j) {
        if (j != i) out.push_back(ranked[j]);
      }
      return out;
    }
  }
  return ranked;
}

std::vector<ResolutionGroup> groupByResolution(const std::vector<StreamOption>& options) {
  // Sorted by falling height, so the groups come out with the largest first; inside a group the
  // options keep their input order.
  std::map<int, std::vector<StreamOption>, std::greater<>> byHeight;
  std::vector<StreamOption> unknown;
  for (const auto& o : options) {
    if (auto h = resolutionHeight(o.resolution())) {
      byHeight[*h].push_back(o);
    } else {
      unknown.push_back(o);
    }
  }
  std::vector<ResolutionGroup> out;
  for (auto& [h, list] : byHeight) out.push_back({std::to_string(h) + "P", std::move(list)});
  // Options of unknown height come last, in a group without a label.
  if (!unknown.empty()) out.push_back({std::nullopt, std::move(unknown)});
  return out;
}

// Compares the finished audio lines, so options differ only if the viewer would see a difference;
// having no line counts as a value of its own.
bool rungAudioDiffers(const std::vector<StreamOption>& options, bool withLanguages) {
  std::set<std::optional<std::string>> lines;
  for (const auto& o : options) lines.insert(o.audioLine(withLanguages));
  return lines.size() > 1;
}

bool audioLanguagesWorthDrawing(const std::vector<std::string>& codes) { return codes.size() > 1; }

}  // namespace bl
