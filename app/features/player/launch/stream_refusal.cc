/*
 * Reads the same ApiException for two separate questions, one about finality and one about
 * wording, and in both a network failure is settled before the HTTP status.
 */
#include "features/player/launch/stream_refusal.h"

#include "core/i18n/tr.h"

namespace bl {

bool isDefiniteStreamRefusal(const ApiException& e) {
  if (e.failure() != ApiFailure::none || !e.status()) return false;
  const int status = *e.status();
  // These statuses outrank the code: 429 with "restricted" is not definite, while 400 with it is.
  if (status == 401 || status == 408 || status == 429 || status >= 500) return false;
  if (status == 403 || status == 404) return true;
  return e.code() == "restricted";
}

ClaimRefusalText claimRefusalText(const ApiException& e) {
  if (e.failure() != ApiFailure::none) return {"Could not reach the server. Check the connection and try again.", true};
  const std::optional<int> status = e.status();
  if (status == 429) return {tr("Could not start playback. Try again."), false};
  // Must precede the 403 test, or a restricted account would get the Premium text.
  if (e.code() == "restricted") return {tr("Streaming is paused on your account."), false};
  if (status == 401 || status == 403) return {tr("Streaming needs an active Premium subscription."), false};
  return {e.message(), false};
}

}  // namespace bl
