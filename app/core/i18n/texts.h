#pragma once
// The English-to-Amharic table, built into the program from assets/i18n/texts.tsv.

#include <string_view>
#include <unordered_map>
#include <vector>

namespace bl {

struct TextRow {
  std::string_view english;
  std::string_view amharic;  // empty when the row has no Amharic text yet
};

// Every row in the table's own order.
const std::vector<TextRow>& textRows();

// English key to Amharic text, for rows that have one.
const std::unordered_map<std::string_view, std::string_view>& amharicTexts();

}  // namespace bl
