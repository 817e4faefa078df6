#pragma once
// The language vocabulary of playback: one canonical code for any code, tag or
// English name, display names, what a release name says about its audio, and
// the viewer's audio-language choice (kept locally and synced with the account).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

// code -> English name, in table order; the first code of a name is canonical.
const std::vector<std::pair<std::string, std::string>>& languageNames();
std::optional<std::string> languageNameOfCode(std::string_view code);  // exact table lookup

std::optional<std::string> canonicalLanguage(std::optional<std::string_view> tag);
std::vector<std::string> canonicalLanguages(const std::vector<std::string>& tags);
std::optional<std::string> languageName(std::optional<std::string_view> code);

struct AudioTags {
  std::vector<std::string> codes;  // insertion-ordered, no repeats
  bool dual = false;
  bool dubbed = false;
  bool multi = false;
  bool subbed = false;

  bool operator==(const AudioTags&) const = default;
  // Codes united (ours first), flags OR-ed.
  AudioTags mergedWith(const AudioTags& other) const;
};

AudioTags parseAudioTags(std::optional<std::string_view> text, bool isLabel = false);
std::optional<std::string> audioSummary(const std::vector<std::string>& codes, const AudioTags& tags);

class AudioLanguagePrefs {
 public:
  static std::string _key();
  static base::Task<std::optional<std::string>> load();
  static base::Task<> save(std::optional<std::string> code, bool push = true);
  // The service's "audioLanguage": only a text is adopted, in the main edition.
  static base::Task<> adopt(base::Json value);
  static base::Task<> pushSaved();
  static base::Task<> _push(std::optional<std::string> code);
};

class AudioTitleMemory {
 public:
  static base::Task<std::optional<std::string>> load(std::int64_t contentId);
  static base::Task<> save(std::int64_t contentId, std::string code);
};

}  // namespace bl
