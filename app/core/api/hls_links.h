#pragma once
// Signed HLS links carry their expiry and signature in the path. HlsLinks
// keeps, per title, the newest pair seen, so that an address built from an
// older link can be sent with the newest signature. Process-wide, in memory.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/observe/slot.h"

namespace bl {

class HlsLinks {
 public:
  // Remembers a link strictly newer than the one known for its title; true when it did.
  static bool note(std::string_view link);
  // The later of the link's expiry and the remembered one (0 when none); none for no signed link.
  static std::optional<std::int64_t> exp(std::string_view link);
  // The link rewritten to the newest known signature, or the link itself.
  static std::string fresh(std::string_view link);
  // A signed link expiring at most 3600 s from now (an expired one too).
  static bool shortLived(std::string_view link);

  // Told of each link that note adopted.
  static inline base::Slot<void(const std::string&)> onNote{"HlsLinks.onNote"};

  static void resetForTest();
};

}  // namespace bl
