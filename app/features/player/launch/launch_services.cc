/*
 * Gives the launch's slots their names and, for some, a default answer. The defaults for Premium,
 * the party sheets and snack bars write to the debug log and finish, so a launch awaiting one
 * carries on. Most slots receive the pressing view as a LaunchView, whose mounted() decides
 * whether its context may be used. The promotion and the cache warming go through wrappers that
 * swallow failures, so neither can stop a launch.
 */
#include "features/player/launch/launch_services.h"

#include "base/log/log.h"
#include "core/later_subsystems.h"
#include "features/player/data/resume_cache_store.h"
#include "ui/view.h"

namespace bl {

bool LaunchView::mounted() const {
  // The guard is asked before the context, because the raw pointer may dangle once the view's
  // state is gone. With a live guard a null context counts as mounted, so context() can be null
  // while this is true.
  if (!_alive) return false;
  return !_context || _context->mounted();
}

namespace {

// Takes the text by value so the coroutine frame owns it; a reference to the caller's temporary
// could dangle.
base::Task<> noted(std::string what) {
  base::debugLog("launch", what);
  co_return;
}

}  // namespace

base::Slot<base::Task<bool>(LaunchView, CastRequest)> LaunchHooks::castStream{"LaunchHooks.castStream"};
base::Slot<base::Task<>(LaunchView, PremiumUnlock)> LaunchHooks::openPremium{
    "LaunchHooks.openPremium",
    [](LaunchView, PremiumUnlock unlock) { return noted("Premium screen for " + unlock.title); }};
base::Slot<base::Task<>(LaunchView)> LaunchHooks::showPartyNoStream{
    "LaunchHooks.showPartyNoStream", base::SlotKind{},
    [](LaunchView) { return noted("party no-stream sheet"); }};
base::Slot<void(LaunchView)> LaunchHooks::showPartyStreamFailed{
    "LaunchHooks.showPartyStreamFailed", base::SlotKind{},
    [](LaunchView) { base::debugLog("launch", "party stream failed"); }};
base::Slot<base::Task<>(LaunchView)> LaunchHooks::showPartyNotHereSheet{
    "LaunchHooks.showPartyNotHereSheet", base::SlotKind{},
    [](LaunchView) { return noted("party not-here sheet"); }};
base::Slot<void()> LaunchHooks::partyWaiting{"LaunchHooks.partyWaiting", base::waitsFor(later::watchParty)};
base::Slot<base::Task<bool>(LaunchView, StartOverQuestion)> LaunchHooks::askStartOver{"LaunchHooks.askStartOver"};
base::Slot<void(LaunchView, SnackMessage)> LaunchHooks::snackBar{
    "LaunchHooks.snackBar", [](LaunchView, SnackMessage message) {
      base::debugLog("launch", message.title + (message.detail ? " / " + *message.detail : std::string()));
    }};
base::Slot<void(LaunchView)> LaunchHooks::openSupport{"LaunchHooks.openSupport"};
base::Slot<base::Task<bool>(LaunchView)> LaunchHooks::signIn{"LaunchHooks.signIn"};
base::Slot<base::Task<bool>(LaunchView, OfferSheet)> LaunchHooks::showOfferSheet{"LaunchHooks.showOfferSheet"};
base::Slot<base::Task<bool>(LaunchView, std::int64_t, std::optional<std::string>, std::optional<std::string>)>
    LaunchHooks::showFreeEpisodeEnd{"LaunchHooks.showFreeEpisodeEnd"};
base::Slot<base::Task<std::optional<LaunchPromo>>()> LaunchHooks::countryPromo{"LaunchHooks.countryPromo"};
base::Slot<bool()> LaunchHooks::supportOfferedHere{"LaunchHooks.supportOfferedHere", base::testSeam(),
                                                   [] { return true; }};
base::Slot<std::string(LaunchView)> LaunchHooks::tapVerb{"LaunchHooks.tapVerb",
                                                         [](LaunchView) { return std::string("Click"); }};
base::Slot<base::Task<>()> LaunchHooks::warmResumeCache{"LaunchHooks.warmResumeCache", base::testSeam(),
                                                        [] { return ResumeCacheStore::instance().warm(); }};
base::Slot<PartySlots()> LaunchHooks::party{"LaunchHooks.party"};

base::Task<std::optional<LaunchPromo>> LaunchHooks::promo() {
  try {
    // Call and await both sit inside the try, so a failure in either ends as none, which callers
    // cannot tell from a country without a promotion.
    auto call = countryPromo();
    co_return co_await call;
  } catch (...) {
    co_return std::nullopt;
  }
}

base::Task<std::optional<std::string>> LaunchHooks::promoPrice() {
  auto loading = promo();
  const std::optional<LaunchPromo> p = co_await loading;
  co_return p ? std::optional(p->price) : std::nullopt;
}

void LaunchHooks::warmCache() {
  // Spawned and not awaited, so errors must be caught inside the task; the lambda captures nothing
  // that would have to outlive this call.
  base::spawn(base::launch([]() -> base::Task<> {
    try {
      auto warming = warmResumeCache();
      co_await warming;
    } catch (...) {
    }
  }));
}

}  // namespace bl
