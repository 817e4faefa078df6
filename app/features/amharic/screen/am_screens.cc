#include "features/amharic/screen/am_screens.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/amharic/data/am_feed.h"
#include "features/amharic/data/am_stats.h"
#include "features/amharic/screen/am_home_warm_up.h"
#include "features/amharic/widgets/am_views.h"
#include "features/home/data/home_plan.h"
#include "features/home/expand/rail_expand_screen.h"
#include "features/home/screen/continue_rail.h"
#include "features/home/screen/home_actions.h"
#include "features/home/widgets/expand_route.h"
#include "features/home/widgets/home_header.h"
#include "features/home/widgets/home_hero.h"
#include "features/home/widgets/home_views.h"
#include "features/home/widgets/lineup_rails.h"
#include "features/home/widgets/rail_controls.h"
#include "features/shell/app_refresh.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/shell_navigator.h"
#include "ui/built_in_turns.h"
#include "ui/focus/focus.h"
#include "ui/idle_work.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {
namespace {

constexpr double kGap = 30;

PlanStyle styleOfWord(const std::string& word) {
  if (word == "backdrop") return PlanStyle::backdrop;
  if (word == "top10") return PlanStyle::top10;
  if (word == "spotlight") return PlanStyle::spotlight;
  return PlanStyle::poster;
}

ui::Ref rowSection(const AmRow& row, bool withType) {
  const std::string railKey = "am-" + row.id;
  return ui::make<PlanCardsSection>(
      PlanCardsOptions{.title = row.title,
                       .style = styleOfWord(row.style),
                       .titles = row.items,
                       .railKey = railKey,
                       .onSeeAll =
                           [title = row.title, railKey](ui::Context& cx, const std::vector<ApiContent>& titles) {
                             RailExpandOptions o{.title = title, .seed = titles};
                             pushExpand(cx, railKey, [o](std::optional<std::string> key) {
                               RailExpandOptions with = o;
                               with.railKey = std::move(key);
                               return ui::make<RailExpandScreen>(std::move(with));
                             });
                           },
                       .withType = withType,
                       .withNote = false},
      ui::Key("am-row-" + row.id));
}

ui::Ref heroOf(const std::vector<ApiContent>& titles, const std::string& type, base::AliveGuard alive) {
  HomeHeroOptions o{
      .titles = titles,
      .action = [alive](ui::Context& c, const ApiContent& t) -> std::optional<HeroAction> {
        return heroActionFor(c, alive, t);
      },
      .download = heroDownload,
      .rotateSeconds = 0,
      .open =
          [](ui::Context& c, const ApiContent& t) {
            AmStats::rowTap("hero", t.contentId);
            openContentDetail(c, t.contentId);
          }};
  return ui::make<HomeHero>(o, ui::Key("hero-" + type));
}

// A page's sections: a few fixed ones on top, then the rows, each made when the list
// reaches it (a line-up may have thousands), then a few more.
struct Sections {
  ui::Refs head, tail;
  int rows = 0;
  std::function<ui::Ref(int)> row;
};

// The views a list's builder made, while it keeps them.
struct KeptViews {
  std::unordered_map<int, ui::Ref> views;
  bool keeping = true;
};

// What both tabs share: the feed's load, its refresh and the scrolling page.
template <typename V>
class AmFeedState : public ui::State<V> {
 public:
  explicit AmFeedState(const char* path) : _path(path) {}
  void initState() override { base::spawn(load(false)); }

 protected:
  base::Task<> load(bool fresh) {
    auto alive = _alive.guard();
    std::optional<AmFeed> feed;
    try {
      auto fetching = fetchAmFeed(_path, fresh);
      feed = co_await fetching;
    } catch (...) {
    }
    if (!alive || !this->mounted()) co_return;
    this->setState([&] {
      if (feed) _feed = std::make_shared<const AmFeed>(std::move(*feed));
      _failed = !feed && !_feed;
    });
  }
  // The page's sections, or the skeleton while it loads, or the failure with its retry.
  ui::Ref page(ui::Context& cx, Sections sections, std::optional<ui::Ref> top) {
    if (!_feed) {
      sections = {};
      if (_failed) {
        sections.tail.push_back(RailNote(tr("Couldn't load this page.")));
        sections.tail.push_back(
            ui::Center(HomeButton(tr("Try again"), [this] { base::spawn(load(true)); }, "am-retry")));
      } else {
        sections.tail.push_back(HomeSkeleton());
      }
    }
    return framed(cx, list(cx, std::move(sections)), std::move(top));
  }
  // The sections in one lazy list: only the rows on screen (and a little beyond) are built.
  static ui::Ref list(ui::Context& cx, Sections sections) { return list(itemsOf(cx, std::move(sections))); }
  static std::shared_ptr<const Sections> itemsOf(ui::Context& cx, Sections sections) {
    sections.tail.push_back(ui::Gap(DockMetrics::clearanceFor(cx) + 24));
    return std::make_shared<const Sections>(std::move(sections));
  }
  // With a placeholder, a list that has not shown yet builds its items in the loop's idle turns;
  // kept views answer the same view again for an index, so the list made again without it
  // rebuilds none of the items built.
  static ui::Ref list(std::shared_ptr<const Sections> items, ui::Ref placeholder = nullptr,
                      std::shared_ptr<KeptViews> kept = nullptr) {
    const int head = static_cast<int>(items->head.size());
    return ui::LazyList({.itemCount = head + items->rows + static_cast<int>(items->tail.size()),
                         .builder =
                             [items, head, kept](ui::Context&, int i) {
                               if (kept)
                                 if (auto it = kept->views.find(i); it != kept->views.end()) return it->second;
                               ui::Ref made = i < head ? items->head[static_cast<std::size_t>(i)]
                                              : i < head + items->rows
                                                  ? items->row(i - head)
                                                  : items->tail[static_cast<std::size_t>(i - head - items->rows)];
                               if (kept && kept->keeping) kept->views.emplace(i, made);
                               return made;
                             },
                         .cacheExtent = 400,
                         // As on the home: rows are built in idle turns before the wheel brings them near,
                         // and paint straight into the window.
                         .buildAheadExtent = 800,
                         .repaintBoundaries = false,
                         .placeholder = std::move(placeholder)});
  }
  ui::Ref framed(ui::Context& cx, ui::Ref body, std::optional<ui::Ref> top) {
    body = ui::make<AppRefresh>(AppRefreshOptions{.onRefresh = [this] { return load(true); }, .child = body});
    if (top) body = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, {*top, ui::Expanded(body)});
    return ui::ColoredBox(c(cx).background, body);
  }

  // Shared with the rows' builder, which may outlive this build.
  static Sections rowsOf(const std::shared_ptr<const AmFeed>& feed, const std::vector<AmRow>& rows,
                         std::function<ui::Ref(const AmRow&)> make) {
    return {.rows = static_cast<int>(rows.size()),
            .row = [feed, &rows, make = std::move(make)](int i) {
              return ui::Ref(ui::Padding({.bottom = kGap}, make(rows[static_cast<std::size_t>(i)])));
            }};
  }

  std::string _path;
  std::shared_ptr<const AmFeed> _feed;
  bool _failed = false;
  base::AliveFlag _alive;
};

class AmHomeState : public AmFeedState<AmHomeScreen> {
 public:
  AmHomeState() : AmFeedState("/api/am/home") {}
  void didChangeDependencies() override {
    if (std::exchange(_warmed, true)) return;
    const ui::MediaData& media = ui::MediaQuery::of(context());
    base::spawn(warmUpAmHomeText(media.textScaleFactor, media.devicePixelRatio));
  }
  ui::Ref build(ui::Context& cx) override {
    const bool desktop = DesktopShell::of(cx);
    const std::string type = sliceKeyOf(_type);
    ui::Ref chips = TypeFilterBar(
        {.selected = _type, .onChange = [this](ContentTypeFilter f) { setState([&] { _type = f; }); }, .centred = desktop});
    ui::Ref top = desktop ? ui::Padding({.horizontal = 16, .top = 14, .bottom = 10}, HomeDesktopBar(chips))
                          : ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                       {ui::Sized({.height = 56}, ui::Padding({.horizontal = 16}, ui::make<HomeHeader>())),
                                        ui::Sized({.height = 48}, ui::Padding({.horizontal = 12, .vertical = 4}, chips))});
    if (!_feed && _failed) return page(cx, {}, top);
    return framed(cx, pages(cx, type), top);
  }

 private:
  // A page of one type, made from one feed: built unseen (its rows in idle turns) until it is
  // ready to show, then shown or kept while another shows.
  struct Page {
    std::string type;
    std::shared_ptr<const AmFeed> of;
    double clearance = 0;
    std::shared_ptr<const Sections> items;
    std::shared_ptr<KeptViews> kept;
    ui::Ref list;
    bool ready = false, ahead = false;
    int id = 0;
    base::Subscription waiting, release, showing;
  };

  // The page of each type shown since the feed came, kept while another shows: a chip back to it
  // builds nothing, and one to a new type tears none down. A page new to the stack is built
  // unseen while the one before it (or the skeleton) still shows, and takes its place once built.
  ui::Ref pages(ui::Context& cx, const std::string& type) {
    _clearance = DockMetrics::clearanceFor(cx);
    if (_feed && std::none_of(_pages.begin(), _pages.end(), [&](const Page& p) { return current(p, type); })) {
      Page p{.type = type,
             .of = _feed,
             .clearance = _clearance,
             .items = itemsOf(cx, sectionsOf(type)),
             .kept = std::make_shared<KeptViews>(),
             .id = ++_madePages};
      p.list = list(p.items, ui::Sized({.height = kRowEstimate}), p.kept);
      showWhenBuilt(_pages.emplace_back(std::move(p)));
    }
    const Page* shown = nullptr;
    for (const Page& p : _pages)
      if (p.ready && current(p, type)) shown = &p;
    if (!shown)
      for (const Page& p : _pages)
        if (p.ready && p.id == _shownId) shown = &p;
    if (shown) _shownId = shown->id;
    // Hidden pages lay out as when they show and are painted ahead, so the frame that shows one
    // lays its pixels down whole; the stack paints no pixels of its own, so the wheel still
    // slides the shown page's pixels. Its pages fill it: unclipped, a page coming in unseen (or
    // going) repaints none of what shows.
    ui::Refs stacked;
    for (const Page& p : _pages) {
      const bool hidden = &p != shown;
      stacked.push_back(ui::Keyed(ui::Key("am-page-" + std::to_string(p.id)),
                                  ui::UnseenPaintedAhead(hidden, ui::ExcludeFocus(p.list, hidden), p.ahead)));
    }
    if (!shown) {
      if (!_skeleton) _skeleton = list(cx, {.tail = {HomeSkeleton()}});
      stacked.push_back(ui::Keyed(ui::Key("am-loading"), _skeleton));
    } else {
      _skeleton = nullptr;
    }
    return ui::Stack({.fit = ui::StackFit::expand, .clip = false}, std::move(stacked));
  }
  // Once the loop's idle turns have nothing left to build or paint ahead (or after a while in any
  // case), the page is made again without its placeholder, still unseen: nothing built is built
  // again, and the rows past its view are built ahead. Once that settles, it is painted ahead into
  // a layer, and once that settles too, it shows. The waits are the page's own, so a page dropped
  // (or a screen torn down) leaves none behind.
  void showWhenBuilt(Page& page) {
    page.waiting = ui::IdleWork::whenSettled([this, id = page.id] {
      if (auto page = pageOf(id); page != _pages.end() && mounted()) dropPlaceholder(page);
    });
  }
  std::vector<Page>::iterator pageOf(int id) {
    return std::find_if(_pages.begin(), _pages.end(), [&](const Page& p) { return p.id == id; });
  }
  void dropPlaceholder(std::vector<Page>::iterator page) {
    const std::shared_ptr<KeptViews> kept = page->kept;
    // Once the frame has made the list again, what it builds from here on is not kept.
    page->release = ui::IdleWork::post([kept] {
      kept->views.clear();
      kept->keeping = false;
      return false;
    });
    page->showing = ui::IdleWork::whenSettled([this, id = page->id] {
      if (auto page = pageOf(id); page != _pages.end() && mounted()) paintAhead(page);
    });
    setState([&] { page->list = list(page->items, nullptr, kept); });
  }
  // A layer painted while rows were still built ahead would be painted again for each. (The first
  // wait is over: this one may take its place.)
  void paintAhead(std::vector<Page>::iterator page) {
    page->waiting = ui::IdleWork::whenSettled([this, id = page->id] {
      if (auto page = pageOf(id); page != _pages.end() && mounted()) show(page);
    });
    setState([&] { page->ahead = true; });
  }
  void show(std::vector<Page>::iterator page) {
    setState([&] {
      page->ready = true;
      // Pages of an older feed (or dock) go once this one shows in their place.
      if (current(*page, page->type)) std::erase_if(_pages, [&](const Page& p) { return !current(p, p.type); });
    });
  }
  // Made from the feed and for the dock there are now.
  bool current(const Page& p, const std::string& type) const {
    return p.of == _feed && p.clearance == _clearance && p.type == type;
  }
  Sections sectionsOf(const std::string& type) {
    const AmTab& tab = _feed->tab(type);
    const bool withType = type == "all";
    Sections sections = rowsOf(_feed, tab.rows, [withType](const AmRow& row) {
      return ui::Ref(ui::make<AmRowScope>(row.id, rowSection(row, withType)));
    });
    sections.head.push_back(ui::Gap(12));
    if (!tab.hero.empty()) {
      sections.head.push_back(heroOf(tab.hero, type, _alive.guard()));
      sections.head.push_back(ui::Gap(kGap));
    }
    sections.head.push_back(ContinueRail("የጀመሩትን ይቀጥሉ", "am-continue"));
    if (tab.rows.empty() && tab.hero.empty())
      sections.tail.push_back(RailNote(tr("No content here yet — try another category.")));
    return sections;
  }

  // What a row stands in for until it is built.
  static constexpr double kRowEstimate = 320;

  ContentTypeFilter _type = ContentTypeFilter::all;
  bool _warmed = false;
  std::vector<Page> _pages;
  int _madePages = 0, _shownId = 0;
  ui::Ref _skeleton;
  double _clearance = 0;
};

class AmBrowseState : public AmFeedState<AmBrowseScreen> {
 public:
  AmBrowseState() : AmFeedState("/api/am/browse") {}
  ui::Ref build(ui::Context& cx) override {
    Sections sections;
    if (_feed) sections = rowsOf(_feed, _feed->tab("all").rows, [](const AmRow& row) { return rowSection(row, true); });
    sections.head.insert(sections.head.begin(),
                         ui::Padding({.horizontal = 16, .top = 20, .bottom = 18},
                                     ui::Text(tr("Browse"), {.style = AppTypography::head(26, {.color = c(cx).text})})));
    return page(cx, std::move(sections), std::nullopt);
  }
};

}  // namespace

std::unique_ptr<ui::StateBase> AmHomeScreen::createState() const { return std::make_unique<AmHomeState>(); }
std::unique_ptr<ui::StateBase> AmBrowseScreen::createState() const { return std::make_unique<AmBrowseState>(); }

}  // namespace bl
