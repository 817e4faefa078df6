#include "core/utils/path_segment.h"

#include <glib.h>

#include <stdexcept>

namespace bl {

std::string pathSegment(std::string_view value) {
  // A segment of dots alone would climb the path when the address is resolved.
  if (value == "." || value == "..") return value == "." ? "%2E" : "%2E%2E";
  std::string raw(value);
  gchar* e = g_uri_escape_string(raw.c_str(), "!*'()", FALSE);
  std::string out = e;
  g_free(e);
  return out;
}

std::optional<std::string> idSegment(std::string_view id) {
  if (id.empty() || id == "." || id == "..") return std::nullopt;
  return pathSegment(id);
}

std::string resourceSegment(std::string_view value) {
  if (auto segment = idSegment(value)) return *segment;
  throw std::invalid_argument("not a path segment: \"" + std::string(value) + "\"");
}

}  // namespace bl
