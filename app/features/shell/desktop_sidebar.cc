/*
 * Builds the desktop rail from the options it is given: navigation entries, an optional library
 * section, and the update button, toggle and account row at the bottom. Entries, toggle and
 * account row all go through HoverRowView, which keeps the hover flag and passes it to a body
 * callback that draws the row. The collapsed flag travels down from build into each row, where it
 * decides between an icon alone and an icon with words. The account row also listens to the
 * sign-in service and reads the user afresh on each build.
 */
#include "features/shell/desktop_sidebar.h"

#include <cmath>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/desktop_layout.h"
#include "core/widgets/nav_icon.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/hover_rail.h"
#include "features/shell/shell_icons.h"
#include "features/shell/shell_links.h"
#include "features/shell/update_rail_button.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/text.h"
#include "ui/tooltip/tooltip.h"

namespace bl {

// The return after the switch covers a value outside the listed cases, which then counts as home.
const char* tabName(DockTab tab) {
  switch (tab) {
    case DockTab::home:
      return "home";
    case DockTab::browse:
      return "browse";
    case DockTab::collection:
      return "collection";
    case DockTab::me:
      return "me";
  }
  return "home";
}

bool DesktopSidebar::wideFor(ui::Size window) { return isDesktopWidth(window.width); }

namespace {

constexpr std::int64_t kRowMs = 120;
constexpr std::int64_t kTooltipMs = 600;

// Icons take the ring colour when selected. Otherwise they use the text colour at 0.88, which is
// also the ink of unselected words.
ui::Color railInk(const AppColors& c, bool selected = false) { return selected ? c.ring : c.text.withOpacity(0.88); }

ui::TextStyle railWord(const AppColors& c, bool selected = false) {
  return AppTypography::body(
      15, {.color = selected ? c.text : railInk(c), .letterSpacing = 0, .weight = selected ? 700 : 600});
}

// Selection wins over hover: a selected row stays in the ring colour and only deepens from 0.20 to
// 0.26 under the pointer. An unselected row goes from transparent to a faint 0.08 of the text
// colour.
ui::Color rowFill(const AppColors& c, bool hovered, bool selected) {
  if (selected) return c.ring.withOpacity(hovered ? 0.26 : 0.20);
  return hovered ? c.text.withOpacity(0.08) : ui::Color::transparent;
}

// Held to one line that ends in an ellipsis, so a long name cannot wrap and make its row taller.
ui::Ref label(const std::string& text, ui::TextStyle style) {
  return RailLabel(
      ui::Text(text, {.style = style, .maxLines = 1, .softWrap = false, .overflow = ui::TextOverflow::ellipsis}));
}

// What a row shows for a hover flag; rows keep the flag.
using RowBody = std::function<ui::Ref(ui::Context&, bool hovered)>;

// The body is a callback rather than a finished view, because the row must be drawn again with the
// new flag each time the hover changes.
struct HoverRowOptions {
  std::function<void()> onTap;
  std::string tooltip;  // empty: none
  std::int64_t tooltipMs = kTooltipMs;
  RowBody body;
  // What a screen reader hears: a button with this label and, for an entry, whether it is selected.
  std::string label;
  // Left unset for a row that is a plain button, such as the rail toggle; false would describe it
  // as an entry that is not selected.
  std::optional<bool> selected;
};

class HoverRowView final : public ui::StatefulView {
 public:
  HoverRowView(HoverRowOptions o, ui::Key key) : StatefulView(std::move(key)), options(std::move(o)) {}
  const HoverRowOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class HoverRowState final : public ui::State<HoverRowView> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const HoverRowOptions& o = view().options;
    ui::Ref row =
        ui::MouseRegion({.cursor = ui::MouseCursor::click,
                         .onEnter = [this](const ui::PointerDetails&) { setHovered(true); },
                         .onExit = [this](const ui::PointerDetails&) { setHovered(false); }},
                        Tactile({.onTap = o.onTap, .scale = 0.985, .semanticLabel = o.label, .selected = o.selected},
                                o.body(cx, _hovered)));
    // Always under a tooltip (an empty one shows nothing): the rows keep their hover and focus
    // while the rail switches between its forms.
    return ui::Padding({.horizontal = 8}, ui::Tooltip({.message = o.tooltip, .waitMs = o.tooltipMs}, row));
  }

 private:
  void setHovered(bool h) {
    // Rebuilds only on a real change, so a repeated enter or exit costs nothing.
    if (h != _hovered) setState([&] { _hovered = h; });
  }
  bool _hovered = false;
};

std::unique_ptr<ui::StateBase> HoverRowView::createState() const { return std::make_unique<HoverRowState>(); }

// The left padding of 11 plus the row's outer 8 starts the icon at 19 in both forms, so it does
// not shift as the rail opens. Only the right padding depends on the form: 0 when collapsed, 10
// when open.
ui::Ref rowBody(const AppColors& c, bool hovered, bool selected, bool collapsed, ui::Ref content) {
  return ui::AnimatedContainer({.height = 42,
                                .padding = {11, 0, collapsed ? 0.0 : 10.0, 0},
                                .decoration = {.color = rowFill(c, hovered, selected), .radius = 8},
                                .alignment = ui::Alignment::centerLeft},
                               {.durationMs = kRowMs}, content);
}

// The count of unfinished downloads: on the icon's corner when collapsed, after the label when open.
ui::Ref rowContent(const AppColors& c, const NavEntry& entry, bool collapsed, ui::Ref icon) {
  // The badge comes from a slot that may be empty, so it is tested here once, before either of the
  // calls below.
  const bool counted = entry.mark == NavMark::download && ShellLinks::downloadCountBadge;
  if (collapsed) {
    if (!counted) return icon;
    // The stack fills the row's whole inner area so that the badge can sit in its top right
    // corner. The Align is needed because the expanded fit would otherwise stretch the icon over
    // that same area.
    return ui::Stack({.fit = ui::StackFit::expand},
                     {ui::Align({.alignment = ui::Alignment::centerLeft}, icon),
                      ui::Positioned({.top = 1, .right = 1}, ShellLinks::downloadCountBadge(c.card))});
  }
  // The expanded label takes all the width left over, which pushes a badge added after it to the
  // row's right end.
  ui::Refs row{icon, ui::Gap(14), ui::Expanded(label(entry.label, railWord(c, entry.selected)))};
  if (counted) {
    row.push_back(ui::Gap(8));
    row.push_back(ShellLinks::downloadCountBadge(std::nullopt));
  }
  return ui::Row(std::move(row));
}

ui::Ref entryRow(const NavEntry& e, bool collapsed) {
  // The body runs at later builds, after the caller's reference may have gone, so the closure
  // holds its own copy of the entry. The key is made from the label and not from the collapsed
  // flag, so it stays the same when the rail changes form. Entries from items and library land in
  // one column, so two with the same label would share a key.
  NavEntry entry = e;
  return ui::make<HoverRowView>(
      HoverRowOptions{
          .onTap = entry.onTap,
          .tooltip = collapsed ? entry.label : "",
          .body =
              [entry, collapsed](ui::Context& cx, bool hovered) {
                const AppColors& c = AppColors::of(cx);
                ui::Ref icon =
                    NavIcon(entry.mark,
                            {.size = 24, .stroke = entry.selected ? 2.4 : 2.0, .color = railInk(c, entry.selected)});
                return rowBody(c, hovered, entry.selected, collapsed, rowContent(c, entry, collapsed, icon));
              },
          .label = entry.label,
          .selected = entry.selected},
      ui::Key("sidebar-" + entry.label));
}

// Two independent flags meet here: pinned picks the icon and the words, collapsed picks the
// layout. A rail that is open but not pinned therefore offers "Keep open" rather than "Collapse".
// The longer tip is also the label a screen reader hears, since the short word is absent when
// collapsed.
ui::Ref railToggle(bool collapsed, bool pinned, std::function<void()> onToggle) {
  const std::string tip = pinned ? tr("Collapse sidebar") : tr("Keep the sidebar open");
  const std::string word = pinned ? tr("Collapse") : tr("Keep open");
  return ui::make<HoverRowView>(
      HoverRowOptions{.onTap = std::move(onToggle),
                      .tooltip = tip,
                      .tooltipMs = ui::TooltipOptions{}.waitMs,  // the toolkit's delay
                      .body =
                          [collapsed, pinned, word](ui::Context& cx, bool hovered) {
                            const AppColors& c = AppColors::of(cx);
                            ui::Ref icon = AppIcon(pinned ? ShellIcons::sidebarPanel : ShellIcons::pin,
                                                   {.size = 24, .stroke = 2.0, .color = railInk(c)});
                            ui::Ref content =
                                collapsed ? icon : ui::Row({icon, ui::Gap(14), ui::Expanded(label(word, railWord(c)))});
                            return rowBody(c, hovered, false, collapsed, content);
                          },
                      .label = tip},
      ui::Key("rail-toggle"));
}

// Falls through three cases: an account icon when signed out, the user's initial when there is no
// picture, and otherwise the picture. Each takes up 30 by 30, so signing in or loading a picture
// does not move the row.
ui::Ref avatar(ui::Context& cx, const AppColors& c, bool selected) {
  const auto& user = AuthService::instance().user();
  if (!user)
    return ui::Sized({.width = 30, .height = 30},
                     ui::Center(AppIcon(ShellIcons::account,
                                        {.size = 24, .stroke = selected ? 2.4 : 2.0, .color = railInk(c, selected)})));
  const std::string initialText = user->initial();
  // Captures copies, not references, because the image view may call it as placeholder or error
  // view after this function has returned.
  auto initial = [initialText, c, selected](ui::Context&) -> ui::Ref {
    return ui::Center(
        ui::Text(initialText, {.style = AppTypography::head(14, {.color = railInk(c, selected), .weight = 700})}));
  };
  std::string picture = user->image.value_or("");
  // Trims white space at both ends: for " a.png " the first kept index is 1 and the last is 5, so
  // the length is 5 - 1 + 1 = 5. The npos test must come first, since substr throws when its start
  // is past the end. A picture of nothing but spaces becomes empty and shows the initial.
  const auto a = picture.find_first_not_of(" \t\r\n");
  picture = a == std::string::npos ? "" : picture.substr(a, picture.find_last_not_of(" \t\r\n") - a + 1);
  ui::Ref inside;
  if (picture.empty()) {
    inside = initial(cx);
  } else {
    // The image is requested in device pixels, not layout units: a ratio of 1.25 gives 37.5,
    // rounded to 38.
    const double px = std::round(ui::MediaQuery::of(cx).devicePixelRatio * 30);
    inside = ui::Image(cdnProvider(picture, CdnBuckets::forPixels(px), px),
                       {.width = 30,
                        .height = 30,
                        .fit = ui::BoxFit::cover,
                        .placeholder = initial,
                        .error = [initial](ui::Context& cx, const std::string&) { return initial(cx); }});
  }
  ui::Border border;
  // A picture would hide any change of ink, so its selection shows as a ring around it. The
  // initial needs no ring, as its own colour already changes.
  if (!picture.empty() && selected) border = ui::Border::all(c.ring, 2);
  return ui::Box(
      {.width = 30, .height = 30, .decoration = {.color = c.muted, .radius = 8, .border = border}, .clip = true},
      inside);
}

// Rebuilds on every change of the sign-in state.
class AccountFooterView final : public ui::StatefulView {
 public:
  AccountFooterView(std::function<void()> onTap, bool selected, bool collapsed)
      : StatefulView(ui::Key("account-footer")), onTap(std::move(onTap)), selected(selected), collapsed(collapsed) {}
  const std::function<void()> onTap;
  const bool selected, collapsed;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class AccountFooterState final : public ui::State<AccountFooterView> {
 public:
  void initState() override {
    _auth = AuthService::instance().listen([this] { setState(); });
  }
  // The listener captures this, so the subscription has to end with the state.
  void dispose() override { _auth.reset(); }
  ui::Ref build(ui::Context&) override {
    const auto& user = AuthService::instance().user();
    // Signed out, the row keeps its place and its tap callback, and "Sign in" stands in for the
    // name in the label, the tooltip and the text a screen reader hears.
    const std::string name = user ? user->name : tr("Sign in");
    const bool selected = view().selected, collapsed = view().collapsed;
    ui::Ref row = ui::make<HoverRowView>(
        HoverRowOptions{
            .onTap = view().onTap,
            .tooltip = collapsed ? name : "",
            .body =
                [name, selected, collapsed](ui::Context& cx, bool hovered) {
                  const AppColors& c = AppColors::of(cx);
                  ui::Ref face = avatar(cx, c, selected);
                  ui::Ref content =
                      collapsed ? face : ui::Row({face, ui::Gap(10), ui::Expanded(label(name, railWord(c, selected)))});
                  // The smaller left padding makes up for the wider avatar: 8 + 8 + 15 puts its
                  // centre at 31, the same as 8 + 11 + 12 for the 24 wide icons above.
                  return ui::AnimatedContainer({.padding = {8, 8, collapsed ? 0.0 : 8.0, 8},
                                                .decoration = {.color = rowFill(c, hovered, selected), .radius = 10},
                                                .alignment = ui::Alignment::centerLeft},
                                               {.durationMs = kRowMs}, content);
                },
            .label = name,
            .selected = selected},
        ui::Key("account-row"));
    return row;
  }

 private:
  base::Subscription _auth;
};

std::unique_ptr<ui::StateBase> AccountFooterView::createState() const { return std::make_unique<AccountFooterState>(); }

}  // namespace

// The column is filled from top to bottom, so the order of the pushes is the order on screen.
ui::Ref DesktopSidebar::build(ui::Context& cx) const {
  const AppColors& c = AppColors::of(cx);
  const DesktopSidebarOptions& o = options;
  ui::Refs column{ui::Gap(12)};
  bool untabbed = false;
  // Two passes over the same list put entries without a tab above those with one, whatever order
  // they arrive in; within each group the given order stays. The extra gap between the groups is
  // added only if the first pass placed something.
  for (const NavEntry& e : o.items) {
    if (e.tab) continue;
    column.push_back(entryRow(e, o.collapsed));
    column.push_back(ui::Gap(1));
    untabbed = true;
  }
  if (untabbed) column.push_back(ui::Gap(10));
  for (const NavEntry& e : o.items) {
    if (!e.tab) continue;
    column.push_back(entryRow(e, o.collapsed));
    column.push_back(ui::Gap(1));
  }
  // An empty library adds neither gap nor heading.
  if (!o.library.empty()) {
    column.push_back(ui::Gap(18));
    // Collapsed, the heading keeps its room, so the rows stay under the pointer as the rail opens.
    column.push_back(ui::Visibility(
        {.visible = !o.collapsed, .maintainSize = true},
        ui::Padding(
            {.left = 19, .top = 0, .right = 18, .bottom = 6},
            RailLabel(ui::Text(tr("Library"),
                               {.style = AppTypography::body(
                                    12, {.color = c.text.withOpacity(0.5), .letterSpacing = 0.6, .weight = 700}),
                                .maxLines = 1,
                                .softWrap = false})))));
    for (const NavEntry& e : o.library) {
      column.push_back(entryRow(e, o.collapsed));
      column.push_back(ui::Gap(1));
    }
  }
  // Takes up the free height, so everything pushed after it sits at the bottom of the rail.
  column.push_back(ui::Spacer());
  column.push_back(ui::make<UpdateRailButton>(o.collapsed));
  column.push_back(railToggle(o.collapsed, o.pinned, o.onToggle));
  column.push_back(ui::Gap(4));
  column.push_back(ui::make<AccountFooterView>(o.onAccount, o.accountSelected, o.collapsed));
  column.push_back(ui::Gap(10));
  // The window's safe insets keep the rows clear of the left, top and bottom edges while the card
  // colour still fills the space behind them.
  const ui::Insets safe = ui::MediaQuery::of(cx).padding;
  return ui::Box({.width = o.collapsed ? kCollapsedWidth : kExpandedWidth,
                  .padding = {safe.left, safe.top, 0, safe.bottom},
                  .decoration = {.color = c.card, .border = {.right = {.color = c.line, .width = 1}}}},
                 ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(column)));
}

}  // namespace bl
