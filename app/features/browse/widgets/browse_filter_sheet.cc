/*
 * Builds the browse filter sheet and hands the edited filter back to the caller. The sheet's state
 * copies the incoming filter into a draft; the section builders read that draft, and their taps go
 * through edit(), which replaces it and redraws. Searchable sections get their lists from
 * BrowseVocabulary, at once if it has them and otherwise through a spawned load that redraws on
 * arrival. Such a section keeps only its search text and reports each new selection upward, so the
 * draft stays the one source of what is chosen. "Show results" pops the navigator with the draft,
 * and that value completes the task from showBrowseFilterSheet().
 */
#include "features/browse/widgets/browse_filter_sheet.h"

#include <algorithm>
#include <map>
#include <memory>

#include "base/async/alive.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/tactile.h"
#include "features/browse/data/browse_vocabulary.h"
#include "features/browse/widgets/browse_icons.h"
#include "features/collection/widgets/collection_toolbar.h"
#include "features/home/widgets/rail_controls.h"
#include "features/shell/app_sheet.h"
#include "ui/decoration.h"
#include "ui/editing/text_editing.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {
namespace {

// label is only shown, while sort is the value written to the filter: the "Popular" chip stores
// "Votes". order is the direction a tap on the chip sets along with it.
struct SortChoice {
  const char* label;
  const char* sort;
  SortOrder order;
};
// The sort names must match the ones browseSortDirections() tests, or the direction chips fall
// back to "Most first" and "Least first", as they do on purpose for "Votes".
constexpr SortChoice kSorts[] = {{"Popular", "Votes", SortOrder::desc},
                                 {"Release year", "Year", SortOrder::desc},
                                 {"Rating", "Rating", SortOrder::desc},
                                 {"A–Z", "Title", SortOrder::asc},
                                 {"Runtime", "Runtime", SortOrder::desc}};
// type is both the chip's label and the value stored in the filter, so rewording a label changes
// the filter. typeSection() also compares the stored value with "Asian".
struct TypeChoice {
  const char* type;
  ContentTypeFilter icon;
};
constexpr TypeChoice kTypes[] = {{"All", ContentTypeFilter::all},
                                 {"Movie", ContentTypeFilter::movie},
                                 {"TV Show", ContentTypeFilter::tvShow},
                                 {"Anime", ContentTypeFilter::anime},
                                 {"Asian", ContentTypeFilter::asian}};
// 0 means no minimum and is shown as "Any". A chip lights only on an exact match, so a draft
// minimum that is not listed here lights none of them.
constexpr int kRatings[] = {0, 5, 6, 7, 8, 9};
// Label first, then the key kept in the draft's set of ages. "all" is toggled here as a key like
// the others; tapping it does not clear them.
constexpr std::pair<const char*, const char*> kAges[] = {
    {"All ages", "all"}, {"7+", "7"}, {"13+", "13"}, {"16+", "16"}, {"18+", "18"}};
// Label first, then the lowest vote count: "10K+" stores 10000, and "Any" stores 0.
constexpr std::pair<const char*, int> kVotes[] = {
    {"Any", 0}, {"1K+", 1000}, {"10K+", 10000}, {"50K+", 50000}, {"100K+", 100000}};
// Spelling must equal the vocabulary's titles exactly, case included. Once the country list is
// loaded, typeSection() drops a name it cannot find there.
constexpr const char* kAsianCountries[] = {"South Korea", "Japan",       "China",    "Taiwan",  "Hong Kong",
                                           "Thailand",    "Philippines", "Malaysia", "Vietnam", "Singapore"};

ui::Ref chips(ui::Refs children) { return ui::Wrap({.spacing = 8, .runSpacing = 8}, std::move(children)); }

ui::Ref note(ui::Context& cx, const std::string& text) {
  return ui::Text(text, {.style = AppTypography::body(12, {.color = c(cx).mutedText})});
}

// The title takes all the free width, which pushes the optional aside to the far end of the
// heading row.
ui::Ref section(ui::Context& cx, const std::string& title, ui::Ref body, std::optional<std::string> aside = {}) {
  const AppColors& p = c(cx);
  ui::Refs head = {ui::Expanded(
      ui::Text(upperText(title),
               {.style = AppTypography::body(11, {.color = p.mutedText, .letterSpacing = 0.8, .weight = 600})}))};
  if (aside) head.push_back(note(cx, *aside));
  return ui::Padding({.horizontal = 20, .vertical = 10},
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                {ui::Row(std::move(head)), ui::Gap(10), std::move(body)}));
}

// A short group of chips keeps its own height; one taller than 140 scrolls inside that limit, so a
// long country list does not push the later sections far down the sheet.
ui::Ref capped(ui::Ref child) {
  return ui::ConstrainedBox(ui::Constraints{.maxHeight = 140}, ui::ScrollView({.shrinkWrap = true}, std::move(child)));
}

// A searchable chip section over one vocabulary: the chosen values first, then the rest that match.
class VocabSection : public ui::StatefulView {
 public:
  // selected is a snapshot of the parent's choice, and onChanged receives the whole new set rather
  // than the one value that was tapped.
  struct Options {
    std::string label, hint;
    std::vector<BrowseVocabEntry> options;
    TextSet selected;
    std::function<void(TextSet)> onChanged;
  };
  VocabSection(Options o, ui::Key key) : StatefulView(std::move(key)), o(std::move(o)) {}
  const Options o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Owns the search text and nothing of the selection, so typing redraws this section without
// touching the filter draft.
class VocabSectionState : public ui::State<VocabSection> {
 public:
  void initState() override {
    _search = std::make_unique<ui::TextEditingController>();
    // The setState body is empty because the text already lives in the controller; the call only
    // asks for a redraw, in which build() reads the text again.
    _typed = _search->textChanges().listen([this] {
      if (mounted()) setState([] {});
    });
  }
  // The subscription goes before the controller whose changes it listens to, so no listener is
  // left on a destroyed controller.
  void dispose() override {
    _typed = {};
    _search.reset();
  }
  ui::Ref build(ui::Context& cx) override;

 private:
  // Reads the view at the moment of the tap, so the change starts from the selection last passed
  // down. The chip itself changes only when the parent redraws with the new set.
  void toggle(const std::string& value) { view().o.onChanged(view().o.selected.toggled(value)); }
  std::unique_ptr<ui::TextEditingController> _search;
  // Declared after _search so that it is also destroyed first if the members are torn down without
  // dispose().
  base::Subscription _typed;
};

std::unique_ptr<ui::StateBase> VocabSection::createState() const { return std::make_unique<VocabSectionState>(); }

ui::Ref VocabSectionState::build(ui::Context& cx) {
  const VocabSection::Options& o = view().o;
  const AppColors& p = c(cx);
  // The trimmed text keeps its case for the message below, and a lowercase copy does the matching:
  // " Fre " gives "Fre" to show and "fre" to find, which matches "French".
  const std::string typed = trimText(_search->text());
  const std::string query = lowerText(typed);
  ui::Refs head = {ui::Expanded(
      ui::Text(upperText(o.label),
               {.style = AppTypography::body(11, {.color = p.mutedText, .letterSpacing = 0.8, .weight = 600})}))};
  // Clearing sends an empty set through the same callback as a toggle. The callback is copied into
  // the tap handler, so the handler does not depend on this view's options.
  if (!o.selected.empty())
    head.push_back(Tactile({.onTap = [on = o.onChanged] { on({}); }},
                           ui::Text("Clear (" + std::to_string(o.selected.size()) + ")",
                                    {.style = AppTypography::body(12, {.color = p.ring})}),
                           ui::Key("vocab-clear-" + o.label)));
  ui::Refs items;
  // Chosen values ignore the search and need not be in the vocabulary, so a value that came with
  // the initial filter can be switched off even if the list lacks it.
  for (const std::string& v : o.selected)
    items.push_back(ToolbarChip({.label = v, .selected = true, .onTap = [this, v] { toggle(v); }}, ui::Key("on-" + v)));
  // Counts the unselected entries that pass the search; the chosen chips above are not part of it.
  // The message under the chips depends on this number.
  std::size_t candidates = 0;
  for (const BrowseVocabEntry& e : o.options) {
    // A chosen value already has its chip from the loop above and would appear twice without this
    // test.
    if (o.selected.contains(e.title)) continue;
    if (!query.empty() && !contains(lowerText(e.title), query)) continue;
    ++candidates;
    const std::string v = e.title;
    items.push_back(ToolbarChip({.label = v, .onTap = [this, v] { toggle(v); }}, ui::Key("off-" + v)));
  }
  ui::Ref field = ui::Box(
      {.height = 40, .padding = ui::Insets::symmetric(12, 0), .decoration = {.color = p.card, .radius = 12}},
      ui::Row(
          {AppIcon(BrowseIcons::magnifier, {.size = 15, .color = p.mutedText}), ui::Gap(8),
           ui::Expanded(ui::Keyed(ui::Key("vocab-search-" + o.label),
                                  ui::TextField({.controller = _search.get(),
                                                 .hint = o.hint,
                                                 .style = AppTypography::body(13, {.color = p.text}),
                                                 .hintStyle = AppTypography::body(13, {.color = p.mutedText})})))}));
  ui::Refs col = {ui::Row(std::move(head)), ui::Gap(10), field, ui::Gap(10), capped(chips(std::move(items)))};
  // An empty search never shows the message, even when every entry is already chosen and no
  // candidates remain.
  if (candidates == 0 && !query.empty()) {
    col.push_back(ui::Gap(8));
    col.push_back(note(cx, "Nothing matches “" + typed + "”."));
  }
  return ui::Padding({.horizontal = 20, .vertical = 10},
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col)));
}

// Holds the draft for as long as the sheet is open. Nothing here writes to the caller's filter, so
// leaving by the close button simply drops the edits.
class BrowseFilterSheetState : public ui::State<BrowseFilterSheet> {
 public:
  void initState() override {
    _draft = view().initial;
    // Lists already in memory are there for the first build. Each missing one is loaded by its own
    // task, so a slow list does not hold back the others.
    for (const char* kind : {"countries", "languages", "audio"}) {
      _vocab[kind] = BrowseVocabulary::of(kind);
      if (_vocab[kind].empty()) base::spawn(load(kind));
    }
  }
  ui::Ref build(ui::Context& cx) override;

 private:
  // kind is taken by value because the coroutine goes on after the spawning statement ends; a
  // reference to the temporary string made from the literal would dangle after the first wait.
  base::Task<> load(std::string kind) {
    // Taken before the wait, while this object surely exists. It is a local of the coroutine, so
    // it can still be asked afterwards, when the sheet may be gone.
    auto alive = _alive.guard();
    auto loading = BrowseVocabulary::load(kind);
    std::vector<BrowseVocabEntry> list = co_await loading;
    // alive has to be tested first, since mounted() and _vocab belong to this object. An empty
    // result changes nothing, and the section for that kind stays hidden.
    if (alive && mounted() && !list.empty()) setState([&] { _vocab[kind] = std::move(list); });
  }
  // The one path for changes from the sections: callers name just the fields they change, and the
  // copy replaces the draft inside setState so that all sections redraw from it. Reset is the
  // exception and sets the draft directly.
  void edit(const CollectionFilterChanges& change) {
    setState([&] { _draft = _draft.copyWith(change); });
  }
  // Lets the "Popular" chip light up for an untouched sort. The draft itself still says "Default",
  // which build() relies on when it decides whether Reset is active.
  std::string effectiveSort() const { return _draft.sort == "Default" ? "Votes" : _draft.sort; }
  ui::Ref sortSection(ui::Context& cx);
  ui::Ref typeSection(ui::Context& cx);
  ui::Ref genreSection(ui::Context& cx);
  ui::Ref yearSection(ui::Context& cx);
  ui::Ref ratingSection(ui::Context& cx);
  ui::Ref ageSection(ui::Context& cx);
  ui::Ref votesSection(ui::Context& cx);
  ui::Ref vocabSection(const char* kind, const std::string& label, const std::string& hint, TextSet selected,
                       std::function<void(TextSet)> set);

  CollectionFilterState _draft;
  // Keyed by "countries", "languages" and "audio". An empty list means not loaded or nothing
  // found, and build() treats both alike by leaving the section out.
  std::map<std::string, std::vector<BrowseVocabEntry>> _vocab;
  base::AliveFlag _alive;
};

ui::Ref BrowseFilterSheetState::sortSection(ui::Context& cx) {
  const std::string sort = effectiveSort();
  ui::Refs top;
  // A tap sets the direction too, so an earlier choice is not carried over: going from "Rating"
  // with "Lowest first" to "Popular" gives "Votes" in descending order.
  for (const SortChoice& s : kSorts)
    top.push_back(ToolbarChip({.label = s.label,
                               .selected = sort == s.sort,
                               .onTap = [this, s] { edit({.sort = std::string(s.sort), .order = s.order}); }},
                              ui::Key(std::string("sort-") + s.sort)));
  // The pair comes with the descending label first, matching the order of the two chips below.
  // Their handlers store the effective sort as well, so tapping a direction while the draft says
  // "Default" turns it into "Votes".
  const auto [down, up] = browseSortDirections(sort);
  ui::Refs directions = {ToolbarChip({.label = down,
                                      .selected = _draft.order == SortOrder::desc,
                                      .onTap = [this, sort] { edit({.sort = sort, .order = SortOrder::desc}); },
                                      .leading = AppIcons::chevronDown},
                                     ui::Key("order-desc")),
                         ToolbarChip({.label = up,
                                      .selected = _draft.order == SortOrder::asc,
                                      .onTap = [this, sort] { edit({.sort = sort, .order = SortOrder::asc}); },
                                      .leading = AppIcons::chevronUp},
                                     ui::Key("order-asc"))};
  return section(cx, "Sort by",
                 ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                            {chips(std::move(top)), ui::Gap(8), chips(std::move(directions))}));
}

ui::Ref BrowseFilterSheetState::typeSection(ui::Context& cx) {
  ui::Refs row;
  for (const TypeChoice& t : kTypes)
    row.push_back(ToolbarChip({.label = t.type,
                               .selected = _draft.type == t.type,
                               .onTap = [this, t] { edit({.type = std::string(t.type)}); },
                               .leading = iconOf(t.icon)},
                              ui::Key(std::string("type-") + t.type)));
  ui::Refs col = {chips(std::move(row))};
  // This extra row edits the same set of countries as the "Country" section further down, so a
  // country picked in one is lit in the other.
  if (_draft.type == "Asian") {
    const std::vector<BrowseVocabEntry>& known = _vocab["countries"];
    ui::Refs from;
    for (const char* country : kAsianCountries) {
      // Until the country list arrives all the names are offered; after that, only those the
      // vocabulary has. If it lacks "Malaysia", that chip disappears.
      const bool offered = known.empty() || std::any_of(known.begin(), known.end(),
                                                        [&](const BrowseVocabEntry& e) { return e.title == country; });
      if (!offered) continue;
      const std::string v = country;
      from.push_back(ToolbarChip({.label = v,
                                  .selected = _draft.countries.contains(v),
                                  .onTap = [this, v] { edit({.countries = _draft.countries.toggled(v)}); }},
                                 ui::Key("asian-" + v)));
    }
    col.push_back(ui::Gap(10));
    col.push_back(note(cx, "From"));
    col.push_back(ui::Gap(8));
    col.push_back(chips(std::move(from)));
  }
  return section(cx, "Type", ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col)));
}

ui::Ref BrowseFilterSheetState::genreSection(ui::Context& cx) {
  // Copied to a vector so that a genre's position can be measured. The dimming below takes the
  // set's order as the order of picking.
  std::vector<std::string> picked(_draft.genres.begin(), _draft.genres.end());
  ui::Refs row;
  for (const std::string& g : view().genres) {
    const auto at = std::find(picked.begin(), picked.end(), g);
    const bool on = at != picked.end();
    row.push_back(ToolbarChip({.label = g,
                               .selected = on,
                               .onTap = [this, g] { edit({.genres = _draft.genres.toggled(g)}); },
                               .dimmed = on && at - picked.begin() >= 3},
                              ui::Key("genre-" + g)));
  }
  ui::Refs col = {capped(chips(std::move(row)))};
  if (picked.size() > 3) {
    col.push_back(ui::Gap(8));
    col.push_back(note(cx, "Only the first three genres you pick are used."));
  }
  return section(cx, "Genres", ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col)),
                 picked.empty() ? std::nullopt : std::optional<std::string>("Any of these"));
}

// Each end is edited on its own. An empty year is also passed on, wrapped in YearChange, instead
// of being left out of the edit.
ui::Ref BrowseFilterSheetState::yearSection(ui::Context& cx) {
  return section(
      cx, "Release year",
      ui::Row({ui::Expanded(ui::make<YearSelect>(
                   _draft.yearFrom, [this](std::optional<int> y) { edit({.yearFrom = YearChange(y)}); },
                   ui::Key("year-from"))),
               ui::Gap(10), ui::Text("–", {.style = AppTypography::body(14, {.color = c(cx).mutedText})}), ui::Gap(10),
               ui::Expanded(ui::make<YearSelect>(
                   _draft.yearTo, [this](std::optional<int> y) { edit({.yearTo = YearChange(y)}); },
                   ui::Key("year-to")))}));
}

// A single choice: a tap overwrites the number, and tapping the lit chip stores the same value
// again. Going back to no minimum takes the "Any" chip, whose value is 0; 7 is shown as "7+".
ui::Ref BrowseFilterSheetState::ratingSection(ui::Context& cx) {
  ui::Refs row;
  for (int r : kRatings)
    row.push_back(ToolbarChip({.label = r == 0 ? std::string("Any") : std::to_string(r) + "+",
                               .selected = _draft.minRating == r,
                               .onTap = [this, r] { edit({.minRating = r}); }},
                              ui::Key("rating-" + std::to_string(r))));
  return section(cx, "Minimum rating", chips(std::move(row)));
}

// Several ages can be chosen together, unlike rating and votes, because each tap toggles one key
// in a set.
ui::Ref BrowseFilterSheetState::ageSection(ui::Context& cx) {
  ui::Refs row;
  for (const auto& [label, key] : kAges) {
    const std::string k = key;
    row.push_back(ToolbarChip({.label = label,
                               .selected = _draft.ages.contains(k),
                               .onTap = [this, k] { edit({.ages = _draft.ages.toggled(k)}); }},
                              ui::Key("age-" + k)));
  }
  return section(cx, "Age rating",
                 ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                            {chips(std::move(row)), ui::Gap(8),
                             note(cx, "Titles with no rating are left out once you pick one.")}));
}

// A single choice like the rating. The chip's key comes from the number and not the label, so
// "1K+" has the key "votes-1000".
ui::Ref BrowseFilterSheetState::votesSection(ui::Context& cx) {
  ui::Refs row;
  for (const auto& [label, votes] : kVotes) {
    const int v = votes;
    row.push_back(
        ToolbarChip({.label = label, .selected = _draft.minVotes == v, .onTap = [this, v] { edit({.minVotes = v}); }},
                    ui::Key("votes-" + std::to_string(v))));
  }
  return section(cx, "Votes", chips(std::move(row)));
}

// Hands the section copies of the list and the selection, so it gets fresh ones at each redraw.
// The kind is part of the key, which keeps the sections apart as they appear one by one after
// loading.
ui::Ref BrowseFilterSheetState::vocabSection(const char* kind, const std::string& label, const std::string& hint,
                                             TextSet selected, std::function<void(TextSet)> set) {
  return ui::make<VocabSection>(
      VocabSection::Options{
          .label = label, .hint = hint, .options = _vocab[kind], .selected = std::move(selected), .onChanged = set},
      ui::Key(std::string("vocab-") + kind));
}

ui::Ref BrowseFilterSheetState::build(ui::Context& cx) {
  const AppColors& p = c(cx);
  const ui::MediaData& m = ui::MediaQuery::of(cx);
  const bool dialog = AppSheet::isDialog(cx);
  // A changed sort is enough by itself. Tapping "Popular" on an untouched draft stores "Votes", so
  // Reset becomes active although the same chip was lit before.
  const bool resettable = _draft.activeCount() >= 1 || _draft.sort != "Default";
  ui::Ref handle = ui::make<SheetOnly>(ui::Center(
      ui::Padding({.top = 10}, ui::Box({.width = 40, .height = 4, .decoration = {.color = p.line, .radius = 2}}))));
  // Goes back to the general defaults, not to the filter the sheet opened with. The sheet stays
  // open, so the caller sees the reset only after "Show results". With nothing to reset, the
  // handler is empty and the label muted.
  ui::Ref reset = Tactile(
      {.onTap = resettable
                    ? std::function<void()>([this] { setState([&] { _draft = CollectionFilterState::defaults(); }); })
                    : std::function<void()>{},
       .semanticLabel = "Reset"},
      ui::Padding({.horizontal = 8, .vertical = 6},
                  ui::Text("Reset", {.style = AppTypography::body(13, {.color = resettable ? p.ring : p.mutedText})})),
      ui::Key("sheet-reset"));
  // Pops without a value, which is how the caller learns that the edits were not accepted.
  ui::Ref close = withDesktopTooltip(
      cx, "Close",
      Tactile({.onTap = [this] { ui::Navigator::of(context()).maybePop(); }, .scale = 0.86, .semanticLabel = "Close"},
              ui::Box({.width = 34, .height = 34, .decoration = {.color = p.secondary, .shape = ui::Shape::circle}},
                      ui::Center(AppIcon(AppIcons::close, {.size = 16, .color = p.text}))),
              ui::Key("sheet-close")));
  ui::Ref title = ui::Padding(
      {.left = 20, .top = 16, .right = 14, .bottom = 12},
      ui::Row({ui::Expanded(ui::Text("Filters", {.style = AppTypography::head(19, {.color = p.text, .weight = 700})})),
               reset, ui::Gap(6), close}));
  ui::Refs sections = {sortSection(cx), typeSection(cx)};
  if (!view().genres.empty()) sections.push_back(genreSection(cx));
  sections.push_back(yearSection(cx));
  sections.push_back(ratingSection(cx));
  sections.push_back(ageSection(cx));
  // The searchable sections wait for their lists. Hiding one does not clear its part of the draft,
  // so audio languages already in the filter are still returned when the list never arrives.
  if (!_vocab["audio"].empty())
    sections.push_back(vocabSection("audio", "Audio", "Search audio languages", _draft.audio,
                                    [this](TextSet s) { edit({.audio = std::move(s)}); }));
  if (!_vocab["countries"].empty())
    sections.push_back(vocabSection("countries", "Country", "Search countries", _draft.countries,
                                    [this](TextSet s) { edit({.countries = std::move(s)}); }));
  if (!_vocab["languages"].empty())
    sections.push_back(vocabSection("languages", "Spoken language", "Search languages", _draft.languages,
                                    [this](TextSet s) { edit({.languages = std::move(s)}); }));
  sections.push_back(votesSection(cx));
  // Reads the draft at the tap, not at the build. The popped type has to stay the one
  // showAppSheet() is called with below.
  ui::Ref show = Tactile(
      {.onTap = [this] { ui::Navigator::of(context()).pop(_draft); }, .scale = 0.97, .semanticLabel = "Show results"},
      ui::Box({.height = 44, .padding = ui::Insets::symmetric(22, 0), .decoration = {.color = p.brand, .radius = 999}},
              ui::Center(ui::Text("Show results",
                                  {.style = AppTypography::body(14, {.color = p.background, .weight = 600})}))),
      ui::Key("sheet-show"));
  ui::Ref divider = ui::Box({.height = 1, .decoration = {.color = p.line}});
  // In the dialog the list is only as tall as its sections, so a short one gives a small dialog.
  // In the bottom sheet it fills the space between the dividers.
  ui::Ref body = ui::ScrollView({.shrinkWrap = dialog},
                                ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(sections)));
  // Only the middle part is flexible, so the title and the button stay in view while the sections
  // scroll. The bottom inset is added to the padding to keep the button clear of it: an inset of
  // 34 gives 46.
  ui::Ref content = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch,
                                .mainAxisSize = dialog ? ui::MainAxisSize::min : ui::MainAxisSize::max},
                               {handle, title, divider, ui::Flexible(body), divider,
                                ui::Padding({.left = 20, .top = 12, .right = 20, .bottom = 12 + m.padding.bottom},
                                            ui::make<SheetActions>(ui::Refs{show}))});
  ui::Ref box =
      ui::Box({.decoration = {.color = p.sheet, .radius = sheetRadius(cx, 24), .border = ui::Border::all(p.line, 1)},
               .clip = true},
              content);
  // The dialog has an upper limit and the bottom sheet a fixed height: on a screen 1000 high, at
  // most 900 against exactly 880.
  if (dialog) return ui::ConstrainedBox(ui::Constraints{.maxHeight = m.size.height * 0.9}, box);
  return ui::Sized({.height = m.size.height * 0.88}, box);
}

}  // namespace

// Names without a case of their own, "Votes" among them, get the last pair. For "Title" the first
// label is "Z → A", although its sort chip starts out ascending.
std::pair<std::string, std::string> browseSortDirections(const std::string& sort) {
  if (sort == "Year") return {"Newest first", "Oldest first"};
  if (sort == "Rating") return {"Highest first", "Lowest first"};
  if (sort == "Title") return {"Z → A", "A → Z"};
  if (sort == "Runtime") return {"Longest first", "Shortest first"};
  return {"Most first", "Least first"};
}

std::unique_ptr<ui::StateBase> BrowseFilterSheet::createState() const {
  return std::make_unique<BrowseFilterSheetState>();
}

base::Task<std::optional<CollectionFilterState>> showBrowseFilterSheet(ui::Context& cx, std::vector<std::string> genres,
                                                                       CollectionFilterState initial) {
  // The builder owns copies of both values, so it can run again for a redraw without relying on
  // this function's parameters. cx is used before the wait and not after it, when its view may be
  // gone.
  auto shown = showAppSheet<CollectionFilterState>(
      [genres, initial](ui::Context&) { return ui::make<BrowseFilterSheet>(initial, genres); }, cx,
      {.barrierColor = ui::Color(0xB3000000), .isScrollControlled = true});
  co_return co_await shown;
}

}  // namespace bl
