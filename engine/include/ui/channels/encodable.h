#pragma once
// Encodable: the values that travel over channels between the host and the
// logic: null, bool, 32- and 64-bit integers, doubles, UTF-8 texts, byte
// arrays, lists and maps. Maps keep the order of their pairs (the order they
// were built or read in); a key can be any value, usually a text.
//
//   ui::Encodable v = ui::EncodableMap{{"playing", true}, {"rate", 1.5}};
//   if (const ui::Encodable* p = v.find("playing"); p && p->isBool()) ...

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ui {

class Encodable;
using Bytes = std::vector<std::uint8_t>;
using EncodableList = std::vector<Encodable>;
using EncodableMap = std::vector<std::pair<Encodable, Encodable>>;

class Encodable {
 public:
  enum class Type { null, boolean, int32, int64, float64, text, bytes, list, map };
  using Variant = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string, Bytes,
                               EncodableList, EncodableMap>;

  Encodable() = default;
  Encodable(std::nullptr_t) {}
  Encodable(bool b) : _v(b) {}
  Encodable(std::int32_t i) : _v(i) {}
  Encodable(std::int64_t i) : _v(i) {}
  Encodable(double d) : _v(d) {}
  Encodable(const char* s) : _v(std::string(s)) {}
  Encodable(std::string_view s) : _v(std::string(s)) {}
  Encodable(std::string s) : _v(std::move(s)) {}
  Encodable(Bytes b) : _v(std::move(b)) {}
  Encodable(EncodableList l) : _v(std::move(l)) {}
  Encodable(EncodableMap m) : _v(std::move(m)) {}

  Type type() const { return static_cast<Type>(_v.index()); }
  bool isNull() const { return type() == Type::null; }
  bool isBool() const { return type() == Type::boolean; }
  // Either width of integer.
  bool isInt() const { return type() == Type::int32 || type() == Type::int64; }
  bool isDouble() const { return type() == Type::float64; }
  bool isString() const { return type() == Type::text; }
  bool isBytes() const { return type() == Type::bytes; }
  bool isList() const { return type() == Type::list; }
  bool isMap() const { return type() == Type::map; }

  // Typed reads; each throws std::bad_variant_access on another type.
  bool asBool() const { return std::get<bool>(_v); }
  std::int64_t asInt() const;
  double asDouble() const { return std::get<double>(_v); }
  const std::string& asString() const { return std::get<std::string>(_v); }
  const Bytes& asBytes() const { return std::get<Bytes>(_v); }
  const EncodableList& asList() const { return std::get<EncodableList>(_v); }
  const EncodableMap& asMap() const { return std::get<EncodableMap>(_v); }
  EncodableList& asList() { return std::get<EncodableList>(_v); }
  EncodableMap& asMap() { return std::get<EncodableMap>(_v); }

  // Lenient reads for handlers: none when the value has another type.
  std::optional<bool> boolOr() const;
  // An integer, or a finite double's integer part (cut toward zero).
  std::optional<std::int64_t> intOr() const;
  // A double, or an integer as one.
  std::optional<double> doubleOr() const;
  std::optional<std::string> stringOr() const;

  // The value under a text key of a map (the first when a key repeats), or
  // nullptr when this is no map or has no such key.
  const Encodable* find(std::string_view key) const;
  // The same value, or null: lenient reads chain, as in
  // event.at("position").intOr().value_or(0). Never throws.
  const Encodable& at(std::string_view key) const;

  const Variant& variant() const { return _v; }
  friend bool operator==(const Encodable& a, const Encodable& b) { return a._v == b._v; }

 private:
  Variant _v;
};

// A short readable form for logs and test failures.
std::string describe(const Encodable& v);

}  // namespace ui
