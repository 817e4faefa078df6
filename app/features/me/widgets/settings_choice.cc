/*
 * Draws a pill with the current choice and opens a menu anchored to it when tapped. The view only
 * displays the value it is given: a pick goes to onChanged, and the label changes once the owner
 * rebuilds with a new value. The row form adds a label and an optional divider around the same
 * pill and sets its greatest width from the space it gets.
 */
#include "features/me/widgets/settings_choice.h"

#include <memory>
#include <utility>

#include "base/async/alive.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

// A value that is not among the options is shown as it is: with options "a" and "b", the value "c"
// gives the label "c".
std::string labelOf(const SettingsChoiceOptions& o) {
  for (const MenuItem& item : o.options)
    if (item.first == o.value) return item.second;
  return o.value;
}

class ChoiceView : public ui::StatefulView {
 public:
  ChoiceView(SettingsChoiceOptions o, ui::Key key) : StatefulView(std::move(key)), o(std::move(o)) {}
  const SettingsChoiceOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class ChoiceState : public ui::State<ChoiceView> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    const SettingsChoiceOptions& o = view().o;
    ui::Ref pill = ui::Box(
        {.height = 34,
         .padding = ui::Insets::symmetric(12, 0),
         .decoration = {.color = c.background, .radius = 999, .border = ui::Border::all(c.line, 1)}},
        ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                {ui::Flexible(ui::Text(labelOf(o), {.style = AppTypography::body(12.5, {.color = c.text}),
                                                    .maxLines = 1,
                                                    .overflow = ui::TextOverflow::ellipsis})),
                 ui::Gap(6), AppIcon(AppIcons::chevronDown, {.size = 14, .stroke = 1.8, .color = c.mutedText})}));
    // The limit works together with the Flexible text inside: a long label is cut with an ellipsis
    // and the chevron keeps its place.
    if (o.maxWidth) pill = ui::ConstrainedBox({.maxWidth = *o.maxWidth}, pill);
    std::function<void()> tap;
    // While busy the callback is empty, so no menu can open.
    if (!o.busy) tap = [this] { base::spawn(open()); };
    // The key wraps the whole pill so that open can look up its rectangle on screen.
    return ui::Keyed(_anchor, Tactile({.onTap = tap, .scale = 0.97, .semanticLabel = o.semanticLabel}, pill));
  }

 private:
  // Without a rectangle there is nowhere to anchor the menu, so the tap does nothing.
  base::Task<> open() {
    const auto rect = _anchor.rect();
    if (!rect) co_return;
    auto alive = _alive.guard();
    auto menu = showLiquidMenu(context(), *rect, view().o.options, view().o.value);
    const std::optional<std::string> picked = co_await menu;
    // The pill may have been removed while the menu was open, so the guard comes before mounted
    // and view are used.
    if (!alive || !mounted() || !picked) co_return;
    // The view is read again after the wait, so a callback replaced by a rebuild in the meantime
    // is the one called.
    if (view().o.onChanged) view().o.onChanged(*picked);
  }

  ui::GlobalKey _anchor;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> ChoiceView::createState() const { return std::make_unique<ChoiceState>(); }

}  // namespace

ui::Ref SettingsChoice(SettingsChoiceOptions o, ui::Key key) { return ui::make<ChoiceView>(std::move(o), std::move(key)); }

ui::Ref SettingsRowDivider(ui::Context& cx) {
  return ui::Box({.height = 1, .decoration = {.color = AppColors::of(cx).line.withOpacity(0.6)}});
}

// The key goes to the pill and not to the row, so a lookup by key finds the part that can be
// tapped.
ui::Ref SettingsChoiceRow(SettingsChoiceRowOptions o, ui::Key key) {
  return ui::LayoutBuilder([o = std::move(o), key](ui::Context& cx, ui::Constraints box) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs rows;
    if (o.divider) rows.push_back(SettingsRowDivider(cx));
    // The pill may be 260 wide from a row width of 560 upwards and 190 below that, so at 559 it is
    // already the narrower one.
    rows.push_back(ui::Box(
        {.height = 52, .alignment = ui::Alignment::centerLeft},
        ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                {ui::Expanded(ui::Text(o.label, {.style = AppTypography::prose(c.text, 14, {.weight = 500})})),
                 ui::Gap(12),
                 SettingsChoice({.value = o.value,
                                 .options = o.options,
                                 .onChanged = o.onChanged,
                                 .busy = o.busy,
                                 .maxWidth = box.maxWidth >= 560 ? 260.0 : 190.0,
                                 .semanticLabel = o.label},
                                key)})));
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                      std::move(rows));
  });
}

}  // namespace bl
