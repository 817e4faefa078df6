#pragma once
// The project's JSON type keeps key order (stored records and request bodies
// depend on it) and tells numbers from texts and null from absent.
//
// Records that hold a value of the wrong kind fail with JsonTypeError.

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

// Lenient reads of one member; none when absent or of another kind. Numbers of
// the service's records are read by core/api/api_json (apiInt, numericAt, ...).
// A text: a string (numbers and booleans are not texts).
std::optional<std::string> readString(const Json& j, std::string_view key);
// A boolean: true/false, 1/0, "true"/"false", "1"/"0".
std::optional<bool> readBool(const Json& j, std::string_view key);

}  // namespace base
