/*
 * Shows ranked titles for one of three time windows in a sideways rail. The first window starts
 * from the lists handed in by the parent, and a tab change clears the held lists and fetches new
 * ones. The build reads the state from two fields: neither lists nor failure means skeletons, a
 * failure or an empty slice means a note, and anything else means cards. The type filter is
 * applied at build time, so changing it needs no fetch.
 */
#include "features/home/widgets/trending_section.h"

#include <cmath>

#include "core/api/catalogue_endpoints.h"
#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_scroll_physics.h"
#include "core/widgets/desktop_layout.h"
#include "core/widgets/rail_arrows.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "features/home/data/home_api.h"
#include "features/home/widgets/home_views.h"
#include "features/home/widgets/trending_card.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {
namespace {

// Off the desktop layout the card takes 88% of the screen less 32, so the next card peeks in: a
// 390 screen gives 315.04.
double cardWidth(ui::Context& cx) { return desktopLayout(cx) ? 280 : (ui::MediaQuery::of(cx).size.width - 32) * 0.88; }
double railHeight(ui::Context& cx, double w) { return desktopLayout(cx) ? (w - 18) * 10 / 16 + 18 : w * 10 / 16; }

// A ranked card; a tap opens the title.
ui::Ref trendingCard(ui::Context& cx, const ApiContent& t, int rank, double w) {
  // The id is copied so that the tap callback doesn't hold on to the title, which belongs to the
  // list.
  const std::int64_t id = t.contentId;
  return ui::make<TrendingCard>(trendingItemOf(t, rank), w, [&cx, id] { openContentDetail(cx, id); });
}

}  // namespace

std::unique_ptr<ui::StateBase> TrendingSection::createState() const { return std::make_unique<TrendingSectionState>(); }

// Takes the parent's lists only in the first window, as they are today's and would be wrong under
// the other tabs. Once lists are held and the previous view already had some, a newer set from the
// parent does not replace them.
void TrendingSectionState::didUpdateView(const TrendingSection& old) {
  if (_window == 0 && (!old.o.today || !_byType)) _byType = view().o.today;
}

// A type without its own slice falls back to "all", and no lists at all give an empty result.
// Ranks are counted on what this returns, after uniqueById() has run, so they follow the positions
// on screen.
std::vector<ApiContent> TrendingSectionState::shown() const {
  if (!_byType) return {};
  auto it = _byType->find(sliceKeyOf(view().o.typeFilter));
  if (it == _byType->end()) it = _byType->find("all");
  return it == _byType->end() ? std::vector<ApiContent>() : uniqueById(it->second);
}

// The index picks from kWindows unchecked, so it must be 0, 1 or 2. Picking the current window
// again does nothing, not even after a failure.
base::Task<> TrendingSectionState::pickWindow(int index) {
  if (index == _window) co_return;
  auto alive = _alive.guard();
  // Cleared before the fetch, so skeletons show at once and the old window's cards don't stand
  // under the new tab.
  setState([&] {
    _window = index;
    _byType.reset();
    _failure = nullptr;
  });
  try {
    auto call = fetchTrending(kWindows[index], 24);
    TitlesByType lists = co_await call;
    // A slow reply must not land under another tab: with week picked and then month, the week's
    // reply finds _window at 2 instead of 1 and is dropped. The failure branch makes the same
    // test.
    if (alive && mounted() && _window == index) setState([&] { _byType = TrendingLists(lists.begin(), lists.end()); });
  } catch (...) {
    if (alive && mounted() && _window == index) setState([&] { _failure = std::current_exception(); });
  }
}

ui::Ref TrendingSectionState::build(ui::Context& cx) {
  const TrendingSectionOptions& o = view().o;
  const std::vector<std::string> labels = {"Day", "Week", "Month"};
  // Shared, because the list builder and the see-all callback both use the titles after this build
  // has returned.
  auto titles = std::make_shared<const std::vector<ApiContent>>(shown());
  ui::Ref tabs = ui::make<SegmentedTabs>(SegmentedTabsOptions{
      .labels = labels, .selected = _window, .onSelect = [this](int i) { base::spawn(pickWindow(i)); }});
  std::function<void()> more;
  // The window's name is fixed at build time together with its titles, so the handler gets a
  // matching pair. Without a handler, more stays empty and the heading shows no chevron.
  if (o.onMore) more = [&cx, f = o.onMore, titles, window = std::string(kWindows[_window])] { f(cx, window, *titles); };
  ui::Refs col = {ui::make<RailHeading>(RailHeadingOptions{.title = o.title,
                                                           .onTap = more,
                                                           .trailing = tabs,
                                                           .trailingWidth = SegmentedTabs::stripWidthFor(labels, 12, 3),
                                                           .chevron = static_cast<bool>(more)}),
                  ui::Gap(12)};
  const double w = cardWidth(cx), h = railHeight(cx, w);
  if (!_byType && !_failure) {
    ui::Refs cards = {ui::Gap(16)};
    for (int i = 0; i < 3; ++i) {
      cards.push_back(ui::make<Skeleton>(w, h - (desktopLayout(cx) ? 18 : 0), 26));
      cards.push_back(ui::Gap(12));
    }
    col.push_back(ui::make<SkeletonShimmer>(ui::ClipRect(ui::Sized({.height = h}, ui::Row(std::move(cards))))));
  } else if (_failure || titles->empty()) {
    // A failure leaves the titles empty as well, so it is the failure that decides between the two
    // notes.
    col.push_back(RailNote(_failure ? tr("Trending didn't load.") : tr("Nothing trending here right now.")));
  } else {
    // The item extent is the card plus its gap of 12, so a 280 card takes 292. The builder aligns
    // the card to the left of that slot to keep its width, and index 0 gets rank 1.
    ui::Ref list =
        ui::LazyList({.axis = ui::ScrollAxis::horizontal,
                      .physics = AppScrollPhysics::bouncing(),
                      .itemCount = static_cast<int>(titles->size()),
                      .itemExtent = w + 12,
                      .builder =
                          [titles, w](ui::Context& cx, int i) {
                            return ui::Align({.alignment = ui::Alignment::topLeft},
                                             trendingCard(cx, (*titles)[static_cast<std::size_t>(i)], i + 1, w));
                          },
                      .padding = ui::Insets::symmetric(16, 0)});
    // The key holds both the filter and the window, so a change of either gives a new rail instead
    // of carrying the old one's state, such as its scroll position, over to other titles.
    col.push_back(
        ui::Keyed(ui::Key(std::string("trending-") + sliceKeyOf(o.typeFilter) + "-" + std::to_string(_window)),
                  ui::make<ArrowedRail>(h, list)));
  }
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
}

}  // namespace bl
