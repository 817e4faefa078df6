#pragma once
// Shared by the update tests: the digest a manifest names for some bytes.

#include <glib.h>

#include <string>

namespace bl {

inline std::string sha256(const std::string& bytes) {
  gchar* hex = g_compute_checksum_for_string(G_CHECKSUM_SHA256, bytes.data(), gssize(bytes.size()));
  std::string out(hex);
  g_free(hex);
  return out;
}

}  // namespace bl
