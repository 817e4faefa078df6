/*
 * Recognises the service's pause answer in a response body and remembers the latest one with the
 * time it came. heard parses, stores and announces it; justRefused later hands it out while it is
 * fresh. The remembered pause and its time are shared by both and change together.
 */
#include "core/account_pause.h"

#include <cstdint>

#include "base/async/clock.h"

namespace bl {

namespace {

std::optional<AccountPause> gLast;
std::int64_t gHeardAtMs = 0;

std::string trimmed(const std::string& s) {
  const char* ws = " \t\r\n\f\v";
  std::size_t a = s.find_first_not_of(ws);
  if (a == std::string::npos) return "";
  std::size_t b = s.find_last_not_of(ws);
  return s.substr(a, b - a + 1);
}

}  // namespace

std::optional<AccountPause> AccountPause::fromBody(std::string_view body) {
  if (body.empty()) return std::nullopt;
  auto json = base::parseJson(body);
  if (!json) return std::nullopt;
  return fromJson(*json);
}

std::optional<AccountPause> AccountPause::fromJson(const base::Json& value) {
  const base::Json* restricted = base::member(value, "restricted");
  if (!restricted || !restricted->is_boolean() || !restricted->get<bool>()) return std::nullopt;
  const base::Json* reason = base::member(value, "reason");
  std::string text = reason && reason->is_string() ? trimmed(reason->get<std::string>()) : "";
  return AccountPause{text.empty() ? "No reason given" : text};
}

std::optional<AccountPause> AccountPauses::heard(std::string_view body) {
  auto pause = AccountPause::fromBody(body);
  if (!pause) return std::nullopt;
  // Stored before the announcement, so a listener that calls justRefused finds this pause.
  gLast = pause;
  gHeardAtMs = base::clock().nowMs();
  onPause(*pause);
  return pause;
}

std::optional<AccountPause> AccountPauses::justRefused() {
  // A pause heard at 100,000 ms is still given at 120,000 and is gone at 120,001.
  if (!gLast || base::clock().nowMs() - gHeardAtMs > 20'000) return std::nullopt;
  return gLast;
}

void AccountPauses::resetForTest() {
  gLast.reset();
  gHeardAtMs = 0;
  onPause.reset();
}

}  // namespace bl
