/*
 * Asks the service about a pair code and folds whatever comes back into one BorrowAnswer. look and
 * connect share _ask, which posts the code under a time limit, then gives a reply's body to
 * answerOf and an ApiException to refusal. _ask sends the code as it receives it, so typed text
 * has to pass through normalisePairCode first.
 */
#include "features/cast/data/cast_borrow.h"

#include <cctype>
#include <regex>

#include "base/async/time_limit.h"
#include "base/json/json.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/i18n/tr.h"

namespace bl {

namespace {

// No status means no reply arrived, which reads as offline. The code matters for two statuses: 403
// needs "premium" and otherwise ends as error, and 404 is off with "off" and unknown without it. A
// 503 counts as offline, but a 500 as error.
BorrowAnswer refusal(const ApiException& e) {
  if (!e.status()) return {BorrowKind::offline};
  const int status = *e.status();
  const std::string code = e.code().value_or("");
  if (status == 401) return {BorrowKind::signedOut};
  if (status == 403 && code == "premium") return {BorrowKind::needsPremium};
  if (status == 404) return {code == "off" ? BorrowKind::off : BorrowKind::unknown};
  if (status == 429) return {.kind = BorrowKind::wait, .retryAfter = e.retryAfter()};
  if (status >= 502 && status <= 504) return {BorrowKind::offline};
  return {BorrowKind::error};
}

// A reply without a device that has a text id and name is an error, even if the request succeeded.
// "own" is tested before connecting, so connecting to one of the account's own TVs answers own
// rather than connected.
BorrowAnswer answerOf(const Decoded& body, bool connecting) {
  const base::Json* device = body && body->is_object() ? base::member(*body, "device") : nullptr;
  const base::Json* id = device && device->is_object() ? base::member(*device, "id") : nullptr;
  const base::Json* name = device && device->is_object() ? base::member(*device, "name") : nullptr;
  if (!id || !id->is_string() || !name || !name->is_string()) return {BorrowKind::error};
  BorrowedTv tv{id->get<std::string>(), name->get<std::string>()};
  const base::Json* own = base::member(*body, "own");
  if (own && *own == true) return {.kind = BorrowKind::own, .tv = std::move(tv)};
  if (connecting) return {.kind = BorrowKind::connected, .tv = std::move(tv)};
  const base::Json* premium = base::member(*body, "premium");
  return {.kind = BorrowKind::open, .tv = std::move(tv), .premium = premium && *premium == true};
}

}  // namespace

// An open TV without premium shows the same face as a needsPremium refusal. The checking,
// connecting and released faces don't come from an answer, so the flow has to set them itself.
BorrowFace BorrowAnswer::face() const {
  switch (kind) {
    case BorrowKind::open:
      return premium ? BorrowFace::ready : BorrowFace::needsPremium;
    case BorrowKind::own:
      return BorrowFace::own;
    case BorrowKind::connected:
      return BorrowFace::connected;
    case BorrowKind::needsPremium:
      return BorrowFace::needsPremium;
    case BorrowKind::unknown:
      return BorrowFace::unknown;
    case BorrowKind::off:
      return BorrowFace::off;
    case BorrowKind::signedOut:
      return BorrowFace::signedOut;
    case BorrowKind::wait:
      return BorrowFace::wait;
    case BorrowKind::offline:
      return BorrowFace::offline;
    case BorrowKind::error:
      return BorrowFace::error;
  }
  // The switch has no default, which lets the compiler warn when a new kind is left out. This line
  // covers a value outside the enum.
  return BorrowFace::error;
}

base::Task<BorrowAnswer> CastBorrowApi::look(std::string code) { return _ask("/api/cast/borrow/look", std::move(code), false); }

base::Task<BorrowAnswer> CastBorrowApi::connect(std::string code) { return _ask("/api/cast/borrow", std::move(code), true); }

base::Task<BorrowAnswer> CastBorrowApi::_ask(std::string path, std::string code, bool connecting) {
  Decoded body;
  try {
    auto call = api().postJsonQuiet(std::move(path), base::Json{{"code", code}});
    // Running out of time raises an ApiException too, so the catch below turns it into an answer
    // like any other failed call.
    auto limited = base::withinMs(std::move(call), kTimeoutMs, [] {
      return std::make_exception_ptr(ApiException("cast borrow: no answer", {.failure = ApiFailure::timeout}));
    });
    body = co_await limited;
  } catch (const ApiException& e) {
    co_return refusal(e);
  }
  co_return answerOf(body, connecting);
}

// The alphabet leaves out I, O, 0 and 1. "abc-2 34" becomes "ABC234", while "ABC1D2" gives none
// because of its 1. Missing text is treated as empty and fails the length of six.
std::optional<std::string> normalisePairCode(const std::optional<std::string>& text) {
  static const std::regex pairCode("^[ABCDEFGHJKLMNPQRSTUVWXYZ23456789]{6}$");
  std::string out;
  for (char c : text.value_or("")) {
    // The cast is needed because isspace and toupper are undefined for negative values, which a
    // plain char can hold for non-ASCII input.
    if (std::isspace(static_cast<unsigned char>(c)) || c == '-') continue;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (!std::regex_match(out, pairCode)) return std::nullopt;
  return out;
}

std::string groupPairCode(const std::string& code) {
  return code.size() == 6 ? code.substr(0, 3) + " " + code.substr(3) : code;
}

// From 90 seconds the wait is rounded up to whole minutes, so the text doesn't promise too early a
// retry: 90 gives (90 + 59) / 60 = 2, and 121 gives 3. The result is at least 2, so the plural
// fits. A missing, zero or negative wait gets the general text.
std::string borrowWaitText(std::optional<std::int64_t> retryAfterSeconds) {
  const std::int64_t s = retryAfterSeconds.value_or(0);
  if (s <= 0) return tr("Try again in a few minutes.");
  if (s >= 90) return trf("Try again in about {0} minutes.", {std::to_string((s + 59) / 60)});
  if (s == 1) return tr("Try again in 1 second.");
  return trf("Try again in {0} seconds.", {std::to_string(s)});
}

}  // namespace bl
