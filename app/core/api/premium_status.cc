/*
 * Holds the viewer's membership in one shared object and notifies listeners when it changes.
 * refresh() starts a fetch() or joins the one under way, and waits for it to end. clear() and
 * adoptGrant() raise the generation, and fetch() writes only while the generation it started with
 * still holds, so an older answer can't overwrite them. State changes pass through set().
 */
#include "core/api/premium_status.h"

#include <utility>

#include "base/async/clock.h"
#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/api/iso_time.h"
#include "core/app_lifecycle.h"

namespace bl {

namespace {
// A pointer in a static, so that resetForTest() can destroy the object and instance() build a new
// one.
std::unique_ptr<PremiumStatus>* slot() {
  static std::unique_ptr<PremiumStatus> s;
  return &s;
}
}  // namespace

PremiumStatus& PremiumStatus::instance() {
  auto* s = slot();
  if (!*s) s->reset(new PremiumStatus());
  return **s;
}

void PremiumStatus::resetForTest() { slot()->reset(); }

void PremiumStatus::set(const State& s) {
  // Compared before the fields are overwritten. Listeners are told after the last assignment, so
  // they read the new state whole.
  const bool changed = s.known != _known || s.premium != _premium || s.linked != _linked || s.expiresAt != _expiresAt ||
                       s.extendable != _extendable || s.family != _family || s.familyRenews != _familyRenews;
  _known = s.known;
  _premium = s.premium;
  _linked = s.linked;
  _expiresAt = s.expiresAt;
  _extendable = s.extendable;
  _family = s.family;
  _familyRenews = s.familyRenews;
  if (changed) notify();
}

base::Task<void> PremiumStatus::fetch(std::int64_t generation, std::shared_ptr<Flight> flight) {
  // Taken before the first suspension: the object may be gone when the answer comes, so alive is
  // tested before members are touched.
  auto alive = _alive.guard();
  try {
    auto call = api().getJson("/api/premium/download/status");
    Decoded answer = co_await call;
    if (alive && generation == _generation) {
      const base::Json j = answer && answer->is_object() ? *answer : base::Json::object();
      State s{.known = true};
      s.premium = flagAt(j, "premium").value_or(false);
      s.linked = flagAt(j, "linked").value_or(false);
      // Without "premium", the expiry and family fields stay at their defaults even if the answer
      // has them.
      if (s.premium) {
        if (auto text = textAt(j, "expiresAt")) s.expiresAt = parseIsoMs(*text);
        s.extendable = flagAt(j, "extendable").value_or(false);
        const base::Json* source = base::member(j, "source");
        s.family = source && source->is_string() && source->get<std::string>() == "family";
        const base::Json* renews = base::member(j, "familyRenews");
        s.familyRenews = s.family && renews && renews->is_boolean() && renews->get<bool>();
      }
      _lastAnswerMs = base::clock().nowMs();
      set(s);
    }
  } catch (const ApiException& e) {
    // Only a refusal says "not Premium"; "try later" (408, 429) keeps what was known.
    const auto status = e.status();
    // 403 counts as a refusal; 500, 429, or a 403 with a retry time does not.
    const bool refusal =
        status && *status >= 400 && *status < 500 && *status != 408 && *status != 429 && !e.retryAfter();
    if (alive && generation == _generation && refusal) {
      _lastAnswerMs = base::clock().nowMs();
      set(State{.known = true, .linked = false});
    }
  } catch (...) {
    // A type error in the answer or any other failure keeps the state.
  }
  // After clear(), _inFlight may already hold a newer request, which must stay. The event is set
  // on failure too, or refresh() would wait forever.
  if (alive && _inFlight == flight) _inFlight.reset();
  flight->done.set();
}

base::Task<void> PremiumStatus::refresh() {
  std::shared_ptr<Flight> flight = _inFlight;
  if (!flight) {
    flight = std::make_shared<Flight>();
    // Stored before the spawn, so that fetch() finds its own flight there when it finishes.
    _inFlight = flight;
    base::spawn(fetch(_generation, flight));
  }
  co_await flight->done.wait();
}

void PremiumStatus::clear() {
  ++_generation;
  _inFlight.reset();
  _lastAnswerMs.reset();
  set(State{});
}

void PremiumStatus::adoptGrant(std::optional<std::int64_t> expiresAt, bool extendable) {
  // Discards an answer asked for before the purchase, which could still say "not Premium". The
  // grant counts as an answer, so a resume soon after doesn't ask again.
  ++_generation;
  _inFlight.reset();
  _lastAnswerMs = base::clock().nowMs();
  set(State{.known = true, .premium = true, .linked = _linked, .expiresAt = expiresAt, .extendable = extendable});
}

void PremiumStatus::setTelegramLinked(bool linked) {
  if (linked == _linked) return;
  State s{.known = _known,
          .premium = _premium,
          .linked = linked,
          .expiresAt = _expiresAt,
          .extendable = _extendable,
          .family = _family,
          .familyRenews = _familyRenews};
  set(s);
}

void PremiumStatus::askAgainOnResume(std::function<bool()> condition) {
  if (_lifecycle) return;
  _lifecycle = AppLifecycle::onResume([this, condition = std::move(condition)] {
    if (!condition()) return;
    // An answer 119,999 ms old is kept, one 120,000 ms old is asked for again. With no answer yet,
    // it always asks.
    if (_lastAnswerMs && base::clock().nowMs() - *_lastAnswerMs < kStaleAfterMs) return;
    base::spawn(refresh());
  });
}

}  // namespace bl
