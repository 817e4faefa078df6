#include "features/home/widgets/franchise_rail.h"

#include <memory>

#include "core/i18n/tr.h"
#include "core/later_subsystems.h"
#include "core/widgets/rail_arrows.h"
#include "features/home/widgets/franchise_card.h"
#include "features/home/widgets/home_views.h"
#include "features/home/widgets/lineup_rails.h"
#include "features/shell/shell_links.h"
#include "features/shell/shell_navigator.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"

namespace bl {
namespace {

constexpr double kCardWidth = 320;
// The card's 320 plus the 14 of padding to its right; the three numbers must change together.
constexpr double kItemExtent = 334;

void standInPage(ui::Context& cx, const std::string& name, const std::string& slug, const std::optional<std::string>&) {
  ui::NavigatorState* nav = ShellNavigator::of(cx);
  // Without a shell navigator the press does nothing.
  if (!nav) return;
  ui::Ref page = StandInScreen(name, "franchise-" + slug);
  base::spawn(nav->push(ui::pageRoute({.builder = [page](ui::Context&) { return page; }})));
}

}  // namespace

base::Slot<void(ui::Context&, const std::string&, const std::string&, const std::optional<std::string>&)>
    FranchiseLinks::openFranchise{"FranchiseLinks.openFranchise", standInPage};

ui::Ref FranchisesRail(std::vector<ApiFranchise> franchises) {
  if (franchises.empty()) return RailNote(tr("No franchises featured today."));
  // Shared because cards are built after this function returns, and each copy of the builder then
  // refers to one list.
  auto list = std::make_shared<const std::vector<ApiFranchise>>(std::move(franchises));
  ui::Ref rail = HomeRailList(static_cast<int>(list->size()), kItemExtent, [list](ui::Context& cx, int i) {
    const ApiFranchise& f = (*list)[static_cast<std::size_t>(i)];
    auto open = [&cx, f] { FranchiseLinks::openFranchise(cx, f.name, f.slug, f.description); };
    return ui::Padding({.right = 14},
                       ui::make<FranchiseCard>(
                           FranchiseCardOptions{.franchise = franchiseItemOf(f), .onTap = open, .width = kCardWidth},
                           ui::Key("franchise-" + f.slug)));
  });
  return ui::make<ArrowedRail>(FranchiseCardMetrics::kHeight, rail);
}

}  // namespace bl
