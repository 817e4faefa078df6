#include "features/content/download_sheets/sheet_kit.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/content/download_sheets/sheet_icons.h"
#include "features/shell/app_sheet.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

ui::Ref SmallSpinner(ui::Color color, double size) {
  return ui::CircularProgress({.size = size, .color = color, .strokeWidth = 2});
}

ui::Ref SheetGrabHandle(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  return ui::make<SheetOnly>(ui::Padding(
      {.top = 10}, ui::Center(ui::Box({.width = 36, .height = 4, .decoration = {.color = c.line, .radius = 2}}))));
}

ui::Ref SheetHeader(ui::Context& cx, std::string title, std::optional<std::string> subtitle) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs texts = {ui::Text(std::move(title), {.style = {.size = 20, .weight = 600, .color = c.onSheet},
                                                .maxLines = 1,
                                                .overflow = ui::TextOverflow::ellipsis})};
  if (subtitle)
    texts.push_back(
        ui::Text(*subtitle,
                 {.style = {.size = 13, .color = c.mutedText}, .maxLines = 1, .overflow = ui::TextOverflow::ellipsis}));
  ui::Ref close =
      Tactile({.onTap = [&cx] { ui::Navigator::of(cx).maybePop(); }, .semanticLabel = tr("Close")},
              ui::Box({.width = 32, .height = 32, .decoration = {.color = c.card, .shape = ui::Shape::circle}},
                      ui::Center(AppIcon(AppIcons::close, {.size = 16, .color = c.onSheet}))),
              ui::Key("sheet-close"));
  return ui::Column(
      {.mainAxisSize = ui::MainAxisSize::min},
      {SheetGrabHandle(cx),
       ui::Padding(
           {.left = 20, .top = 16, .right = 16, .bottom = 8},
           ui::Row({}, {ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(texts))),
                        ui::Gap(12), close}))});
}

ui::Ref SheetButton(ui::Context& cx, SheetButtonOptions o) {
  const AppColors& c = AppColors::of(cx);
  const ui::Color ink = o.filled ? c.onPrimary : c.onSheet;
  ui::Ref face;
  if (o.busy) {
    face = SmallSpinner(ink);
  } else {
    ui::Refs parts;
    if (o.icon) parts.push_back(AppIcon(*o.icon, {.size = 16, .stroke = 2, .color = ink}));
    if (o.icon) parts.push_back(ui::Gap(8));
    parts.push_back(ui::Flexible(ui::Text(
        o.label,
        {.style = {.size = 14, .weight = 600, .color = ink}, .maxLines = 1, .overflow = ui::TextOverflow::ellipsis})));
    face =
        ui::Row({.mainAxis = ui::MainAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min}, std::move(parts));
  }
  ui::Ref box = ui::Box({.height = 44,
                         .padding = ui::Insets::symmetric(18, 0),
                         .decoration = {.color = o.filled ? c.ring : c.card, .radius = 12},
                         .alignment = ui::Alignment::center},
                        face);
  const bool enabled = o.onTap && !o.busy;
  if (!enabled) return ui::Keyed(ui::Key(o.key), ui::Opacity(o.busy ? 1.0 : 0.4, box));
  return Tactile({.onTap = std::move(o.onTap)}, box, ui::Key(o.key));
}

ui::Ref SheetTextButton(ui::Context& cx, std::string label, std::function<void()> onTap, std::string key) {
  const AppColors& c = AppColors::of(cx);
  ui::Ref text = ui::Padding({.horizontal = 8, .vertical = 6},
                             ui::Text(std::move(label), {.style = {.size = 13, .weight = 600, .color = c.ring}}));
  if (!onTap) return ui::Keyed(ui::Key(key), ui::Opacity(0.4, text));
  return Tactile({.onTap = std::move(onTap)}, text, ui::Key(key));
}

ui::Ref ChoiceRow(ui::Context& cx, ChoiceRowOptions o) {
  const AppColors& c = AppColors::of(cx);
  ui::Ref mark;
  if (o.checkBox) {
    mark = ui::Box(
        {.width = 20,
         .height = 20,
         .decoration = {.color = o.chosen ? c.ring : ui::Color::transparent,
                        .radius = 5,
                        .border = ui::Border::all(o.chosen ? c.ring : c.mutedText, 1.5)}},
        o.chosen ? ui::Center(AppIcon(AppIcons::check, {.size = 14, .stroke = 2.4, .color = c.onPrimary})) : nullptr);
  } else {
    mark = ui::Box(
        {.width = 20,
         .height = 20,
         .decoration = {.color = o.chosen ? c.ring : ui::Color::transparent,
                        .shape = ui::Shape::circle,
                        .border = ui::Border::all(o.chosen ? c.ring : c.mutedText, 1.5)}},
        o.chosen ? ui::Center(AppIcon(AppIcons::check, {.size = 12, .stroke = 2.4, .color = c.onPrimary})) : nullptr);
  }
  ui::Refs texts = {ui::Text(o.label, {.style = {.size = 14, .weight = 600, .color = c.onSheet},
                                       .maxLines = 2,
                                       .overflow = ui::TextOverflow::ellipsis})};
  if (o.second)
    texts.push_back(
        ui::Text(*o.second,
                 {.style = {.size = 12, .color = c.mutedText}, .maxLines = 2, .overflow = ui::TextOverflow::ellipsis}));
  ui::Refs line = {mark, ui::Gap(14), ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, texts))};
  if (o.trailing) {
    line.push_back(ui::Gap(12));
    line.push_back(ui::Text(*o.trailing, {.style = {.size = 12, .weight = 500, .color = c.mutedText}}));
  }
  ui::Ref row = ui::Box({.padding = ui::Insets::symmetric(14, 12),
                         .decoration = {.color = o.chosen ? c.ring.withOpacity(0.12) : c.card,
                                        .radius = 12,
                                        .border = ui::Border::all(o.chosen ? c.ring.withOpacity(0.6) : c.line, 1)}},
                        ui::Row({}, std::move(line)));
  if (!o.onTap) return ui::Keyed(ui::Key(o.key), row);
  return Tactile({.onTap = std::move(o.onTap)}, row, ui::Key(o.key));
}

ui::Ref SheetMessage(ui::Context& cx, std::string text, std::function<void()> retry, std::string retryLabel) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs parts = {ui::Text(
      std::move(text), {.style = {.size = 14, .color = c.mutedText, .height = 1.4}, .align = ui::TextAlign::center})};
  if (retry) {
    parts.push_back(ui::Gap(14));
    parts.push_back(SheetButton(cx, {.label = retryLabel.empty() ? tr("Retry") : retryLabel,
                                     .onTap = std::move(retry),
                                     .filled = false,
                                     .key = "sheet-retry"}));
  }
  return ui::Padding({.horizontal = 24, .vertical = 32},
                     ui::Center(ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(parts))));
}

ui::Ref SheetChip(ui::Context& cx, ChipOptions o) {
  const AppColors& c = AppColors::of(cx);
  const ui::Color ink = o.selected ? c.background : c.onSheet;
  const double labelOpacity = o.onTap ? 0.9 : 0.35;
  ui::Refs parts;
  if (o.badge) {
    parts.push_back(ui::Box({.padding = ui::Insets::symmetric(4, 1),
                             .decoration = {.radius = 4, .border = ui::Border::all(ink.withOpacity(0.6), 1)}},
                            ui::Text(*o.badge, {.style = {.size = 9, .weight = 700, .color = ink}})));
    parts.push_back(ui::Gap(6));
  }
  if (o.icon) {
    parts.push_back(AppIcon(*o.icon, {.size = 13, .stroke = 2, .color = ink.withOpacity(labelOpacity)}));
    parts.push_back(ui::Gap(6));
  }
  parts.push_back(ui::Text(o.label, {.style = {.size = 13,
                                               .weight = o.selected && o.emphasis ? 600 : 500,
                                               .color = ink.withOpacity(o.selected ? 1.0 : labelOpacity)}}));
  parts.push_back(ui::Gap(4));
  parts.push_back(ui::Text("(" + std::to_string(o.count) + ")",
                           {.style = {.size = 12, .color = ink.withOpacity(o.onTap ? 0.7 : 0.5)}}));
  ui::Ref pill = ui::Box(
      {.height = 32,
       .padding = ui::Insets::symmetric(12, 0),
       .decoration = {.color = o.selected ? c.onSheet : c.card, .radius = 16, .border = ui::Border::all(c.line, 1)},
       .alignment = ui::Alignment::center},
      ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(parts)));
  if (!o.onTap) return ui::Keyed(ui::Key(o.key), pill);
  return Tactile({.onTap = std::move(o.onTap)}, pill, ui::Key(o.key));
}

ui::Ref ChipSection(ui::Context& cx, const std::string& title, ui::Refs chips) {
  const AppColors& c = AppColors::of(cx);
  return ui::Keyed(
      ui::Key("chips-" + title),
      ui::Column(
          {.crossAxis = ui::CrossAxisAlignment::start},
          {ui::Padding({.horizontal = 20},
                       ui::Text(upperText(title),
                                {.style = {.size = 11, .weight = 600, .color = c.mutedText, .letterSpacing = 0.8}})),
           ui::Gap(8), ChipRow(std::move(chips))}));
}

ui::Ref ChipRow(ui::Refs chips, double inset) {
  ui::Refs spaced;
  for (auto& chip : chips) {
    if (!spaced.empty()) spaced.push_back(ui::Gap(8));
    spaced.push_back(std::move(chip));
  }
  return ui::Sized({.height = 32},
                   ui::ScrollView({.axis = ui::ScrollAxis::horizontal, .padding = ui::Insets::symmetric(inset, 0)},
                                  ui::Row({}, std::move(spaced))));
}

ui::Ref SheetBadge(std::string text, BadgeLook look, ui::Key key) {
  ui::Refs parts;
  if (look.icon) {
    parts.push_back(AppIcon(*look.icon, {.size = 11, .stroke = 2, .color = look.ink}));
    parts.push_back(ui::Gap(4));
  }
  parts.push_back(
      ui::Flexible(ui::Text(std::move(text), {.style = {.size = 11, .weight = look.weight, .color = look.ink},
                                              .maxLines = 1,
                                              .overflow = ui::TextOverflow::ellipsis})));
  return ui::Keyed(std::move(key),
                   ui::Box({.padding = ui::Insets::symmetric(7, 3), .decoration = {.color = look.fill, .radius = 6}},
                           ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(parts))));
}

}  // namespace bl
