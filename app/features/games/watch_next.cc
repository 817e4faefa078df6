/*
 * Holds two small stateful views behind plain functions. One fetches picks for its seeds and draws
 * a rail once titles arrive; the other calls its builder again each second from a timer owned by
 * its state.
 */
#include "features/games/watch_next.h"

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "features/games/data/games_api.h"
#include "features/home/widgets/home_views.h"
#include "ui/layout.h"

namespace bl {

namespace {

class WatchNextView : public ui::StatefulView {
 public:
  explicit WatchNextView(std::vector<std::int64_t> seeds) : seeds(std::move(seeds)) {}
  const std::vector<std::int64_t> seeds;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class WatchNextState : public ui::State<WatchNextView> {
 public:
  void initState() override { base::spawn(_load()); }
  // Equal seeds keep the rail as it is. Changed ones empty it at once, so picks made for the old
  // seeds are not shown while the new ones load.
  void didUpdateView(const WatchNextView& old) override {
    if (old.seeds == view().seeds) return;
    _titles.clear();
    base::spawn(_load());
  }

  ui::Ref build(ui::Context&) override {
    if (_titles.empty()) return ui::Gap(0);
    return PosterRail({.title = tr("Watch next"), .titles = _titles, .railKey = "games-watch-next"});
  }

 private:
  // Each load takes a number, and only the latest may set titles: if the seeds change during load
  // 1, its answer finds the number at 2 and is dropped. An ApiException leaves the list empty, and
  // so no rail.
  base::Task<void> _load() {
    const int generation = ++_generation;
    auto alive = _alive.guard();
    try {
      auto titles = co_await fetchGamePicks(view().seeds);
      // The guard is tested first because _generation belongs to the state, which may be gone
      // after the wait.
      if (!alive || generation != _generation) co_return;
      setState([&] { _titles = std::move(titles); });
    } catch (const ApiException&) {
    }
  }

  std::vector<ApiContent> _titles;
  int _generation = 0;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> WatchNextView::createState() const { return std::make_unique<WatchNextState>(); }

class EverySecondView : public ui::StatefulView {
 public:
  explicit EverySecondView(std::function<ui::Ref(ui::Context&)> builder) : builder(std::move(builder)) {}
  const std::function<ui::Ref(ui::Context&)> builder;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class EverySecondState : public ui::State<EverySecondView> {
 public:
  void initState() override {
    // The callback holds a bare pointer to this state, so dispose() has to cancel the timer.
    _timer = base::Timer::periodic(1000, [this] { setState(); });
  }
  void dispose() override { _timer.cancel(); }
  ui::Ref build(ui::Context& cx) override { return view().builder(cx); }

 private:
  base::Timer _timer;
};

std::unique_ptr<ui::StateBase> EverySecondView::createState() const { return std::make_unique<EverySecondState>(); }

}  // namespace

ui::Ref WatchNext(std::vector<std::int64_t> seeds) { return ui::make<WatchNextView>(std::move(seeds)); }

ui::Ref EverySecond(std::function<ui::Ref(ui::Context&)> builder) {
  return ui::make<EverySecondView>(std::move(builder));
}

}  // namespace bl
