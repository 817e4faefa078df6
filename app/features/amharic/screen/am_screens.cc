#include "features/amharic/screen/am_screens.h"

#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/amharic/data/am_feed.h"
#include "features/amharic/data/am_stats.h"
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
#include "ui/layout.h"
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
      if (feed) _feed = std::move(*feed);
      _failed = !feed && !_feed;
    });
  }
  // The page's sections, or the skeleton while it loads, or the failure with its retry.
  ui::Ref page(ui::Context& cx, ui::Refs sections, std::optional<ui::Ref> top) {
    if (!_feed) {
      sections.clear();
      if (_failed) {
        sections.push_back(RailNote(tr("Couldn't load this page.")));
        sections.push_back(ui::Center(HomeButton(tr("Try again"), [this] { base::spawn(load(true)); }, "am-retry")));
      } else {
        sections.push_back(HomeSkeleton());
      }
    }
    sections.push_back(ui::Gap(DockMetrics::clearanceFor(cx) + 24));
    auto items = std::make_shared<ui::Refs>(std::move(sections));
    ui::Ref list = ui::LazyList({.itemCount = static_cast<int>(items->size()),
                                 .builder = [items](ui::Context&, int i) { return (*items)[static_cast<std::size_t>(i)]; },
                                 .cacheExtent = 400});
    ui::Ref body = ui::make<AppRefresh>(AppRefreshOptions{.onRefresh = [this] { return load(true); }, .child = list});
    if (top) body = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, {*top, ui::Expanded(body)});
    return ui::ColoredBox(c(cx).background, body);
  }

  std::string _path;
  std::optional<AmFeed> _feed;
  bool _failed = false;
  base::AliveFlag _alive;
};

class AmHomeState : public AmFeedState<AmHomeScreen> {
 public:
  AmHomeState() : AmFeedState("/api/am/home") {}
  ui::Ref build(ui::Context& cx) override {
    const bool desktop = DesktopShell::of(cx);
    const std::string type = sliceKeyOf(_type);
    ui::Ref chips = TypeFilterBar(
        {.selected = _type, .onChange = [this](ContentTypeFilter f) { setState([&] { _type = f; }); }, .centred = desktop});
    ui::Ref top = desktop ? ui::Padding({.horizontal = 16, .top = 14, .bottom = 10}, HomeDesktopBar(chips))
                          : ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                       {ui::Sized({.height = 56}, ui::Padding({.horizontal = 16}, ui::make<HomeHeader>())),
                                        ui::Sized({.height = 48}, ui::Padding({.horizontal = 12, .vertical = 4}, chips))});
    ui::Refs sections{ui::Gap(12)};
    if (_feed) {
      const AmTab& tab = _feed->tab(type);
      if (!tab.hero.empty()) {
        sections.push_back(heroOf(tab.hero, type, _alive.guard()));
        sections.push_back(ui::Gap(kGap));
      }
      sections.push_back(ContinueRail("የጀመሩትን ይቀጥሉ", "am-continue"));
      for (const AmRow& row : tab.rows) {
        sections.push_back(ui::make<AmRowScope>(row.id, rowSection(row, type == "all")));
        sections.push_back(ui::Gap(kGap));
      }
      if (tab.rows.empty() && tab.hero.empty()) sections.push_back(RailNote(tr("No content here yet — try another category.")));
    }
    return page(cx, std::move(sections), top);
  }

 private:
  ContentTypeFilter _type = ContentTypeFilter::all;
};

class AmBrowseState : public AmFeedState<AmBrowseScreen> {
 public:
  AmBrowseState() : AmFeedState("/api/am/browse") {}
  ui::Ref build(ui::Context& cx) override {
    ui::Refs sections{ui::Padding({.horizontal = 16, .top = 20, .bottom = 18},
                                  ui::Text(tr("Browse"), {.style = AppTypography::head(26, {.color = c(cx).text})}))};
    if (_feed) {
      for (const AmRow& row : _feed->tab("all").rows) {
        sections.push_back(rowSection(row, true));
        sections.push_back(ui::Gap(kGap));
      }
    }
    return page(cx, std::move(sections), std::nullopt);
  }
};

}  // namespace

std::unique_ptr<ui::StateBase> AmHomeScreen::createState() const { return std::make_unique<AmHomeState>(); }
std::unique_ptr<ui::StateBase> AmBrowseScreen::createState() const { return std::make_unique<AmBrowseState>(); }

}  // namespace bl
