#pragma once
// The service's account-pause answer: heard on any refused (403) request, shown
// above every screen and by the Premium entry instead of a purchase screen.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/json.h"
#include "base/observe/slot.h"

namespace bl {

struct AccountPause {
  std::string reason;

  // None for an empty or non-JSON body, or unless "restricted" is exactly true.
  static std::optional<AccountPause> fromBody(std::string_view body);
  static std::optional<AccountPause> fromJson(const base::Json& value);
};

class AccountPauses {
 public:
  // Set at start-up to show the pause above every screen.
  static inline base::Slot<void(const AccountPause&)> onPause{"AccountPauses.onPause"};

  // Called with the body of every 403 answer; remembers and announces a pause.
  static std::optional<AccountPause> heard(std::string_view body);
  // The last pause when it was heard at most 20 s ago.
  static std::optional<AccountPause> justRefused();

  static void resetForTest();
};

}  // namespace bl
