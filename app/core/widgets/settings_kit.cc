/*
 * Builds the parts that settings screens are made of: cards, buttons, switches, notes, text fields
 * and a confirmation dialog. Most are functions that wrap their options in a Builder, so colours
 * and layout are looked up from the context at build time. The text field is the exception with
 * state of its own, since its border follows the focus. Switches and buttons report taps to the
 * caller and wait to be rebuilt with new options. confirmDestructive suspends until its dialog is
 * popped with a bool.
 */
#include "core/widgets/settings_kit.h"

#include <any>
#include <memory>
#include <utility>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/desktop_layout.h"
#include "core/widgets/sheet_form.h"
#include "core/widgets/tactile.h"
#include "ui/animation/curves.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/progress.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// Reads the title without a check, so it must be called with one set, as SettingsCard does.
ui::Ref cardHeading(ui::Context& cx, const SettingsCardOptions& o) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs row;
  // When both are given, the leading view wins over the icon; either one is centred in the same
  // circle of 40.
  if (o.leading || o.icon) {
    ui::Ref inner = o.leading ? o.leading : AppIcon(*o.icon, {.size = 20, .color = o.iconColor.value_or(c.mutedText)});
    row.push_back(ui::Box({.width = 40,
                           .height = 40,
                           .decoration = {.color = c.background, .shape = ui::Shape::circle,
                                          .border = ui::Border::all(c.line, 1)},
                           .alignment = ui::Alignment::center},
                          inner));
    row.push_back(ui::Gap(12));
  }
  ui::Refs texts{ui::Text(*o.title, {.style = AppTypography::head(16, {.color = c.text})})};
  if (o.subtitle) {
    texts.push_back(ui::Gap(3));
    // Without a line limit the subtitle may wrap freely, so the ellipsis applies just when a limit
    // is set.
    texts.push_back(ui::Text(*o.subtitle, {.style = AppTypography::body(13.5, {.color = c.mutedText}),
                                           .maxLines = o.subtitleMaxLines,
                                           .overflow = o.subtitleMaxLines ? ui::TextOverflow::ellipsis
                                                                          : ui::TextOverflow::clip}));
  }
  // The texts take the width left over, which makes long ones wrap and pushes the trailing view to
  // the far edge.
  row.push_back(ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(texts))));
  if (o.trailing) {
    row.push_back(ui::Gap(12));
    row.push_back(o.trailing);
  }
  ui::Ref heading = ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, std::move(row));
  // The tap area is the heading and not the whole card, so controls in the card's child keep their
  // own taps.
  if (o.onTap) heading = Tactile({.onTap = o.onTap, .scale = 0.995, .semanticLabel = *o.title}, heading);
  return heading;
}

// The caller's foreground counts for the filled kind alone; the others keep their theme colours
// whatever it says.
ui::Color buttonInk(const AppColors& c, const SettingsButtonOptions& o) {
  switch (o.kind) {
    case SettingsButtonKind::filled: return o.foreground.value_or(c.background);
    case SettingsButtonKind::danger: return c.danger;
    default: return c.text;
  }
}

// Draws the pill without any tap handling; SettingsButton adds that around it.
ui::Ref buttonFace(ui::Context& cx, const SettingsButtonOptions& o, bool compact) {
  const AppColors& c = AppColors::of(cx);
  const ui::Color ink = buttonInk(c, o);
  ui::Ref content;
  // The spinner replaces both icon and label, so a busy face holds no text and SettingsButton must
  // supply the name for readers.
  if (o.busy) {
    content = ui::CircularProgress({.size = 16, .color = ink, .strokeWidth = 2});
  } else {
    ui::Refs parts;
    if (o.icon) {
      parts.push_back(AppIcon(*o.icon, {.size = 16, .color = ink}));
      parts.push_back(ui::Gap(8));
    }
    // Flexible lets the label shrink to an ellipsis in a narrow pill while the icon keeps its
    // size.
    parts.push_back(ui::Flexible(ui::Text(o.label, {.style = AppTypography::head(14, {.color = ink}),
                                                    .maxLines = 1,
                                                    .softWrap = false,
                                                    .overflow = ui::TextOverflow::ellipsis})));
    content = ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(parts));
  }
  ui::Decoration d{.radius = 999};
  // Only the filled kind sets a background; the others are outlines. Its border repeats the fill
  // colour, so each kind has a border 1 wide.
  switch (o.kind) {
    case SettingsButtonKind::filled: {
      const ui::Color fill = o.fill.value_or(c.ring);
      d.color = fill;
      d.border = ui::Border::all(fill, 1);
      break;
    }
    case SettingsButtonKind::danger: d.border = ui::Border::all(c.danger.withOpacity(0.45), 1); break;
    default: d.border = ui::Border::all(c.line, 1);
  }
  // The compact form returns before expand is looked at, so that option has no effect there.
  if (compact) {
    // Hugs the content: only the height is the pill's own.
    return ui::Box({.height = 40, .padding = {18, 0, 18, 0}, .decoration = d},
                   ui::Align({.alignment = ui::Alignment::center, .widthFactor = 1}, content));
  }
  ui::BoxOptions box{.height = 40, .padding = {18, 0, 18, 0}, .decoration = d, .alignment = ui::Alignment::center};
  // Infinity asks for all the width the parent allows.
  if (o.expand) box.width = ui::kInfinity;
  return ui::Box(box, content);
}

// The padding of 4 leaves 40 by 20 inside the 48 by 28 track, so the knob of 20 fits the height
// exactly and travels 20 sideways.
class SwitchFace : public ui::StatelessView {
 public:
  explicit SwitchFace(bool on) : on(on) {}
  const bool on;
  ui::Ref build(ui::Context& cx) const override {
    const AppColors& c = AppColors::of(cx);
    // Shared by the track and the knob, so the colour and the position change in step.
    const ui::AnimatedOptions glide{.durationMs = 160, .curve = ui::Curves::easeOut};
    return ui::AnimatedContainer(
        {.width = 48, .height = 28, .padding = ui::Insets::all(4),
         .decoration = {.color = on ? c.ring : c.muted, .radius = 14}},
        glide,
        ui::AnimatedAlign(on ? ui::Alignment::centerRight : ui::Alignment::centerLeft, glide,
                          ui::Box({.width = 20, .height = 20,
                                   .decoration = {.color = c.background, .shape = ui::Shape::circle}})));
  }
};

class FieldView : public ui::StatefulView {
 public:
  FieldView(SettingsFieldOptions o, ui::Key key) : StatefulView(std::move(key)), options(std::move(o)) {}
  const SettingsFieldOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Holds the focus node, which must outlive single builds. The text is not kept here but in the
// controller from the options.
class FieldState : public ui::State<FieldView> {
 public:
  void initState() override {
    // The border colour is read from the node during build, so a focus change has to trigger a
    // rebuild to show.
    _sub = _node.focusChanges().listen([this] { setState(); });
  }
  // The listener captures this, so the subscription is dropped when the state is disposed of.
  void dispose() override { _sub = {}; }
  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    const SettingsFieldOptions& o = view().options;
    return ui::Box(
        {.height = 44, .padding = {16, 0, 16, 0},
         .decoration = {.radius = 999, .border = ui::Border::all(_node.hasFocus() ? c.ring : c.line, 1)},
         .alignment = ui::Alignment::centerLeft},
        ui::TextField({.controller = o.controller,
                       .focusNode = &_node,
                       .hint = o.hint,
                       .style = AppTypography::body(14, {.color = c.text}),
                       .hintStyle = AppTypography::body(14, {.color = c.mutedText}),
                       .autofocus = o.autofocus,
                       .caretColor = c.ring,
                       .selectionColor = c.ring.withOpacity(0.35),
                       .onSubmitted = o.onSubmitted}));
  }

 private:
  // Declared before the subscription: members are destroyed in reverse order, so the node goes
  // last.
  ui::FocusNode _node;
  base::Subscription _sub;
};

std::unique_ptr<ui::StateBase> FieldView::createState() const { return std::make_unique<FieldState>(); }

// The answer becomes the route's result, which confirmDestructive reads back; it must stay a plain
// bool for that cast to match.
ui::Ref textAction(ui::Context& cx, const std::string& label, ui::Color ink, bool answer, const char* key) {
  return Tactile({.onTap = [&cx, answer] { ui::Navigator::of(cx).pop(answer); }, .scale = 0.97},
                 ui::Box({.height = 40, .padding = {14, 0, 14, 0}, .alignment = ui::Alignment::center},
                         ui::Text(label, {.style = AppTypography::head(14, {.color = ink})})),
                 ui::Key(key));
}

// Only "Cancel" is translated here; the title, message and confirm label are shown as passed in,
// so callers must translate them.
ui::Ref destructiveDialog(ui::Context& cx, const std::string& title, const std::string& message,
                          const std::string& confirm) {
  const AppColors& c = AppColors::of(cx);
  return ui::Center(ui::Box(
      {.width = 420,
       .padding = {24, 22, 16, 12},
       .decoration = {.color = c.sheet, .radius = 20, .border = ui::Border::all(c.line, 1)}},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                 {ui::Text(title, {.style = AppTypography::head(18, {.color = c.text})}), ui::Gap(10),
                  ui::Text(message, {.style = AppTypography::prose(c.mutedText, 14.5)}), ui::Gap(14),
                  ui::Row({.mainAxis = ui::MainAxisAlignment::end, .spacing = 4},
                          {textAction(cx, tr("Cancel"), c.mutedText, false, "confirm-cancel"),
                           textAction(cx, confirm, c.danger, true, "confirm-destructive")})})));
}

}  // namespace

// The options move into the closure and are const there, so the builder can run again with the
// same values.
ui::Ref SettingsCard(SettingsCardOptions o, ui::Key key) {
  return ui::Keyed(std::move(key), ui::Builder([o = std::move(o)](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs parts;
    // A card without a title drops the whole heading, and with it any icon, subtitle, trailing
    // view and onTap.
    if (o.title) parts.push_back(cardHeading(cx, o));
    if (o.child) {
      // The gap separates heading and child, so a card with no heading starts directly with its
      // child.
      if (!parts.empty()) parts.push_back(ui::Gap(14));
      parts.push_back(o.child);
    }
    return ui::Box({.padding = ui::Insets::all(18),
                    .decoration = {.color = c.card, .radius = 18, .border = ui::Border::all(c.line, 1)}},
                   ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                              std::move(parts)));
  }));
}

// Compact applies on the desktop layout, but a dialog sheet there gets the full form unless the
// button is among compact sheet actions. A desktop page gives true, a desktop sheet's body false,
// and any other layout false.
bool settingsButtonCompact(ui::Context& cx) {
  if (!desktopLayoutOf(cx)) return false;
  return !inDialogSheet(cx) || inCompactSheetActions(cx);
}

ui::Ref SettingsButton(SettingsButtonOptions o, ui::Key key) {
  // The key goes on the pill itself, so finders and focus land on it rather than on its line.
  return ui::Builder([o = std::move(o), key = std::move(key)](ui::Context& cx) {
    // A busy button counts as disabled even with a callback, which blocks a second tap while the
    // work runs.
    const bool enabled = o.onTap && !o.busy;
    ui::Ref face = buttonFace(cx, o, settingsButtonCompact(cx));
    ui::Ref button =
        Tactile({.onTap = enabled ? o.onTap : nullptr, .scale = 0.97, .semanticLabel = o.label}, face, key);
    // Tells readers that the button is there but unavailable. This covers the busy case too, so
    // the spinner is drawn at 0.55.
    if (!enabled)
      button = ui::Semantics({.label = o.label, .role = ui::SemanticsRole::button, .flags = {.enabled = false}},
                             ui::Opacity(0.55, button));
    // A stretching parent, such as the card's column, would widen the pill; the Align takes that
    // width instead and leaves the pill hugging its content at the left.
    const bool compact = settingsButtonCompact(cx);
    return compact ? ui::Align({.alignment = ui::Alignment::centerLeft}, button) : button;
  });
}

// The switch keeps no value of its own: a tap reports the opposite of the value given, and the
// knob moves once the caller rebuilds with the new one.
ui::Ref SettingsSwitch(SettingsSwitchOptions o, ui::Key key) {
  const bool enabled = static_cast<bool>(o.onChanged);
  std::function<void()> tap;
  // The value is captured at build time, so two taps before a rebuild report the same result: from
  // false, both pass true.
  if (enabled) tap = [f = o.onChanged, v = o.value] { f(!v); };
  ui::Ref face = Tactile({.onTap = tap,
                          .scale = 0.94,
                          .semanticLabel = o.semanticLabel,
                          .semanticRole = ui::SemanticsRole::toggleButton,
                          .toggled = o.value},
                         ui::make<SwitchFace>(o.value));
  if (!enabled) face = ui::Opacity(0.5, face);
  return ui::Keyed(std::move(key), face);
}

ui::Ref SettingsNote(std::string text) {
  return ui::Builder([text = std::move(text)](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    return ui::Box({.width = ui::kInfinity,
                    .padding = {14, 12, 14, 12},
                    .decoration = {.color = c.background, .radius = 12, .border = ui::Border::all(c.line, 1)}},
                   ui::Text(text, {.style = AppTypography::body(12.5, {.color = c.mutedText})}));
  });
}

ui::Ref SettingsField(SettingsFieldOptions o, ui::Key key) { return ui::make<FieldView>(std::move(o), std::move(key)); }

// Gives true for the confirm button alone. The strings are taken by value, so they last across the
// suspension.
base::Task<bool> confirmDestructive(ui::Context& cx, std::string title, std::string message, std::string confirmLabel) {
  // The title is copied and not moved, as the builder below needs it as well.
  ui::ModalRouteOptions o{.settings = {.title = title},
                          .builder = [title, message, confirmLabel](ui::Context& cx) {
                            return destructiveDialog(cx, title, message, confirmLabel);
                          }};
  auto route = ui::dialogRoute(std::move(o));
  // Pushed on the root navigator, so the dialog is not confined to a nested one around the caller.
  auto shown = ui::Navigator::rootOf(cx).push(std::move(route));
  const std::any picked = co_await shown;
  // Null when the dialog closed without a bool, so a dismissal counts as a refusal.
  const bool* yes = std::any_cast<bool>(&picked);
  co_return yes && *yes;
}

}  // namespace bl
