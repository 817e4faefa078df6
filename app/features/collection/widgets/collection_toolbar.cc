/*
 * Draws the row of Filter and Sort buttons, the chips of the filters in force and the two panels
 * that open below. The filters belong to the caller: taps work out a new filter state and hand it
 * to onChanged, and the toolbar shows the change once it is built again with the new options. The
 * state here holds only what is open, the count of filter openings and a store of built views.
 * Views in that store are reused while a text describing their look stays the same, so each such
 * text has to name everything its view shows.
 */
#include "features/collection/widgets/collection_toolbar.h"

#include <utility>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/liquid_menu.h"
#include "core/widgets/tactile.h"
#include "ui/animation/implicit.h"
#include "ui/built_in_turns.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/focus/focus.h"
#include "ui/idle_work.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"
#include "ui/warm_up.h"

namespace bl {
namespace {

// Shared by chips, toolbar buttons and the order segments, so their colours change at the same
// pace when one tap alters several of them.
constexpr std::int64_t kFadeMs = 160;
namespace I = AppIcons::detail;

// A static inside the function is built at the first call, after the icon helpers it uses are
// ready, and the returned reference stays valid for the rest of the run.
const IconData& sliders() {
  static const IconData i = {I::path("M4 7H14"), I::path("M18 7H20"),  I::circle("16", "7", "2"),
                             I::path("M4 17H6"), I::path("M10 17H20"), I::circle("8", "17", "2")};
  return i;
}
const IconData& arrows() {
  static const IconData i = {I::path("M8 4V20"), I::path("M4 8L8 4L12 8"), I::path("M16 20V4"),
                             I::path("M12 16L16 20L20 16")};
  return i;
}
// "All" has no test of its own: it falls through to the four squares, as does any name not listed
// here.
const IconData& typeIcon(const std::string& type) {
  static const IconData all = {I::path("M4 4H10V10H4Z"), I::path("M14 4H20V10H14Z"), I::path("M4 14H10V20H4Z"),
                               I::path("M14 14H20V20H14Z")};
  static const IconData movie = {I::path("M4 6H20V18H4Z"), I::path("M8 6V18"), I::path("M16 6V18")};
  static const IconData show = {I::path("M3 7H21V18H3Z"), I::path("M8 3L12 7L16 3")};
  static const IconData anime = {I::path("M12 3L14.5 9H21L16 13L18 20L12 16L6 20L8 13L3 9H9.5Z")};
  static const IconData asian = {I::circle("12", "12", "8"), I::path("M12 4V20")};
  if (type == "Movie") return movie;
  if (type == "TV Show") return show;
  if (type == "Anime") return anime;
  if (type == "Asian") return asian;
  return all;
}

// This and chipStyle are functions so that the panels and the warm-up in didChangeDependencies ask
// for the very same styles. A size or weight changed only at the place of drawing would leave the
// warm-up preparing type that isn't shown.
ui::TextStyle sectionStyle(ui::Color ink) {
  return AppTypography::body(11, {.color = ink, .letterSpacing = 0.6, .weight = 600});
}
ui::TextStyle chipStyle(ui::Color ink) { return AppTypography::body(12, {.color = ink, .weight = 500}); }

ui::Ref sectionLabel(ui::Context& cx, const std::string& text) {
  return ui::Padding({.top = 14, .bottom = 8}, ui::Text(upperText(text), {.style = sectionStyle(c(cx).mutedText)}));
}

ui::Ref wrap(ui::Refs children) { return ui::Wrap({.spacing = 8, .runSpacing = 8}, std::move(children)); }

// Each step pairs the value stored in the filters with the text on its chip. 0 means no limit, and
// only its "Any" is translated; "7+" is shown as it stands.
const std::vector<std::pair<int, std::string>>& ratingSteps() {
  static const std::vector<std::pair<int, std::string>> steps = {{0, "Any"}, {5, "5+"}, {6, "6+"},
                                                                 {7, "7+"},  {8, "8+"}, {9, "9+"}};
  return steps;
}
// Offered for both the lowest and the highest vote count. The number is what goes into the filters
// and the text is only for show, so 10000 appears as "10K+".
const std::vector<std::pair<int, std::string>>& votePresets() {
  static const std::vector<std::pair<int, std::string>> presets = {
      {0, "Any"}, {1000, "1K+"}, {10000, "10K+"}, {50000, "50K+"}, {100000, "100K+"}};
  return presets;
}

}  // namespace

// Newest first, with both ends included: 2026, 2025 and so on down to 1950, which makes 77
// entries.
std::vector<int> FilterOptions::years() {
  std::vector<int> out;
  for (int y = 2026; y >= 1950; --y) out.push_back(y);
  return out;
}

// The options are copied into the builder, which runs after this call has returned. Reading the
// theme inside it lets a kept chip find its colours where it is built.
ui::Ref ToolbarChip(ToolbarChipOptions o, ui::Key key) {
  return ui::Keyed(std::move(key), ui::Builder([o](ui::Context& cx) {
                     const AppColors& p = c(cx);
                     const ui::Color ink = o.selected ? p.background : p.mutedText;
                     ui::Refs row;
                     if (o.leading)
                       row.push_back(ui::Padding({.right = 6}, AppIcon(*o.leading, {.size = 13, .color = ink})));
                     row.push_back(ui::Text(o.label, {.style = chipStyle(ink), .maxLines = 1}));
                     if (o.trailing)
                       row.push_back(ui::Padding({.left = 6}, AppIcon(*o.trailing, {.size = 12, .color = ink})));
                     ui::Ref face = ui::AnimatedContainer(
                         {.padding = ui::Insets::symmetric(12, 7),
                          .decoration = {.color = o.selected ? p.text : p.card,
                                         .radius = 999,
                                         .border = ui::Border::all(o.selected ? p.text : p.line, 1)}},
                         {.durationMs = kFadeMs}, ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(row)));
                     // Dimming only changes the look: the tap handler below is passed on either
                     // way.
                     if (o.dimmed) face = ui::Opacity(0.45, face);
                     return Tactile({.onTap = o.onTap, .scale = 0.97, .semanticLabel = o.label, .selected = o.selected},
                                    face);
                   }));
}

// Like the chip, but larger and with room for a count. The badge swaps the button's two colours,
// so it stands out on both the active and the resting face.
ui::Ref ToolbarButton(ToolbarButtonOptions o, ui::Key key) {
  return ui::Keyed(
      std::move(key), ui::Builder([o](ui::Context& cx) {
        const AppColors& p = c(cx);
        const ui::Color ink = o.active ? p.background : p.text;
        ui::Refs row = {
            AppIcon(o.icon, {.size = 15, .color = ink}), ui::Gap(6),
            ui::Text(o.label, {.style = AppTypography::body(13, {.color = ink, .weight = 500}), .maxLines = 1})};
        if (o.badge)
          row.push_back(ui::Padding(
              {.left = 6},
              ui::Box({.padding = ui::Insets::symmetric(6, 1),
                       .decoration = {.color = o.active ? p.background : p.text, .radius = 999}},
                      ui::Text(*o.badge, {.style = AppTypography::body(
                                              11, {.color = o.active ? p.text : p.background, .weight = 600})}))));
        if (o.trailing) row.push_back(ui::Padding({.left = 6}, AppIcon(*o.trailing, {.size = 13, .color = ink})));
        ui::Ref face = ui::AnimatedContainer({.padding = ui::Insets::symmetric(14, 8),
                                              .decoration = {.color = o.active ? p.text : p.card,
                                                             .radius = 999,
                                                             .border = ui::Border::all(o.active ? p.text : p.line, 1)}},
                                             {.durationMs = kFadeMs},
                                             ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(row)));
        // The badge is read out along with the label: "Filter" with two filters on is spoken as
        // "Filter, 2".
        std::string spoken = o.label + (o.badge ? ", " + *o.badge : "");
        return Tactile({.onTap = o.onTap, .semanticLabel = spoken, .selected = o.active}, face);
      }));
}

// ---- YearSelect

std::unique_ptr<ui::StateBase> YearSelect::createState() const { return std::make_unique<YearSelectState>(); }

// Shows the years in a menu placed at the pill, waits for the choice and reports it through
// onChanged. The label changes only when the owner passes the new year back down.
base::Task<> YearSelectState::openMenu() {
  auto rect = _anchor.rect();
  // Without a rectangle the menu has no place to open from, so the tap is dropped before _open is
  // set.
  if (!rect) co_return;
  // Taken before the wait, because the page with this view may be gone by the time the menu
  // answers.
  auto alive = _alive.guard();
  setState([&] { _open = true; });
  // The first entry has the id "any" and stands for no year; the rest use the year itself as both
  // id and text. The current choice below is written the same way, so the menu can match it to an
  // entry.
  std::vector<MenuItem> items = {{"any", tr("Any")}};
  for (int y : FilterOptions::years()) items.emplace_back(std::to_string(y), std::to_string(y));
  const std::string current = view().year ? std::to_string(*view().year) : "any";
  auto menu = showLiquidMenu(context(), *rect, std::move(items), current);
  std::optional<std::string> picked = co_await menu;
  // alive comes first, since mounted() may only be called on a state that still exists.
  if (!alive || !mounted()) co_return;
  setState([&] { _open = false; });
  // Nothing picked means the menu was closed without a choice, so the old year stays. That differs
  // from picking "any", which reports an empty year.
  if (!picked || !view().onChanged) co_return;
  if (*picked == "any") {
    view().onChanged(std::nullopt);
  } else if (auto y = parseIntText(*picked)) {
    view().onChanged(static_cast<int>(*y));
  }
}

ui::Ref YearSelectState::build(ui::Context& cx) {
  const AppColors& p = c(cx);
  const std::string label = view().year ? std::to_string(*view().year) : tr("Any");
  ui::Ref pill =
      ui::Box({.padding = ui::Insets::symmetric(14, 8),
               .decoration = {.color = p.card, .radius = 999, .border = ui::Border::all(p.line, 1)}},
              ui::Row({ui::Expanded(ui::Text(label, {.style = AppTypography::body(13, {.color = p.text}),
                                                     .maxLines = 1,
                                                     .align = ui::TextAlign::center,
                                                     .overflow = ui::TextOverflow::ellipsis})),
                       ui::AnimatedRotation(_open ? 0.5 : 0.0, {.durationMs = 200},
                                            AppIcon(AppIcons::chevronDown, {.size = 13, .color = p.mutedText}))}));
  // The pill carries _anchor as its key, which is how openMenu finds the rectangle on screen.
  return Tactile(
      {.onTap = [this] { base::spawn(openMenu()); }, .scale = 0.955, .semanticLabel = tr("Year") + ": " + label},
      ui::Keyed(_anchor, pill));
}

// ---- CollectionToolbar

std::unique_ptr<ui::StateBase> CollectionToolbarView::createState() const {
  return std::make_unique<CollectionToolbarState>();
}

ui::Ref CollectionToolbar(CollectionToolbarOptions o, ui::Key key) {
  return ui::make<CollectionToolbarView>(std::move(o), std::move(key));
}

// The panels' type, laid out and drawn once in the loop's idle turns while the page shows, so the
// tap that first opens a panel finds its faces matched and its glyphs drawn.
void CollectionToolbarState::didChangeDependencies() {
  // This method may run again whenever something the view depends on changes; the exchange lets
  // the first run through and sends later ones back.
  if (std::exchange(_warmed, true)) return;
  const ui::MediaData& media = ui::MediaQuery::of(context());
  // The dash is added because the year row draws one between its two pickers and it isn't an ASCII
  // character.
  const std::string sample = std::string(ui::kAsciiSample) + "–";
  std::vector<ui::TextSpan> spans;
  // The three styles cover the section labels at 11, the chips at 12 and the year and vote fields
  // at 13.
  for (const ui::TextStyle& st : {sectionStyle(ui::Color::white), chipStyle(ui::Color::white),
                                  AppTypography::body(13, {.color = ui::Color::white})})
    spans.push_back({.text = sample, .style = st});
  base::spawn(ui::warmUpText(std::move(spans), media.textScaleFactor, media.devicePixelRatio));
  // Once the page stands, both panels are built, laid out and painted unseen in idle turns, so a
  // button's tap only shows a face already painted.
  _ahead = ui::IdleWork::whenSettled([this] {
    // The idle turn may come after the view has left the tree, so mounted() is asked before the
    // rebuild.
    if (mounted()) setState([&] { _panelsAhead = true; });
  });
}

// Both arguments refer to this state's own flags, passed in either order by the two buttons. With
// the filter panel open, a tap on Sort sets _sortOpen to true and _filterOpen to false, so at most
// one panel is open.
void CollectionToolbarState::toggle(bool& open, bool& other) {
  setState([&] {
    // Noted before the flags change, since a tap on Sort can close the filter panel through other.
    // Comparing before and after catches both ways of closing it.
    const bool filterWasOpen = _filterOpen;
    open = !open;
    if (open) other = false;
    // A vote field starts empty at every opening: the closing panel, now unseen, gets new ones.
    if (filterWasOpen && !_filterOpen) ++_filterOpenings;
  });
}

// A panel shown, or held unseen (not hit, read or focused) once the page stands; null when neither.
ui::Ref CollectionToolbarState::panel(bool open, const std::string& key, const std::function<ui::Ref()>& face) {
  // face isn't called on this path, so a closed panel costs nothing until the page has settled.
  // build leaves a null panel out of the column.
  if (!open && !_panelsAhead) return nullptr;
  // The key is the same open or unseen, so opening flips the two flags on a view that already
  // stands instead of making a new one.
  return ui::Keyed(ui::Key(key), ui::Unseen(!open, ui::ExcludeFocus(ui::RepaintBoundary(face()), !open)));
}

// Kept while its look stands, so a tap elsewhere leaves its elements as they are; its taps read the
// filters when they come, and it reads the theme where it is built.
ui::Ref CollectionToolbarState::kept(const std::string& name, const std::string& look,
                                     std::function<ui::Ref(ui::Context&)> make) {
  // make is stored in a Builder and runs after the caller has returned, so it must capture by
  // value or through this, never a caller's locals by reference. Whatever it shows must also be
  // part of look, or the old view would stay after a change.
  return _kept.get(name, look, [&] { return ui::Builder(std::move(make)); });
}

// Lays one change over the filters as they are now, leaving the rest alone, and passes the result
// on. Without an onChanged the tap has no effect.
void CollectionToolbarState::change(const CollectionFilterChanges& ch) {
  if (view().o.onChanged) view().o.onChanged(view().o.filters.copyWith(ch));
}

// The Filter button's look is its open flag and its count, so "1/2" is an open panel with two
// filters on. Its tap goes through toggle, which reads the flags at that moment, so a kept button
// never acts on old ones.
ui::Ref CollectionToolbarState::buttonRow(ui::Context& cx) {
  const CollectionFilterState& f = view().o.filters;
  const int active = f.activeCount();
  const bool sorted = f.sorted();
  const std::string sortLabel = sorted ? f.sort : tr("Sort");
  // The chevron has two meanings: once a sort is set it shows the direction, before that whether
  // the panel is open. Sorting by Rating in descending order gives the look "Rating/10": drawn as
  // active, arrow down, even with the panel open.
  const bool up = sorted ? f.order == SortOrder::asc : _sortOpen;
  ui::Refs row = {
      _kept.get("filter-button", std::to_string(_filterOpen) + "/" + std::to_string(active),
                [&] {
                  return ToolbarButton(
                      {.icon = sliders(),
                       .label = tr("Filter"),
                       .active = _filterOpen,
                       .onTap = [this] { toggle(_filterOpen, _sortOpen); },
                       .badge = active >= 1 ? std::optional<std::string>(std::to_string(active)) : std::nullopt,
                       .trailing = _filterOpen ? AppIcons::chevronUp : AppIcons::chevronDown},
                      ui::Key("filter-button"));
                }),
      ui::Gap(8),
      _kept.get("sort-button", sortLabel + "/" + std::to_string(_sortOpen || sorted) + std::to_string(up), [&] {
        return ToolbarButton({.icon = arrows(),
                              .label = sortLabel,
                              .active = _sortOpen || sorted,
                              .onTap = [this] { toggle(_sortOpen, _filterOpen); },
                              .trailing = up ? AppIcons::chevronUp : AppIcons::chevronDown},
                             ui::Key("sort-button"));
      })};
  // The cross appears for a sort alone as well as for filters, because its tap sends the default
  // state in place of both.
  if (active >= 1 || sorted) {
    row.push_back(ui::Gap(4));
    row.push_back(kept("clear-filters", "", [this](ui::Context& cx) {
      return Tactile({.onTap =
                          [this] {
                            if (view().o.onChanged) view().o.onChanged(CollectionFilterState::defaults());
                          },
                      .scale = 0.9,
                      .semanticLabel = tr("Clear filters")},
                     ui::Box({.width = 32, .height = 32},
                             ui::Center(AppIcon(AppIcons::close, {.size = 16, .color = c(cx).mutedText}))),
                     ui::Key("clear-filters"));
    }));
  }
  return ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(row));
}

// Returns null when no filter has a chip, so build adds neither the row nor its space above.
ui::Ref CollectionToolbarState::chipRow(ui::Context&) {
  const std::vector<CollectionChip> chips = view().o.filters.chips();
  if (chips.empty()) return nullptr;
  ui::Refs out;
  for (std::size_t i = 0; i < chips.size(); ++i) {
    // Copied, because the tap handler keeps the label for later while chips ends with this call.
    const std::string label = chips[i].label;
    // Kept while its place and label stand; its tap removes its filter from the filters of then.
    out.push_back(_kept.get("chip-" + std::to_string(i), label, [&] {
      // On whole pixels, so the open panel under the row moves by whole pixels as it comes and goes.
      return ui::Sized({.height = 32}, ToolbarChip({.label = label,
                                                    .onTap = [this, i, label] { removeChip(i, label); },
                                                    .trailing = AppIcons::close},
                                                   ui::Key("chip-" + std::to_string(i))));
    }));
  }
  return ui::Padding({.top = 10}, wrap(std::move(out)));
}

// Looks the chip up again at the time of the tap, since the filters may have changed since it was
// built. If chip 2 is tapped when only two are left, 2 is not below the size and nothing happens;
// if another filter has moved into its place, the label differs and that filter stays.
void CollectionToolbarState::removeChip(std::size_t i, const std::string& label) {
  const std::vector<CollectionChip> now = view().o.filters.chips();
  // Each chip carries the complete filter state to go to once it is removed, so that state is sent
  // whole and not merged through change.
  if (view().o.onChanged && i < now.size() && now[i].label == label) view().o.onChanged(now[i].state);
}

// Serves both vote limits: key keeps their chips and fields apart in the store, and set writes to
// the right limit. The field's key also holds the opening count, so a new opening makes a new,
// empty field.
ui::Ref CollectionToolbarState::voteRow(ui::Context& cx, int value, const std::string& hint,
                                        std::function<void(int)> set, const std::string& key) {
  const AppColors& p = c(cx);
  ui::Refs presets;
  for (const auto& [v, label] : votePresets()) {
    // A typed number that isn't a preset, such as 2500, leaves all the presets unlit.
    const bool on = v == value;
    // v and label are copied by name, and the tap holds its own set and v, because it fires after
    // the loop and this call are over.
    presets.push_back(_kept.get(key + "-" + label, on ? "on" : "off", [&, v = v, label = label] {
      return ToolbarChip({.label = v == 0 ? tr(label) : label, .selected = on, .onTap = [set, v] { set(v); }});
    }));
  }
  // Starts empty at every build; submitting reads it, anything but a whole number counting 0.
  ui::Ref field = ui::Keyed(
      key + "-" + std::to_string(_filterOpenings),
      ui::Box({.padding = ui::Insets::symmetric(12, 8),
               .decoration = {.color = p.card, .radius = 12, .border = ui::Border::all(p.line, 1)}},
              ui::Keyed(ui::Key(key), ui::TextField({.hint = hint,
                                                     .style = AppTypography::body(13, {.color = p.text}),
                                                     .hintStyle = AppTypography::body(13, {.color = p.mutedText}),
                                                     .caretColor = p.ring,
                                                     .onSubmitted = [set](const std::string& text) {
                                                       // Spaces around the number are allowed, so " 2500 "
                                                       // gives 2500. Zero, negative numbers and anything
                                                       // from 2,000,000,000 up give 0, which means no
                                                       // limit; the upper bound also makes sure the value
                                                       // fits an int.
                                                       auto n = parseIntText(trimText(text));
                                                       set(n && *n > 0 && *n < 2'000'000'000 ? static_cast<int>(*n)
                                                                                             : 0);
                                                     }}))));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, {wrap(std::move(presets)), ui::Gap(8), field});
}

// The order of the chips is fixed by this loop, whatever order the caller's list has.
ui::Ref CollectionToolbarState::typeRow() {
  const CollectionToolbarOptions& o = view().o;
  ui::Refs types;
  for (const char* type : {"All", "Movie", "TV Show", "Anime", "Asian"}) {
    // An absent list lets all five types through; a given one only narrows them, and a name
    // outside these five gets no chip.
    if (o.types && std::find(o.types->begin(), o.types->end(), type) == o.types->end()) continue;
    const std::string t = type;
    const bool on = o.filters.type == t;
    // The untranslated name serves as key and filter value and only the label is translated, so a
    // change of language doesn't touch the stored filter.
    types.push_back(_kept.get("type-" + t, on ? "on" : "off", [&] {
      return ToolbarChip(
          {.label = tr(t), .selected = on, .onTap = [this, t] { change({.type = t}); }, .leading = typeIcon(t)},
          ui::Key("type-" + t));
    }));
  }
  return wrap(std::move(types));
}

// More than one genre can be on, so a tap toggles one name in the set. It reads the set at the
// tap, so genres chosen after this chip was built aren't lost.
ui::Ref CollectionToolbarState::genreRow() {
  const CollectionToolbarOptions& o = view().o;
  ui::Refs genres;
  for (const std::string& g : o.genres) {
    const bool on = o.filters.genres.contains(g);
    genres.push_back(_kept.get("genre-" + g, on ? "on" : "off", [&] {
      return ToolbarChip(
          {.label = g, .selected = on, .onTap = [this, g] { change({.genres = view().o.filters.genres.toggled(g)}); }},
          ui::Key("genre-" + g));
    }));
  }
  // A long list of genres scrolls inside 132 of height instead of pushing the rest of the panel
  // down; a short one takes only what it needs.
  return ui::ConstrainedBox(ui::Constraints{.maxHeight = 132},
                            ui::ScrollView({.shrinkWrap = true}, wrap(std::move(genres))));
}

// Two pickers side by side, each kept under its own year, so choosing one leaves the other's view
// and state alone.
ui::Ref CollectionToolbarState::yearRow(ui::Context& cx) {
  const CollectionFilterState& f = view().o.filters;
  // An unset year becomes an empty text, which can't be taken for a real year when looks are
  // compared.
  auto year = [](std::optional<int> y) { return y ? std::to_string(*y) : std::string(); };
  return ui::Row(
      {ui::Expanded(_kept.get("year-from", year(f.yearFrom),
                              [&] {
                                return ui::make<YearSelect>(
                                    f.yearFrom, [this](std::optional<int> y) { change({.yearFrom = y}); },
                                    ui::Key("year-from"));
                              })),
       ui::Padding({.horizontal = 10}, ui::Text("–", {.style = AppTypography::body(13, {.color = c(cx).mutedText})})),
       ui::Expanded(_kept.get("year-to", year(f.yearTo), [&] {
         return ui::make<YearSelect>(
             f.yearTo, [this](std::optional<int> y) { change({.yearTo = y}); }, ui::Key("year-to"));
       }))});
}

// The rating is a single lower limit, so one step is lit at a time and tapping another replaces
// it.
ui::Ref CollectionToolbarState::ratingRow() {
  ui::Refs ratings;
  for (const auto& [v, label] : ratingSteps()) {
    const bool on = view().o.filters.minRating == v;
    ratings.push_back(_kept.get("rating-" + label, on ? "on" : "off", [&, v = v, label = label] {
      return ToolbarChip(
          {.label = v == 0 ? tr(label) : label, .selected = on, .onTap = [this, v] { change({.minRating = v}); }});
    }));
  }
  return wrap(std::move(ratings));
}

// Each part kept while what it shows stands: a chip's tap builds again only the parts it changes.
ui::Ref CollectionToolbarState::filterPanel(ui::Context& cx) {
  const CollectionToolbarOptions& o = view().o;
  const CollectionFilterState& f = o.filters;
  auto label = [&](const std::string& text) {
    return kept("label-" + text, text, [text](ui::Context& cx) { return sectionLabel(cx, text); });
  };
  auto year = [](std::optional<int> y) { return y ? std::to_string(*y) : std::string(); };
  // Part of both vote sections' looks. Without it a section whose limit hasn't changed would be
  // reused at the next opening, together with the text left in its field.
  const std::string openings = std::to_string(_filterOpenings);
  // The look joins the chosen type and the types on offer, with "*" for no restriction: "Movie|*"
  // is Movie chosen with all types shown.
  ui::Refs col = {label(tr("Type")), kept("types", f.type + "|" + (o.types ? joinText(*o.types, "\n") : "*"),
                                          [this](ui::Context&) { return typeRow(); })};
  // With no genres on offer, both the label and the row are left out.
  if (!o.genres.empty()) {
    col.push_back(label(tr("Genre")));
    // Holds the offered genres as well as the chosen ones, since a change in either alters the
    // row.
    col.push_back(kept("genres", joinText(o.genres, "\n") + "|" + joinText({f.genres.begin(), f.genres.end()}, "\n"),
                       [this](ui::Context&) { return genreRow(); }));
  }
  col.push_back(label("Year"));
  col.push_back(
      kept("years", year(f.yearFrom) + "-" + year(f.yearTo), [this](ui::Context& cx) { return yearRow(cx); }));
  col.push_back(label(tr("Min rating")));
  col.push_back(kept("ratings", std::to_string(f.minRating), [this](ui::Context&) { return ratingRow(); }));
  col.push_back(label(tr("Min votes")));
  // A limit of 0 at the third count reads "0/3"; either part changing builds the row again. The
  // setter goes through change, so it works on the filters in force when it is called.
  col.push_back(kept("min-votes", std::to_string(f.minVotes) + "/" + openings, [this](ui::Context& cx) {
    return voteRow(
        cx, view().o.filters.minVotes, "e.g. 100000", [this](int v) { change({.minVotes = v}); }, "min-votes");
  }));
  col.push_back(label(tr("Max votes")));
  col.push_back(kept("max-votes", std::to_string(f.maxVotes) + "/" + openings, [this](ui::Context& cx) {
    return voteRow(
        cx, view().o.filters.maxVotes, tr("Any"), [this](int v) { change({.maxVotes = v}); }, "max-votes");
  }));
  const AppColors& p = c(cx);
  return ui::Padding(
      {.top = 10},
      ui::Box({.padding = ui::Insets{14, 2, 14, 14},
               .decoration = {.color = p.card.withOpacity(0.6), .radius = 16, .border = ui::Border::all(p.line, 1)}},
              ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col))));
}

// The sort keys come first and the direction under them. One key is lit at a time, and a tap on a
// key changes only the key; the direction stays as it was.
ui::Ref CollectionToolbarState::sortPanel(ui::Context& cx) {
  const AppColors& p = c(cx);
  const CollectionFilterState& f = view().o.filters;
  ui::Refs keys;
  for (const char* key : {"Default", "Rating", "Year", "Votes", "Title", "Runtime"}) {
    const std::string k = key;
    const bool on = f.sort == k;
    // Keys have their own place in the store, so going from Rating to Year builds only those two
    // chips again although the whole panel is rebuilt.
    keys.push_back(_kept.get("sort-" + k, on ? "on" : "off", [&] {
      return ToolbarChip({.label = k, .selected = on, .onTap = [this, k] { change({.sort = k}); }},
                         ui::Key("sort-" + k));
    }));
  }
  // Each part in its own layer, the order's segments held unseen while nothing is sorted: the
  // first sort shows them without painting the keys or the segments afresh.
  ui::Refs col = {ui::RepaintBoundary(wrap(std::move(keys)))};
  {
    // Decides only whether the direction shows: the segments are built either way, so the column
    // has the same parts before and after the first sort.
    const bool sorted = f.sorted();
    ui::Refs segments;
    for (SortOrder order : {SortOrder::asc, SortOrder::desc}) {
      const bool on = f.order == order;
      const ui::Color ink = on ? p.background : p.mutedText;
      const std::string label = tr(order == SortOrder::asc ? "Asc" : "Desc");
      // These aren't kept one by one: build already keeps the panel under its sort and order, so
      // they are made again only when one of those changes.
      segments.push_back(Tactile(
          {.onTap = [this, order] { change({.order = order}); },
           .scale = 0.955,
           .semanticLabel = label,
           .selected = on},
          ui::AnimatedContainer({.padding = ui::Insets::symmetric(12, 6),
                                 .decoration = {.color = on ? p.text : ui::Color::transparent, .radius = 999}},
                                {.durationMs = kFadeMs},
                                ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                                        {AppIcon(order == SortOrder::asc ? AppIcons::chevronUp : AppIcons::chevronDown,
                                                 {.size = 12, .color = ink}),
                                         ui::Gap(4), ui::Text(label, {.style = chipStyle(ink)})})),
          ui::Key(order == SortOrder::asc ? "order-asc" : "order-desc")));
    }
    ui::Ref segmented = ui::Padding(
        {.top = 10},
        ui::Align({.alignment = ui::Alignment::centerRight},
                  ui::Box({.padding = ui::Insets::all(3),
                           .decoration = {.color = p.card, .radius = 999, .border = ui::Border::all(p.line, 1)}},
                          ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(segments)))));
    // While nothing is sorted the segments are also shut out of focus, so the keyboard can't land
    // on a control that isn't seen.
    col.push_back(
        ui::Keyed(ui::Key("order"), ui::Unseen(!sorted, ui::ExcludeFocus(ui::RepaintBoundary(segmented), !sorted))));
  }
  return ui::Padding(
      {.top = 10},
      ui::Box({.padding = ui::Insets::all(14),
               .decoration = {.color = p.card.withOpacity(0.6), .radius = 16, .border = ui::Border::all(p.line, 1)}},
              ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col))));
}

// Puts the parts in a fixed order: buttons, chips, filter panel, sort panel. The parts that may be
// missing return null and are skipped.
ui::Ref CollectionToolbarState::build(ui::Context& cx) {
  // Named, so the chips' row coming or going leaves the panels' views in place; each panel in its
  // own layer, which that move or its opening lays again instead of painting it afresh.
  ui::Refs col = {buttonRow(cx)};
  if (ui::Ref chips = chipRow(cx)) col.push_back(ui::Keyed(ui::Key("chip-row"), chips));
  // The faces are passed as functions, so panel decides whether they are built. They can capture
  // cx by reference because panel calls them before it returns.
  for (ui::Ref p :
       {panel(_filterOpen, "filter-panel", [&] { return filterPanel(cx); }), panel(_sortOpen, "sort-panel", [&] {
          const CollectionFilterState& f = view().o.filters;
          // The sort panel shows nothing but the key and the direction, so those two make up its
          // whole look, and a tap in the filter panel leaves it untouched.
          return kept("sort-panel", f.sort + "/" + std::to_string(int(f.order)),
                      [this](ui::Context& cx) { return sortPanel(cx); });
        })})
    if (p) col.push_back(std::move(p));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(col));
}

}  // namespace bl
