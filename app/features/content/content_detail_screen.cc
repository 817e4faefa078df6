/*
 * Drives one title's page as a state machine over optional fields: an unset field means still
 * loading, and each setState fills another part of the tree that build returns. The state first
 * asks for detail, similar titles, reviews and list membership side by side, then chains the free
 * episode lookup and a linked play behind the detail. Listeners on catalogue, sign-in and premium
 * status ask again for what changed. Coroutines that touch the state after a wait take an alive
 * guard before it and test it afterwards, because the page may be gone by then. Reviews also carry
 * a generation number, so an answer overtaken by a newer load is dropped.
 */
#include "features/content/content_detail_screen.h"

#include <algorithm>

#include "base/async/quietly.h"
#include "base/log/log.h"
#include "core/api/api_exception.h"
#include "core/api/catalogue_cache.h"
#include "core/api/premium_status.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_scroll_physics.h"
#include "core/widgets/app_snack_bar.h"
#include "features/auth/auth_service.h"
#include "features/content/detail_hero.h"
#include "features/content/detail_links.h"
#include "features/content/detail_sections.h"
#include "features/content/detail_skeleton.h"
#include "features/content/lists/list_membership_sheet.h"
#include "features/home/data/continue_watching.h"
#include "features/player/launch/stream_launch.h"
#include "features/shell/desktop_shell.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"

namespace bl {

namespace {

constexpr std::size_t kCollapsedReviews = 5;

// Signed out gives nullopt, so comparing two results tells apart a sign-in, a sign-out and a
// switch of account, while two signed-out moments compare equal. The loads below rely on that to
// spot an answer that belongs to someone else.
std::optional<std::string> viewerId() {
  const auto& user = AuthService::instance().user();
  return user ? std::optional<std::string>(user->id) : std::nullopt;
}

// The picture and lede under a palette whose ink is white.
ui::Ref whiteInk(ui::Context& cx, ui::Ref child) {
  // Replaces the ink alone and keeps the surrounding theme's brightness, so the rest of the
  // palette still follows the app.
  return Themed(AppTheme::fromPalette(c(cx).copyWith({.ink = ui::Color(0xFFFFFFFF)}), AppTheme::of(cx).brightness),
                std::move(child));
}

}  // namespace

std::unique_ptr<ui::StateBase> ContentDetailScreen::createState() const {
  return std::make_unique<ContentDetailScreenState>();
}

void ContentDetailScreenState::initState() {
  // Recorded before the sign-in listener exists, so onViewer has a value to compare its first
  // notice with.
  _viewer = viewerId();
  load();
  _catalogue = CatalogueUpdates::instance().listen([this] { onCatalogue(); });
  _auth = AuthService::instance().listen([this] { onViewer(); });
  // Premium is read afresh by freeHere on each build, so an empty setState is enough to make the
  // free label come or go.
  _premium = PremiumStatus::instance().listen([this] { setState(); });
}

// The three listeners capture a bare this, so the subscriptions must end here, before the state is
// freed.
void ContentDetailScreenState::dispose() {
  _catalogue.reset();
  _auth.reset();
  _premium.reset();
}

// The id the page was opened with wins over the one in the loaded detail. With neither, it is
// nullopt and the callers do nothing.
std::optional<std::int64_t> ContentDetailScreenState::id() const {
  if (view().args.contentId) return view().args.contentId;
  return _detail ? std::optional(_detail->contentId) : std::nullopt;
}

// True means _free and _detail both hold values, which stream, streamEpisode and body rely on when
// they dereference _free. It can turn false while the page is open, as soon as the viewer becomes
// premium.
bool ContentDetailScreenState::freeHere() const {
  return _free && _detail && !_detail->isFilm() && !PremiumStatus::instance().premium();
}

bool ContentDetailScreenState::reviewsCollapsed() const {
  if (!_reviews || _reviewsExpanded) return false;
  // Collapsing has to hide at least three loaded reviews, unless the service holds more. With no
  // further page, 7 loaded stay open (7 - 5 = 2) and 8 collapse (8 - 5 = 3). The size test comes
  // first because the subtraction is unsigned and would wrap for fewer than five.
  return _reviewsHasMore || (_reviews->size() >= kCollapsedReviews && _reviews->size() - kCollapsedReviews >= 3);
}

std::optional<std::vector<ReviewItem>> ContentDetailScreenState::visibleReviews() const {
  if (!_reviews || !reviewsCollapsed()) return _reviews;
  // A short page with more to follow also counts as collapsed, so the end is bounded: 3 loaded
  // gives min(3, 5) = 3 and the copy stays inside the list.
  return std::vector<ReviewItem>(_reviews->begin(), _reviews->begin() + std::min(_reviews->size(), kCollapsedReviews));
}

// Joins the viewer's votes onto the reviews by review id; a review without an entry gets 0. The
// first page and later pages both pass through here, so votes look the same in both.
std::vector<ReviewItem> ContentDetailScreenState::mapReviews(const std::vector<ApiReview>& items,
                                                             const MyReviewState& mine) const {
  std::vector<ReviewItem> out;
  for (const ApiReview& r : items) {
    const auto vote = mine.myVotes.find(r.id);
    out.push_back(reviewFromApi(r, r.username, vote == mine.myVotes.end() ? 0 : vote->second));
  }
  return out;
}

void ContentDetailScreenState::load() {
  const auto& contentId = view().args.contentId;
  // Opened without an id, the page asks for nothing and stays on its skeleton, since neither
  // _detail nor _detailError gets set.
  if (!contentId) return;
  base::spawn(loadDetail(*contentId));
  base::spawn(loadSimilar(*contentId));
  base::spawn(loadReviews(*contentId));
  base::spawn(loadListMembership(*contentId));
}

// Runs again on Retry and on a catalogue notice, so what should happen once per page is held back
// by flags. The try also covers the linked play: an exception from there is logged, but the detail
// on screen stays.
base::Task<> ContentDetailScreenState::loadDetail(std::int64_t contentId) {
  auto guard = _alive.guard();
  std::exception_ptr failure;
  try {
    auto fetching = fetchDetail(contentId);
    ContentDetail d = co_await fetching;
    if (!alive(guard, this)) co_return;
    setState([&] { _detail = d; });
    warmStreamCatalogue(d);
    base::spawn(loadFree(d));
    const auto& play = view().args.play;
    if (play && !_linkedPlayStarted) {
      // Set before the wait below, so a second loadDetail arriving meanwhile does not start the
      // link again.
      _linkedPlayStarted = true;
      // The linked play waits for the free lookup to end, because stream and streamEpisode choose
      // between the free and the ordinary start through freeHere.
      auto waiting = _freeLoaded.wait();
      co_await waiting;
      if (!alive(guard, this)) co_return;
      auto playing = playLinked(_detail.value_or(d), *play);
      co_await playing;
    }
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  base::debugLog("detail", "fetch failed for " + std::to_string(contentId) + ": " + errorText(failure));
  // The error is stored only while there is no detail, so a failed refresh leaves the loaded page
  // standing.
  if (alive(guard, this) && !_detail) setState([&] { _detailError = failure; });
}

void ContentDetailScreenState::warmStreamCatalogue(const ContentDetail& d) {
  if (_catalogueWarmed) return;
  _catalogueWarmed = true;
  base::spawn(prefetchStreamCatalogue(d.contentId, !d.isFilm()));
}

base::Task<> ContentDetailScreenState::loadFree(ContentDetail d) {
  auto guard = _alive.guard();
  // A copy of the event, so it can be set at the end even if the state has gone during the lookup.
  // Setting the copy wakes those waiting on _freeLoaded.
  auto event = _freeLoaded;
  if (!d.isFilm() && !PremiumStatus::instance().premium()) {
    std::optional<FreePlace> place;
    if (auto got = co_await base::quietly(FreeEpisode::of(d.contentId))) place = std::move(*got);
    if (place && alive(guard, this)) setState([&] { _free = place; });
  }
  // Reached for a film, a premium viewer, a failed lookup and a title with no free episode alike;
  // a path that skipped it would leave the linked play waiting.
  event.set();
}

base::Task<> ContentDetailScreenState::loadSimilar(std::int64_t contentId) {
  auto guard = _alive.guard();
  std::vector<SimilarItem> items;
  try {
    auto fetching = fetchSimilar(contentId);
    items = co_await fetching;
  } catch (...) {
    // A failure becomes an empty list rather than an unset one, so this part counts as answered.
    items.clear();
  }
  if (alive(guard, this)) setState([&] { _similar = std::move(items); });
}

base::Task<> ContentDetailScreenState::loadReviews(std::int64_t contentId) {
  auto guard = _alive.guard();
  // The newest call owns the reviews. If the sort changes while generation 1 is out, the new load
  // takes 2, and the older answer fails the comparison after its wait and is dropped.
  const int g = ++_reviewsGeneration;
  const auto viewer = viewerId();
  // Launched before the page of reviews is requested, so the two need not wait for each other. Its
  // own failure gives an empty MyReviewState and does not cost the viewer the public reviews.
  auto mine = base::launch([contentId]() -> base::Task<MyReviewState> {
    try {
      auto fetching = fetchMyReview(contentId);
      co_return co_await fetching;
    } catch (...) {
      co_return MyReviewState{};
    }
  });
  std::optional<ReviewPage> page;
  page = co_await base::quietly(fetchReviews(contentId, _reviewSort));
  MyReviewState review = co_await mine;
  if (!alive(guard, this) || _reviewsGeneration != g) co_return;
  // The viewer's review of someone who has signed out or changed meanwhile is not shown.
  if (viewer != viewerId()) review = MyReviewState{};
  setState([&] {
    // A loadMoreReviews overtaken by this load returns without lowering its flag, so it is lowered
    // here; otherwise further pages would stay blocked.
    _loadingMoreReviews = false;
    if (!page) {
      _reviews = std::vector<ReviewItem>();
      _reviewsHasMore = false;
      return;
    }
    _summary = page->summary;
    _myReview = review;
    _reviewsHasMore = page->hasMore;
    _reviews = mapReviews(page->items, review);
  });
}

// Asks for the page that starts at the number of reviews already loaded, hidden ones included:
// with 10 loaded the offset is 10. The flag test at the top turns away a second tap while one
// request is out.
base::Task<> ContentDetailScreenState::loadMoreReviews(std::int64_t contentId) {
  if (_loadingMoreReviews || !_reviews || !_reviewsHasMore) co_return;
  auto guard = _alive.guard();
  const int g = _reviewsGeneration;
  std::vector<ReviewItem> kept = *_reviews;
  setState([&] { _loadingMoreReviews = true; });
  std::optional<ReviewPage> page;
  try {
    auto fetching = fetchReviews(contentId, _reviewSort, {.offset = static_cast<std::int64_t>(kept.size())});
    page = co_await fetching;
  } catch (...) {
  }
  // After a reload the offset no longer belongs to the list on screen, so the late page is dropped
  // instead of being appended to it.
  if (!alive(guard, this) || _reviewsGeneration != g) co_return;
  if (!page) {
    setState([&] { _loadingMoreReviews = false; });
    showAppSnackBar(context(), tr("Couldn't load more reviews"),
                    {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
    co_return;
  }
  setState([&] {
    std::vector<ReviewItem> more = mapReviews(page->items, _myReview);
    kept.insert(kept.end(), more.begin(), more.end());
    _reviews = std::move(kept);
    _reviewsHasMore = page->hasMore;
    _loadingMoreReviews = false;
  });
}

// One button with two steps: while collapsed it uncovers what is already loaded without a request,
// and after that it fetches the next page.
void ContentDetailScreenState::showMoreReviews() {
  if (reviewsCollapsed()) {
    setState([&] {
      _reviewsExpanded = true;
      _animateReviews = true;
    });
  } else if (auto contentId = id()) {
    base::spawn(loadMoreReviews(*contentId));
  }
}

void ContentDetailScreenState::setReviewSort(ReviewSort sort) {
  const auto contentId = id();
  if (sort == _reviewSort || !contentId) return;
  // The new sort must be stored before loadReviews is spawned, since that reads _reviewSort for
  // its request. Unsetting _reviews puts the section back to loading.
  setState([&] {
    _reviewSort = sort;
    _reviews.reset();
    _reviewsHasMore = false;
    _reviewsExpanded = false;
  });
  base::spawn(loadReviews(*contentId));
}

base::Task<> ContentDetailScreenState::loadListMembership(std::int64_t contentId) {
  const auto viewer = viewerId();
  if (!viewer) co_return;
  auto guard = _alive.guard();
  try {
    auto fetching = fetchListsContaining(contentId);
    const auto lists = co_await fetching;
    // An answer about the lists of a viewer who is no longer signed in is dropped.
    if (alive(guard, this) && viewer == viewerId()) setState([&] { _inLists = !lists.empty(); });
  } catch (...) {
  }
}

base::Task<> ContentDetailScreenState::editLists(std::int64_t contentId) {
  if (!AuthService::instance().user()) {
    showAppSnackBar(context(), tr("Sign in first"), {.detail = tr("Your lists live with your account.")});
    co_return;
  }
  auto guard = _alive.guard();
  auto showing = showListMembershipSheet(context(), contentId);
  const std::optional<bool> answer = co_await showing;
  if (!alive(guard, this)) co_return;
  // No answer from the sheet means the membership is not known here, so the service is asked; a
  // bool is taken as it is.
  if (!answer) {
    auto asking = loadListMembership(contentId);
    co_await asking;
    co_return;
  }
  setState([&] { _inLists = *answer; });
}

void ContentDetailScreenState::onCatalogue() {
  const auto contentId = id();
  const auto& path = CatalogueUpdates::instance().lastPath();
  if (!contentId || !path) return;
  // Paths are compared whole, so a notice for title 420 or for the similar list does not reload
  // the detail of 42.
  const std::string content = "/api/content/" + std::to_string(*contentId);
  if (*path == content) base::spawn(loadDetail(*contentId));
  if (*path == content + "/similar") base::spawn(loadSimilar(*contentId));
  if (*path == "/api/reviews/content/" + std::to_string(*contentId)) base::spawn(loadReviews(*contentId));
}

void ContentDetailScreenState::onViewer() {
  const auto now = viewerId();
  // A sign-in notice that leaves the id the same must not wipe the marks or repeat the requests.
  if (now == _viewer) return;
  _viewer = now;
  // What belonged to the previous viewer goes; the new viewer's own answers are asked for.
  setState([&] {
    _myReview = MyReviewState{};
    _inLists = false;
    if (_reviews) {
      for (ReviewItem& r : *_reviews) r.myVote = 0;
    }
  });
  if (const auto contentId = id()) {
    base::spawn(loadReviews(*contentId));
    base::spawn(loadListMembership(*contentId));
  }
}

// Unsets the parts so they show as loading, then repeats the whole load. _linkedPlayStarted is
// still false when the first detail never came, so a link's play still starts after a successful
// Retry.
void ContentDetailScreenState::retryDetail() {
  if (!view().args.contentId) return;
  setState([&] {
    _detailError = nullptr;
    _similar.reset();
    _reviews.reset();
    _reviewsHasMore = false;
    _reviewsExpanded = false;
  });
  load();
}

// One start at a time: a tap while _streaming is set returns at once.
base::Task<> ContentDetailScreenState::stream(ContentDetail d) {
  if (_streaming) co_return;
  auto guard = _alive.guard();
  setState([&] { _streaming = true; });
  _streamTaps.set(_streamTaps.get() + 1);
  // Runs when the launch reports it has settled and again at the end of this method; the
  // _streaming test turns the second run into nothing. The guard is held by value, so it can be
  // read after the state is gone.
  auto settle = [this, guard] {
    if (alive(guard, this) && _streaming) setState([&] { _streaming = false; });
  };
  LaunchView launchView(&context(), guard);
  if (freeHere()) {
    auto playing = startFreeEpisode(launchView, settle, *_free, d.backdropUrl(), d.title, d.poster.value_or(""));
    co_await playing;
  } else {
    StreamLaunchOptions options{.unlockPosterUrl = d.poster.value_or(""), .onSettled = settle};
    auto playing = startStream(launchView, d.contentId, d.backdropUrl(), d.title, std::move(options));
    co_await playing;
  }
  settle();
}

// The returned task ends when the launch settles, not when startStream returns: the work runs in
// its own spawned task and this one waits on the event. Each way out of the inner task, the dead
// page included, calls settle so the waiter is released.
base::Task<> ContentDetailScreenState::streamEpisode(ContentDetail d, std::string seasonKey, std::int64_t index) {
  auto guard = _alive.guard();
  base::Event done;
  auto settle = [done]() mutable { done.set(); };
  _streamTaps.set(_streamTaps.get() + 1);
  // Free access and its place are fixed at the tap, so a change of premium status during the row
  // check does not alter this start.
  const bool free = freeHere();
  const std::optional<FreePlace> place = _free;
  LaunchView launchView(&context(), guard);
  base::spawn(base::launch([=, this]() mutable -> base::Task<> {
    // Being allowed a free episode is not enough: the tapped row has to be that episode, and other
    // rows go on to the ordinary start below.
    if (free) {
      auto asking = isFreeEpisodeRow(*place, seasonKey, index);
      const bool row = co_await asking;
      if (!alive(guard, this)) {
        settle();
        co_return;
      }
      if (row) {
        auto playing = startFreeEpisode(launchView, settle, *place, d.backdropUrl(), d.title, d.poster.value_or(""),
                                        SeasonAt(seasonKey, index));
        co_await playing;
        settle();
        co_return;
      }
    }
    StreamLaunchOptions options{
        .seasonKey = seasonKey, .episodeIndex = index, .unlockPosterUrl = d.poster.value_or(""), .onSettled = settle};
    auto playing = startStream(launchView, d.contentId, d.backdropUrl(), d.title, std::move(options));
    co_await playing;
    settle();
  }));
  auto waiting = done.wait();
  co_await waiting;
}

// Turns a link's season and episode numbers into the season key and row index that streamEpisode
// needs. A lookup that fails or finds nothing falls back to playing the title as a whole.
base::Task<> ContentDetailScreenState::playLinked(ContentDetail d, WatchPlace place) {
  if (_streaming) co_return;
  auto guard = _alive.guard();
  setState([&] { _streaming = true; });
  std::optional<std::pair<std::string, std::int64_t>> found;
  if (!d.isFilm() && place.season && place.episode) {
    try {
      auto looking = DetailLinks::partyEpisode(d.contentId, *place.season, *place.episode);
      found = co_await looking;
    } catch (...) {
      found.reset();
    }
  }
  if (!alive(guard, this)) co_return;
  // The time is handed over before playback starts, and only when it belongs to what will play. A
  // time meant for an episode that was not found is left out, so it cannot be applied to another
  // one.
  if (place.seconds > 0 && (d.isFilm() || found)) {
    ContinueWatching::instance().handOver(d.contentId, found ? std::optional(found->second) : std::nullopt,
                                          found ? std::optional(found->first) : std::nullopt, place.seconds);
  }
  if (!found) {
    // stream refuses to start while _streaming is set, so the flag has to come down before the
    // call.
    setState([&] { _streaming = false; });
    auto streaming = stream(d);
    co_await streaming;
    co_return;
  }
  auto playing = streamEpisode(d, found->first, found->second);
  co_await playing;
  if (alive(guard, this) && _streaming) setState([&] { _streaming = false; });
}

// Goes from the best picture known to the least: the loaded title's hero, then the backdrop the
// opener passed, then a skeleton.
ui::Ref ContentDetailScreenState::picture(bool stage) {
  const auto& args = view().args;
  if (_detail) return ui::make<DetailHero>(*_detail, &_streamTaps, heroKey(*_detail));
  if (args.backdropUrl) return DetailBackdrop(*args.backdropUrl);
  return HeroSkeleton();
}

// A loaded detail wins over an error. The callbacks capture their own copy of it, so they still
// hold a whole title if _detail is replaced by a refresh.
ui::Ref ContentDetailScreenState::body(bool stage) {
  const auto& args = view().args;
  if (!_detail && !_detailError) return ui::Keyed(ui::Key("detail-skeleton"), DetailSkeleton(args.title, stage));
  if (!_detail) return ui::Keyed(ui::Key("detail-error"), DetailError([this] { retryDetail(); }));
  const ContentDetail d = *_detail;
  DetailValues v{.detail = d,
                 .stage = stage,
                 .similar = _similar,
                 .reviews = visibleReviews(),
                 .loadedReviewCount = _reviews ? static_cast<int>(_reviews->size()) : 0,
                 .summary = _summary,
                 .myReview = _myReview,
                 .reviewSort = _reviewSort,
                 .showMoreReviews = reviewsCollapsed() || _reviewsHasMore,
                 .loadingMoreReviews = _loadingMoreReviews,
                 .animateReviews = _animateReviews,
                 .streaming = _streaming,
                 .inLists = _inLists};
  if (freeHere()) {
    v.freeLabel = tr("Free first episode");
    v.freeEpisode = std::pair(_free->season, _free->episode);
  }
  DetailActionsIn a{
      .onStream = [this, d] { base::spawn(stream(d)); },
      .onStreamEpisode = [this, d](std::string key,
                                   std::int64_t index) { return streamEpisode(d, std::move(key), index); },
      .onEditLists = [this, d] { base::spawn(editLists(d.contentId)); },
      .onReloadReviews = [this, d] { base::spawn(loadReviews(d.contentId)); },
      .onSortReviews = [this](ReviewSort sort) { setReviewSort(sort); },
      .onShowMoreReviews = [this] { showMoreReviews(); },
      .onReviewsResized =
          [this] {
            // The animation is wanted for the one growth that showMoreReviews causes; clearing the
            // flag afterwards keeps later size changes from animating.
            if (_animateReviews) setState([&] { _animateReviews = false; });
          }};
  return DetailSections(std::move(v), std::move(a));
}

ui::Ref ContentDetailScreenState::build(ui::Context& cx) {
  const auto& media = ui::MediaQuery::of(cx);
  if (!_detail && _detailError) {
    // Nothing of the title to show: the failure and its Retry take the middle of the window.
    return ui::Box(
        {.decoration = {.color = c(cx).background}},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                   {ui::Padding({.top = media.padding.top}, DetailTopBar()), ui::Expanded(ui::Center(body(false)))}));
  }
  const bool stage = DesktopShell::of(cx);
  const double side = stage ? 32 : 16;
  ui::Ref picture = this->picture(stage);
  ui::Ref head;
  if (stage) {
    // The head fills the window within limits: a height of 720 with no top padding gives 720 - 156
    // = 564, one of 500 is raised to 420, and one of 2400 is held at 1080.
    const double height = std::clamp(media.size.height - media.padding.top - 68 - 56 - 32, 420.0, 1080.0);
    ui::Ref lede = _detail ? HeroLede(*_detail, std::nullopt) : HeroLedeSkeleton(view().args.title);
    head = ui::Padding({.horizontal = side}, whiteInk(cx, HeroStage(height, picture, lede)));
  } else {
    head = ui::ClipRRect(ui::Radius::bottom(24), ui::AspectRatio(16.0 / 9.0, picture));
  }
  ui::Ref page = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                            {ui::Padding({.top = media.padding.top}, DetailTopBar()), head,
                             ui::Padding({.left = side, .top = 24, .right = side, .bottom = 20}, body(stage))});
  ui::ScrollPhysics always;
  always.alwaysScrollable = true;
  return ui::Box({.decoration = {.color = c(cx).background}},
                 ui::ScrollView({.physics = AppScrollPhysics::bouncing(always), .storageKey = ""}, page));
}

}  // namespace bl
