#pragma once
// One canonical code for any language code, tag or English name, display
// names, and what a release name or track label says about its audio.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

}  // namespace bl
