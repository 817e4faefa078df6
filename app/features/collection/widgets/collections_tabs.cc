/*
 * Builds the head of the collections page (mode tabs, a search field that opens on demand, a
 * caption), a pill that opens a menu of choices, and a dashed frame for empty states. The mode and
 * the selected option belong to the owner: taps report through callbacks, and the new look comes
 * with the owner's next build. The search text lives here in a text controller; its changes
 * rebuild the view at once but reach the owner only after a pause. The pill's menu runs as a
 * coroutine that may outlast the pill, so it checks for that before touching state again.
 */
#include "features/collection/widgets/collections_tabs.h"

#include <cmath>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/collection/widgets/collection_icons.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {
namespace {

// Shared by the tabs, the search button and the field's border, so the last two change colour in
// step when text appears.
constexpr std::int64_t kFadeMs = 160;

}  // namespace

// ---- CollectionsTabs

std::unique_ptr<ui::StateBase> CollectionsTabs::createState() const { return std::make_unique<CollectionsTabsState>(); }

// The controller must exist before the first build, which reads its text, and before the
// subscriptions that listen to it.
void CollectionsTabsState::initState() {
  _controller = std::make_unique<ui::TextEditingController>();
  // Every change the controller reports (text, selection, composition) restarts the pause.
  _text = _controller->textChanges().listen([this] { onTyped(); });
  _selection = _controller->selectionChanges().listen([this] { onTyped(); });
  _composing = _controller->compositionChanges().listen([this] { onTyped(); });
}

// The timer's callback reads the controller, so the timer is stopped first; the subscriptions are
// then dropped while the controller they listen to still exists.
void CollectionsTabsState::dispose() {
  _debounce.cancel();
  _text = {};
  _selection = {};
  _composing = {};
  _controller.reset();
}

// The empty setState is there for the rebuild alone: build reads the controller's text directly to
// choose border colours and to show the clear button. The timer reads the text when it fires, not
// when it is set, so "ab" followed by "c" within the pause reports "abc" once.
void CollectionsTabsState::onTyped() {
  if (!mounted()) return;
  setState([] {});
  _debounce.cancel();
  _debounce = base::Timer::once(CollectionsTabs::kDebounceMs, [this] {
    if (mounted() && view().o.onQuery) view().o.onQuery(trimText(_controller->text()));
  });
}

// Tells the owner of the empty query at once instead of after the pause that typing goes through.
void CollectionsTabsState::clear() {
  _debounce.cancel();
  _controller->setText("");
  if (view().o.onQuery) view().o.onQuery("");
}

// A tap on the tab already selected is reported too, so onMode must cope with the mode it already
// has. The highlight follows the owner's mode, not the tap.
ui::Ref CollectionsTabsState::modeTabs(ui::Context& cx) {
  const AppColors& p = c(cx);
  ui::Refs tabs;
  for (CollectionsMode m : {CollectionsMode::lists, CollectionsMode::franchises}) {
    const bool on = m == view().o.mode;
    const std::string label = tr(m == CollectionsMode::lists ? "Lists" : "Franchises");
    ui::Ref face = ui::AnimatedContainer(
        {.padding = ui::Insets::symmetric(16, 8),
         .decoration = {.color = on ? p.ring : ui::Color::transparent, .radius = 999}},
        {.durationMs = kFadeMs},
        ui::Text(label, {.style = AppTypography::body(13, {.color = on ? p.background : p.mutedText, .weight = 600}),
                         .maxLines = 1}));
    tabs.push_back(Tactile({.onTap =
                                [this, m] {
                                  if (view().o.onMode) view().o.onMode(m);
                                },
                            .scale = 0.955,
                            .semanticLabel = label,
                            .semanticRole = ui::SemanticsRole::tab,
                            .selected = on},
                           face, ui::Key(m == CollectionsMode::lists ? "mode-lists" : "mode-franchises")));
  }
  return ui::Box({.padding = ui::Insets::all(3),
                  .decoration = {.color = p.card, .radius = 999, .border = ui::Border::all(p.line, 1)}},
                 ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(tabs)));
}

ui::Ref CollectionsTabsState::searchToggle(ui::Context& cx) {
  const AppColors& p = c(cx);
  // Tests the raw text, while the owner gets it trimmed: a lone space already lights the ring
  // colour.
  const bool typed = !_controller->text().empty();
  ui::Ref face = ui::AnimatedContainer(
      {.width = 38,
       .height = 38,
       .decoration = {.color = p.card,
                      .shape = ui::Shape::circle,
                      .border = ui::Border::all(typed ? p.ring : p.line, 1)}},
      {.durationMs = kFadeMs},
      ui::Center(AppIcon(CollectionIcons::magnifier, {.size = 17, .color = typed ? p.ring : p.mutedText})));
  return Tactile({.onTap = [this] { setState([&] { _searchOpen = !_searchOpen; }); },
                  .scale = 0.9,
                  .semanticLabel = tr("Search"),
                  .semanticRole = ui::SemanticsRole::toggleButton,
                  .toggled = _searchOpen},
                 face, ui::Key("search-toggle"));
}

// The field borrows the controller by plain pointer, so this state has to keep it alive for as
// long as the field is shown. The text therefore does not depend on the field's own lifetime.
ui::Ref CollectionsTabsState::searchField(ui::Context& cx) {
  const AppColors& p = c(cx);
  const bool typed = !_controller->text().empty();
  const std::string hint =
      tr(view().o.mode == CollectionsMode::lists ? "Search lists or creators" : "Search franchises");
  ui::Refs row = {AppIcon(CollectionIcons::magnifier, {.size = 16, .color = p.mutedText}), ui::Gap(8),
                  ui::Expanded(ui::Keyed(ui::Key("search-field"),
                                         ui::TextField({.controller = _controller.get(),
                                                        .hint = hint,
                                                        .style = AppTypography::body(14, {.color = p.text}),
                                                        .hintStyle = AppTypography::body(14, {.color = p.mutedText}),
                                                        .autofocus = true,
                                                        .action = ui::TextInputAction::search,
                                                        .caretColor = p.ring})))};
  if (typed)
    row.push_back(Tactile({.onTap = [this] { clear(); }, .scale = 0.85, .semanticLabel = tr("Clear search")},
                          AppIcon(AppIcons::close, {.size = 16, .color = p.mutedText}), ui::Key("search-clear")));
  return ui::Padding(
      {.top = 12},
      ui::AnimatedContainer(
          {.padding = ui::Insets::symmetric(14, 10),
           .decoration = {.color = p.card, .radius = 14, .border = ui::Border::all(typed ? p.ring : p.line, 1)}},
          {.durationMs = kFadeMs}, ui::Row(std::move(row))));
}

ui::Ref CollectionsTabsState::build(ui::Context& cx) {
  const AppColors& p = c(cx);
  ui::Refs col = {ui::Row({modeTabs(cx), ui::Spacer(), searchToggle(cx)})};
  // Text keeps the field on screen even with the toggle off, so a search in force stays visible.
  // With "abc" typed, closing the toggle leaves the field there; clearing the text then removes
  // it.
  if (_searchOpen || !_controller->text().empty()) col.push_back(searchField(cx));
  if (view().o.controls) col.push_back(ui::Padding({.top = 12}, view().o.controls));
  col.push_back(ui::Padding(
      {.top = 10},
      ui::Text(view().o.caption, {.style = AppTypography::body(12, {.color = p.mutedText}), .maxLines = 1})));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(col));
}

// ---- LiquidSelectPill

std::string LiquidSelectPill::label() const {
  // The first option whose value matches gives the label. A selected value that is not among the
  // options falls back to the first option's label, and an empty list gives an empty string.
  for (const MenuItem& item : o.options)
    if (item.first == o.selected) return item.second;
  return o.options.empty() ? std::string() : o.options.front().second;
}

std::unique_ptr<ui::StateBase> LiquidSelectPill::createState() const {
  return std::make_unique<LiquidSelectPillState>();
}

// Opens the menu at the pill's place on screen and waits for the choice. Without a rectangle for
// the anchor there is nowhere to put the menu, so nothing happens.
base::Task<> LiquidSelectPillState::openMenu() {
  auto rect = _anchor.rect();
  if (!rect) co_return;
  // Taken before the wait, since this state may be destroyed while the menu is open. Afterwards
  // alive has to be tested before mounted(), which is itself a call on this object.
  auto alive = _alive.guard();
  setState([&] { _open = true; });
  auto menu = showLiquidMenu(context(), *rect, view().o.options, view().o.selected);
  std::optional<std::string> picked = co_await menu;
  if (!alive || !mounted()) co_return;
  // The arrow turns back whether or not something was picked, and does so before the owner's
  // callback runs. view() is read afresh here, so a callback replaced during the wait is the one
  // called.
  setState([&] { _open = false; });
  // The chosen value is told also when it is the one already selected.
  if (picked && view().o.onChanged) view().o.onChanged(*picked);
}

ui::Ref LiquidSelectPillState::build(ui::Context& cx) {
  const AppColors& p = c(cx);
  const std::string label = view().label();
  ui::Ref pill = ui::Box(
      {.padding = ui::Insets::symmetric(view().o.spacing, 8),
       .decoration = {.color = p.card, .radius = 999, .border = ui::Border::all(p.line, 1)}},
      ui::Row({.mainAxisSize = ui::MainAxisSize::min},
              {ui::Text(label, {.style = AppTypography::body(13, {.color = p.text, .weight = 500}), .maxLines = 1}),
               ui::Gap(6),
               ui::AnimatedRotation(_open ? 0.5 : 0.0, {.durationMs = 200},
                                    AppIcon(AppIcons::chevronDown, {.size = 14, .color = p.mutedText}))}));
  // Speaks the purpose along with the choice: a semanticLabel of "Sort" and a label of "Newest"
  // give "Sort: Newest".
  std::string spoken = view().o.semanticLabel.empty() ? label : view().o.semanticLabel + ": " + label;
  // The tap handler cannot wait, so the coroutine is spawned. The anchor key sits on the pill
  // itself, and it is the pill's rectangle that openMenu reads.
  return Tactile({.onTap = [this] { base::spawn(openMenu()); }, .scale = 0.955, .semanticLabel = spoken},
                 ui::Keyed(_anchor, pill));
}

// ---- DashedBorder

void DashedBorder::paint(ui::Canvas& canvas, ui::Size size) const {
  // A stroke is centred on its path, so the path is drawn in by half a unit to keep a line of
  // width 1 within the bounds: a size of 100 by 40 gives a path from 0.5, 0.5 to 99.5, 39.5.
  const ui::Rect r = ui::Rect::fromLTRB(0.5, 0.5, size.width - 0.5, size.height - 0.5);
  canvas.drawRRect(r, ui::Radius(radius),
                   {.color = color, .style = ui::PaintStyle::stroke, .strokeWidth = kWidth, .dashes = {kDash, kGap}});
}

// A painter of another type fails the cast and forces a repaint. Any further field that paint
// comes to use must be compared here as well, or a change to it may not show.
bool DashedBorder::shouldRepaint(const ui::Painter& old) const {
  const auto* o = dynamic_cast<const DashedBorder*>(&old);
  return !o || o->color != color || o->radius != radius;
}

// The frame is painted over the box, and both use radius 16; the two must change together for the
// dashes to follow the fill's corners.
ui::Ref CollectionsEmptyState(ui::Ref child) {
  return ui::Builder([child](ui::Context& cx) {
    const AppColors& p = c(cx);
    return ui::CustomPaint({.foregroundPainter = std::make_shared<DashedBorder>(p.line, 16)},
                           ui::Box({.width = ui::kInfinity,
                                    .padding = ui::Insets::symmetric(20, 36),
                                    .decoration = {.color = p.secondary.withOpacity(0.25), .radius = 16}},
                                   ui::Center(child)));
  });
}

}  // namespace bl
