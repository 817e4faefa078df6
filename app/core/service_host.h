#pragma once
// The service's hosts and the outside origins. Each origin (scheme, host and
// port, no trailing "/") has a default and an environment variable that
// replaces it for anyone running a local stand-in: BL_SERVICE_ORIGIN for the
// API base and the site root, BL_CDN_ORIGIN for the image CDN,
// BL_TVMAZE_ORIGIN for the episode-title API. The host names that links are
// recognised by stay the same.

#include <string>
#include <string_view>

namespace bl {

inline constexpr std::string_view kServiceHost = "brisalune.app";
// The short link host that shared links use besides the service host.
inline constexpr std::string_view kSecondLinkHost = "brisalune.link";
// The site a TV opens to be driven from here.
inline constexpr std::string_view kTvSiteHost = "tv.brisalune.app";
inline constexpr std::string_view kCdnHost = "img.brisalune.app";
// The messengers' share-link origins that invites open.
inline constexpr std::string_view kTelegramShareOrigin = "https://t.me";
inline constexpr std::string_view kWhatsAppShareOrigin = "https://wa.me";

// The variable's value when set and not empty, else fallback; trailing "/" dropped.
std::string outsideOrigin(const char* variable, std::string_view fallback);

// "https://" and the service host, or BL_SERVICE_ORIGIN.
std::string siteRoot();
// "https://" and the image host, or BL_CDN_ORIGIN.
std::string cdnOrigin();
// "https://api.tvmaze.com", or BL_TVMAZE_ORIGIN.
std::string tvmazeOrigin();

}  // namespace bl
