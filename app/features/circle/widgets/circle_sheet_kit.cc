/*
 * Builds the pieces that circle sheets are put together from: the framed sheet, its text field,
 * its wide button and its section headings. Each function returns a Builder whose lambda holds
 * copies of the arguments, since it runs after the function has returned, and takes theme colours
 * from the context it is given there. The pieces keep no state of their own. Text lives in the
 * caller's controller, and whether something is busy or enabled is passed in anew when the caller
 * rebuilds.
 */
#include "features/circle/widgets/circle_sheet_kit.h"

#include <algorithm>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/shell/app_sheet.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

// Without onClose the button stays in place, but gets no tap handler and a muted icon. The
// children are copied into the column and not moved, because the lambda's captured frame is const
// and must still hold them if the builder runs again.
ui::Ref circleSheet(CircleSheetFrame f) {
  return ui::Builder([f](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    const ui::MediaData& m = ui::MediaQuery::of(cx);
    ui::Ref close = Tactile({.onTap = f.onClose, .scale = 0.9, .semanticLabel = tr("Close")},
                            ui::Box({.width = 34,
                                     .height = 34,
                                     .decoration = {.color = p.secondary, .shape = ui::Shape::circle},
                                     .alignment = ui::Alignment::center},
                                    AppIcon(AppIcons::close, {.size = 16, .color = f.onClose ? p.text : p.mutedText})),
                            ui::Key(f.closeKey));
    ui::Ref header = ui::Padding(
        {.left = 20, .top = 16, .right = 14, .bottom = 8},
        ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                {ui::Expanded(ui::Semantics({.role = ui::SemanticsRole::heading},
                                            ui::Text(f.title, {.style = AppTypography::head(18, {.color = p.text}),
                                                               .maxLines = 1,
                                                               .overflow = ui::TextOverflow::ellipsis}))),
                 close}));
    // A share of the window's height: 0.88 of a window 1000 high gives 880.
    const double height = m.size.height * f.maxHeightShare;
    // The sheet's own surface, so it never shows the dimmed page through it.
    auto surface = [&](ui::Ref child) {
      return ui::Box({.decoration = {.color = p.sheet, .radius = sheetRadius(cx, 18), .border = ui::Border::all(p.line, 1)},
                      .clip = true},
                     std::move(child));
    };
    ui::Ref body;
    // Here the sheet takes exactly this height and the body fills what the header and the bottom
    // gap leave. There is no scroll view around the children, so a list that can outgrow the sheet
    // has to bring its own.
    if (f.fixedHeight) {
      body = ui::Padding({.horizontal = 20},
                         ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, f.children));
      // The bottom inset is the part of the window covered by, for example, an on-screen keyboard;
      // padding by it lifts the sheet above.
      return ui::Padding({.bottom = m.viewInsets.bottom},
                         surface(ui::Sized({.height = height},
                                   ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                              {header, ui::Expanded(body), ui::Gap(12)}))));
    }
    body = ui::ScrollView(
        {.padding = ui::Insets{.left = 20, .right = 20, .bottom = 20}},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min}, f.children));
    // In this form the height is an upper bound: the minimum-sized column and the Flexible body
    // let a short sheet shrink, and longer content scrolls. The bound never falls below 200, so a
    // window 200 high gets 200 and not 176.
    return ui::Padding(
        {.bottom = m.viewInsets.bottom},
        surface(ui::Box({.constraints = ui::Constraints{.maxHeight = std::max(200.0, height)}},
                        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                   {header, ui::Flexible(body)}))));
  });
}

// The controller is held as a bare pointer, so its owner must keep it alive as long as the field
// is shown. The hint also serves as the semantic label, which keeps the field named once text has
// replaced the hint.
ui::Ref circleField(CircleFieldOptions o) {
  return ui::Builder([o](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    std::function<void(const std::string&)> submit;
    // Adapts the caller's handler, which takes no argument, by dropping the submitted text; the
    // caller reads it from the controller. With no handler, submit stays empty instead of wrapping
    // an empty function, which would throw when called.
    if (o.onSubmitted) submit = [f = o.onSubmitted](const std::string&) { f(); };
    return ui::Box(
        {.height = 44,
         .padding = ui::Insets::symmetric(14, 0),
         .decoration = {.color = p.secondary.withOpacity(0.4), .radius = 12, .border = ui::Border::all(p.line, 1)},
         .alignment = ui::Alignment::centerLeft},
        ui::Semantics({.label = o.hint},
                      ui::Keyed(ui::Key(o.key),
                                ui::TextField({.controller = o.controller,
                                               .hint = o.hint,
                                               .style = AppTypography::body(14, {.color = p.text}),
                                               .hintStyle = AppTypography::body(14, {.color = p.mutedText}),
                                               .maxLines = 1,
                                               .autofocus = o.autofocus,
                                               .readOnly = o.readOnly,
                                               .caretColor = p.ring,
                                               .onSubmitted = submit}))));
  });
}

// busy just swaps the label for a spinner, while taps depend on enabled alone. A caller that wants
// no second tap during its work must therefore pass enabled as false too. The semantic label
// remains the text even while the spinner is shown.
ui::Ref circleWideButton(const std::string& label, bool enabled, bool busy, std::function<void()> onTap,
                         const std::string& key) {
  return ui::Builder([=](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    ui::Ref face = ui::AnimatedContainer(
        {.height = 46,
         .decoration = {.color = p.brand.withOpacity(enabled ? 0.85 : 0.30), .radius = 14},
         .alignment = ui::Alignment::center},
        {.durationMs = 160},
        busy ? ui::CircularProgress({.size = 16, .color = p.background, .strokeWidth = 2})
             : ui::Text(label, {.style = AppTypography::head(15, {.color = p.background})}));
    return ui::Semantics({.flags = {.enabled = enabled}},
                         Tactile({.onTap = enabled ? onTap : nullptr, .scale = 0.97, .semanticLabel = label}, face,
                                 ui::Key(key)));
  });
}

// The text is upper-cased after translation, so "Members · 3" appears as "MEMBERS · 3", and that
// is the form a test has to look for.
ui::Ref circleSheetLabel(const std::string& text) {
  return ui::Builder([text](ui::Context& cx) -> ui::Ref {
    return ui::Padding({.top = 14, .bottom = 8},
                       ui::Text(upperText(text), {.style = AppTypography::body(11, {.color = c(cx).mutedText,
                                                                                    .letterSpacing = 0.8,
                                                                                    .weight = 600})}));
  });
}

}  // namespace bl
