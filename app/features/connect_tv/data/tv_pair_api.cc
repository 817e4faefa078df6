/*
 * Sends a TV's pair code to the account service and turns what comes back, or the lack of it, into
 * a PairAnswer. Both calls go through _ask, which puts the time limit on the request; refusal()
 * then reads an ApiException by its HTTP status, and statusOf() reads the body of a successful
 * status call. Callers can therefore switch on the kind and need no handler for an ApiException
 * from the request.
 */
#include "features/connect_tv/data/tv_pair_api.h"

#include <cmath>

#include "base/async/time_limit.h"
#include "base/json/json.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"

namespace bl {

namespace {

PairAnswer refusal(const ApiException& e) {
  // No HTTP status means no answer came, which includes the timeout that _ask raises itself.
  if (!e.status()) return {PairKind::offline};
  const int status = *e.status();
  if (status == 401) return {PairKind::signedOut};
  if (status == 404) return {PairKind::unknown};
  if (status == 429) return {.kind = PairKind::wait, .retryAfter = e.retryAfter()};
  // Gateway answers count as offline, so they can be tried again; a plain 500 falls through to
  // error.
  if (status >= 502 && status <= 504) return {PairKind::offline};
  return {PairKind::error};
}

PairAnswer statusOf(const Decoded& body) {
  if (!body || !body->is_object()) return {PairKind::error};
  const base::Json* status = base::member(*body, "status");
  const std::string s = status && status->is_string() ? status->get<std::string>() : "";
  if (s == "open") {
    const base::Json* in = base::member(*body, "expiresIn");
    const double seconds = in && in->is_number() ? in->get<double>() : 0;
    // Rounded up so that a code is not looked at before it has run out: 12.2 becomes 13 s. Zero,
    // negative, missing or non-number values become 1 s, which keeps a repeated look-up from
    // running without a pause.
    const std::int64_t whole = seconds > 0 ? std::int64_t(std::ceil(seconds)) : 1;
    return {.kind = PairKind::open, .expiresInMs = whole * 1000};
  }
  if (s == "connected") {
    const base::Json* premium = base::member(*body, "premium");
    // Three outcomes: true, false, or nothing when the service did not say, so that a missing
    // value is not taken for "no premium".
    return {.kind = PairKind::connected,
            .premium = premium && premium->is_boolean() ? std::optional(premium->get<bool>()) : std::nullopt};
  }
  if (s == "approved") return {PairKind::approved};
  if (s == "failed") return {PairKind::failed};
  return {PairKind::error};
}

}  // namespace

PairFace PairAnswer::face() const {
  switch (kind) {
    case PairKind::open:
      return PairFace::ready;
    case PairKind::approved:
      return PairFace::connecting;
    case PairKind::connected:
      return PairFace::connected;
    case PairKind::failed:
      return PairFace::failed;
    case PairKind::unknown:
      return PairFace::unknown;
    case PairKind::signedOut:
      return PairFace::signedOut;
    case PairKind::wait:
      return PairFace::wait;
    case PairKind::offline:
      return PairFace::offline;
    case PairKind::error:
      return PairFace::error;
  }
  return PairFace::error;
}

base::Task<PairAnswer> TvPairApi::status(std::string code) { return _ask("status", std::move(code)); }

base::Task<PairAnswer> TvPairApi::approve(std::string code) { return _ask("approve", std::move(code)); }

base::Task<PairAnswer> TvPairApi::_ask(std::string action, std::string code) {
  const bool approving = action == "approve";
  Decoded body;
  try {
    auto call = api().postJsonQuiet("/api/auth-helper/tv-pair/" + action, base::Json{{"code", code}});
    auto limited = base::withinMs(std::move(call), kTimeoutMs, [] {
      return std::make_exception_ptr(ApiException("tv-pair: no answer", {.failure = ApiFailure::timeout}));
    });
    body = co_await limited;
  } catch (const ApiException& e) {
    co_return refusal(e);
  }
  if (approving) co_return PairAnswer{PairKind::approved};
  co_return statusOf(body);
}

std::int64_t nextCheck(std::int64_t waitedMs) { return waitedMs < 20'000 ? 1500 : 5000; }

}  // namespace bl
