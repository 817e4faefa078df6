/*
 * Splits the embedded table into rows and builds the lookup map from them, each once, on first
 * use. Both hold views into the embedded bytes, so those bytes must stay in place while the
 * program runs.
 */
#include "core/i18n/texts.h"

#include <cstddef>

// Generated at build time from assets/i18n/texts.tsv: one row a line, the
// English key and the Amharic text separated by a tab.
extern const unsigned char kBlTextsTsv[];
extern const std::size_t kBlTextsTsvSize;

namespace bl {

const std::vector<TextRow>& textRows() {
  static const std::vector<TextRow> rows = [] {
    std::vector<TextRow> out;
    std::string_view all(reinterpret_cast<const char*>(kBlTextsTsv), kBlTextsTsvSize);
    while (!all.empty()) {
      std::size_t end = all.find('\n');
      std::string_view line = all.substr(0, end);
      // A last line without a newline gives npos, so the rest is taken whole and the loop ends.
      all.remove_prefix(end == std::string_view::npos ? all.size() : end + 1);
      if (line.empty()) continue;
      std::size_t tab = line.find('\t');
      if (tab == std::string_view::npos) {
        out.push_back({line, {}});
      } else {
        out.push_back({line.substr(0, tab), line.substr(tab + 1)});
      }
    }
    return out;
  }();
  return rows;
}

const std::unordered_map<std::string_view, std::string_view>& amharicTexts() {
  static const std::unordered_map<std::string_view, std::string_view> map = [] {
    std::unordered_map<std::string_view, std::string_view> out;
    for (const TextRow& row : textRows()) {
      // Untranslated rows are left out, so a lookup misses and tr falls back to English. For a
      // repeated key emplace keeps the first.
      if (!row.amharic.empty()) out.emplace(row.english, row.amharic);
    }
    return out;
  }();
  return map;
}

}  // namespace bl
