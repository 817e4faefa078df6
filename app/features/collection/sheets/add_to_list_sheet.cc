/*
 * Lets the viewer search titles and add them to, or remove them from, one list, in a dialog on the
 * desktop shell and a bottom sheet elsewhere. The opener and the sheet share one membership
 * object, which holds the ids at opening and the ids now. Typing starts a debounced search whose
 * results become rows, and a row's button sends the change and updates the membership only once
 * the service accepts it. When the sheet closes, the opener compares the two sets and returns how
 * many titles were added and removed.
 */
#include "features/collection/sheets/add_to_list_sheet.h"

#include <cmath>

#include "core/api/catalogue_endpoints.h"
#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "features/collection/widgets/collection_icons.h"
#include "features/content/data/my_lists.h"
#include "features/shell/app_sheet.h"
#include "features/shell/desktop_shell.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

// Compares the two sets instead of counting taps, so a title added and then removed again counts
// as nothing. With 1, 2, 3 at opening and 2, 3, 4, 5 now, the result is 2 added and 1 removed.
ListEdits ListMembership::edits() const {
  ListEdits e;
  for (std::int64_t id : inList) e.added += !initial.contains(id);
  for (std::int64_t id : initial) e.removed += !inList.contains(id);
  return e;
}

base::Task<ListEdits> showAddToListSheet(ui::Context& cx, std::set<std::int64_t> initialIds, std::int64_t listId,
                                         std::string listName) {
  // Both sets start equal, so closing without a change reports zero edits. The object is shared
  // because a request may still finish after the sheet is gone.
  auto membership = std::make_shared<ListMembership>(ListMembership{.initial = initialIds, .inList = initialIds});
  const ui::Color barrier(0xB3000000);
  // Both forms refuse dismissal by a tap outside. The value that the route returns is not used
  // here, since the answer is computed from the membership after the wait.
  if (DesktopShell::of(cx)) {
    ui::ModalRouteOptions o{
        .settings = {.title = trf("Add to {0}", {listName})},
        .builder =
            [=](ui::Context&) {
              return ui::Center(ui::ConstrainedBox(ui::Constraints{.maxWidth = 460, .maxHeight = 620},
                                                   ui::make<AddToListSheet>(listId, listName, membership, true)));
            },
        .barrierColor = barrier,
        .barrierDismissible = false};
    auto shown = ui::Navigator::rootOf(cx).push(ui::dialogRoute(std::move(o)));
    co_await shown;
  } else {
    auto shown = showAppSheetAny(
        [=](ui::Context&) { return ui::make<AddToListSheet>(listId, listName, membership, false); }, cx,
        {.barrierColor = barrier, .enableDrag = false, .isDismissible = false, .isScrollControlled = true});
    co_await shown;
  }
  // However it closed, the answer is what the service took.
  co_return membership->edits();
}

std::unique_ptr<ui::StateBase> AddToListSheet::createState() const { return std::make_unique<AddToListSheetState>(); }

void AddToListSheetState::initState() { _controller = std::make_unique<ui::TextEditingController>(); }

void AddToListSheetState::dispose() {
  // The timer's callback uses this object, so it must be cancelled before the state goes away.
  _debounce.cancel();
  _controller.reset();
}

// Runs on each edit. The previous timer is cancelled first, so only the last text of a quick burst
// is searched. Text that is blank after trimming starts no search and returns the sheet to its
// opening prompt.
void AddToListSheetState::onChanged(const std::string& text) {
  _debounce.cancel();
  if (!trimText(text).empty()) {
    // Earlier results are left in place, so rows stay visible while the next search is pending.
    setState([&] { _searching = true; });
    _debounce = base::Timer::once(AddToListSheet::kDebounceMs, [this, text] { base::spawn(search(text)); });
  } else {
    setState([&] {
      _results.reset();
      _searchError = nullptr;
      _searching = false;
    });
  }
}

base::Task<> AddToListSheetState::search(std::string text) {
  auto alive = _alive.guard();
  // Numbers the searches so a slow early answer cannot replace a later one: if the reply for "ab"
  // comes in after the search for "abc" has started, its number is out of date and it is dropped.
  // Failures are checked the same way.
  const int seq = ++_searchSeq;
  try {
    auto call = fetchSearch(trimText(text), 20);
    std::vector<ApiContent> found = co_await call;
    if (!alive || !mounted() || seq != _searchSeq) co_return;
    std::vector<ApiContent> kept;
    // Rows add and remove by content id, so franchise entries, marked by their type or by a slug,
    // are left out. If all results are franchises, the viewer sees the nothing-matched note.
    for (ApiContent& t : found)
      if (t.contentType != "FRANCHISE" && !t.franchiseSlug) kept.push_back(std::move(t));
    setState([&] {
      _results = std::move(kept);
      _searching = false;
      _searchError = nullptr;
    });
  } catch (...) {
    if (!alive || !mounted() || seq != _searchSeq) co_return;
    setState([&] {
      _searching = false;
      _searchError = std::current_exception();
    });
  }
}

// Adds the title if it is not in the list and removes it if it is. The membership changes only
// after the service accepts, so a failure needs no rollback beyond clearing the pending mark.
base::Task<> AddToListSheetState::toggle(ApiContent title) {
  const std::int64_t id = title.contentId;
  // A title without an id cannot be sent, and a second tap during a request is ignored, which
  // keeps an add and a remove of the same title from overlapping.
  if (id == 0 || _pending.contains(id)) co_return;
  auto alive = _alive.guard();
  // Held locally, because after the wait the sheet, and with it view(), may be gone while the
  // membership still has to be updated.
  std::shared_ptr<ListMembership> membership = view().membership;
  // Fixed before the request, so the call, the update and the error text all speak of the same
  // direction.
  const bool was = membership->inList.contains(id);
  setState([&] { _pending.insert(id); });
  try {
    auto call = was ? removeListItem(view().listId, id) : addListItem(view().listId, id);
    co_await call;
    // Kept whether or not the sheet is still there: the opener answers from it.
    if (was) {
      membership->inList.erase(id);
    } else {
      membership->inList.insert(id);
    }
    if (alive && mounted()) setState([&] { _pending.erase(id); });
  } catch (...) {
    if (!alive || !mounted()) co_return;
    setState([&] { _pending.erase(id); });
    // Sent to the sheet's own messenger through the key that build gives to SheetMessenger, so the
    // message is tied to this sheet.
    showAppSnackBar(
        context(), was ? tr("Couldn't remove that") : tr("Couldn't add that"),
        {.detail = title.title, .kind = AppSnackKind::error, .messenger = SheetMessenger::messengerOf(_messengerKey)});
  }
}

ui::Ref AddToListSheetState::resultRow(ui::Context& cx, const ApiContent& t) {
  const AppColors& p = c(cx);
  const double dpr = ui::MediaQuery::of(cx).devicePixelRatio;
  // The thumbnail is 38 logical pixels wide, and the image is requested in device pixels: a ratio
  // of 2.625 gives 99.75, rounded to 100. The same number picks the bucket and the decode width.
  const int px = static_cast<int>(std::lround(dpr * 38));
  ui::Ref thumb = ui::ClipRRect(
      ui::Radius(6), ui::Box({.width = 38, .height = 57, .decoration = {.color = p.muted}},
                             t.poster.empty() ? nullptr
                                              : ui::Image(cdnProvider(t.poster, CdnBuckets::forPixels(px), px),
                                                          {.fit = ui::BoxFit::cover})));
  std::string meta = t.typeLabel();
  // A year of zero or less is treated as unknown and leaves only the type label.
  if (t.year() > 0) meta += "  ·  " + std::to_string(t.year());
  ui::Refs metaRow = {
      ui::Flexible(ui::Text(meta, {.style = AppTypography::body(12, {.color = p.mutedText}), .maxLines = 1}))};
  if (std::string r = t.rating(); !r.empty()) {
    metaRow.push_back(ui::Gap(8));
    metaRow.push_back(AppIcon(AppIcons::star, {.size = 11, .color = p.brand}));
    metaRow.push_back(ui::Gap(3));
    metaRow.push_back(ui::Text(r, {.style = AppTypography::body(12, {.color = p.mutedText})}));
  }
  const std::int64_t id = t.contentId;
  // These two decide the button's look: pending shows a spinner and takes no tap, otherwise
  // membership picks between "Remove" and "Add".
  const bool pending = _pending.contains(id);
  const bool inList = view().membership->inList.contains(id);
  ui::Ref face;
  if (pending) {
    face = ui::CircularProgress({.size = 16, .color = p.mutedText, .strokeWidth = 2});
  } else {
    // The ink follows the fill chosen below: "Add" is a solid button in the text colour and needs
    // the background colour on it, while "Remove" is an outline with muted ink.
    const ui::Color ink = inList ? p.mutedText : p.background;
    face = ui::Row(
        {.mainAxisSize = ui::MainAxisSize::min},
        {AppIcon(inList ? AppIcons::close : AppIcons::plus, {.size = 14, .color = ink}), ui::Gap(4),
         ui::Text(tr(inList ? "Remove" : "Add"), {.style = AppTypography::body(12, {.color = ink, .weight = 600})})});
  }
  ui::Ref button =
      Tactile({.onTap = pending ? std::function<void()>() : [this, t] { base::spawn(toggle(t)); },
               .semanticLabel = (inList ? tr("Remove") : tr("Add")) + " " + t.title},
              ui::AnimatedContainer({.height = 34,
                                     .padding = ui::Insets::symmetric(14, 0),
                                     .decoration = {.color = inList || pending ? ui::Color::transparent : p.text,
                                                    .radius = 999,
                                                    .border = ui::Border::all(inList || pending ? p.line : p.text, 1)},
                                     .alignment = ui::Alignment::center},
                                    {.durationMs = 160}, face),
              ui::Key("add-" + std::to_string(id)));
  return ui::Padding(
      {.horizontal = 16, .vertical = 8},
      ui::Row({thumb, ui::Gap(12),
               ui::Expanded(
                   ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                              {ui::Text(t.title, {.style = AppTypography::body(14, {.color = p.text, .weight = 500}),
                                                  .maxLines = 1,
                                                  .overflow = ui::TextOverflow::ellipsis}),
                               ui::Gap(3), ui::Row(std::move(metaRow))})),
               ui::Gap(10), button}));
}

// Picks one of the error, the prompt, the empty note or the rows, in that order. While a search is
// pending, the searching note replaces the prompt and the empty note, but not rows that are
// already there.
ui::Ref AddToListSheetState::body(ui::Context& cx) {
  const AppColors& p = c(cx);
  auto note = [&](const std::string& text) {
    return ui::Padding({.horizontal = 24, .vertical = 28},
                       ui::Center(ui::Text(tr(text), {.style = AppTypography::body(13, {.color = p.mutedText}),
                                                      .align = ui::TextAlign::center})));
  };
  if (_searchError) return note("Couldn't search just now. Check your connection.");
  if (!_results) return note(_searching ? "Searching…" : "Search for something to put in this list.");
  if (_results->empty()) return note(_searching ? "Searching…" : "Nothing matched that.");
  ui::Refs rows;
  for (const ApiContent& t : *_results) rows.push_back(resultRow(cx, t));
  // The dialog grows with its content, so there the scroll view takes only the height of its rows;
  // in the sheet it fills the space left.
  return ui::ScrollView({.shrinkWrap = view().asDialog},
                        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows)));
}

ui::Ref AddToListSheetState::build(ui::Context& cx) {
  const AppColors& p = c(cx);
  const ui::MediaData& m = ui::MediaQuery::of(cx);
  const bool dialog = view().asDialog;
  // Outside taps do not close either form, so this is the control the sheet itself offers for
  // leaving.
  ui::Ref close =
      Tactile({.onTap = [this] { ui::Navigator::of(context()).maybePop(view().membership->edits()); },
               .semanticLabel = tr("Close")},
              ui::Box({.width = 34, .height = 34, .decoration = {.color = p.secondary, .shape = ui::Shape::circle}},
                      ui::Center(AppIcon(AppIcons::close, {.size = 16, .color = p.text}))),
              ui::Key("add-sheet-close"));
  ui::Ref title =
      ui::Padding({.left = 20, .top = 16, .right = 14},
                  ui::Row({ui::Expanded(ui::Text(trf("Add to {0}", {view().listName}),
                                                 {.style = AppTypography::head(18, {.color = p.text, .weight = 700}),
                                                  .maxLines = 1,
                                                  .overflow = ui::TextOverflow::ellipsis})),
                           close}));
  ui::Refs field = {
      AppIcon(CollectionIcons::magnifier, {.size = 16, .color = p.mutedText}), ui::Gap(8),
      ui::Expanded(ui::Keyed(ui::Key("add-search"),
                             ui::TextField({.controller = _controller.get(),
                                            .hint = tr("Search titles"),
                                            .style = AppTypography::body(14, {.color = p.text}),
                                            .hintStyle = AppTypography::body(14, {.color = p.mutedText}),
                                            .autofocus = true,
                                            .action = ui::TextInputAction::search,
                                            .caretColor = p.ring,
                                            .onChanged = [this](const std::string& t) { onChanged(t); }})))};
  // The clear button depends on the controller's text and appears in time because onChanged calls
  // setState for each edit, blank or not.
  if (!_controller->text().empty())
    field.push_back(Tactile({.onTap =
                                 [this] {
                                   // onChanged is called explicitly after emptying the field, so
                                   // the waiting timer is cancelled and the old results and error
                                   // are cleared along with the text.
                                   _controller->setText("");
                                   onChanged("");
                                 },
                             .scale = 0.85,
                             .semanticLabel = tr("Clear search")},
                            AppIcon(AppIcons::close, {.size = 15, .color = p.mutedText}), ui::Key("add-search-clear")));
  ui::Ref search =
      ui::Padding({.horizontal = 16, .vertical = 12},
                  ui::Box({.padding = ui::Insets::symmetric(14, 10),
                           .decoration = {.color = p.card, .radius = 14, .border = ui::Border::all(p.line, 1)}},
                          ui::Row(std::move(field))));
  ui::Refs col;
  if (!dialog)
    col.push_back(ui::Center(
        ui::Padding({.top = 10}, ui::Box({.width = 40, .height = 4, .decoration = {.color = p.line, .radius = 2}}))));
  col.push_back(title);
  col.push_back(search);
  // Flexible lets the dialog stay shorter than its maximum when there are few rows; Expanded makes
  // the results fill the fixed height of the sheet.
  col.push_back(dialog ? ui::Flexible(body(cx)) : ui::Expanded(body(cx)));
  ui::Ref content = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch,
                                .mainAxisSize = dialog ? ui::MainAxisSize::min : ui::MainAxisSize::max},
                               std::move(col));
  // The sheet takes 85% of the screen height, so 800 gives 680, and its size does not jump as
  // results come and go. The dialog has no height of its own and is bounded by the constraints set
  // by the opener.
  ui::Ref frame = ui::Box({.height = dialog ? std::nullopt : std::optional<double>(m.size.height * 0.85),
                           .padding = {.bottom = dialog ? 12 : m.padding.bottom},
                           .decoration = {.color = p.sheet,
                                          .radius = dialog ? ui::Radius(20) : ui::Radius::top(24),
                                          .border = ui::Border::all(p.line, 1)},
                           .clip = true},
                          content);
  // The bottom inset lifts the sheet above the on-screen keyboard, which opens at once because the
  // search field takes focus. The dialog adds no such padding.
  return ui::make<SheetMessenger>(_messengerKey, ui::Padding({.bottom = dialog ? 0 : m.viewInsets.bottom}, frame));
}

}  // namespace bl
