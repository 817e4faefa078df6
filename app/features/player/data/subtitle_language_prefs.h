#pragma once
// The viewer's subtitle preferences: the ordered language list (synced with
// the account together with the audio language), the per-title delay, the
// dialogue-only switch and the subtitle text encoding.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/task.h"

namespace bl {

const std::set<std::string>& stockedSubtitleLanguages();
const std::vector<std::pair<std::string, std::string>>& subtitleLanguageOptions();
const std::vector<std::pair<std::string, std::string>>& subtitleCodepages();

class SubtitleLanguagePrefs {
 public:
  static base::Task<std::vector<std::string>> load();
  static base::Task<> save(std::vector<std::string> codes, bool push = true);
  static base::Task<> _push(std::vector<std::string> codes);
  // Reads the account's playback preferences; the service's values win.
  static base::Task<> syncFromServer();
};

std::vector<std::string> seededSubtitleLanguages(std::string_view localeCode);
std::vector<std::string> subtitleLanguagesWith(const std::vector<std::string>& list, int index, std::string_view code);
int pickByLanguage(const std::vector<std::string>& trackLanguages, const std::vector<std::string>& preferred);
int bestLanguageRank(const std::vector<std::string>& trackLanguages, const std::vector<std::string>& preferred);

class SubtitleDelayMemory {
 public:
  static base::Task<double> load(std::int64_t contentId);
  static base::Task<> save(std::int64_t contentId, double seconds);
};

class SubtitleDialoguePrefs {
 public:
  static base::Task<bool> load();
  static base::Task<> save(bool on);
};

class SubtitleCodepagePrefs {
 public:
  static base::Task<std::string> load();
  static base::Task<> save(std::string code);
};

std::string _knownCodepage(std::optional<std::string_view> text);
std::string subCodepageProperty(std::string_view code);

}  // namespace bl
