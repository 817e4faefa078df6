/*
 * Builds the origins afresh from the environment on each call, so nothing is cached and a changed
 * variable counts from the next call.
 */
#include "core/service_host.h"

#include <cstdlib>

namespace bl {

std::string outsideOrigin(const char* variable, std::string_view fallback) {
  const char* value = std::getenv(variable);
  // Slashes are trimmed from the fallback too; "host//" becomes "host".
  std::string origin = value && *value ? std::string(value) : std::string(fallback);
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  return origin;
}

std::string siteRoot() { return outsideOrigin("BL_SERVICE_ORIGIN", "https://" + std::string(kServiceHost)); }

std::string cdnOrigin() { return outsideOrigin("BL_CDN_ORIGIN", "https://" + std::string(kCdnHost)); }

std::string tvmazeOrigin() { return outsideOrigin("BL_TVMAZE_ORIGIN", "https://api.tvmaze.com"); }

}  // namespace bl
