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
#include "features/player/data/language_codes.h"

namespace bl {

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
