/*
 * Forwards the steps of a launch to replaceable callbacks and supplies a result of its own where a
 * callback is not set. Steps with a yes-or-no result then answer false, several others only write
 * a debug line, and support does nothing. The view is moved into the callback, so a caller that
 * needs it afterwards has to keep a copy. Callbacks stay in place until they are replaced or
 * cleared by resetForTest, which also empties the one shared PartySlots.
 */
#include "features/player/launch_services.h"

#include "base/log/log.h"
#include "features/player/data/resume_cache_store.h"
#include "ui/view.h"

namespace bl {

// A cleared _alive decides alone; without a context, a live view counts as mounted.
bool LaunchView::mounted() const {
  if (!_alive) return false;
  return !_context || _context->mounted();
}

base::Task<bool> LaunchHooks::cast(LaunchView view, CastRequest request) {
  if (!castStream) co_return false;
  auto call = castStream(std::move(view), std::move(request));
  co_return co_await call;
}

base::Task<> LaunchHooks::premium(LaunchView view, PremiumUnlock unlock) {
  if (!openPremium) {
    base::debugLog("launch", "Premium screen for " + unlock.title);
    co_return;
  }
  auto call = openPremium(std::move(view), std::move(unlock));
  co_await call;
}

base::Task<> LaunchHooks::partyNoStream(LaunchView view) {
  if (!showPartyNoStream) {
    base::debugLog("launch", "party no-stream sheet");
    co_return;
  }
  auto call = showPartyNoStream(std::move(view));
  co_await call;
}

void LaunchHooks::partyStreamFailed(LaunchView view) {
  if (showPartyStreamFailed) return showPartyStreamFailed(std::move(view));
  base::debugLog("launch", "party stream failed");
}

base::Task<> LaunchHooks::partyNotHere(LaunchView view) {
  if (!showPartyNotHereSheet) {
    base::debugLog("launch", "party not-here sheet");
    co_return;
  }
  auto call = showPartyNotHereSheet(std::move(view));
  co_await call;
}

// With no callback the answer is false, the same as when the question is declined.
base::Task<bool> LaunchHooks::startOver(LaunchView view, StartOverQuestion question) {
  if (!askStartOver) co_return false;
  auto call = askStartOver(std::move(view), std::move(question));
  co_return co_await call;
}

void LaunchHooks::snack(LaunchView view, SnackMessage message) {
  if (snackBar) return snackBar(std::move(view), std::move(message));
  base::debugLog("launch", message.title + (message.detail ? " / " + *message.detail : std::string()));
}

void LaunchHooks::support(LaunchView view) {
  if (openSupport) openSupport(std::move(view));
}

base::Task<bool> LaunchHooks::login(LaunchView view) {
  if (!signIn) co_return false;
  auto call = signIn(std::move(view));
  co_return co_await call;
}

base::Task<bool> LaunchHooks::offer(LaunchView view, OfferSheet sheet) {
  if (!showOfferSheet) co_return false;
  auto call = showOfferSheet(std::move(view), std::move(sheet));
  co_return co_await call;
}

base::Task<bool> LaunchHooks::freeEpisodeEnd(LaunchView view, std::int64_t next, std::optional<std::string> price,
                                             std::optional<std::string> still) {
  if (!showFreeEpisodeEnd) co_return false;
  auto call = showFreeEpisodeEnd(std::move(view), next, std::move(price), std::move(still));
  co_return co_await call;
}

// The price is optional to the launch, so a missing callback and a callback that throws both end
// as nullopt and no exception reaches the caller.
base::Task<std::optional<std::string>> LaunchHooks::promoPrice() {
  if (!countryPromoPrice) co_return std::nullopt;
  try {
    auto call = countryPromoPrice();
    co_return co_await call;
  } catch (...) {
    co_return std::nullopt;
  }
}

void LaunchHooks::warmCache() {
  // Runs detached, so the caller does not wait for the cache. The lambda captures nothing, so the
  // coroutine does not depend on a closure that is gone by the time it resumes. Errors are dropped
  // inside because nobody awaits the result.
  base::spawn(base::launch([]() -> base::Task<> {
    try {
      auto warming = warmResumeCache ? warmResumeCache() : ResumeCacheStore::instance().warm();
      co_await warming;
    } catch (...) {
    }
  }));
}

std::string LaunchHooks::tap(LaunchView view) { return tapVerb ? tapVerb(std::move(view)) : "Click"; }

void LaunchHooks::resetForTest() {
  castStream = {};
  openPremium = {};
  showPartyNoStream = {};
  showPartyStreamFailed = {};
  showPartyNotHereSheet = {};
  partyWaiting = {};
  askStartOver = {};
  snackBar = {};
  openSupport = {};
  signIn = {};
  showOfferSheet = {};
  showFreeEpisodeEnd = {};
  countryPromoPrice = {};
  // The one setting here whose reset value is true rather than empty.
  supportOfferedHere = true;
  tapVerb = {};
  warmResumeCache = {};
  // Assigns into the existing object, so references handed out by instance() stay valid and see
  // the emptied slots.
  PartySlots::instance() = PartySlots{};
}

PartySlots& PartySlots::instance() {
  static PartySlots s;
  return s;
}

}  // namespace bl
