#include "core/utils/path_segment.h"

#include <glib.h>

namespace bl {

std::string pathSegment(std::string_view value) {
  std::string raw(value);
  gchar* e = g_uri_escape_string(raw.c_str(), "!*'()", FALSE);
  std::string out = e;
  g_free(e);
  return out;
}

}  // namespace bl
