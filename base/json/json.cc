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
    if (!Json::sax_parse(text.begin(), text.end(), &builder))
      throw JsonTypeError("JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  } catch (const Json::exception& e) {
    throw JsonTypeError(e.what());
  }
  return j;
}

std::string dumpJson(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

const Json* member(const Json& j, std::string_view key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

bool isAbsent(const Json& j, std::string_view key) { return member(j, key) == nullptr; }
bool isNull(const Json& j, std::string_view key) {
  const Json* m = member(j, key);
  return m && m->is_null();
}

namespace {
std::optional<double> parseNumber(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\n\r");
  std::size_t e = s.find_last_not_of(" \t\n\r");
  if (b == std::string::npos) return std::nullopt;
  std::string t = s.substr(b, e - b + 1);
  errno = 0;
  char* end = nullptr;
  double d = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(d)) return std::nullopt;
  // strtod also reads hex and "inf"; the service only ever sends decimal.
  if (t.find_first_of("xXiInN") != std::string::npos) return std::nullopt;
  return d;
}
}  // namespace

std::optional<double> asDouble(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) return parseNumber(v.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<std::int64_t> asInt(const Json& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  std::optional<double> d = asDouble(v);
  if (!d || std::trunc(*d) != *d) return std::nullopt;
  if (*d < -9.2e18 || *d > 9.2e18) return std::nullopt;
  return static_cast<std::int64_t>(*d);
}

std::optional<std::string> asString(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  return std::nullopt;
}

std::optional<bool> asBool(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number_integer() || v.is_number_unsigned()) {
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

std::optional<double> readDouble(const Json& j, std::string_view key) {
  const Json* m = member(j, key);
  return m ? asDouble(*m) : std::nullopt;
}
std::optional<std::int64_t> readInt(const Json& j, std::string_view key) {
  const Json* m = member(j, key);
  return m ? asInt(*m) : std::nullopt;
}
std::optional<std::string> readString(const Json& j, std::string_view key) {
  const Json* m = member(j, key);
  return m ? asString(*m) : std::nullopt;
}
std::optional<bool> readBool(const Json& j, std::string_view key) {
  const Json* m = member(j, key);
  return m ? asBool(*m) : std::nullopt;
}

std::vector<std::string> readStringList(const Json& j, std::string_view key) {
  std::vector<std::string> out;
  const Json* m = member(j, key);
  if (!m || !m->is_array()) return out;
  for (const auto& item : *m) {
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}

namespace {
const Json& need(const Json& j, std::string_view key) {
  const Json* m = member(j, key);
  if (!m) throw JsonTypeError("missing key \"" + std::string(key) + "\"");
  return *m;
}
[[noreturn]] void wrong(std::string_view key, const char* want, const Json& got) {
  throw JsonTypeError("key \"" + std::string(key) + "\": expected " + want + ", got " + got.type_name());
}
}  // namespace

std::int64_t strictInt(const Json& j, std::string_view key) {
  const Json& v = need(j, key);
  if (!v.is_number_integer()) wrong(key, "integer", v);
  return v.get<std::int64_t>();
}
double strictDouble(const Json& j, std::string_view key) {
  const Json& v = need(j, key);
  if (!v.is_number()) wrong(key, "number", v);
  return v.get<double>();
}
std::string strictString(const Json& j, std::string_view key) {
  const Json& v = need(j, key);
  if (!v.is_string()) wrong(key, "string", v);
  return v.get<std::string>();
}
bool strictBool(const Json& j, std::string_view key) {
  const Json& v = need(j, key);
  if (!v.is_boolean()) wrong(key, "boolean", v);
  return v.get<bool>();
}
const Json& strictObject(const Json& j, std::string_view key) {
  const Json& v = need(j, key);
  if (!v.is_object()) wrong(key, "object", v);
  return v;
}
const Json& strictArray(const Json& j, std::string_view key) {
  const Json& v = need(j, key);
  if (!v.is_array()) wrong(key, "array", v);
  return v;
}

}  // namespace base
