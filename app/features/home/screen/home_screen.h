#pragma once
// The Home tab: gathers the home rows, the line-up and the lists it names (and
// the signed-in viewer's shelves, trays and history), then shows the skeleton,
// the offline home or the sections. Pull to refresh, F5 and Ctrl+R reload it;
// a second refresh within 30 s only says it is up to date.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "features/home/data/because_api.h"
#include "features/home/data/home_api.h"
#include "features/home/data/home_plan.h"
#include "features/home/data/home_plan_resolver.h"
#include "features/home/data/home_viewer.h"
#include "features/home/data/next_watch_api.h"
#include "features/home/widgets/rail_controls.h"
#include "ui/lifecycle.h"
#include "ui/scroll/scroll_controller.h"
#include "ui/view.h"

namespace bl {

class HomeScreen : public ui::StatefulView {
 public:
  HomeScreen() : StatefulView(ui::Key("screen-home")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

class HomeScreenState : public ui::State<HomeScreen> {
 public:
  static constexpr std::int64_t kProbeMs = 15'000;
  static constexpr std::int64_t kRefreshQuietMs = 30'000;
  static constexpr std::int64_t kFollowDelayMs = 2'000;
  // The viewer's retry shows its spinner at least this long, so an answer that
  // comes at once is still seen to have been tried.
  static constexpr std::int64_t kRetryShownMs = 700;

  void initState() override;
  void didChangeDependencies() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  // The pull to refresh (F5, Ctrl+R).
  base::Task<> refresh();
  // The offline home's retry.
  void probe(bool byReader = false);
  void onTypeFilter(ContentTypeFilter filter);

  bool offline() const;
  bool probeRunning() const { return _probeTimer.active(); }
  ui::ScrollController& scroll() { return _scroll; }
  // Times building the rows had to resolve them itself (none made ahead fitted).
  int resolvedInBuild() const { return _resolvedInBuild; }
  const std::string typeKey() const { return sliceKeyOf(_type); }

 private:
  struct Sections;

  base::Task<> load();
  base::Task<> loadSources(std::shared_ptr<const HomePlan> plan = nullptr, std::optional<std::int64_t> day = {},
                           bool fresh = false);
  base::Task<> fetchWatchTypeInto(WatchTypeRequest request, std::string key);
  base::Task<> fetchTrendingInto(std::string window, std::string key);
  std::vector<WatchTypeRequest> watchTypeRequests(const HomePlan& plan, std::optional<std::int64_t> day) const;
  void loadHistory();
  void loadRecommendations();
  void loadTrays(const std::string& key);
  bool sourcesReady(const HomePlan& plan) const;
  base::Task<> reconcile(bool fresh = false);
  base::Task<> retry(bool byReader = false);
  void probeWhileOffline();
  void startSpinner();
  void settleSpinner();
  void setHeld(bool held);
  void onReachability();
  void onAuth();
  void onLifecycle(ui::AppLifecycle state);
  void takePlan();
  void checkDay();
  void askFollow();

  std::int64_t today() const;
  std::int64_t day() const { return _shownDay.value_or(today()); }
  ViewerProfile viewerNow() const;
  bool viewerKnown() const;
  bool waiting() const { return offline(); }
  std::optional<std::string> signedInId() const;
  const PlanSources& sourcesFor();

  // What the rows are resolved from: a result made ahead is taken only for the same.
  struct ResolveKey {
    const HomePlan* plan = nullptr;
    std::string type;
    std::int64_t day = 0;
    int utcHour = 0;
    std::uint64_t lists = 0;
    const IdSet* watched = nullptr;
    bool pinned = false;
    bool operator==(const ResolveKey&) const = default;
  };
  ResolveKey resolveKeyNow();
  ResolvedHome resolveFor(const ResolveKey& key);
  // A tab's first rows are resolved in an idle turn once its lists are in, not in the frame
  // that first shows them.
  void listsChanged();
  void resolveAhead();

  ui::Ref top(ui::Context& cx, bool desktop);
  std::vector<ui::Ref> body(ui::Context& cx);
  std::vector<ui::Ref> rows(ui::Context& cx);

  std::optional<HomeData> _home;
  std::exception_ptr _homeError;
  std::shared_ptr<const HomePlan> _plan;
  std::set<std::string> _settledSources, _requestedSources;
  // The lists fetched, kept as the resolver reads them: building the home copies none of them.
  PlanSources _sources;
  std::uint64_t _listsRevision = 0;
  std::optional<std::pair<ResolveKey, ResolvedHome>> _ahead;
  base::Subscription _aheadWork;
  bool _aheadPosted = false;
  int _resolvedInBuild = 0;
  std::optional<MemberHistory> _history;
  std::optional<std::string> _historyOwner;
  bool _historyKnown = false;
  std::optional<IdSet> _watchedIds;
  std::set<std::string> _builtTypes;
  std::map<std::string, ResolvedHome> _resolved;
  std::optional<std::int64_t> _shownDay, _loadingDay;
  std::optional<std::string> _viewerId;
  bool _recsLoading = false, _recsAgain = false, _recsFailed = false;
  std::optional<NextWatchData> _nextWatch;
  std::map<std::string, std::vector<BecauseTray>> _trays;
  std::set<std::string> _traysLoading, _traysAgain;
  ContentTypeFilter _type = ContentTypeFilter::all;
  ui::ScrollController _scroll;
  bool _visible = true, _resumed = true;
  base::Timer _probeTimer, _heldTimer, _followTimer, _spinTimer;
  std::int64_t _spinUntilMs = 0;
  bool _probing = false, _spinning = false, _held = false, _retrying = false;
  int _refreshing = 0;
  std::optional<std::int64_t> _lastRefresh;
  bool _depsSeen = false;

  base::Subscriptions _subs;
  base::AliveFlag _alive;
};

}  // namespace bl
