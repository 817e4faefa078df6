/*
 * Keeps a builder's output in step with the time left on a membership. A change in PremiumStatus,
 * a one-shot day timer and the app's return to the front each re-arm the timer and then call
 * setState. No expiry is stored here: build reads PremiumStatus and the clock afresh and hands
 * expiryNotice's result to the builder.
 */
#include "plan_expiry_watch.h"

#include "core/api/premium_status.h"
#include "ui/input/input_hub.h"
#include "ui/stage.h"

namespace bl {

namespace {
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
}

Moment PlanExpiryWatchView::now() { return Moment(std::chrono::milliseconds(base::clock().wallMs())); }

std::optional<std::int64_t> PlanExpiryWatchView::dayTimerDelayMs(std::int64_t leftMs) {
  if (leftMs <= 0) return std::nullopt;
  const std::int64_t part = leftMs % kDayMs;
  // With 50 h left, 50 mod 24 gives 2 h, so the timer fires after 2 h and 1 s, when 47:59:59
  // remain.
  return (part == 0 ? kDayMs : part) + 1000;
}

std::unique_ptr<ui::StateBase> PlanExpiryWatchView::createState() const {
  return std::make_unique<PlanExpiryWatchState>();
}

ui::Ref PlanExpiryWatch(PlanExpiryWatchView::Builder builder) {
  return ui::make<PlanExpiryWatchView>(std::move(builder));
}

void PlanExpiryWatchState::initState() {
  _status = PremiumStatus::instance().listen([this] {
    arm();
    setState();
  });
  arm();
}

void PlanExpiryWatchState::didChangeDependencies() {
  // Later calls stop here, so the lifecycle is subscribed to once per state.
  if (_watchingLifecycle) return;
  _watchingLifecycle = true;
  auto& lifecycle = context().stage().input().lifecycle();
  _lifecycle = lifecycle.listen([this, &lifecycle] {
    if (lifecycle.get() == ui::AppLifecycle::resumed) resumed();
  });
}

void PlanExpiryWatchState::dispose() {
  _timer.cancel();
  _status = {};
  _lifecycle = {};
}

void PlanExpiryWatchState::arm() {
  _timer.cancel();
  const PremiumStatus& s = PremiumStatus::instance();
  if (!s.premium() || !s.extendable() || !s.expiresAt()) return;
  const auto left = *s.expiresAt() - base::clock().wallMs();
  const auto delay = PlanExpiryWatchView::dayTimerDelayMs(left);
  if (!delay) return;
  _timer = base::Timer::once(*delay, [this] {
    if (!mounted()) return;
    // Chains to the next day boundary; once nothing is left, dayTimerDelayMs returns none and the
    // chain ends.
    arm();
    setState();
  });
}

void PlanExpiryWatchState::resumed() {
  const PremiumStatus& s = PremiumStatus::instance();
  // An expiry already past gives a negative difference, so a lapsed extendable membership is
  // refreshed too.
  if (s.extendable() && s.expiresAt() && *s.expiresAt() - base::clock().wallMs() <= 8 * kDayMs) {
    base::spawn(PremiumStatus::instance().refresh());
  }
  arm();
  setState();
}

ui::Ref PlanExpiryWatchState::build(ui::Context& cx) {
  const PremiumStatus& s = PremiumStatus::instance();
  std::optional<Moment> expires;
  if (s.expiresAt()) expires = Moment(std::chrono::milliseconds(*s.expiresAt()));
  return view().builder(cx, expiryNotice(expires, s.extendable(), PlanExpiryWatchView::now(), s.premium()));
}

}  // namespace bl
