/*
 * Asks the server about the welcome-back offer, claims it or dismisses it, with all three calls
 * going to one path. The answer to a check is reduced to one of three states, and whatever doesn't
 * fit becomes the empty one. Checking and dismissing swallow exceptions, while claiming lets them
 * through.
 */
#include "features/premium/data/welcome_back.h"

#include "base/async/clock.h"
#include "core/api/api_client.h"
#include "core/api/iso_time.h"

namespace bl {

namespace {
const GetOptions kFresh{.fresh = true};
}  // namespace

namespace {

std::optional<std::int64_t> untilOf(const base::Json& j) {
  auto text = base::readString(j, "until");
  return text ? parseIsoMs(*text) : std::nullopt;
}

}  // namespace

WelcomeBack welcomeBackFromJson(const base::Json& j) {
  if (!j.is_object() || !base::member(j, "show") || *base::member(j, "show") != true) return WelcomeBackNone{};
  const auto state = base::readString(j, "state");
  if (state == "offer") return WelcomeBackOffer{};
  // An "on" state without a readable end falls through to none.
  if (state == "on")
    if (auto until = untilOf(j)) return WelcomeBackOn{*until};
  return WelcomeBackNone{};
}

base::Task<WelcomeBack> WelcomeBackApi::check() {
  try {
    const Decoded answer = co_await api().getJson("/api/me/welcome-back", kFresh);
    co_return answer ? welcomeBackFromJson(*answer) : WelcomeBack{WelcomeBackNone{}};
  } catch (...) {
    co_return WelcomeBackNone{};
  }
}

base::Task<WelcomeBackOn> WelcomeBackApi::claim() {
  const base::Json body = {{"action", "claim"}};
  const Decoded answer = co_await api().postJson("/api/me/welcome-back", body, false);
  const auto until = answer && answer->is_object() ? untilOf(*answer) : std::nullopt;
  // When the answer has no readable end, Premium is shown as on for 24 hours (86,400,000 ms) from
  // the wall clock.
  co_return WelcomeBackOn{until.value_or(base::clock().wallMs() + 86'400'000)};
}

base::Task<> WelcomeBackApi::dismiss() {
  try {
    const base::Json body = {{"action", "dismiss"}};
    co_await api().postJson("/api/me/welcome-back", body);
  } catch (...) {
  }
}

}  // namespace bl
