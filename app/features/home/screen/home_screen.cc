// The Home tab's state: what it gathers, when it reloads, and the offline probe.
#include "features/home/screen/home_screen.h"

#include <ctime>

#include "base/async/worker.h"
#include "base/log/log.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/catalogue_cache.h"
#include "core/api/catalogue_endpoints.h"
#include "core/api/reachability.h"
#include "core/i18n/tr.h"
#include "core/widgets/app_snack_bar.h"
#include "features/auth/auth_service.h"
#include "features/home/screen/home_warm_up.h"
#include "features/home/widgets/follow_picks.h"
#include "ui/animation/ticker_mode.h"
#include "ui/idle_work.h"

namespace bl {

std::unique_ptr<ui::StateBase> HomeScreen::createState() const { return std::make_unique<HomeScreenState>(); }

std::int64_t HomeScreenState::today() const { return addisDayNumber(base::clock().wallMs()); }

std::optional<std::string> HomeScreenState::signedInId() const {
  if (auto user = AuthService::instance().user()) return user->id;
  return std::nullopt;
}

// Until a history has loaded the taste is null, and the profile rests on the account alone.
ViewerProfile HomeScreenState::viewerNow() const {
  return viewerProfileFor(AuthService::instance().user().get(), _history ? &_history->taste : nullptr);
}

// With nobody signed in there is nothing to wait for. Otherwise the history load must have ended,
// with success or not, for exactly this account; the owner check stops a finished load of the
// previous account from counting.
bool HomeScreenState::viewerKnown() const {
  auto id = signedInId();
  return !id || (_historyKnown && _historyOwner == id);
}

// True in three cases: the network is unreachable, a home on screen is held from before the
// connection was lost, or the first load failed and left nothing to show.
bool HomeScreenState::offline() const {
  return Reachability::instance().isUnreachable() || _held || (!_home && _homeError);
}

// The plan may still be null here, and loadSources then fetches one. _viewerId is set before
// load() because the recommendation requests remember it to recognise answers for another account.
void HomeScreenState::initState() {
  _plan = homePlanInForce();
  _viewerId = signedInId();
  base::spawn(load());
  if (_viewerId) askFollow();
  _subs += AuthService::instance().listen([this] { onAuth(); });
  _subs += CatalogueUpdates::instance().listen([this] {
    if (CatalogueUpdates::instance().lastPath() == "/api/home") base::spawn(reconcile());
  });
  _subs += Reachability::instance().listen([this] { onReachability(); });
  _subs += homePlanRevision().listen([this] { takePlan(); });
  _subs += HomeWarmUp::instance().ended().listen([this] {
    if (mounted()) setState([] {});
  });
}

void HomeScreenState::didChangeDependencies() {
  const bool visible = ui::tickerModeOf(context());
  // A return to the tab needs an earlier call that saw it hidden. The first call is no return,
  // even when visible, since load() has just started everything.
  const bool shownAgain = _depsSeen && !_visible && visible;
  _depsSeen = true;
  _visible = visible;
  probeWhileOffline();
  if (shownAgain) {
    if (waiting()) probe();
    checkDay();
    if (_viewerId) askFollow();
  }
}

// Stops the listeners and timers. Requests still running are not cancelled; each checks its alive
// guard after a wait before it touches this object.
void HomeScreenState::dispose() {
  _subs = {};
  _probeTimer.cancel();
  _followTimer.cancel();
  _spinTimer.cancel();
  _heldTimer.cancel();
}

base::Task<> HomeScreenState::load() {
  return base::launch([this, alive = _alive.guard()]() -> base::Task<> {
    // While a session is being restored there is no id yet, but the recommendations are asked for
    // already. Their viewer is then empty, which the later account check accepts.
    if (signedInId() || AuthService::instance().restoring()) loadRecommendations();
    if (signedInId()) loadHistory();
    auto sources = loadSources();
    try {
      auto fetching = fetchHome();
      HomeData home = co_await fetching;
      if (!alive) co_return;
      setState([&] {
        _home = std::move(home);
        _homeError = nullptr;
        listsChanged();
      });
      if (_held != Reachability::instance().isUnreachable()) setHeld(Reachability::instance().isUnreachable());
    } catch (const std::exception&) {
      if (!alive) co_return;
      setState([&] { _homeError = std::current_exception(); });
    }
    if (!alive) co_return;
    probeWhileOffline();
    // Awaited after the home in either outcome, so load() ends only when the sources have ended as
    // well, even if the home failed.
    co_await sources;
  });
}

// Lists the watch-type fetches a plan needs for the current type: the common ones, then those of
// the personal rows once the viewer is known. A later day can be passed to prepare its lists ahead
// of time.
std::vector<WatchTypeRequest> HomeScreenState::watchTypeRequests(const HomePlan& plan,
                                                                 std::optional<std::int64_t> onDay) const {
  const std::int64_t d = onDay.value_or(day());
  auto out = planWatchTypeRequests(plan, typeKey(), d);
  if (!viewerKnown()) return out;
  auto personal = withoutCommonLists(plan, typeKey(), personalRowsFor(plan, typeKey(), viewerNow(), d), d);
  // Limits how many personal rows are looked at, not how many are fetched: with a maximum of 4,
  // the first 7 are considered. Recommendation rows are skipped without cost, while rows of other
  // kinds use up one even if they add no request.
  std::int64_t budget = plan.personal.max + 3;
  for (const PlanRow& row : personal) {
    if (row.source.kind == PlanSourceKind::recommendations) continue;
    if (budget-- <= 0) break;
    if (row.source.kind != PlanSourceKind::watchType) continue;
    const std::string key = sourceKey(row.source);
    // A personal row may name a list the plan already asks for, and one fetch serves both.
    if (std::none_of(out.begin(), out.end(), [&](const WatchTypeRequest& r) { return r.key == key; }))
      out.push_back({key, row.source.params, row.source.slug.value_or("")});
  }
  return out;
}

base::Task<> HomeScreenState::fetchWatchTypeInto(WatchTypeRequest request, std::string key) {
  return base::launch([this, alive = _alive.guard(), request, key]() -> base::Task<> {
    try {
      auto fetching = fetchWatchType(request.slug, 80, request.params);
      TitleList titles = co_await fetching;
      if (alive) {
        _sources.watchTypes[request.key] = std::move(titles);
        listsChanged();
      }
    } catch (const std::exception&) {
    }
    // Marked as settled after a failure too; otherwise sourcesReady would wait forever for a list
    // that is not coming.
    if (alive) _settledSources.insert(key);
  });
}

base::Task<> HomeScreenState::fetchTrendingInto(std::string window, std::string key) {
  return base::launch([this, alive = _alive.guard(), window, key]() -> base::Task<> {
    try {
      auto fetching = fetchTrending(window);
      TitlesByType lists = co_await fetching;
      // Today's lists come with the home's answer.
      if (alive && window != "day") {
        _sources.trending[window] = SliceLists(lists.begin(), lists.end());
        listsChanged();
      }
    } catch (const std::exception&) {
    }
    if (alive) _settledSources.insert(key);
  });
}

// Fetches the lists of the given plan, or of the current one. A given plan is not put in force
// here, which lets takePlan load first and switch after. Without any plan it loads one and falls
// back to the minimal plan.
base::Task<> HomeScreenState::loadSources(std::shared_ptr<const HomePlan> given, std::optional<std::int64_t> onDay,
                                          bool fresh) {
  return base::launch([this, alive = _alive.guard(), given, onDay, fresh]() -> base::Task<> {
    auto plan = given ? given : _plan;
    if (!plan) {
      try {
        auto loading = loadHomePlan();
        plan = co_await loading;
      } catch (const std::exception& e) {
        base::debugLog("home", std::string("no line-up: ") + e.what());
      }
      if (!plan) plan = std::make_shared<const HomePlan>(HomePlan::minimal());
      if (!alive) co_return;
      if (!given) setState([&] { _plan = plan; });
    }
    // checkDay does nothing while this is unset, so the first load of sources starts the tracking
    // of days.
    if (!_shownDay) _shownDay = today();
    std::vector<base::Task<>> fetches;
    for (WatchTypeRequest& r : watchTypeRequests(*plan, onDay)) {
      std::string key = "wt:" + r.key;
      // A key is noted when requested, not when answered, so overlapping calls do not fetch a list
      // twice. A failed list stays noted as well and is asked for again only by a fresh load. The
      // prefixes keep the two kinds apart in the shared set.
      if (!fresh && _requestedSources.contains(key)) continue;
      _requestedSources.insert(key);
      fetches.push_back(fetchWatchTypeInto(std::move(r), std::move(key)));
    }
    for (const std::string& w : plan->extraTrendingWindows(typeKey())) {
      std::string key = "tr:" + w;
      if (!fresh && _requestedSources.contains(key)) continue;
      _requestedSources.insert(key);
      fetches.push_back(fetchTrendingInto(w, std::move(key)));
    }
    if (fetches.empty()) co_return;
    for (auto& f : fetches) co_await f;
    if (!alive) co_return;
    setState([] {});
    // Each fetch calls listsChanged before its own key is settled, so an earlier idle run may have
    // found the sources not ready. By now all of them are settled.
    resolveAhead();
  });
}

void HomeScreenState::loadHistory() {
  auto id = signedInId();
  if (!id || id == _historyOwner) return;
  // Set before the load starts: a second call for this account returns above, and an answer for an
  // account that has since changed no longer matches.
  _historyOwner = id;
  _historyKnown = false;
  base::spawn(base::launch([this, alive = _alive.guard(), id = *id]() -> base::Task<> {
    try {
      auto loading = loadMemberHistory(id, [] { return base::clock().wallMs(); });
      MemberHistory h = co_await loading;
      if (alive && _historyOwner == id) _history = std::move(h);
    } catch (const std::exception&) {
    }
    if (!alive || _historyOwner != id) co_return;
    // Set after a failure as well, with the history left empty. viewerKnown then turns true, so
    // the loadSources below can add the personal lists it left out before.
    setState([&] { _historyKnown = true; });
    co_await loadSources();
  }));
}

void HomeScreenState::loadRecommendations() {
  loadTrays(typeKey());
  if (_recsLoading) {
    // Calls during a running request are merged: however many arrive, one more round follows when
    // it ends.
    _recsAgain = true;
    return;
  }
  _recsLoading = true;
  _recsFailed = false;
  base::spawn(base::launch([this, alive = _alive.guard(), viewer = _viewerId]() -> base::Task<> {
    try {
      auto fetching = fetchNextWatch();
      NextWatchData data = co_await fetching;
      // An answer asked for by one account is dropped if another has signed in meanwhile. A
      // request made with no account yet is taken as it comes.
      if (alive && (!viewer || viewer == _viewerId)) setState([&] { _nextWatch = std::move(data); });
    } catch (const std::exception&) {
      if (alive && (!viewer || viewer == _viewerId)) setState([&] { _recsFailed = true; });
    }
    if (!alive) co_return;
    _recsLoading = false;
    if (std::exchange(_recsAgain, false) && signedInId()) loadRecommendations();
  }));
}

// The same merging as for recommendations, but kept per type, so trays of two types can load side
// by side. A failure leaves the trays already there, and sourcesReady does not wait for them.
void HomeScreenState::loadTrays(const std::string& key) {
  if (_traysLoading.contains(key)) {
    _traysAgain.insert(key);
    return;
  }
  _traysLoading.insert(key);
  base::spawn(base::launch([this, alive = _alive.guard(), key, viewer = _viewerId]() -> base::Task<> {
    try {
      auto fetching = fetchBecauseTrays(key);
      auto trays = co_await fetching;
      if (alive && (!viewer || viewer == _viewerId)) setState([&] { _trays[key] = std::move(trays); });
    } catch (const std::exception&) {
    }
    if (!alive) co_return;
    _traysLoading.erase(key);
    if (_traysAgain.erase(key) && signedInId()) loadTrays(key);
  }));
}

bool HomeScreenState::sourcesReady(const HomePlan& plan) const {
  // A type already built counts as ready at once, whatever is being fetched again.
  if (_builtTypes.contains(typeKey())) return true;
  // A signed-in viewer's page also waits for the history and for the recommendations to arrive or
  // fail.
  if (signedInId() && (!viewerKnown() || (!_nextWatch && !_recsFailed))) return false;
  for (const WatchTypeRequest& r : watchTypeRequests(plan, std::nullopt))
    if (!_settledSources.contains("wt:" + r.key)) return false;
  for (const std::string& w : plan.extraTrendingWindows(typeKey()))
    if (!_settledSources.contains("tr:" + w)) return false;
  return true;
}

// Fetches the home again behind the page on screen and keeps the old one on failure. Only a fresh
// run counts in _refreshing, which keeps the spinner turning, and reloads the sources.
base::Task<> HomeScreenState::reconcile(bool fresh) {
  return base::launch([this, alive = _alive.guard(), fresh]() -> base::Task<> {
    if (fresh) ++_refreshing;
    try {
      auto fetching = fetchHome(fresh);
      HomeData home = co_await fetching;
      if (alive) {
        setState([&] {
          _home = std::move(home);
          _homeError = nullptr;
          listsChanged();
        });
        if (_held) setHeld(false);
        if (fresh) base::spawn(loadSources(nullptr, std::nullopt, true));
      }
    } catch (const std::exception&) {
      const bool noNetwork = apiFailureOf(std::current_exception()) == ApiFailure::offline;
      // Any failure other than being offline ends the hold, since it is no longer the network that
      // is missing.
      if (alive && _held && !noNetwork) setHeld(false);
    }
    if (!alive || !fresh) co_return;
    --_refreshing;
    settleSpinner();
  });
}

// Call this after a change to waiting, visibility or the app's state; repeated calls are harmless.
// A running timer is left alone, as replacing it each time would keep pushing the next probe back.
void HomeScreenState::probeWhileOffline() {
  if (waiting() && _visible && _resumed) {
    if (!_probeTimer.active()) _probeTimer = base::Timer::periodic(kProbeMs, [this] { probe(); });
  } else {
    _probeTimer.cancel();
  }
}

void HomeScreenState::probe(bool byReader) {
  if (!mounted()) return;
  // Comes before the check for a running probe: a press during one shows the spinner, and that
  // probe settles it.
  if (byReader) startSpinner();
  if (_probing) return;
  _probing = true;
  base::spawn(base::launch([this, alive = _alive.guard()]() -> base::Task<> {
    try {
      // The ping brings no home itself; loading is left to onReachability when the network is
      // back. With the network there, a held home is fetched again, and a failed first load is
      // tried again.
      if (Reachability::instance().isUnreachable()) {
        co_await api().ping();
      } else if (_held) {
        co_await reconcile(true);
      } else if (!_home && _homeError) {
        base::spawn(retry());
      }
    } catch (const std::exception&) {
    }
    if (!alive) co_return;
    _probing = false;
    settleSpinner();
  }));
}

base::Task<> HomeScreenState::retry(bool byReader) {
  return base::launch([this, alive = _alive.guard(), byReader]() -> base::Task<> {
    if (byReader) startSpinner();
    if (_retrying) co_return;
    _retrying = true;
    ++_refreshing;
    try {
      co_await load();
    } catch (const std::exception&) {
    }
    if (!alive) co_return;
    _retrying = false;
    --_refreshing;
    settleSpinner();
  });
}

// Notes the earliest time the spinner may stop. Pressing again while it turns does not move that
// time.
void HomeScreenState::startSpinner() {
  if (_spinning) return;
  _spinUntilMs = base::clock().nowMs() + kRetryShownMs;
  setState([&] { _spinning = true; });
}

void HomeScreenState::settleSpinner() {
  // Called at the end of each probe, retry and fresh reconcile, but only the last one still
  // running gets past this line.
  if (!mounted() || !_spinning || _probing || _refreshing != 0) return;
  const std::int64_t left = _spinUntilMs - base::clock().nowMs();
  if (left > 0) {
    // With 300 ms left it looks again in 300 ms, and checks everything anew, since another probe
    // may have started by then.
    _spinTimer = base::Timer::once(left, [this] { settleSpinner(); });
    return;
  }
  setState([&] { _spinning = false; });
}

void HomeScreenState::setHeld(bool held) {
  if (_held == held) return;
  setState([&] { _held = held; });
  probeWhileOffline();
}

void HomeScreenState::onReachability() {
  if (!mounted()) return;
  const bool unreachable = Reachability::instance().isUnreachable();
  // Worked out before anything changes below. Only a home already on screen can be held; without
  // one there is nothing to keep.
  const bool goingHeld = !_held && unreachable && _home;
  setState([] {});
  if (goingHeld) setHeld(true);
  probeWhileOffline();
  if (goingHeld && !_heldTimer.active()) {
    // The timer does nothing when it fires; being active is its whole use. A connection that drops
    // again and again causes one immediate probe per kProbeMs at most.
    _heldTimer = base::Timer::once(kProbeMs, [] {});
    probe();
  }
  if (unreachable) return;
  if (!_home) {
    base::spawn(retry());
    return;
  }
  // The hold is not lifted here but by reconcile, once it has an answer.
  base::spawn(reconcile(true));
  if (signedInId() && (!_nextWatch || _recsFailed)) loadRecommendations();
}

base::Task<> HomeScreenState::refresh() {
  return base::launch([this, alive = _alive.guard()]() -> base::Task<> {
    if (waiting()) {
      probe(true);
      co_return;
    }
    const std::int64_t now = base::clock().nowMs();
    // The quiet period counts from the last refresh that succeeded, so a failed one can be
    // repeated at once.
    if (_lastRefresh && now - *_lastRefresh < kRefreshQuietMs) {
      showAppSnackBar(context(), tr("Up to date"), {.detail = tr("This page refreshed moments ago.")});
      co_return;
    }
    api().clearCache();
    try {
      auto fetching = fetchHome(true);
      HomeData home = co_await fetching;
      if (!alive) co_return;
      _lastRefresh = base::clock().nowMs();
      setState([&] {
        _home = std::move(home);
        _homeError = nullptr;
        listsChanged();
        // Dropping the resolved pages also drops their heroes, which resolveFor would otherwise
        // hand on to the next layout.
        _resolved.clear();
      });
      setHeld(false);
      base::spawn(loadSources(nullptr, std::nullopt, true));
      checkDay();
      base::spawn(refreshHomePlan(true));
      if (signedInId()) loadRecommendations();
    } catch (const std::exception&) {
      if (!alive) co_return;
      showAppSnackBar(context(), tr("Couldn't refresh"),
                      {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
    }
  });
}

// Moves the page to a new day in two steps: the new day's lists are loaded while the old day stays
// on screen, then _shownDay changes. _loadingDay keeps a second call from starting the same work.
void HomeScreenState::checkDay() {
  const std::int64_t t = today();
  if (!_shownDay || t == *_shownDay || t == _loadingDay) return;
  _loadingDay = t;
  base::spawn(base::launch([this, alive = _alive.guard(), t]() -> base::Task<> {
    while (true) {
      const std::string noted = typeKey();
      co_await loadSources(nullptr, t);
      // If the type filter changed during the wait, the lists loaded were for the other type, so
      // the new type gets its own round.
      if (!alive || typeKey() == noted) break;
    }
    if (!alive) co_return;
    if (_loadingDay == t) _loadingDay.reset();
    // The wait may run past another midnight: lists loaded for day 101 are not shown on day 102,
    // and a later checkDay starts that day.
    if (today() != t) co_return;
    setState([&] {
      _shownDay = t;
      const std::string keep = typeKey();
      // The other types have to pass sourcesReady again for the new day, while the one on screen
      // stays ready.
      std::erase_if(_builtTypes, [&](const std::string& k) { return k != keep; });
    });
  }));
}

void HomeScreenState::onLifecycle(ui::AppLifecycle state) {
  _resumed = state == ui::AppLifecycle::resumed;
  if (_resumed && waiting()) probe();
  probeWhileOffline();
  if (_resumed) {
    base::spawn(refreshHomePlanIfStale());
    checkDay();
  }
}

void HomeScreenState::askFollow() {
  _followTimer = base::Timer::once(kFollowDelayMs, [this] {
    if (!mounted() || !_visible) return;
    // Visibility is checked when the delay ends and again through this callback, as the tab may be
    // left while maybeAsk is at work.
    base::spawn(FollowPicks::maybeAsk(context(), [this, alive = _alive.guard()] { return alive && _visible; }));
  });
}

void HomeScreenState::onAuth() {
  if (!mounted()) return;
  auto id = signedInId();
  // The listener can also fire with the account unchanged, and the loaded data is then kept.
  if (id != _viewerId) {
    auto previous = std::exchange(_viewerId, id);
    if (id) askFollow();
    if (previous) forgetMemberHistory(*previous);
    _nextWatch.reset();
    _recsFailed = false;
    _trays.clear();
    _history.reset();
    _historyOwner.reset();
    _historyKnown = false;
    _watchedIds.reset();
    _ahead.reset();
    // Only a sign-out or a change of account drops the built pages. When a first viewer appears,
    // as after a restored session, the page on screen stays.
    if (previous) {
      _resolved.clear();
      _builtTypes.clear();
    }
  }
  if (id) {
    if (!_nextWatch) loadRecommendations();
    loadHistory();
  }
  setState([] {});
}

// Loads what the new plan needs before switching to it, so its rows do not start empty. With no
// plan yet, loadSources is the one to set it.
void HomeScreenState::takePlan() {
  auto next = homePlanInForce();
  if (!mounted() || !next || !_plan || next == _plan) return;
  base::spawn(base::launch([this, alive = _alive.guard(), next]() -> base::Task<> {
    co_await loadSources(next);
    // Another plan may have come into force during the wait; that one has its own run.
    if (!alive || homePlanInForce() != next) co_return;
    setState([&] {
      _plan = next;
      _resolved.clear();
    });
  }));
}

void HomeScreenState::onTypeFilter(ContentTypeFilter filter) {
  if (filter == _type) return;
  // The type must change before the calls below, which read it through typeKey().
  setState([&] { _type = filter; });
  if (_scroll.hasClients()) _scroll.jumpTo(0);
  base::spawn(loadSources());
  if (signedInId() && !_trays.contains(typeKey())) loadTrays(typeKey());
}

const PlanSources& HomeScreenState::sourcesFor() {
  SliceLists& today = _sources.trending["day"];
  // Both lists are emptied first, so a row missing from the new home does not leave the previous
  // home's titles behind.
  today = {};
  _sources.latest = {};
  if (_home) {
    if (const ApiHomeRow* t = _home->row("trending")) today = t->byTypeMap();
    if (const ApiHomeRow* l = _home->row("latest")) _sources.latest = l->byTypeMap();
  }
  return _sources;
}

void HomeScreenState::listsChanged() {
  // The revision is part of ResolveKey, so a page resolved from the old lists no longer matches.
  ++_listsRevision;
  resolveAhead();
}

HomeScreenState::ResolveKey HomeScreenState::resolveKeyNow() {
  if (!_watchedIds && _history) {
    // Copied once when the history is there and kept until the account changes. The key holds only
    // the address of this copy, which stays the same when its contents are replaced, so the
    // revision has to be raised.
    _watchedIds = _history->watched;
    ++_listsRevision;
  }
  // Milliseconds to seconds, then the hour in UTC: a page resolved at 13:59 has hour 13 and no
  // longer matches at 14:00.
  const std::time_t now = static_cast<std::time_t>(base::clock().wallMs() / 1000);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return {_plan.get(),
          typeKey(),
          day(),
          utc.tm_hour,
          _listsRevision,
          _watchedIds ? &*_watchedIds : nullptr,
          _resolved.contains(typeKey())};
}

ResolvedHome HomeScreenState::resolveFor(const ResolveKey& key) {
  auto stored = _resolved.find(key.type);
  // Hands over the hero of the page last resolved for this type, or null if there is none. The
  // plan in the key must not be null.
  return resolveHomePlan(*key.plan, key.type, sourcesFor(), key.day,
                         stored != _resolved.end() ? &stored->second.hero : nullptr, key.utcHour, key.watched);
}

// Resolves the page in idle time, before it is needed. At most one piece of work is posted,
// however many lists arrive meanwhile.
void HomeScreenState::resolveAhead() {
  if (_aheadPosted || _builtTypes.contains(typeKey())) return;
  _aheadPosted = true;
  _aheadWork = ui::IdleWork::post([this] {
    _aheadPosted = false;
    // Everything is checked again because the type, the plan or the connection may have changed
    // since the work was posted.
    if (!mounted() || offline() || !_home || !_plan || _builtTypes.contains(typeKey()) || !sourcesReady(*_plan))
      return false;
    ResolveKey key = resolveKeyNow();
    // The result is stored with its key, so work is done again only when something in the key has
    // changed.
    if (!_ahead || !(_ahead->first == key)) _ahead.emplace(key, resolveFor(key));
    return false;
  });
}

}  // namespace bl
