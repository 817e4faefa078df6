#pragma once
// The signed-in viewer's membership as the service reports it. Re-read at
// start, at sign-in, after a purchase and on resume when the last answer is
// 120 s old; cleared at sign-out.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/async/alive.h"
#include "base/async/event.h"
#include "base/async/task.h"
#include "base/observe/notifier.h"
#include "base/observe/subscription.h"

namespace bl {

class PremiumStatus : public base::Notifier {
 public:
  static PremiumStatus& instance();
  static void resetForTest();

  bool premium() const { return _premium; }
  bool linked() const { return _linked; }
  std::optional<std::int64_t> expiresAt() const { return _expiresAt; }  // wall ms
  bool extendable() const { return _extendable; }
  bool family() const { return _family; }
  bool familyRenews() const { return _familyRenews; }
  bool known() const { return _known; }

  // Shares a request already in flight. Never fails.
  base::Task<void> refresh();
  void clear();
  void adoptGrant(std::optional<std::int64_t> expiresAt, bool extendable = true);
  void setTelegramLinked(bool linked);
  // Installs, once, the re-read on resume while the condition holds.
  void askAgainOnResume(std::function<bool()> condition);

  static constexpr std::int64_t kStaleAfterMs = 120'000;

 private:
  PremiumStatus() = default;
  struct Flight {
    base::Event done;
  };
  struct State {
    bool known = false, premium = false, linked = false;
    std::optional<std::int64_t> expiresAt;
    bool extendable = false, family = false, familyRenews = false;
  };
  void set(const State& s);
  base::Task<void> fetch(std::int64_t generation, std::shared_ptr<Flight> flight);

  bool _premium = false, _linked = false, _extendable = false, _family = false, _familyRenews = false;
  bool _known = false;
  std::optional<std::int64_t> _expiresAt;
  std::shared_ptr<Flight> _inFlight;
  // A fetch still under way when the status is replaced (tests reset it) must not write to it.
  base::AliveFlag _alive;
  std::int64_t _generation = 0;
  std::optional<std::int64_t> _lastAnswerMs;
  std::optional<base::Subscription> _lifecycle;
};

}  // namespace bl
