#pragma once
// The project's JSON type keeps key order (stored records and request bodies
// depend on it) and tells numbers from texts and null from absent.
//
// Lenient reads follow the service's habits: a number may come as a numeric
// text, a whole number as 3.0. Strict reads fail with JsonTypeError.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace base {

using Json = nlohmann::ordered_json;

class JsonTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Nesting deeper than this (arrays and objects inside each other) is refused as
// malformed before the tree is built: nothing real comes near it, and copying a
// much deeper tree overflows the stack.
inline constexpr int kMaxJsonDepth = 512;

// Parsing: nullopt for text that is not JSON or nests too deep.
std::optional<Json> parseJson(std::string_view text);
// Parsing that throws JsonTypeError with the parser's message.
Json parseJsonOrThrow(std::string_view text);
std::string dumpJson(const Json& j);

// The member, or nullptr when j is not an object or has no such key.
const Json* member(const Json& j, std::string_view key);
bool isAbsent(const Json& j, std::string_view key);
bool isNull(const Json& j, std::string_view key);  // present and null

// Lenient values: a number, or a text that reads wholly as one.
std::optional<double> asDouble(const Json& v);
// Whole numbers: an integer, a real with no fraction, or a text of either.
std::optional<std::int64_t> asInt(const Json& v);
// Texts: a string; numbers and booleans are not texts.
std::optional<std::string> asString(const Json& v);
// Booleans: true/false, 1/0, "true"/"false", "1"/"0".
std::optional<bool> asBool(const Json& v);

std::optional<double> readDouble(const Json& j, std::string_view key);
std::optional<std::int64_t> readInt(const Json& j, std::string_view key);
std::optional<std::string> readString(const Json& j, std::string_view key);
std::optional<bool> readBool(const Json& j, std::string_view key);
// Text list: strings kept, other items dropped; absent or not a list gives {}.
std::vector<std::string> readStringList(const Json& j, std::string_view key);

// Strict reads: the key must be present with the exact JSON type.
std::int64_t strictInt(const Json& j, std::string_view key);
double strictDouble(const Json& j, std::string_view key);
std::string strictString(const Json& j, std::string_view key);
bool strictBool(const Json& j, std::string_view key);
const Json& strictObject(const Json& j, std::string_view key);
const Json& strictArray(const Json& j, std::string_view key);

}  // namespace base
