#pragma once
// Every user-visible text passes through tr (or trf for numbered slots "{0}",
// "{1}", ...). The main edition answers the English text; the Amharic edition
// answers the Amharic text of one constant table, or the English text when the
// table has no Amharic for it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace bl {

std::string tr(std::string_view text);

// One value for a slot of trf, kept in its text form: numbers in decimal,
// texts unchanged, an absent value as "null".
class TrValue {
 public:
  TrValue(std::string_view s) : _text(s) {}
  TrValue(const std::string& s) : _text(s) {}
  TrValue(const char* s) : _text(s ? s : "null") {}
  TrValue(std::nullptr_t) : _text("null") {}
  TrValue(std::nullopt_t) : _text("null") {}
  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) TrValue(T v)
      : _text(std::to_string(v)) {}
  TrValue(bool v) : _text(v ? "true" : "false") {}
  TrValue(double v);
  template <typename T>
  TrValue(const std::optional<T>& v) : _text(v ? TrValue(*v).text() : std::string("null")) {}

  const std::string& text() const { return _text; }

 private:
  std::string _text;
};

std::string trf(std::string_view tmpl, const std::vector<TrValue>& values);

}  // namespace bl
