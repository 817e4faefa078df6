#include "features/me/widgets/settings_panes.h"

#include <memory>
#include <string>
#include <utility>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/me/widgets/settings_icons.h"
#include "ui/animation/implicit.h"
#include "ui/built_in_turns.h"
#include "ui/decoration.h"
#include "ui/focus/focus.h"
#include "ui/focus/shortcuts.h"
#include "ui/idle_work.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/semantics.h"
#include "ui/text.h"
#include "ui/warm_up.h"

namespace bl {

namespace {

struct StepIntent : ui::Intent {
  explicit StepIntent(int d) : delta(d) {}
  int delta;
};

struct CategoryRowOptions {
  SettingsCategory category;
  bool selected = false;
  bool focused = false;
  std::function<void()> onTap;
};

constexpr double kRowIconSize = 20;

double rowIconStroke(bool selected) { return selected ? 2.0 : 1.7; }
// The selected row's icon in the emphasis ink (the text's), as its label: highlight is a fill, and an icon
// in it all but vanished on the selected row.
ui::Color rowIconInk(const AppColors& c, bool selected) { return selected ? c.text : c.mutedText; }

// Every row's icon in both faces, a category a turn, so the frame of a first switch to a category
// parses no icon: its old row's face and its new one change.
base::Task<> warmUpRowIcons(AppColors c, double pixelRatio) {
  for (int i = 0; i < kSettingsCategoryCount; ++i) {
    auto turn = ui::IdleWork::turn();
    co_await turn;
    for (const bool selected : {false, true})
      ui::warmUpSvg(iconSvg(settingsCategoryIcon(static_cast<SettingsCategory>(i)), rowIconInk(c, selected),
                            rowIconStroke(selected)),
                    {kRowIconSize, kRowIconSize}, pixelRatio);
  }
}

class CategoryRow : public ui::StatefulView {
 public:
  CategoryRow(CategoryRowOptions o, ui::Key key) : StatefulView(std::move(key)), options(std::move(o)) {}
  const CategoryRowOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class CategoryRowState : public ui::State<CategoryRow> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    const CategoryRowOptions& o = view().options;
    const ui::Color fill = o.selected ? c.highlight.withOpacity(0.16)
                                      : _hovered ? c.text.withOpacity(0.06) : ui::Color::transparent;
    const std::string label = tr(settingsCategoryLabel(o.category));
    ui::Ref row = ui::AnimatedContainer(
        {.height = 38,
         .padding = {12, 0, 12, 0},
         .decoration = {.color = fill, .radius = 8},
         .alignment = ui::Alignment::centerLeft},
        {.durationMs = 120},
        ui::Row({AppIcon(settingsCategoryIcon(o.category), {.size = kRowIconSize,
                                                            .stroke = rowIconStroke(o.selected),
                                                            .color = rowIconInk(c, o.selected),
                                                            .wholePixels = true}),
                 ui::Gap(12),
                 ui::Expanded(ui::Text(
                     label, {.style = AppTypography::body(
                                 13.5, {.color = o.selected ? c.text : c.mutedText, .weight = o.selected ? 600 : 500}),
                             .maxLines = 1,
                             .softWrap = false,
                             .overflow = ui::TextOverflow::ellipsis}))}));
    if (o.focused)
      row = ui::Stack({row, ui::PositionedFill(ui::IgnorePointer(ui::Box(
                                {.decoration = {.radius = 8, .border = ui::Border::all(c.ring, 2)}})))});
    return Tactile({.onTap = o.onTap,
                    .scale = 0.985,
                    .focusable = false,
                    .paintRing = false,
                    .onHover = [this](bool on) { setState([&] { _hovered = on; }); },
                    .semanticLabel = label,
                    .selected = o.selected},
                   row);
  }

 private:
  bool _hovered = false;
};

std::unique_ptr<ui::StateBase> CategoryRow::createState() const { return std::make_unique<CategoryRowState>(); }

class CategoryList : public ui::StatefulView {
 public:
  CategoryList(SettingsCategory selected, std::function<void(SettingsCategory)> onSelect)
      : StatefulView(ui::Key("settings-categories")), selected(selected), onSelect(std::move(onSelect)) {}
  const SettingsCategory selected;
  const std::function<void(SettingsCategory)> onSelect;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class CategoryListState : public ui::State<CategoryList> {
 public:
  void didChangeDependencies() override {
    if (!std::exchange(_warmed, true))
      base::spawn(warmUpRowIcons(AppColors::of(context()), ui::MediaQuery::of(context()).devicePixelRatio));
    ui::FocusManager& m = ui::focusManagerOf(context());
    if (&m == _manager) return;
    _manager = &m;
    _highlight = m.highlightMode() == ui::FocusHighlightMode::keyboard;
    _sub = m.highlightChanges().listen([this] {
      const bool shown = _manager->highlightMode() == ui::FocusHighlightMode::keyboard;
      if (shown != _highlight) setState([&] { _highlight = shown; });
    });
    _focusSub = _node.focusChanges().listen([this] { setState(); });
  }
  void dispose() override {
    _sub = {};
    _focusSub = {};
  }
  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    const CategoryList& v = view();
    ui::Refs rows;
    for (int i = 0; i < kSettingsCategoryCount; ++i) {
      const auto cat = static_cast<SettingsCategory>(i);
      rows.push_back(ui::make<CategoryRow>(
          CategoryRowOptions{.category = cat,
                             .selected = cat == v.selected,
                             .focused = cat == v.selected && _highlight && _node.hasFocus(),
                             .onTap =
                                 [this, f = v.onSelect, cat] {
                                   // A click hands the keys to the list, so the arrows go on from there.
                                   _node.requestFocus();
                                   f(cat);
                                 }},
          ui::Key("settings-category-" + settingsCategoryLabel(cat))));
    }
    const auto held = [](std::string key) { return ui::Activator::of(std::move(key), ui::Modifiers{}, true); };
    ui::Ref box = ui::Box({.padding = ui::Insets::all(8),
                           .decoration = {.color = c.card, .radius = 20,
                                          .border = ui::Border::all(c.line.withOpacity(0.8), 1)}},
                          ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .spacing = 2}, std::move(rows)));
    return ui::Semantics(
        {.label = tr("Settings categories"), .container = true},
        ui::Shortcuts({{held("Up"), ui::intent<StepIntent>(-1)}, {held("Down"), ui::intent<StepIntent>(1)}},
                      ui::Actions({ui::action<StepIntent>([this](const StepIntent& i) { step(i.delta); })},
                                  ui::Focus({.node = &_node, .debugLabel = "settings categories"}, box))));
  }

 private:
  void step(int delta) {
    const SettingsCategory now = view().selected;
    const SettingsCategory next = settingsCategoryStep(now, delta);
    if (next != now) view().onSelect(next);
  }

  ui::FocusNode _node;
  ui::FocusManager* _manager = nullptr;
  bool _highlight = false;
  bool _warmed = false;
  base::Subscription _sub, _focusSub;
};

std::unique_ptr<ui::StateBase> CategoryList::createState() const { return std::make_unique<CategoryListState>(); }

}  // namespace

std::string settingsCategoryLabel(SettingsCategory c) {
  switch (c) {
    case SettingsCategory::account: return "Account";
    case SettingsCategory::appearance: return "Appearance";
    case SettingsCategory::playback: return "Playback";
    case SettingsCategory::downloads: return "Downloads";
    case SettingsCategory::privacy: return "Privacy";
    case SettingsCategory::library: return "Library";
    default: return "About";
  }
}

const IconData& settingsCategoryIcon(SettingsCategory c) {
  switch (c) {
    case SettingsCategory::account: return SettingsIcons::person;
    case SettingsCategory::appearance: return SettingsIcons::palette;
    case SettingsCategory::playback: return AppIcons::playCircle;
    case SettingsCategory::downloads: return SettingsIcons::downloadLine;
    case SettingsCategory::privacy: return SettingsIcons::shield;
    case SettingsCategory::library: return SettingsIcons::books;
    default: return AppIcons::info;
  }
}

SettingsCategory settingsCategoryStep(SettingsCategory c, int delta) {
  const int i = static_cast<int>(c) + delta;
  return i < 0 || i >= kSettingsCategoryCount ? c : static_cast<SettingsCategory>(i);
}

ui::Ref SettingsPaneColumn(ui::Refs children) {
  // The first card keeps a layer of its own: while its pane comes unseen, the layer is painted
  // between frames, so the frame that shows it only lays it down.
  if (!children.empty()) children.front() = ui::RepaintBoundary(std::move(children.front()));
  return ui::ConstrainedBox({.maxWidth = 720},
                            ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(children)));
}

ui::Ref SettingsPanes(SettingsPanesOptions o) {
  // Keyed inside the alignment: a switch replaces only the pane's column, so the frame repaints
  // its width rather than the whole row's. The coming pane keeps its element as it comes into sight.
  auto keyed = [](SettingsCategory c, int showing, bool offstage, ui::Ref column) {
    return ui::Keyed(ui::Key("settings-pane-" + settingsCategoryLabel(c) + "-" + std::to_string(showing)),
                     ui::Unseen(offstage, std::move(column)));
  };
  ui::Refs panes = {keyed(o.shown, o.showing, false, std::move(o.pane))};
  if (o.coming) panes.push_back(keyed(o.category, o.comingAs, true, std::move(o.coming)));
  ui::Ref pane = ui::Align({.alignment = ui::Alignment::topLeft}, ui::Stack({.clip = false}, std::move(panes)));
  return ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
                 {ui::Sized({.width = 220}, ui::make<CategoryList>(o.category, o.onSelect)), ui::Gap(28),
                  ui::Expanded(pane)});
}

}  // namespace bl
