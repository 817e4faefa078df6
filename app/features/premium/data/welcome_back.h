#pragma once
// The welcome-back offer for a returning viewer: nothing, an offer to claim,
// or free Premium on until a moment.

#include <cstdint>
#include <variant>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

struct WelcomeBackNone {};
struct WelcomeBackOffer {};
struct WelcomeBackOn {
  std::int64_t until = 0;  // wall ms
};
using WelcomeBack = std::variant<WelcomeBackNone, WelcomeBackOffer, WelcomeBackOn>;

WelcomeBack welcomeBackFromJson(const base::Json& j);

class WelcomeBackApi {
 public:
  // Nothing on any failure.
  static base::Task<WelcomeBack> check();
  // Sent once; failures reach the caller.
  static base::Task<WelcomeBackOn> claim();
  // Every failure is swallowed.
  static base::Task<> dismiss();
};

}  // namespace bl
