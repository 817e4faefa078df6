#pragma once
// Links from outside (launch arguments, links the platform hands over, the
// platform's initial link) turned into targets and handed to the hooks that
// the app shell registers. Two forms: the custom scheme "brisalune" and web
// links on the service's site.
//
// The channel "brisalune/links": the logic asks "initial" (the link the app was
// opened with) and "displayName" (a file's name for showing); the platform
// calls "link" (a text) and "args" (a list). The desktop host serves none of
// it, so every question there counts as unanswered.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "ui/channels/encodable.h"

namespace bl {

// Where a linked title starts playing.
struct WatchPlace {
  std::optional<std::int64_t> season;
  std::optional<std::int64_t> episode;
  std::int64_t seconds = 0;

  bool operator==(const WatchPlace&) const = default;
  std::string toString() const;
};

// An address on the service's site: the text, its decoded path segments
// (empty ones dropped) and its raw query, when it has one.
struct SiteUri {
  std::string text;
  std::vector<std::string> segments;
  std::optional<std::string> query;
};

bool isSiteHost(std::string_view host);

class DeepLinks {
 public:
  // Hooks the app shell fills; a target whose hook is empty is dropped.
  static inline base::Slot<void(std::int64_t id, std::optional<WatchPlace> place)> onTitle{"DeepLinks.onTitle"};
  static inline base::Slot<void(std::int64_t id, WatchPlace place)> onWatch{"DeepLinks.onWatch"};
  static inline base::Slot<void(const std::string& code)> onParty{"DeepLinks.onParty"};
  static inline base::Slot<void(const std::string& code)> onPair{"DeepLinks.onPair"};
  static inline base::Slot<void(const std::string& code)> onCast{"DeepLinks.onCast"};
  static inline base::Slot<void(const std::string& code)> onFamilyInvite{"DeepLinks.onFamilyInvite"};
  static inline base::Slot<void(const std::string& path, std::optional<std::string> name)> onFile{"DeepLinks.onFile"};

  static std::optional<SiteUri> siteUriOf(std::optional<std::string_view> text);
  // A positive title id from ".../content/<id>" or ".../content/<slug>-<id>".
  static std::optional<std::int64_t> contentIdOf(std::string_view text);
  static std::optional<WatchPlace> watchPlaceOf(std::string_view text);
  // Ten characters of a-z and 2-9.
  static std::optional<std::string> partyCodeOf(std::string_view text);
  // The "code" query parameter: "" without one, "?" when the query cannot be
  // decoded or the code is not shaped like a TV code.
  static std::optional<std::string> pairLinkOf(std::string_view text);
  static std::optional<std::string> castLinkOf(std::string_view text);
  // ".../family/join/<code>", only for a code shaped like an invitation code.
  static std::optional<std::string> familyInviteOf(std::string_view text);
  static bool isFileLocation(std::optional<std::string_view> text);

  // Remembers the first link among the entry-point arguments.
  static void noteLaunchArguments(const std::vector<std::string>& args);
  // Installs the channel handler, then delivers the platform's initial link
  // and the launch link.
  static base::Task<> start();
  // The platform's "args" call: delivers the first usable text of a list.
  static base::Task<> deliverArguments(const ui::Encodable& value);
  // The platform's "link" call, and the delivery of any one text.
  static base::Task<> deliver(std::string text);
  // Removes the channel handler (the hooks go with their fills).
  static void stop();

  static const std::optional<std::string>& launchLink();
};

}  // namespace bl

template <>
struct std::hash<bl::WatchPlace> {
  std::size_t operator()(const bl::WatchPlace& p) const noexcept {
    std::size_t h = std::hash<std::int64_t>()(p.season.value_or(-1)) * 31 + (p.season ? 1 : 0);
    h = h * 1000003 ^ (std::hash<std::int64_t>()(p.episode.value_or(-1)) * 31 + (p.episode ? 1 : 0));
    return h * 1000003 ^ std::hash<std::int64_t>()(p.seconds);
  }
};
