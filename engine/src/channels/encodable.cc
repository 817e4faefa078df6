/*
 * Reads a variant value leniently or strictly and prints it for people. The Or methods return
 * nullopt where the type does not fit, while asInt throws. Lookup by text key goes through find,
 * and at builds on it with a shared null for a miss.
 */
#include "ui/channels/encodable.h"

#include <cmath>
#include <cstdio>

namespace ui {

std::int64_t Encodable::asInt() const {
  if (auto* i = std::get_if<std::int32_t>(&_v)) return *i;
  // For a value that is not an integer, std::get throws std::bad_variant_access.
  return std::get<std::int64_t>(_v);
}

std::optional<bool> Encodable::boolOr() const {
  if (auto* b = std::get_if<bool>(&_v)) return *b;
  return std::nullopt;
}

std::optional<std::int64_t> Encodable::intOr() const {
  if (isInt()) return asInt();
  // The bound lies just below 2^63, about 9.223e18, so the cast cannot overflow; NaN and
  // infinities are refused too. The fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (auto* d = std::get_if<double>(&_v); d && std::isfinite(*d) && std::fabs(*d) < 9.2e18) {
    return static_cast<std::int64_t>(*d);
  }
  return std::nullopt;
}

std::optional<double> Encodable::doubleOr() const {
  if (auto* d = std::get_if<double>(&_v)) return *d;
  // Integers beyond 2^53 may round: 9007199254740993 becomes 9007199254740992.
  if (isInt()) return static_cast<double>(asInt());
  return std::nullopt;
}

std::optional<std::string> Encodable::stringOr() const {
  if (auto* s = std::get_if<std::string>(&_v)) return *s;
  return std::nullopt;
}

const Encodable* Encodable::find(std::string_view key) const {
  auto* m = std::get_if<EncodableMap>(&_v);
  if (!m) return nullptr;
  for (const auto& [k, v] : *m) {
    // Keys that are not text are passed over, and with duplicate keys the first entry wins. The
    // pointer refers into this map, so it lasts while the map is unchanged.
    if (auto* s = std::get_if<std::string>(&k._v); s && *s == key) return &v;
  }
  return nullptr;
}

const Encodable& Encodable::at(std::string_view key) const {
  static const Encodable kNull;
  const Encodable* v = find(key);
  // A missing key, a value that is not a map and a stored null all look the same here; use find to
  // tell a missing key from a null.
  return v ? *v : kNull;
}

namespace {

void describeTo(std::string& out, const Encodable& v) {
  switch (v.type()) {
    case Encodable::Type::null:
      out += "null";
      break;
    case Encodable::Type::boolean:
      out += v.asBool() ? "true" : "false";
      break;
    case Encodable::Type::int32:
      out += std::to_string(v.asInt());
      break;
    case Encodable::Type::int64:
      // The suffix tells the widths apart: 5 prints as 5 when int32 and as 5L when int64.
      out += std::to_string(v.asInt()) + "L";
      break;
    case Encodable::Type::float64: {
      char buf[32];
      // 17 significant digits identify a double exactly, so 0.1 prints as 0.10000000000000001. The
      // longest results, such as -1.7976931348623157e+308, take 24 characters and fit the buffer.
      std::snprintf(buf, sizeof buf, "%.17g", v.asDouble());
      out += buf;
      break;
    }
    case Encodable::Type::text:
      out += '"' + v.asString() + '"';
      break;
    case Encodable::Type::bytes:
      out += "bytes[" + std::to_string(v.asBytes().size()) + "]";
      break;
    case Encodable::Type::list: {
      out += '[';
      bool first = true;
      for (const auto& e : v.asList()) {
        if (!first) out += ", ";
        first = false;
        describeTo(out, e);
      }
      out += ']';
      break;
    }
    case Encodable::Type::map: {
      out += '{';
      bool first = true;
      for (const auto& [k, e] : v.asMap()) {
        if (!first) out += ", ";
        first = false;
        describeTo(out, k);
        out += ": ";
        describeTo(out, e);
      }
      out += '}';
      break;
    }
  }
}

}  // namespace

std::string describe(const Encodable& v) {
  std::string out;
  describeTo(out, v);
  return out;
}

}  // namespace ui
