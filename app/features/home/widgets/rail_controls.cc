/*
 * Draws the controls that head and filter rails, and measures some of them ahead of layout. The
 * measuring functions repeat the paddings, gaps and borders used by the matching build functions,
 * so the two sides must change together. Most controls here keep no state and report taps through
 * callbacks. The dropdown is the exception: its state opens a menu, waits for the answer and then
 * tells its owner.
 */
#include "features/home/widgets/rail_controls.h"

#include <algorithm>
#include <cmath>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/home/widgets/glide.h"
#include "features/home/widgets/home_icons.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"

namespace bl {
namespace {

struct FilterFace {
  const char* key;
  const char* label;
  const IconData* icon;
};

// The enum value is the index into the table, so the rows must stay in the enum's order. For
// example, tvShow is 2 and gives the key "series" and the label "TV Show". The table is static,
// which keeps the references and pointers handed out from it valid.
const FilterFace& faceOf(ContentTypeFilter f) {
  static const FilterFace faces[] = {{"all", "All", &HomeIcons::fourSquares},
                                     {"movie", "Movie", &HomeIcons::filmFrame},
                                     {"series", "TV Show", &HomeIcons::screenAntenna},
                                     {"anime", "Anime", &HomeIcons::face},
                                     {"asian", "Asian", &HomeIcons::globe}};
  return faces[static_cast<int>(f)];
}

// The border is 1 wide whether or not the chip is selected, so selecting it changes colours
// without shifting its neighbours. The key comes from the slice key rather than the translated
// label, so it stays the same in every language.
ui::Ref filterChip(ui::Context& cx, ContentTypeFilter f, bool selected, std::function<void()> onTap) {
  const AppColors& p = c(cx);
  const ui::Color ink = selected ? p.onPrimary : p.text;
  return Tactile({.onTap = std::move(onTap)},
                 ui::AnimatedContainer(
                     {.margin = ui::Insets::symmetric(4, 0),
                      .padding = ui::Insets::symmetric(14, 8),
                      .decoration = {.color = selected ? p.brand : ui::Color::transparent,
                                     .radius = 999,
                                     .border = ui::Border::all(selected ? p.brand : p.line, 1)}},
                     {.durationMs = 160},
                     ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                             {AppIcon(iconOf(f), {.size = 15, .color = ink}), ui::Gap(6),
                              ui::Text(tr(labelOf(f)), {.style = AppTypography::body(13, {.color = ink, .weight = 500}),
                                                        .maxLines = 1,
                                                        .softWrap = false})})),
                 ui::Key(std::string("chip-") + sliceKeyOf(f)));
}

}  // namespace

const char* sliceKeyOf(ContentTypeFilter f) { return faceOf(f).key; }
// Gives the untranslated label; filterChip passes it through tr when drawing.
const char* labelOf(ContentTypeFilter f) { return faceOf(f).label; }
const IconData& iconOf(ContentTypeFilter f) { return *faceOf(f).icon; }

// ---- RailHeading

ui::TextStyle RailHeading::titleStyle(ui::Color color) {
  return AppTypography::head(16, {.color = color, .letterSpacing = -0.4, .weight = 500});
}

double RailHeading::titleWidth() const {
  // The colour is only there to complete the style; it has no effect on the width.
  double w =
      ui::measureText({.text = o.title, .style = titleStyle(ui::Color(0xFFFFFFFF))}, {.maxLines = 1, .softWrap = false})
          .size.width;
  // 28 is the default icon size of 18 plus the gap of 10 after it. The chevron's 20 is its size of
  // 16 plus the gap of 4 before it. Changing either in build means changing it here.
  if (o.icon) w += 28;
  if (o.chevron) w += 20;
  return w;
}

// A title of 140 with the default trailing width needs 140 + 12 + 262 = 414, so it stacks at a
// width of 400 but not at 420. Without a trailing control the answer is false. The layout closure
// in build makes the same comparison, and the two must agree.
bool RailHeading::stacked(double width) const {
  return o.trailing && titleWidth() + 12 + o.trailingWidth.value_or(kDefaultTrailingWidth) > width;
}

ui::Ref RailHeading::build(ui::Context& cx) const {
  const AppColors& p = c(cx);
  ui::Refs title;
  if (o.icon) {
    title.push_back(AppIcon(*o.icon, {.size = o.iconSize, .color = o.iconColor.value_or(p.text)}));
    title.push_back(ui::Gap(10));
  }
  title.push_back(ui::Flexible(
      ui::Text(tr(o.title), {.style = titleStyle(p.text), .maxLines = 2, .overflow = ui::TextOverflow::ellipsis})));
  if (o.chevron) {
    title.push_back(ui::Gap(4));
    title.push_back(AppIcon(AppIcons::chevronRight, {.size = 16, .color = p.mutedText}));
  }
  // As wide as its words, so its focus ring hugs them rather than the whole row.
  ui::Ref titlePart = ui::Align(
      {.alignment = ui::Alignment::centerLeft, .widthFactor = 1, .heightFactor = 1},
      Tactile({.onTap = o.onTap}, ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(title))));
  // The closure below runs at layout, so it takes copies instead of reading the view's members
  // through this. The title is likewise measured once here, not on each layout.
  const RailHeadingOptions opts = o;
  const double tw = titleWidth();
  const double trailingWidth = o.trailingWidth.value_or(kDefaultTrailingWidth);
  ui::Ref row = ui::LayoutBuilder([opts, titlePart, tw, trailingWidth](ui::Context&, const ui::Constraints& k) {
    const double m = k.maxWidth;
    if (!opts.trailing) return titlePart;
    if (tw + 12 + trailingWidth > m)
      return ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                        {titlePart, ui::Gap(8), ui::LimitedBox({.width = m}, opts.trailing)});
    // The trailing control may use what the title leaves: at a width of 500 with a title of 140,
    // that is 500 - 140 - 12 = 348. The spacer pushes it to the far end.
    return ui::Row({titlePart, ui::Gap(12), ui::Spacer(),
                    ui::ConstrainedBox({.maxWidth = std::max(0.0, m - tw - 12)}, opts.trailing)});
  });
  ui::Refs lines = {row};
  if (o.tagline && !o.tagline->empty())
    lines.push_back(ui::Padding({.top = 4}, ui::Text(*o.tagline, {.style = AppTypography::prose(p.mutedText, 13),
                                                                  .maxLines = 2,
                                                                  .overflow = ui::TextOverflow::ellipsis})));
  return ui::Padding({.horizontal = 16}, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(lines)));
}

// ---- SegmentedTabs

ui::TextStyle SegmentedTabs::labelStyle(double letterSpacing) {
  return AppTypography::body(12, {.letterSpacing = letterSpacing, .weight = 500});
}

double SegmentedTabs::stripWidthFor(const std::vector<std::string>& labels, double tabInset, double outerInset,
                                    double letterSpacing) {
  // Starts with both outer insets and the 1 wide border on each side. With insets of 12 and 3,
  // labels 40 and 50 wide give 8 + (40 + 24) + (50 + 24) + 2 = 148, the last 2 being the gap
  // between the tabs. An empty list still yields the insets and border.
  double w = 2 * outerInset + 2;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    w +=
        ui::measureText({.text = tr(labels[i]), .style = labelStyle(letterSpacing)}, {.maxLines = 1, .softWrap = false})
            .size.width +
        2 * tabInset;
    if (i) w += 2;
  }
  return w;
}

ui::Ref SegmentedTabs::build(ui::Context& cx) const {
  const AppColors& p = c(cx);
  ui::Refs tabs;
  for (std::size_t i = 0; i < o.labels.size(); ++i) {
    // A selected index outside the labels, such as -1, simply leaves no tab lit.
    const bool on = static_cast<int>(i) == o.selected;
    if (i) tabs.push_back(ui::Gap(2));
    ui::TextStyle st = labelStyle(o.letterSpacing);
    st.color = on ? p.onPrimary : p.mutedText;
    tabs.push_back(
        Tactile({.onTap =
                     [f = o.onSelect, i] {
                       if (f) f(static_cast<int>(i));
                     }},
                ui::AnimatedContainer({.height = o.tabHeight,
                                       .padding = ui::Insets::symmetric(o.tabInset, 0),
                                       .decoration = {.color = on ? p.brand : ui::Color::transparent, .radius = 999},
                                       .alignment = ui::Alignment::center},
                                      {.durationMs = 160},
                                      ui::Text(tr(o.labels[i]), {.style = st, .maxLines = 1, .softWrap = false})),
                ui::Key("tab-" + std::to_string(i))));
  }
  return ui::Box({.padding = ui::Insets::all(o.outerInset),
                  .decoration = {.color = p.card, .radius = 999, .border = ui::Border::all(p.line, 1)}},
                 ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(tabs)));
}

// ---- RailDropdown

std::string RailDropdown::label() const {
  for (const MenuItem& item : items)
    if (item.first == value) return item.second;
  // The empty check comes first because front() on an empty vector is undefined.
  return items.empty() ? std::string() : items.front().second;
}

std::unique_ptr<ui::StateBase> RailDropdown::createState() const { return std::make_unique<RailDropdownState>(); }

// Opens the menu at the pill's rectangle and suspends until it closes. The pill is marked open
// only once the rectangle is known, so the early return leaves nothing to undo.
base::Task<> RailDropdownState::openMenu() {
  auto rect = _anchor.rect();
  if (!rect) co_return;
  auto alive = _alive.guard();
  setState([&] { _open = true; });
  // A copy, because the owner may replace the view while the menu is open. The pick is compared
  // with the value the menu was opened with.
  const std::string current = view().value;
  auto menu = showLiquidMenu(context(), *rect, view().items, current);
  std::optional<std::string> picked = co_await menu;
  // The state may be gone after the wait, so this must come before any member is touched. Being
  // alive is not enough for setState, which also needs the state to be mounted.
  if (!alive) co_return;
  if (mounted()) setState([&] { _open = false; });
  // No pick, or picking the current value again, reports nothing. onChange is read from the view
  // as it is now, not as it was when the menu opened.
  if (picked && *picked != current && view().onChange) view().onChange(*picked);
}

ui::Ref RailDropdownState::build(ui::Context& cx) {
  const AppColors& p = c(cx);
  const ui::TextStyle st = AppTypography::body(12, {.color = p.text, .weight = 500});
  // An invisible copy of every label lies in the stack under the visible one. The pill is
  // therefore as wide as its longest label and keeps that width when the choice changes.
  ui::Refs sizers;
  for (const MenuItem& item : view().items)
    sizers.push_back(ui::Opacity(0, ui::Text(item.second, {.style = st, .maxLines = 1, .softWrap = false})));
  sizers.push_back(ui::Text(view().label(), {.style = st, .maxLines = 1, .overflow = ui::TextOverflow::ellipsis}));
  ui::Ref pill =
      ui::Box({.padding = ui::Insets::symmetric(12, 7),
               .decoration = {.color = p.card, .radius = 999, .border = ui::Border::all(p.line, 1)}},
              ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                      {ui::Stack({.alignment = ui::Alignment::centerLeft}, std::move(sizers)), ui::Gap(6),
                       ui::make<Glide>(GlideOptions{.target = _open ? M_PI : 0.0, .durationMs = 200},
                                       [chevron = AppIcon(AppIcons::chevronDown, {.size = 14, .color = p.mutedText})](
                                           double turn) { return ui::Transform({.rotation = turn}, chevron); })}));
  // _anchor is attached to the pill here, and openMenu reads its rectangle to place the menu.
  // Without it there would be no rectangle and the menu would not open.
  return Tactile({.onTap = [this] { base::spawn(openMenu()); }}, ui::Keyed(_anchor, pill));
}

// ---- TypeFilterBar

ui::Ref TypeFilterBar(TypeFilterBarOptions o) {
  return ui::Builder([o](ui::Context& cx) {
    ui::Refs chips;
    for (ContentTypeFilter f : kContentTypeFilters)
      chips.push_back(filterChip(cx, f, f == o.selected, [o, f] {
        if (o.onChange) o.onChange(f);
      }));
    return ui::Keyed(
        ui::Key("type-filter-bar"),
        ui::Sized({.height = 38},
                  ui::FittedBox({.fit = ui::BoxFit::scaleDown,
                                 .alignment = o.centred ? ui::Alignment::center : ui::Alignment::centerLeft},
                                ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(chips)))));
  });
}

}  // namespace bl
