/*
 * Builds a label and a framed field out of the caller's palette, translating the label and the
 * hint here, so callers pass the untranslated text.
 */
#include "core/widgets/form_field.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

ui::Ref FormLabel(ui::Context& cx, const std::string& text) {
  // Translated before it is upper-cased, so the lookup sees the text as the caller wrote it.
  return ui::Padding(
      {.bottom = 8},
      ui::Text(upperText(tr(text)),
               {.style = AppTypography::body(11, {.color = c(cx).mutedText, .letterSpacing = 0.6, .weight = 600})}));
}

ui::Ref FormField(ui::Context& cx, FormFieldOptions o) {
  const AppColors& p = c(cx);
  // Moved into a local so the field's callback can keep its own copy after o is gone.
  std::function<void()> submit = std::move(o.onSubmit);
  return ui::Box(
      {.padding = ui::Insets::symmetric(14, 12),
       .decoration = {.color = p.secondary.withOpacity(0.4), .radius = 14, .border = ui::Border::all(p.line, 1)}},
      ui::Keyed(ui::Key(o.key),
                ui::TextField({.controller = o.controller,
                               .hint = tr(o.hint),
                               .style = AppTypography::body(14, {.color = p.text}),
                               .hintStyle = AppTypography::body(14, {.color = p.mutedText}),
                               .minLines = o.minLines,
                               .maxLines = o.lines,
                               .autofocus = o.autofocus,
                               .action = o.lines == 1 ? o.action : ui::TextInputAction::newline,
                               .caretColor = p.ring,
                               .onSubmitted = [submit](const std::string&) {
                                 // onSubmit may be left empty, and calling an empty std::function
                                 // throws.
                                 if (submit) submit();
                               }})));
}

}  // namespace bl
