#include "core/api/api_json.h"

#include <cmath>
#include <limits>

#include "core/utils/pattern.h"

namespace bl {

namespace {
std::optional<std::int64_t> truncated(double d) {
  if (!std::isfinite(d)) return std::nullopt;
  double t = std::trunc(d);
  if (t >= 9.2e18 || t <= -9.2e18) return std::nullopt;
  return static_cast<std::int64_t>(t);
}
}  // namespace

std::optional<std::int64_t> apiInt(const base::Json& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return v.get<std::int64_t>();
  }
  if (v.is_number_float()) return truncated(v.get<double>());
  if (v.is_string()) return parseIntText(trimView(v.get_ref<const std::string&>()));
  return std::nullopt;
}

std::optional<double> apiDouble(const base::Json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) return parseDoubleText(trimView(v.get_ref<const std::string&>()));
  return std::nullopt;
}

const base::Json* presentMember(const base::Json& j, std::string_view key) {
  const base::Json* m = base::member(j, key);
  return m && !m->is_null() ? m : nullptr;
}

std::optional<std::int64_t> apiIntAt(const base::Json& j, std::string_view key) {
  const base::Json* m = presentMember(j, key);
  return m ? apiInt(*m) : std::nullopt;
}

std::optional<double> apiDoubleAt(const base::Json& j, std::string_view key) {
  const base::Json* m = presentMember(j, key);
  return m ? apiDouble(*m) : std::nullopt;
}

namespace {
[[noreturn]] void typeError(std::string_view key, std::string_view wanted, const base::Json& got) {
  throw base::JsonTypeError("\"" + std::string(key) + "\" should be " + std::string(wanted) + ", not " +
                            std::string(got.type_name()));
}
}  // namespace

std::optional<std::int64_t> numericAt(const base::Json& j, std::string_view key) {
  const base::Json* m = presentMember(j, key);
  if (!m) return std::nullopt;
  if (!m->is_number()) typeError(key, "a number", *m);
  auto v = apiInt(*m);
  if (!v) typeError(key, "a finite number", *m);
  return v;
}

std::optional<double> realAt(const base::Json& j, std::string_view key) {
  const base::Json* m = presentMember(j, key);
  if (!m) return std::nullopt;
  if (!m->is_number()) typeError(key, "a number", *m);
  return m->get<double>();
}

std::optional<std::string> textAt(const base::Json& j, std::string_view key) {
  const base::Json* m = presentMember(j, key);
  if (!m) return std::nullopt;
  if (!m->is_string()) typeError(key, "a text", *m);
  return m->get<std::string>();
}

std::optional<bool> flagAt(const base::Json& j, std::string_view key) {
  const base::Json* m = presentMember(j, key);
  if (!m) return std::nullopt;
  if (!m->is_boolean()) typeError(key, "a flag", *m);
  return m->get<bool>();
}

std::vector<std::string> textListAt(const base::Json& j, std::string_view key) {
  const base::Json* m = presentMember(j, key);
  if (!m) return {};
  if (!m->is_array()) typeError(key, "a list", *m);
  std::vector<std::string> out;
  for (const auto& item : *m) {
    if (!item.is_string()) typeError(key, "a list of texts", item);
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::optional<std::string> trimmedTextAt(const base::Json& j, std::string_view key) {
  const base::Json* m = presentMember(j, key);
  if (!m || !m->is_string()) return std::nullopt;
  std::string t = trimText(m->get_ref<const std::string&>());
  if (t.empty()) return std::nullopt;
  return t;
}

}  // namespace bl
