/*
 * Parses JSON under a nesting limit and reads single fields from the result. Both parsers feed the
 * library's SAX events through one depth-counting tree builder and differ in how they report
 * failure. The field readers go through member() and answer nullopt for a missing key or an
 * unsuitable value.
 */
#include "base/json/json.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace base {

namespace {

// The library's tree builder, stopped at the first array or object that opens
// deeper than kMaxJsonDepth.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
  using Builder = nlohmann::detail::json_sax_dom_parser<Json>;

 public:
  DepthLimitedBuilder(Json& root, bool allowExceptions) : Builder(root, allowExceptions) {}
  bool start_object(std::size_t n) { return enter() && Builder::start_object(n); }
  bool start_array(std::size_t n) { return enter() && Builder::start_array(n); }
  bool end_object() {
    --_depth;
    return Builder::end_object();
  }
  bool end_array() {
    --_depth;
    return Builder::end_array();
  }

 private:
  // Returning false makes sax_parse stop. The end handlers count back down, so siblings don't add
  // up: [[],[]] reaches depth 2, not 3.
  bool enter() { return ++_depth <= kMaxJsonDepth; }
  int _depth = 0;
};

}  // namespace

std::optional<Json> parseJson(std::string_view text) {
  Json j;
  DepthLimitedBuilder builder(j, /*allowExceptions=*/false);
  if (!Json::sax_parse(text.begin(), text.end(), &builder) || builder.is_errored()) return std::nullopt;
  return j;
}

Json parseJsonOrThrow(std::string_view text) {
  Json j;
  DepthLimitedBuilder builder(j, /*allowExceptions=*/true);
  try {
    // Bad syntax throws here, so a plain false means that enter() refused a level.
    if (!Json::sax_parse(text.begin(), text.end(), &builder))
      throw JsonTypeError("JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  } catch (const Json::exception& e) {
    throw JsonTypeError(e.what());
  }
  return j;
}

// Invalid UTF-8 becomes a replacement character, where the library's default handler would throw.
std::string dumpJson(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The pointer goes into j and lasts only as long as that element. A key holding JSON null still
// gives a non-null pointer.
const Json* member(const Json& j, std::string_view key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

namespace {
std::optional<bool> asBool(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number_integer() || v.is_number_unsigned()) {
    // Unsigned values past the int64 range wrap to negatives, so none passes for 0 or 1.
    auto i = v.get<std::int64_t>();
    if (i == 0 || i == 1) return i == 1;
  }
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (s == "true" || s == "1") return true;
    if (s == "false" || s == "0") return false;
  }
  return std::nullopt;
}
}  // namespace

std::optional<std::string> readString(const Json& j, std::string_view key) {
  const Json* m = member(j, key);
  if (!m || !m->is_string()) return std::nullopt;
  return m->get<std::string>();
}

std::optional<bool> readBool(const Json& j, std::string_view key) {
  const Json* m = member(j, key);
  return m ? asBool(*m) : std::nullopt;
}

}  // namespace base
