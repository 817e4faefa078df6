#include "core/utils/path_segment.h"

#include <glib.h>

#include <stdexcept>

namespace bl {

std::string pathSegment(std::string_view value) {
  std::string raw(value);
  gchar* e = g_uri_escape_string(raw.c_str(), "!*'()", FALSE);
  std::string out = e;
  g_free(e);
  return out;
}

std::string resourceSegment(std::string_view value) {
  if (value.empty() || value == "." || value == "..")
    throw std::invalid_argument("not a path segment: \"" + std::string(value) + "\"");
  return pathSegment(value);
}

}  // namespace bl
