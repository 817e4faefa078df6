#pragma once
// The service's hosts. BL_SERVICE_ORIGIN (scheme, host and port) replaces the
// origin of the site root for anyone running a local service; the host names
// that links are recognised by stay the same.

#include <string>
#include <string_view>

namespace bl {

inline constexpr std::string_view kServiceHost = "brisalune.app";
// The short link host that shared links use besides the service host.
inline constexpr std::string_view kSecondLinkHost = "brisalune.link";
// The site a TV opens to be driven from here.
inline constexpr std::string_view kTvSiteHost = "tv.brisalune.app";

// "https://" and the service host, or BL_SERVICE_ORIGIN when set; no trailing "/".
std::string siteRoot();

}  // namespace bl
