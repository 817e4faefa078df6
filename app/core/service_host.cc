#include "core/service_host.h"

#include <cstdlib>

namespace bl {

std::string siteRoot() {
  const char* origin = std::getenv("BL_SERVICE_ORIGIN");
  if (origin && *origin) {
    std::string s(origin);
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
  }
  return "https://" + std::string(kServiceHost);
}

}  // namespace bl
