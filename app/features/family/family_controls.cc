/*
 * Builds the shared look of the family screens out of plain option structs. Each control returns a
 * builder that owns its options and reads the theme colours from the context when it is built, so
 * callers pass no colours. FamilyButton and Chip both go through pressable, which takes the
 * drawing from buttonFace and adds the tap, the key and the semantics. Icons and the text
 * controller come in as raw pointers, are not owned here, and must outlive the control that uses
 * them.
 */
#include "features/family/family_controls.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/back_title_bar.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/progress.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl::family {

namespace {

// Turns each SVG path text into one unfilled, stroked path element. The stroke is currentColor, so
// an icon carries no colour of its own and takes the one given where it is drawn. The share icon,
// with three texts, becomes three elements.
IconData strokes(std::initializer_list<const char*> paths) {
  IconData d;
  for (const char* p : paths)
    d.push_back({"path",
                 {{"d", p},
                  {"fill", "none"},
                  {"stroke", "currentColor"},
                  {"strokeWidth", "1.8"},
                  {"strokeLinecap", "round"},
                  {"strokeLinejoin", "round"}}});
  return d;
}

ui::Ref text(std::string s, ui::TextStyle style, ui::TextAlign align = ui::TextAlign::start) {
  return ui::Text(std::move(s), {.style = std::move(style), .align = align});
}

}  // namespace

namespace icons {
// These constants can be used from other sources because the header declares them extern; a const
// at namespace scope is otherwise private to its source. They are filled in at start-up, in no set
// order against globals elsewhere, so another global's initialiser must not read them.
const IconData people =
    strokes({"M16 21V19C16 16.8 14.2 15 12 15H6C3.8 15 2 16.8 2 19V21", "M9 11A4 4 0 1 0 9 3A4 4 0 0 0 9 11Z",
             "M22 21V19C22 17.1 20.7 15.6 19 15.1", "M16 3.1C17.7 3.6 19 5.2 19 7C19 8.8 17.7 10.4 16 10.9"});
const IconData share = strokes({"M12 3V15", "M7.5 7.5L12 3L16.5 7.5", "M5 12V20H19V12"});
const IconData copy = strokes({"M8.5 8.5H19.5V19.5H8.5Z", "M15.5 5.5V4.5H4.5V15.5H5.5"});
const IconData warning =
    strokes({"M10.3 4.1L2.6 17.6C1.8 19 2.8 20.6 4.3 20.6H19.7C21.2 20.6 22.2 19 21.4 17.6L13.7 4.1C12.9 2.8 11.1 2.8 "
             "10.3 4.1Z",
             "M12 9V13.5", "M12 17H12.01"});
}  // namespace icons

// Lays out a header row with the children stacked under it. The builder can run again, so it
// copies from its options and never moves out of them; moving would leave the next build with an
// empty card.
ui::Ref FamilyCard(CardOptions o) {
  return ui::Builder([o = std::move(o)](ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Refs head;
    if (o.icon) {
      // One tint serves both parts: full strength for the icon and 14% for the square behind it.
      const ui::Color tint = o.accent ? p.ring : p.mutedText;
      head.push_back(ui::Box({.width = 40,
                              .height = 40,
                              .decoration = {.color = tint.withOpacity(0.14), .radius = 12},
                              .alignment = ui::Alignment::center},
                             AppIcon(*o.icon, {.size = 20, .color = tint})));
      head.push_back(ui::Gap(12));
    }
    ui::Refs titles = {text(o.title, AppTypography::head(16, {.color = p.text, .weight = 700}))};
    // An empty subtitle counts as none, so it leaves no stray gap under the title.
    if (o.subtitle && !o.subtitle->empty()) {
      titles.push_back(ui::Gap(3));
      titles.push_back(text(*o.subtitle, AppTypography::body(12.5, {.color = p.mutedText})));
    }
    // The titles take the width that is left, which pushes the trailing widget to the right edge
    // and lets long titles wrap.
    head.push_back(ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(titles))));
    if (o.trailing) head.push_back(o.trailing);
    ui::Refs rows = {ui::Row(std::move(head))};
    // The gap goes before each child, so a card without children ends right under its header and
    // one with two children gets two gaps of 12.
    for (const ui::Ref& child : o.children) {
      rows.push_back(ui::Gap(12));
      rows.push_back(child);
    }
    return ui::Box({.padding = ui::Insets::all(16),
                    .decoration = {.color = p.card, .radius = 16, .border = ui::Border::all(p.line, 1)}},
                   ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                              std::move(rows)));
  });
}

namespace {

// Draws a button without making it tappable. The kind picks three colours: filled inverts the
// theme (background ink on a text-coloured fill), danger has red-role ink and a half-strength
// border, and plain has text ink with a line border.
ui::Ref buttonFace(ui::Context& cx, const ButtonOptions& o, double height, double fontSize) {
  const AppColors& p = c(cx);
  const bool filled = o.kind == ButtonKind::filled;
  const ui::Color ink = filled ? p.background : o.kind == ButtonKind::danger ? p.danger : p.text;
  ui::Refs parts;
  // The spinner takes the place of both icon and label, in the same ink. The label is still given
  // to Tactile as the semantic label, so a busy button keeps its name.
  if (o.busy) {
    parts.push_back(ui::CircularProgress({.size = 15, .color = ink, .strokeWidth = 2}));
  } else {
    if (o.icon) {
      parts.push_back(AppIcon(*o.icon, {.size = 15, .color = ink}));
      parts.push_back(ui::Gap(7));
    }
    // A label too long for the button shrinks to one line with an ellipsis instead of pushing past
    // the pill's edge.
    parts.push_back(ui::Flexible(ui::Text(o.label, {.style = AppTypography::body(fontSize, {.color = ink, .weight = 600}),
                                                    .maxLines = 1,
                                                    .overflow = ui::TextOverflow::ellipsis})));
  }
  const ui::Color fill = filled ? p.text : ui::Color::transparent;
  // A filled button's border repeats its fill, so it is not seen but keeps the same one-unit edge
  // as the other kinds.
  const ui::Color border = o.kind == ButtonKind::danger ? p.danger.withOpacity(0.5) : filled ? fill : p.line;
  ui::Ref face =
      ui::Box({.height = height,
               .padding = ui::Insets::symmetric(16, 0),
               .decoration = {.color = fill, .radius = 999, .border = ui::Border::all(border, 1)},
               .alignment = ui::Alignment::center},
              ui::Row({.mainAxis = ui::MainAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min}, std::move(parts)));
  // Only a button with no tap handler that is also not busy is dimmed. A busy one can't be pressed
  // either, but stays at full strength because its work is under way.
  return o.onTap || o.busy ? face : ui::Opacity(0.45, face);
}

ui::Ref pressable(ButtonOptions o, double height, double fontSize) {
  return ui::Builder([o = std::move(o), height, fontSize](ui::Context& cx) {
    ui::Ref face = buttonFace(cx, o, height, fontSize);
    // Dropping the handler while busy stops a second press from starting the same work again. The
    // enabled flag below is taken from this value, so what is announced matches what a press does.
    std::function<void()> tap = o.busy ? nullptr : o.onTap;
    ui::Ref button =
        ui::Semantics({.flags = {.enabled = bool(tap)}},
                      Tactile({.onTap = tap, .scale = 0.96, .semanticLabel = o.label}, face, ui::Key(o.key)));
    // A full-width button is returned bare and takes the width its parent gives. Otherwise it
    // shrinks to its content and sits at the left, even in a column that stretches its children.
    return o.fullWidth ? button : ui::Align({.alignment = ui::Alignment::centerLeft}, ui::IntrinsicWidth(button));
  });
}

}  // namespace

ui::Ref FamilyButton(ButtonOptions o) { return pressable(std::move(o), 42, 13.5); }

// Whatever fullWidth the caller set is overwritten. Here true only makes pressable skip its left
// alignment, and the IntrinsicWidth around it then fits the chip to its label.
ui::Ref Chip(ButtonOptions o) {
  o.fullWidth = true;  // sits in a wrap at its own width
  return ui::IntrinsicWidth(pressable(std::move(o), 32, 12));
}

// A bordered text field whose hint doubles as its semantic label, so it still has a name once
// typing hides the hint.
ui::Ref FamilyField(FieldOptions o) {
  return ui::Builder([o = std::move(o)](ui::Context& cx) {
    const AppColors& p = c(cx);
    // The field's callback gets its own copy of the handler and so does not refer back to the
    // options.
    auto submit = o.onSubmit;
    return ui::Box(
        {.padding = ui::Insets::symmetric(14, 12),
         .decoration = {.color = p.secondary.withOpacity(0.4), .radius = 12, .border = ui::Border::all(p.line, 1)}},
        ui::Semantics({.label = o.hint},
                      ui::Keyed(ui::Key(o.key), ui::TextField({.controller = o.controller,
                                                                .hint = o.hint,
                                                                .style = AppTypography::body(14, {.color = p.text}),
                                                                .hintStyle = AppTypography::body(14, {.color = p.mutedText}),
                                                                .action = ui::TextInputAction::done,
                                                                .caretColor = p.ring,
                                                                .onSubmitted = [submit](const std::string&) {
                                                                  // The submitted text is not passed on, so a handler
                                                                  // reads the controller. The check matters because
                                                                  // calling an empty std::function throws.
                                                                  if (submit) submit();
                                                                }}))));
  });
}

ui::Ref Note(std::string s, bool muted) {
  return ui::Builder([s = std::move(s), muted](ui::Context& cx) {
    return text(s, AppTypography::prose(muted ? c(cx).mutedText : c(cx).text, 13));
  });
}

ui::Ref ErrorLine(std::string s, bool centred) {
  return ui::Builder([s = std::move(s), centred](ui::Context& cx) {
    return text(s, AppTypography::body(13, {.color = c(cx).danger}),
                centred ? ui::TextAlign::center : ui::TextAlign::start);
  });
}

// The icon stays level with the first line when the text wraps, since the row aligns to the top
// and the text takes the remaining width.
ui::Ref ProblemBox(std::string s) {
  return ui::Builder([s = std::move(s)](ui::Context& cx) {
    const AppColors& p = c(cx);
    return ui::Box({.padding = ui::Insets::all(14),
                    .decoration = {.radius = 14, .border = ui::Border::all(p.line, 1)}},
                   ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
                           {AppIcon(AppIcons::info, {.size = 18, .color = p.mutedText}), ui::Gap(10),
                            ui::Expanded(text(s, AppTypography::prose(p.text, 13.5)))}));
  });
}

ui::Ref Spinner() {
  return ui::Builder([](ui::Context& cx) {
    return ui::Padding({.vertical = 12}, ui::Center(ui::CircularProgress({.size = 20, .color = c(cx).ring})));
  });
}

// The body gets the height left under the bar. On a wide window it stays a centred column of at
// most maxWidth, while the background still covers the whole page.
ui::Ref FamilyPage(std::string title, double maxWidth, ui::Ref body) {
  return ui::Builder([title = std::move(title), maxWidth, body](ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Ref bar = BackTitleBar(title);
    return ui::ColoredBox(
        p.background,
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                   {bar, ui::Expanded(ui::Align({.alignment = ui::Alignment::topCenter},
                                                ui::ConstrainedBox({.maxWidth = maxWidth}, body)))}));
  });
}

}  // namespace bl::family
