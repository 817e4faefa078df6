// What the Home tab shows: the offline home, the skeleton or the sections (the
// hero, the line-up's rows with the personal rows at their anchor, the closing card).
#include <algorithm>

#include "base/async/clock.h"
#include "core/api/api_exception.h"
#include "core/api/catalogue_endpoints.h"
#include "core/api/reachability.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/utils/pattern.h"
#include "core/widgets/rail_arrows.h"
#include "features/auth/auth_service.h"
#include "features/home/data/continue_watching.h"
#include "features/home/expand/rail_expand_screen.h"
#include "features/home/screen/continue_rail.h"
#include "features/home/screen/home_actions.h"
#include "features/home/screen/home_doors.h"
#include "features/home/screen/home_screen.h"
#include "features/home/screen/home_warm_up.h"
#include "features/home/screen/resume_aware.h"
#include "features/home/widgets/continue_card.h"
#include "features/home/widgets/expand_route.h"
#include "features/home/widgets/home_header.h"
#include "features/home/widgets/home_icons.h"
#include "features/home/widgets/home_rails.h"
#include "features/home/widgets/home_views.h"
#include "features/home/widgets/lineup_rails.h"
#include "features/home/widgets/offline_home.h"
#include "features/home/widgets/rail_controls.h"
#include "features/home/widgets/tonights_pick.h"
#include "features/home/widgets/trending_section.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/shell/app_refresh.h"
#include "features/shell/app_shell.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/update_card.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {
namespace {

// The space under a section. HomeRows::add appends it after what it is given, while the
// continue-watching section carries its own, so that it vanishes along with the rail.
constexpr double kGap = 30;

// One group of suggested titles, with the label and reason that fillShelf later writes into a
// row's title and tagline.
struct Shelf {
  TitleList titles;
  std::string label;
  std::optional<std::string> reason;
};

// With a key this gives that one shelf, or nullopt when no shelf has it. Without a key it joins
// the shelves in order, passes them through uniqueById because a title may sit in two of them, and
// keeps the first shelf's label and reason. Callers drop the row on nullopt.
std::optional<Shelf> shelfOf(const std::optional<NextWatchData>& data, const std::optional<std::string>& key) {
  if (!data || data->shelves.empty()) return std::nullopt;
  if (key) {
    for (const ApiShelf& s : data->shelves)
      if (s.key == *key) return Shelf{s.items, s.label, s.reason};
    return std::nullopt;
  }
  TitleList all;
  for (const ApiShelf& s : data->shelves) all.insert(all.end(), s.items.begin(), s.items.end());
  // Both front() calls rely on the empty check at the top.
  return Shelf{uniqueById(all), data->shelves.front().label, data->shelves.front().reason};
}

// A row's see-all: the full listing, paged by the service for a watch type.
void openRowListing(ui::Context& cx, const std::string& title, const TitleList& titles, const PlanSource& source,
                    const std::string& railKey) {
  RailExpandOptions o{.title = title, .seed = titles, .withNotes = source.kind == PlanSourceKind::latest};
  // Without a loader the page has just the seed titles to go on, so a watch type with no slug
  // opens like an ordinary row.
  if (source.kind == PlanSourceKind::watchType && source.slug) {
    const std::string slug = *source.slug;
    o.loader = [slug] { return fetchWatchTypeListing(slug, {}); };
    o.slug = slug;
    o.statusBar = true;
  }
  // The captured options are const inside this lambda, so each call copies them before it sets the
  // key it was handed.
  pushExpand(cx, railKey, [o](std::optional<std::string> key) {
    RailExpandOptions with = o;
    with.railKey = std::move(key);
    return ui::make<RailExpandScreen>(std::move(with));
  });
}

// A listing page of its own on the nearest navigator, from a door's view.
void pushPage(ui::Context& cx, ui::Ref page) {
  auto route = ui::pageRoute({.builder = [page](ui::Context&) { return page; }});
  base::spawn(ui::Navigator::of(cx).push(route));
}

// The list of a type key (else, when asked, of "all") as one page.
ApiPage pageOf(const TitlesByType& byType, const std::string& type, bool orAll) {
  // With orAll, a missing "movie" list is replaced by the "all" list; without it the page stays
  // empty with a total of 0. The total is just the number of titles held, so 48 titles give a
  // total of 48.
  auto it = byType.find(type);
  if (it == byType.end() && orAll) it = byType.find("all");
  ApiPage page;
  if (it != byType.end()) page.items = it->second;
  page.total = static_cast<std::int64_t>(page.items.size());
  return page;
}

// Trending's see-all: the window's 48 titles of the type, on the collection's page once it lands.
void openTrending(ui::Context& cx, const std::string& title, const std::string& window, const std::string& type,
                  const TitleList& shown) {
  // A coroutine lambda reads its captures from the closure object, not from its own frame, so the
  // closure has to last until the fetch has resumed. That is why it goes through base::keeping,
  // and why window and type are captured by value.
  auto loader = base::keeping([window, type]() -> base::Task<ApiPage> {
    auto fetching = fetchTrending(window, 48);
    const TitlesByType byType = co_await fetching;
    co_return pageOf(byType, type, true);
  });
  // The door may give no page. The expand screen then opens instead, seeded with the titles
  // already on screen and using the same loader.
  if (ui::Ref page = HomeDoors::collectionScreen(TitlesPage{.title = title, .loader = loader})) {
    pushPage(cx, page);
    return;
  }
  RailExpandOptions o{.title = title, .seed = shown, .loader = loader};
  pushExpand(cx, std::nullopt, [o](std::optional<std::string>) { return ui::make<RailExpandScreen>(o); });
}

// Latest's see-all: 48 titles of the slice, in the service's order.
void openLatest(ui::Context& cx, const std::string& title, const std::string& slice, const TitleList& shown,
                std::optional<std::string> railKey) {
  auto loader = base::keeping([slice]() -> base::Task<ApiPage> {
    auto fetching = fetchLatest(48);
    const TitlesByType byType = co_await fetching;
    // No fallback to "all" here, unlike Trending: a slice the service left out gives an empty page
    // rather than titles of other types.
    co_return pageOf(byType, slice, false);
  });
  RailExpandOptions o{.title = title, .seed = shown, .loader = loader, .withNotes = true};
  pushExpand(cx, railKey, [o](std::optional<std::string> key) {
    RailExpandOptions with = o;
    with.railKey = std::move(key);
    return ui::make<RailExpandScreen>(std::move(with));
  });
}

// Takes the row by value so that its titles can be moved into the section. Only items is emptied,
// so the id, title and source can still be read for the callback and the key, whichever argument
// is evaluated first.
ui::Ref cardsSection(CardsRow row, const std::string& type) {
  const bool personal =
      row.source.kind == PlanSourceKind::recommendations || row.source.kind == PlanSourceKind::because;
  // A row with id "x" gets the rail key "plan-x" and the section key "row-plan-x".
  const std::string railKey = "plan-" + row.id;
  return ui::make<PlanCardsSection>(
      PlanCardsOptions{.title = row.title,
                       .tagline = row.tagline,
                       .style = row.style,
                       .titles = std::move(row.items),
                       .railKey = railKey,
                       // Not the row: its titles would be copied with every copy of the callback.
                       .onSeeAll = [title = row.title, source = row.source, railKey, tags = row.tags, type](
                                       ui::Context& cx, const TitleList& titles) {
                         // The source decides first: trending and latest have pages of their own,
                         // and their tags are not looked at. A trending row that names no window
                         // opens on "day".
                         if (source.kind == PlanSourceKind::trending)
                           return openTrending(cx, title, source.window.value_or("day"), type, titles);
                         // The row's own filter wins, then the tab's type. On the "all" tab the
                         // slice becomes "movie", since a slice has to be named and openLatest
                         // does not fall back to another list.
                         if (source.kind == PlanSourceKind::latest)
                           return openLatest(cx, title, source.filter.value_or(type == "all" ? "movie" : type),
                                             titles, std::nullopt);
                         // When the door has no page for the tags, control falls through to the
                         // row's own listing below.
                         if (!tags.empty()) {
                           if (ui::Ref page = HomeDoors::tagBrowseScreen(tags)) return pushPage(cx, page);
                         }
                         openRowListing(cx, title, titles, source, railKey);
                       },
                       .withType = personal,
                       .withNote = row.source.kind == PlanSourceKind::latest},
      ui::Key("row-plan-" + row.id));
}

// The hero, rebuilt when a hero title's continue-watching state changes.
ui::Ref heroSection(const ResolvedHome& kept, std::int64_t rotateSeconds, const std::string& type,
                    base::AliveGuard alive) {
  std::vector<std::int64_t> ids;
  for (const ApiContent& t : kept.hero) ids.push_back(t.contentId);
  // The options copy the titles and chips, because the builder below runs again long after this
  // call and must not depend on the reference it was given.
  HomeHeroOptions o{
      .titles = kept.hero,
      .chips = kept.chips,
      .action = [alive](ui::Context& c, const ApiContent& t) -> std::optional<HeroAction> {
        return heroActionFor(c, alive, t);
      },
      .download = heroDownload,
      .rotateSeconds = rotateSeconds,
      .open = [](ui::Context& c, const ApiContent& t) { openContentDetail(c, t.contentId); }};
  // Both keys carry the type, so "hero-movie" and "hero-all" count as different views and one
  // tab's hero is not taken for another's.
  return ui::make<ResumeAware>(
      std::move(ids), [o, type](ui::Context&) { return ui::make<HomeHero>(o, ui::Key("hero-" + type)); },
      ui::Key("hero-aware-" + type));
}

// The continue-watching rail: newest first; a tap resumes through the launch
// gate, one entry at a time; the card's menu removes the entry or opens its page.
class ContinueSection : public ui::StatefulView {
 public:
  explicit ContinueSection(std::string title, std::string key = "row-continue")
      : StatefulView(ui::Key(std::move(key))), title(std::move(title)) {}
  const std::string title;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Draws the rail from the shared ContinueWatching entries and remembers which entry is being
// opened, so that further taps are ignored until that launch has ended.
class ContinueSectionState : public ui::State<ContinueSection> {
 public:
  void initState() override {
    // The empty setState just asks for a rebuild; build reads the entries afresh, so there is
    // nothing to store here.
    _sub = ContinueWatching::instance().listen([this] { setState([] {}); });
  }
  ui::Ref build(ui::Context& cx) override {
    auto list = ContinueWatching::instance().entries();
    // No list and an empty list both draw nothing at all, neither heading nor gap.
    if (!list || list->empty()) return ui::Nothing();
    // The item builder runs later, as the rail scrolls. Sharing one copy keeps its indexes in step
    // with itemCount even if the entries change before the next build.
    auto entries = std::make_shared<const std::vector<ContinueEntry>>(*list);
    // Cards take 62% of the window's width up to 320: a window 400 wide gives 248, one 1000 wide
    // gives 320 instead of 620.
    const double x = std::min(0.62 * ui::MediaQuery::of(cx).size.width, 320.0);
    ui::Ref rail = ui::LazyList({.axis = ui::ScrollAxis::horizontal,
                                 .storageKey = "continue-rail",
                                 .itemCount = static_cast<int>(entries->size()),
                                 .itemExtent = x + 12,
                                 .builder =
                                     [this, entries, x](ui::Context& cx, int i) {
                                       return ui::Align({.alignment = ui::Alignment::topLeft},
                                                        card(cx, (*entries)[static_cast<std::size_t>(i)], x));
                                     },
                                 .padding = ui::Insets::symmetric(16, 0)});
    // The rail's height is a 16:9 box of the card's width plus 46. At width 320 that is 180 + 46 =
    // 226, with 332 from one card to the next.
    return ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::stretch},
        {ui::make<RailHeading>(RailHeadingOptions{
             .title = view().title, .icon = HomeIcons::clock, .iconSize = 20, .iconColor = c(cx).brand}),
         ui::Gap(14), ui::make<ArrowedRail>(x / (16.0 / 9) + 46, ui::Keyed(ui::Key("continue-rail"), rail)),
         ui::Gap(kGap)});
  }

 private:
  ui::Ref card(ui::Context& cx, const ContinueEntry& e, double width) {
    ContinueItem item{e.episodeLabel ? e.title + "  ·  " + *e.episodeLabel : e.title, e.progress(), e.remainingLabel(),
                      continueArtwork(e.backdrop, e.poster)};
    // The entry is only a reference here while the callbacks run later, so the menu's callbacks
    // take the id and the tap takes a whole copy, which resume needs.
    const std::int64_t id = e.contentId;
    // An empty _resuming equals no id, so opening is set on just the card whose launch is running.
    return ui::make<ContinueCard>(
        ContinueCardOptions{.item = std::move(item),
                            .width = width,
                            .onTap = [this, e] { base::spawn(resume(e)); },
                            .opening = _resuming == id,
                            .onRemove = [id] { base::spawn(ContinueWatching::instance().remove(id)); },
                            .onDetails = [&cx, id] { openContentDetail(cx, id); }},
        ui::Key("continue-" + std::to_string(id)));
  }
  // On the section's own context: a card may scroll out of the rail while its launch runs.
  base::Task<> resume(ContinueEntry e) {
    ui::Context& cx = context();
    // A second tap, on this card or another, ends here while a launch is under way.
    if (_resuming) co_return;
    // Taken before the first wait, because afterwards the state may be gone and its members may no
    // longer be read.
    auto alive = _alive.guard();
    setState([&] { _resuming = e.contentId; });
    // This lambda is a coroutine too and reads its captures from the closure. As a local of resume
    // it lasts until the gate has been awaited to the end.
    auto launch = [&cx, alive, e]() -> base::Task<> { co_await resumeContinueEntry(cx, alive, e); };
    auto wanted = [alive] { return bool(alive); };
    // The failure is held back so that _resuming is cleared first. Thrown straight out, it would
    // leave the flag set and every later tap on the rail ignored.
    std::exception_ptr failure;
    try {
      co_await PlayerLaunchGate::run(launch, wanted);
    } catch (...) {
      failure = std::current_exception();
    }
    // When the section has gone during the launch, this step is skipped, and what follows uses
    // only locals.
    if (alive) setState([&] { _resuming.reset(); });
    if (failure) std::rethrow_exception(failure);
  }

  // The content id of the entry being launched, empty when none is. It serves both as the lock in
  // resume and as the card's opening mark.
  std::optional<std::int64_t> _resuming;
  base::Subscription _sub;
  // Hands out the guards by which resume can tell, after its wait, whether this state still
  // exists.
  base::AliveFlag _alive;
};

// Defined after the state class because make_unique needs the complete type.
std::unique_ptr<ui::StateBase> ContinueSection::createState() const { return std::make_unique<ContinueSectionState>(); }

}  // namespace

// The way in for other files, since ContinueSection itself is local to this one.
ui::Ref ContinueRail(std::string title, std::string key) {
  return ui::make<ContinueSection>(std::move(title), std::move(key));
}

namespace {

// The sections the rows add, and whether any shows titles.
struct HomeRows {
  std::vector<ui::Ref> out;
  bool hasContent = false;
  // A section and the gap after it.
  void add(ui::Ref section, bool content) {
    out.push_back(std::move(section));
    out.push_back(ui::Gap(kGap));
    // Once true it stays true, so a later section without titles cannot bring back the "no
    // content" note.
    hasContent = hasContent || content;
  }
};

// What the rows of one tab are drawn from.
struct RowInputs {
  // The references point at locals and members that rows() uses, so a RowInputs must not outlive
  // that call. Callbacks that run later copy what they need, as addTrending does with the type.
  const std::string& type;
  ContentTypeFilter filter;
  const PlanSources& sources;
  const std::vector<BecauseTray>* trays;  // the tab's, none before they load
  const std::optional<NextWatchData>& nextWatch;
  bool signedIn;
};

// One function a row kind.
void addRow(HomeRows& out, const RowInputs& in, CardsRow& cards) {
  out.add(cardsSection(std::move(cards), in.type), true);
}

void addRow(HomeRows& out, const RowInputs&, const TonightRow& t) {
  // Pushed without a gap and without counting as content: a page with no other titles still gets
  // the "no content" note.
  out.out.push_back(ui::make<TonightsPick>(t.title));
}

void addRow(HomeRows& out, const RowInputs&, const ContinueRow& cw) {
  // Bypasses add because the section draws its own gap and may turn out empty; a gap added here
  // would stay behind as a blank strip.
  out.out.push_back(ui::make<ContinueSection>(cw.title));
}

void addRow(HomeRows& out, const RowInputs& in, const BecauseRow& b) {
  // The slot is an index into the tab's trays, so slot 2 needs at least three of them. A row whose
  // tray has not arrived is left out of this build and gets its chance in the next.
  if (!in.signedIn || !in.trays || b.slot >= static_cast<std::int64_t>(in.trays->size())) return;
  if (auto cards = resolveBecauseRow(b, (*in.trays)[static_cast<std::size_t>(b.slot)], in.type))
    out.add(cardsSection(std::move(*cards), in.type), true);
}

void addRow(HomeRows& out, const RowInputs& in, const RecommendationsRow& rec) {
  // A row that names no shelf draws on all of them joined, under the first one's label. A row that
  // names an absent shelf is left out.
  auto shelf = shelfOf(in.nextWatch, rec.shelf);
  if (!shelf) return;
  if (auto cards = resolveRecommendationsRow(rec, shelf->titles, shelf->label, shelf->reason, in.type))
    out.add(cardsSection(std::move(*cards), in.type), true);
}

void addLatest(HomeRows& out, const RowInputs& in, const SectionRow& s, const PlanSource& source) {
  // The section receives the lists of every type and does its own slicing, so see-all opens the
  // slice the section reports rather than the tab's type.
  out.add(ui::make<TypeSlicedSection>(
              TypeSlicedOptions{.title = s.title,
                                .tagline = s.tagline,
                                .byType = in.sources.latest,
                                .moreLoader = [](int n) { return fetchLatest(n); },
                                .typeFilter = in.filter,
                                .onOpen =
                                    [title = s.title](ui::Context& cx, const std::string& slice,
                                                      const std::vector<ApiContent>& shown) {
                                      openLatest(cx, title, slice, shown, "latest");
                                    },
                                .railKey = "latest",
                                .withNotes = true},
              ui::Key("row-latest")),
          true);
}

void addTrending(HomeRows& out, const RowInputs& in, const SectionRow& s, const PlanSource& source, bool content) {
  auto day = in.sources.trending.find("day");
  // Stays empty when there is no "day" entry at all, which the section can tell apart from a day
  // whose lists hold nothing.
  std::optional<TrendingLists> today;
  if (day != in.sources.trending.end()) today = TrendingLists(day->second.begin(), day->second.end());
  out.add(ui::make<TrendingSection>(TrendingSectionOptions{
              .title = s.title,
              .today = std::move(today),
              .typeFilter = in.filter,
              .onMore =
                  [title = s.title, type = in.type](ui::Context& cx, const std::string& window,
                                                    const std::vector<ApiContent>& shown) {
                    openTrending(cx, title, window, type, shown);
                  }}),
          content);
}

void addRow(HomeRows& out, const RowInputs& in, const SectionRow& s) {
  PlanSource source;
  // Any kind other than "trending" reads its titles from the latest lists.
  source.kind = s.kind == "trending" ? PlanSourceKind::trending : PlanSourceKind::latest;
  TitleList titles = uniqueById(itemsForSource(source, in.type, in.sources));
  // Latest needs titles to appear at all, whereas trending is added even when empty and then
  // passes false for content. Other kinds become a plain poster rail, again only with titles.
  if (!titles.empty() && s.kind == "latest") {
    addLatest(out, in, s, source);
  } else if (s.kind == "trending") {
    addTrending(out, in, s, source, !titles.empty());
  } else if (!titles.empty()) {
    out.add(ui::Keyed(ui::Key("row-" + s.kind),
                      PosterRail({.title = s.title,
                                  .tagline = s.tagline,
                                  .titles = titles,
                                  .railKey = s.kind,
                                  .withNote = s.kind == "latest",
                                  .onMore =
                                      [title = s.title, titles, source](ui::Context& cx, const std::string& key) {
                                        openRowListing(cx, title, titles, source, key);
                                      }})),
            true);
  }
}

}  // namespace

ui::Ref HomeScreenState::build(ui::Context& cx) {
  // One lazy list of sections: only the rails on screen (and a little beyond) are built.
  auto page = std::make_shared<ui::Refs>();
  const bool desktop = DesktopShell::of(cx);
  // On the desktop the bar is the first item of the list and scrolls away with it; the narrow
  // layout pins its header further down instead.
  if (desktop) page->push_back(ui::Padding({.horizontal = 16, .top = 14, .bottom = 10}, top(cx, true)));
  // Under the header: an offered update (the narrow layout's place for it) and the membership's last days.
  page->push_back(ui::make<UpdateBanner>());
  // The door may have no bar to give, and an empty ref must not take up a place in the list.
  if (ui::Ref bar = HomeDoors::planExpiryBar()) page->push_back(bar);
  for (ui::Ref& section : body(cx)) page->push_back(std::move(section));
  page->push_back(ui::Gap(96));
  // The builder shares ownership of the sections, so they last as long as the list may ask for
  // them, and its indexes match itemCount.
  ui::Ref list = ui::LazyList({.controller = &_scroll,
                               .itemCount = static_cast<int>(page->size()),
                               .builder = [page](ui::Context&, int i) { return (*page)[static_cast<std::size_t>(i)]; },
                               .cacheExtent = 400,
                               // A section costs a frame's share to build: the idle turns build
                               // the next ones before the wheel brings them near.
                               .buildAheadExtent = 800,
                               // Sections paint straight into the window, where a rail's own
                               // scroll can move its pixels (their cards keep layers of their own).
                               .repaintBoundaries = false});
  ui::Ref refreshable =
      ui::make<AppRefresh>(AppRefreshOptions{.onRefresh = [this] { return refresh(); }, .child = list});
  // The refresh wrapper is already around the list at this point, so the pinned header sits
  // outside it and outside the scrolling.
  if (!desktop)
    refreshable =
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, {top(cx, false), ui::Expanded(refreshable)});
  return ui::LifecycleListener({.onChange = [this](ui::AppLifecycle s) { onLifecycle(s); }},
                               ui::ColoredBox(c(cx).background, refreshable));
}

// The desktop bar (wordmark and centred chips), or the compact layout's pinned
// header: 104 high with the chips, 56 without them while offline.
ui::Ref HomeScreenState::top(ui::Context&, bool desktop) {
  ui::Ref chips;
  // Offline the chips stay an empty ref, which the code below reads as "no chip row".
  if (!offline())
    chips = TypeFilterBar(
        {.selected = _type, .onChange = [this](ContentTypeFilter f) { onTypeFilter(f); }, .centred = desktop});
  if (desktop) return HomeDesktopBar(std::move(chips));
  ui::Refs rows = {ui::Sized({.height = 56}, ui::Padding({.horizontal = 16}, ui::make<HomeHeader>()))};
  // The chips are copied here, not moved, because the height below tests them again: 56 + 48 = 104
  // with them, 56 alone without.
  if (chips) rows.push_back(ui::Sized({.height = 48}, ui::Padding({.horizontal = 12, .vertical = 4}, chips)));
  return ui::Keyed(ui::Key("home-pinned-header"),
                   ui::Sized({.height = chips ? 104.0 : 56.0},
                             ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows))));
}

// Picks one of three pages, in this order: the offline home, the skeleton while the plan, the
// lists or the warm-up are pending, then the real rows.
std::vector<ui::Ref> HomeScreenState::body(ui::Context& cx) {
  if (offline()) {
    bool noNetwork = Reachability::instance().isUnreachable();
    // The last error counts only while nothing has loaded; once there is a home, reachability
    // alone decides the wording.
    if (!_home && _homeError) noNetwork = noNetwork || apiFailureOf(_homeError) == ApiFailure::offline;
    return {ui::make<OfflineHome>(
        OfflineHomeOptions{.onRetry = [this] { probe(true); }, .retrying = _spinning, .deviceOffline = noNetwork})};
  }
  // The null check on _plan has to come before sourcesReady, which is given the plan itself.
  if (!_home || !_plan || !sourcesReady(*_plan)) return {HomeSkeleton()};
  // Held for the start-up warm-up, so the first frame with content finds its faces and icons ready.
  HomeWarmUp::instance().contentReady();
  // Asked after contentReady, so that the wait it logs starts when the lists were in, not when the
  // gate opened.
  if (!HomeWarmUp::instance().ready()) return {HomeSkeleton()};
  return rows(cx);
}

std::vector<ui::Ref> HomeScreenState::rows(ui::Context& cx) {
  const std::string type = typeKey();
  _builtTypes.insert(type);
  const std::int64_t d = day();
  const PlanSources& sources = sourcesFor();
  const ResolveKey key = resolveKeyNow();
  const IdSet* watched = key.watched;
  const HomePlan& plan = *_plan;
  ResolvedHome r;
  // A result worked out ahead is used only when its key equals the present one. It is moved out
  // and the slot cleared either way, so a stale result cannot linger for a later build.
  if (_ahead && _ahead->first == key) {
    r = std::move(_ahead->second);
  } else {
    r = resolveFor(key);
    ++_resolvedInBuild;
  }
  _ahead.reset();
  // The hero stays as first shown (with its chips); the rows follow the lists.
  auto stored = _resolved.find(type);
  // The first build of a type stores its hero and chips, and later ones read them back. If the
  // first result had titles 1 and 2 and the next has 3 and 4, the hero still shows 1 and 2 while
  // the rows come from the new result.
  if (stored == _resolved.end()) stored = _resolved.emplace(type, ResolvedHome{.hero = r.hero, .chips = r.chips}).first;
  const ResolvedHome& kept = stored->second;

  const ViewerProfile viewer = viewerNow();
  auto candidates = withoutCommonLists(plan, type, personalRowsFor(plan, type, viewer, d), d);
  // One copy of the set goes into each resolvePersonalRow call below, so the candidates share it
  // and r keeps its own.
  IdSet shown = r.anchorShown;
  // pickPersonalRows gets the candidates and this callback, which turns a plan row into cards;
  // nullopt turns the candidate down.
  auto personal = pickPersonalRows(plan, candidates, [&](const PlanRow& row) -> std::optional<CardsRow> {
    std::optional<Shelf> shelf;
    // Only recommendation rows read the next-watch shelves; the others take their titles from the
    // tab's lists.
    if (row.source.kind == PlanSourceKind::recommendations) {
      shelf = shelfOf(_nextWatch, row.source.shelf);
      if (!shelf) return std::nullopt;
    }
    TitleList titles = shelf ? shelf->titles : itemsForSource(row.source, type, sources);
    auto cards = resolvePersonalRow(row, titles, type, shown, d, watched);
    if (!cards) return std::nullopt;
    const std::string label = shelf ? shelf->label : "";
    const auto reason = shelf ? shelf->reason : std::nullopt;
    // The viewer's name goes in first, then the shelf's label and reason. The title has a fallback
    // of its own to hand over, the tagline none, and a row without a shelf passes an empty label.
    cards->title = fillShelf(fillName(row.title, row.titleFallback, viewer), label, reason);
    cards->tagline = fillShelf(fillName(cards->tagline, std::nullopt, viewer), label, reason);
    return cards;
  });

  // The hero and the personal rows are counted here, which is why they are later added with false.
  HomeRows out{.hasContent = !kept.hero.empty() || !personal.empty()};
  out.out.push_back(ui::Gap(12));
  if (!kept.hero.empty()) out.add(heroSection(kept, plan.hero.rotateSeconds, type, _alive.guard()), false);
  if (ui::Ref card = HomeDoors::welcomeBackCard()) out.out.push_back(card);
  // Moves the cards out of personal, so a second run would add emptied rows.
  auto addPersonal = [&] {
    for (CardsRow& p : personal) out.add(cardsSection(std::move(p), type), false);
  };
  // With no anchor the personal rows come first, ahead of the line-up.
  if (!r.anchorRowId) addPersonal();
  auto trays = _trays.find(type);
  const RowInputs in{.type = type,
                     .filter = _type,
                     .sources = sources,
                     .trays = trays == _trays.end() ? nullptr : &trays->second,
                     .nextWatch = _nextWatch,
                     .signedIn = AuthService::instance().user() != nullptr};
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    ResolvedRow& row = r.rows[i];
    // The row's type selects the addRow overload, so a new row kind needs one of its own before
    // this compiles.
    std::visit([&](auto& kind) { addRow(out, in, kind); }, row);
    // The card follows the first row; with no rows the loop does not run and the card is left out.
    if (i == 0) {
      if (ui::Ref card = HomeDoors::countryPremiumCard()) out.out.push_back(card);
    }
    if (rowIdOf(row) == r.anchorRowId) addPersonal();
  }
  if (!out.hasContent) out.out.push_back(RailNote(tr("No content here yet — try another category.")));
  if (plan.closing)
    out.out.push_back(PlanClosingCard(plan.closing->title, plan.closing->tagline, [] { AppShell::browseTabHook(); }));
  // A member of a local is not moved on return by itself; without std::move the vector would be
  // copied.
  return std::move(out.out);
}

}  // namespace bl
