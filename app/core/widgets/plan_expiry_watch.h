#pragma once
// Rebuilds whatever shows the membership's remaining time exactly when the
// count of whole days left drops (one second past each day boundary), whenever
// the membership changes, and when the app comes back to the front, where it
// also re-reads a membership that ends within 8 days.
//
//   bl::PlanExpiryWatch([](ui::Context& cx, const std::optional<bl::ExpiryNotice>& n) { return bar(n); })

#include <cstdint>
#include <functional>
#include <optional>

#include "base/async/clock.h"
#include "base/observe/subscription.h"
#include "core/formats.h"
#include "ui/view.h"

namespace bl {

class PlanExpiryWatchView : public ui::StatefulView {
 public:
  using Builder = std::function<ui::Ref(ui::Context&, const std::optional<ExpiryNotice>&)>;
  explicit PlanExpiryWatchView(Builder builder) : builder(std::move(builder)) {}
  const Builder builder;
  std::unique_ptr<ui::StateBase> createState() const override;

  // The local time the watch counts with (the clock's wall time).
  static Moment now();
  // The day timer's delay for the time left: (left mod 24 h) + 1 s, a whole day and 1 s on an exact
  // day count; none when nothing is left.
  static std::optional<std::int64_t> dayTimerDelayMs(std::int64_t leftMs);
};

ui::Ref PlanExpiryWatch(PlanExpiryWatchView::Builder builder);

class PlanExpiryWatchState : public ui::State<PlanExpiryWatchView> {
 public:
  void initState() override;
  void didChangeDependencies() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;
  bool timerArmed() const { return _timer.active(); }

 private:
  void arm();
  void resumed();

  base::Timer _timer;
  base::Subscription _status, _lifecycle;
  bool _watchingLifecycle = false;
};

}  // namespace bl
