/*
 * Translates a text first and fills its numbered slots afterwards, so a translation may place the
 * slots in its own order.
 */
#include "core/i18n/tr.h"

#include <charconv>
#include <cmath>

#include "core/edition.h"
#include "core/i18n/texts.h"

namespace bl {

TrValue::TrValue(double v) {
  char buf[64];
  // Gives the shortest text that reads back as the same double, whatever the locale. It adds no
  // terminating zero, hence the assign by range.
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  _text.assign(buf, res.ptr);
}

std::string tr(std::string_view text) {
  if (!AppEdition::amharic) return std::string(text);
  const auto& map = amharicTexts();
  auto it = map.find(text);
  return std::string(it == map.end() ? text : it->second);
}

std::string trf(std::string_view tmpl, const std::vector<TrValue>& values) {
  std::string text = tr(tmpl);
  if (values.empty()) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '{') {
      std::size_t j = i + 1;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
      if (j > i + 1 && j < text.size() && text[j] == '}') {
        // A number too large for size_t is past every value: left as written.
        std::size_t n = 0;
        auto [ptr, ec] = std::from_chars(text.data() + i + 1, text.data() + j, n);
        if (ec == std::errc() && n < values.size()) {
          out += values[n].text();
        } else {
          out.append(text, i, j + 1 - i);
        }
        // Goes on after the slot in the template, so braces inside an inserted value are never
        // read as slots.
        i = j + 1;
        continue;
      }
    }
    // A brace that opens no slot also ends up here and is copied.
    out += text[i++];
  }
  return out;
}

}  // namespace bl
