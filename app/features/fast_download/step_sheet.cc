/*
 * Builds the visual pieces of the step-by-step download sheets from plain option structs and
 * colours looked up through the context. The pieces hold no state: a choice changes when the
 * owning sheet handles a tap and builds them again with new options. Rows and chips share one look
 * for chosen and unchosen, and the single-line texts share one helper. Keys name the close, back
 * and main controls and the loading view, so they can be told apart between builds.
 */
#include "features/fast_download/step_sheet.h"

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {

namespace {

// Shared by rows, chips and the footer buttons so that they respond alike to a press. The close
// control in the header does not set it.
constexpr double kPressScale = 0.955;

// Text that is cut with an ellipsis instead of wrapping. It needs a bounded width to do so, which
// is why callers place it inside Flexible, Expanded or an expanded column.
ui::Ref oneLine(std::string text, ui::TextStyle style) {
  return ui::Text(std::move(text), {.style = style, .maxLines = 1, .overflow = ui::TextOverflow::ellipsis});
}

// The border is 1 wide in both states and only its colour changes, so choosing an item does not
// resize its box.
ui::Decoration choiceLook(const AppColors& c, bool on, double radius) {
  return {.color = on ? c.ring.withOpacity(0.10) : ui::Color::transparent,
          .radius = radius,
          .border = ui::Border::all(on ? c.ring : c.line, 1)};
}

}  // namespace

ui::Ref StepSheetHeader(ui::Context& cx, StepSheetHeaderOptions o) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs row;
  // The optional is tested before it is read. Without a usable address the gap is left out too,
  // and the heading moves to the left edge.
  if (o.posterUrl && o.posterUrl->starts_with("http")) {
    // Asks for an image 64 wide though it is shown at 32, twice the layout width.
    row.push_back(ui::ClipRRect(ui::Radius(6), ui::Image(cdnProvider(*o.posterUrl, CdnBuckets::forPixels(64), 64),
                                                         {.width = 32, .height = 48, .fit = ui::BoxFit::cover})));
    row.push_back(ui::Gap(12));
  }
  // Flexible lets a long heading shrink to the space left beside the icon, so that it is cut there
  // and does not push the close control out.
  ui::Ref heading = ui::Row({}, {AppIcon(o.icon, {.size = 20, .color = o.iconColor.value_or(c.onSheet)}), ui::Gap(8),
                                 ui::Flexible(oneLine(o.heading, {.size = 18, .weight = 700, .color = c.onSheet}))});
  row.push_back(
      ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                              {heading, ui::Gap(2), oneLine(o.subtitle, {.size = 12.5, .color = c.mutedText})})));
  // The handler keeps a reference to cx, so the context must still be alive when the tap arrives.
  // maybePop lets the current route have its say before the sheet closes.
  row.push_back(Tactile({.onTap = [&cx] { ui::Navigator::of(cx).maybePop(); }},
                        ui::Box({.width = 36, .height = 36, .alignment = ui::Alignment::center},
                                AppIcon(AppIcons::close, {.size = 18, .color = c.onSheet})),
                        ui::Key("step-close")));
  return ui::Padding({.left = 20, .top = 16, .right = 12, .bottom = 12}, ui::Row({}, std::move(row)));
}

// The index counts from 0: with 4 steps and index 1, the first two segments are lit. Expanded
// gives the segments equal widths, whatever their number.
ui::Ref StepSheetBar(ui::Context& cx, int steps, int index) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs segments;
  for (int i = 0; i < steps; ++i) {
    // Gaps go between segments only, so 4 steps get 3 gaps and the bar keeps flush with both
    // edges.
    if (i > 0) segments.push_back(ui::Gap(4));
    segments.push_back(
        ui::Expanded(ui::Box({.height = 3, .decoration = {.color = i <= index ? c.ring : c.line, .radius = 1.5}})));
  }
  return ui::Padding({.horizontal = 20, .bottom = 12}, ui::Row({}, std::move(segments)));
}

// Lays out one choice from left to right: a check box when several may be chosen, the texts, the
// trailing value, then a tick when just one may be chosen.
ui::Ref StepRow(ui::Context& cx, StepRowOptions o) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs line;
  // The check box is drawn in both states, merely empty when off, so the label stays in place as
  // the row is toggled.
  if (!o.single) {
    line.push_back(ui::Box({.width = 20,
                            .height = 20,
                            .decoration = {.color = o.on ? c.ring : ui::Color::transparent,
                                           .radius = 5,
                                           .border = ui::Border::all(o.on ? c.ring : c.mutedText, 1.5)}},
                           o.on ? ui::Center(AppIcon(AppIcons::check, {.size = 14, .color = c.onPrimary})) : nullptr));
    line.push_back(ui::Gap(10));
  }
  ui::Refs texts{oneLine(o.label, {.size = 14, .weight = 600, .color = c.onSheet})};
  // The detail gets no line limit, unlike the label, so a longer explanation can wrap and make the
  // row taller.
  if (o.detail) texts.push_back(ui::Text(*o.detail, {.style = {.size = 12, .color = c.mutedText}}));
  // Takes up the free width, which pushes the trailing text and the tick to the right edge.
  line.push_back(ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(texts))));
  if (o.trailing) {
    line.push_back(ui::Gap(12));
    line.push_back(ui::Text(*o.trailing, {.style = {.size = 13, .color = c.mutedText}}));
  }
  if (o.single && o.on) {
    line.push_back(ui::Gap(8));
    line.push_back(AppIcon(AppIcons::check, {.size = 16, .color = c.ring}));
  }
  // The space of 8 lies outside the outlined box, so stacked rows stand apart without the caller
  // adding gaps.
  ui::Ref card = ui::Padding({.bottom = 8},
                             ui::Box({.padding = ui::Insets::symmetric(14, 12), .decoration = choiceLook(c, o.on, 16)},
                                     ui::Row({}, std::move(line))));
  return Tactile({.onTap = std::move(o.onTap), .scale = kPressScale}, card, ui::Key(o.key));
}

// A choice as wide as its content. The radius of 999 far exceeds half the height, which gives
// fully rounded ends. The tick is added only when on, so a chip grows wider as it is chosen.
ui::Ref StepChip(ui::Context& cx, std::string label, bool on, std::function<void()> onTap, std::string key) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs parts;
  if (on) parts = {AppIcon(AppIcons::check, {.size = 16, .color = c.ring}), ui::Gap(6)};
  parts.push_back(ui::Text(std::move(label),
                           {.style = {.size = 13, .weight = on ? 600 : 400, .color = on ? c.onSheet : c.mutedText}}));
  ui::Ref pill = ui::Box({.padding = ui::Insets::symmetric(12, 8), .decoration = choiceLook(c, on, 999)},
                         ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(parts)));
  return Tactile({.onTap = std::move(onTap), .scale = kPressScale}, pill, ui::Key(std::move(key)));
}

// Imitates a short heading above four full-width rows, so the sheet has about its later shape
// while the options load. One shimmer wraps all the blocks.
ui::Ref StepSheetLoading(ui::Context& cx) {
  ui::Refs blocks{ui::make<SkeletonLine>(SkeletonLine::Options{.width = 140, .height = 16}), ui::Gap(14)};
  for (int i = 0; i < 4; ++i) {
    blocks.push_back(ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = 1.0, .height = 48}));
    blocks.push_back(ui::Gap(8));
  }
  return ui::Keyed(
      ui::Key("step-loading"),
      ui::make<SkeletonShimmer>(ui::Padding(
          {.horizontal = 20}, ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(blocks)))));
}

// The presence of onBack decides whether there is a Back button, so the first step simply passes
// none. The main button takes the remaining width.
ui::Ref StepSheetFooter(ui::Context& cx, StepSheetFooterOptions o) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs row;
  // The callback has to be tested here, before it is moved into the button.
  if (o.onBack) {
    row.push_back(Tactile({.onTap = std::move(o.onBack), .scale = kPressScale},
                          ui::Box({.width = 48,
                                   .height = 48,
                                   .decoration = {.color = c.card, .shape = ui::Shape::circle},
                                   .alignment = ui::Alignment::center},
                                  AppIcon(AppIcons::chevronLeft, {.size = 20, .color = c.onSheet})),
                          ui::Key("step-back")));
    row.push_back(ui::Gap(10));
  }
  ui::Refs face;
  if (o.icon) face = {AppIcon(*o.icon, {.size = 16, .color = c.onPrimary}), ui::Gap(8)};
  face.push_back(ui::Flexible(oneLine(o.label, {.size = 14, .weight = 600, .color = c.onPrimary})));
  ui::Ref button = ui::Box(
      {.height = 48, .decoration = {.color = c.ring, .radius = 24}, .alignment = ui::Alignment::center},
      ui::Row({.mainAxis = ui::MainAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min}, std::move(face)));
  // When disabled, the button is not wrapped in Tactile at all, so onMain cannot fire. The same
  // face is shown faded, under a different key.
  row.push_back(ui::Expanded(
      o.enabled ? Tactile({.onTap = std::move(o.onMain), .scale = kPressScale}, button, ui::Key("step-main"))
                : ui::Keyed(ui::Key("step-main-off"), ui::Opacity(0.45, button))));
  ui::Refs column{ui::Row({}, std::move(row))};
  if (o.extra) column.push_back(o.extra);
  return ui::Box({.padding = ui::Insets::all(16), .decoration = {.border = {.top = {c.line, 1}}}},
                 ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(column)));
}

}  // namespace bl
