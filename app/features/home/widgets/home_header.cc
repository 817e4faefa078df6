/*
 * Builds the compact home header and the desktop bar, along with the wordmark and the count badge.
 * HomeHeader::build asks DesktopShell for the layout first: desktop gets the wordmark alone, while
 * compact adds round buttons that call the hooks in ShellLinks and AppShell. The Circles badge
 * reads the shared static HomeHeader::circleUnread and subscribes once, when it mounts, so that
 * pointer has to be set before the header is mounted. In the desktop bar LogoAndChips measures the
 * logo first and gives the chips what is left.
 */
#include "features/home/widgets/home_header.h"

#include <memory>

#include "base/observe/subscription.h"
#include "core/edition.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/tactile.h"
#include "features/shell/app_shell.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/shell_links.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {
namespace {

constexpr ui::Color kAmharicGreen{0xFF5FD38D};
constexpr double kButton = 40;

// A round button with its mark, keyed by its label; the badge overlaps the top-right corner, unclipped.
ui::Ref headerButton(ui::Context& cx, const std::string& label, NavMark mark, std::function<void()> onTap,
                     ui::Ref badge) {
  const AppColors& p = c(cx);
  ui::Ref round = ui::Box({.width = kButton,
                           .height = kButton,
                           .decoration = {.color = p.card, .shape = ui::Shape::circle},
                           .alignment = ui::Alignment::center},
                          NavIcon(mark, {.size = 21, .stroke = 1.9, .color = p.text}));
  // A null badge adds no layer, so a button without one is just the circle.
  ui::Refs layers = {round};
  if (badge) layers.push_back(ui::Positioned({.top = -3, .right = -3}, std::move(badge)));
  return Tactile({.onTap = std::move(onTap)},
                 ui::Sized({.width = kButton, .height = kButton}, ui::Stack({.clip = false}, std::move(layers))),
                 ui::Key("home-header-" + label));
}

// The built screen is captured by value, so the route's builder hands back the same view each time
// it is called. push() yields a task; it is spawned because a tap handler cannot wait for it.
void pushOnNearest(ui::Context& cx, ui::Ref screen) {
  auto route = ui::pageRoute({.builder = [screen](ui::Context&) { return screen; }});
  base::spawn(ui::Navigator::of(cx).push(std::move(route)));
}

// Rebuilt on every change of the circles' unread total: nothing at 0.
class CirclesBadge : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

class CirclesBadgeState : public ui::State<CirclesBadge> {
 public:
  void initState() override {
    // The pointer is tested here once: a value assigned after mounting gets no listener from this
    // state. The empty setState only asks for a rebuild; build() reads the total itself.
    if (HomeHeader::circleUnread) _sub = HomeHeader::circleUnread->listen([this] { setState([] {}); });
  }
  ui::Ref build(ui::Context&) override {
    const int total = HomeHeader::circleUnread ? HomeHeader::circleUnread->get() : 0;
    // Zero or a negative total gives an empty box, so the badge view stays mounted and keeps
    // listening while nothing is drawn.
    return total > 0 ? CountBadge(total) : ui::Sized({.width = 0, .height = 0});
  }

 private:
  base::Subscription _sub;
};

std::unique_ptr<ui::StateBase> CirclesBadge::createState() const { return std::make_unique<CirclesBadgeState>(); }

}  // namespace

ui::TextSpan brisaWordmarkSpan(ui::Color text, ui::Color accent, double size) {
  // The outer span sets family, size and weight; the children override just what differs, so the
  // two halves differ only in colour and slant.
  ui::TextSpan span{.style = {.family = "Fraunces", .size = size, .weight = 600}};
  span.children.push_back({.text = "Brisa", .style = {.color = text}});
  span.children.push_back({.text = "lune", .style = {.italic = true, .color = accent}});
  // The Ethiopic face is reached as a fallback behind the inherited family. The word is set a
  // little smaller than the rest: at size 24 it is 22.08.
  if (AppEdition::amharic)
    span.children.push_back(
        {.text = " ትርጉም",
         .style = {.fallback = std::vector<std::string>{std::string(AppTypography::kEthiopicFamily)},
                   .size = size * 0.92,
                   .weight = 700,
                   .color = kAmharicGreen}});
  return span;
}

ui::Ref BrisaWordmark(double size) {
  // The Builder defers the colour lookup until there is a context, so callers without one, such as
  // HomeDesktopBar, can still create the wordmark.
  return ui::Builder([size](ui::Context& cx) {
    const AppColors& p = c(cx);
    return ui::Keyed(ui::Key("brisa-wordmark"),
                     ui::RichText(brisaWordmarkSpan(p.text, p.wordmark, size), {.maxLines = 1, .softWrap = false}));
  });
}

// Keeps the pill's text to three characters at most for counts from 0 up. A 0 gives "0": hiding an
// empty badge is left to the caller, as CirclesBadgeState does.
std::string badgeCountText(int count) { return count < 100 ? std::to_string(count) : "99+"; }

ui::Ref CountBadge(int count) {
  return ui::Builder([count](ui::Context& cx) {
    const AppColors& p = c(cx);
    // Height is fixed at 18 and width starts at 18. With radius 9, half of that, short text gives
    // a circle and longer text stretches it into a pill.
    return ui::Keyed(ui::Key("count-badge"),
                     ui::Box({.constraints = ui::Constraints{18, ui::kInfinity, 18, 18},
                              .padding = ui::Insets::symmetric(5, 0),
                              .decoration = {.color = p.brand, .radius = 9},
                              .alignment = ui::Alignment::center},
                             ui::Text(badgeCountText(count),
                                      {.style = AppTypography::body(10.5, {.color = p.background, .weight = 600})})));
  });
}

ui::Ref HomeHeader::build(ui::Context& cx) const {
  // Desktop returns before any of the button hooks are consulted.
  if (DesktopShell::of(cx)) return ui::Row({BrisaWordmark(24), ui::Spacer()});
  // The wordmark takes the width the buttons leave and shrinks to fit it, so a narrow window never
  // pushes the buttons out of the row.
  ui::Refs row = {ui::Expanded(ui::Align(
      {.alignment = ui::Alignment::centerLeft},
      ui::FittedBox({.fit = ui::BoxFit::scaleDown, .alignment = ui::Alignment::centerLeft}, BrisaWordmark(24))))};
  // Adds the gap before the button, which also separates the first one from the wordmark.
  auto button = [&](const std::string& label, NavMark mark, std::function<void()> onTap, ui::Ref badge) {
    row.push_back(ui::Gap(10));
    row.push_back(headerButton(cx, label, mark, std::move(onTap), std::move(badge)));
  };
  if (!AppEdition::amharic)
    button(
        "Games", NavMark::games, [&cx] { pushOnNearest(cx, ShellLinks::gamesScreen()); }, nullptr);
  // The badge hook is optional. Left unset it gives nullptr, which headerButton takes as no badge.
  ui::Ref downloads = ShellLinks::downloadCountBadge ? ShellLinks::downloadCountBadge(c(cx).background) : nullptr;
  button(
      "Downloads", NavMark::download, [] { AppShell::downloadsTabHook(); }, std::move(downloads));
  button(
      "Circles", NavMark::circles, [&cx] { pushOnNearest(cx, ShellLinks::circlesScreen()); }, ui::make<CirclesBadge>());
  return ui::Row(std::move(row));
}

// The logo must be laid out first, because its width decides the chips' width. Reserving logo plus
// 16 on both sides keeps the chips centred on the whole row: with a width of 1280 and a logo of
// 100, the chips get 1280 - 2 * 116 = 1048 and start at 116.
void LogoAndChips::performLayout(ui::MultiChildLayoutContext& cx, ui::Size size) const {
  const ui::Size logo = cx.layoutChild("logo", ui::Constraints::loose(size));
  cx.positionChild("logo", {0, (size.height - logo.height) / 2});
  if (!cx.hasChild("chips")) return;
  // In a narrow row the subtraction goes negative, for example 200 - 232 = -32; clamping to 0
  // keeps the constraints valid.
  const double w = std::max(0.0, size.width - 2 * (logo.width + 16));
  // Minimum and maximum width are both w, so the chips fill the space exactly, while their height
  // may be anything up to the row's.
  const ui::Size chips = cx.layoutChild("chips", {w, w, 0, size.height});
  cx.positionChild("chips", {(size.width - chips.width) / 2, (size.height - chips.height) / 2});
}

ui::Ref HomeDesktopBar(ui::Ref chips) {
  std::vector<std::pair<std::string, ui::Ref>> kids = {{"logo", BrisaWordmark(24)}};
  // Without chips the "chips" id is left out, which is what performLayout's hasChild test relies
  // on.
  if (chips) kids.push_back({"chips", std::move(chips)});
  return ui::Keyed(
      ui::Key("home-desktop-bar"),
      ui::Sized({.height = 34}, ui::CustomMultiChildLayout(std::make_shared<LogoAndChips>(), std::move(kids))));
}

}  // namespace bl
