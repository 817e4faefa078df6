/*
 * Shows a form for a list's name, description and visibility, and saves it through createList or
 * updateList, depending on whether a list was handed in to edit. Typing in the name rebuilds the
 * form, since canSave reads the controller's text and decides whether the save button takes taps.
 * create runs one save at a time under _busy; on success it pops the sheet with the service's
 * list, which becomes the answer of showNewListSheet, and on failure it keeps the sheet open with
 * a message. Code that runs after an await first checks that the state is still there.
 */
#include "features/collection/sheets/new_list_sheet.h"

#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/form_field.h"
#include "core/widgets/tactile.h"
#include "features/collection/widgets/collection_icons.h"
#include "features/shell/app_sheet.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

// The builder holds its own copy of edit, so it doesn't depend on the caller's value while the
// sheet is up. An empty edit makes the sheet create a list; a filled one makes it change that
// list.
base::Task<std::optional<MyList>> showNewListSheet(ui::Context& cx, std::optional<MyList> edit) {
  auto shown = showAppSheet<MyList>([edit](ui::Context&) { return ui::make<NewListSheet>(edit); }, cx,
                                    {.barrierColor = ui::Color(0xB3000000), .isScrollControlled = true});
  co_return co_await shown;
}

std::unique_ptr<ui::StateBase> NewListSheet::createState() const { return std::make_unique<NewListSheetState>(); }

// Fills the fields once from the list being edited. A missing list or a missing description gives
// an empty field, and a missing visibility counts as "private", so _visibility always starts with
// a value.
void NewListSheetState::initState() {
  const std::optional<MyList>& e = view().edit;
  _name = std::make_unique<ui::TextEditingController>(e ? e->name : "");
  _description = std::make_unique<ui::TextEditingController>(e ? e->description.value_or("") : "");
  _visibility = e ? e->visibility.value_or("private") : "private";
  // The text lives in the controller, not in a field of this state, so an empty setState is what
  // makes the save button follow the typing. The description needs no such listener, because
  // canSave doesn't look at it.
  _nameChanges = _name->textChanges().listen([this] {
    if (mounted()) setState([] {});
  });
}

void NewListSheetState::dispose() {
  // The subscription goes before the controller it listens to, so no text change can call back
  // into a state that is being taken down.
  _nameChanges = {};
  _name.reset();
  _description.reset();
}

// A name of spaces alone trims to nothing and can't be saved. _busy blocks a second save while the
// first is still out.
bool NewListSheetState::canSave() const { return !trimText(_name->text()).empty() && !_busy; }

base::Task<> NewListSheetState::create() {
  // Checked here as well as on the button, because submitting from the name field calls create
  // directly and would otherwise get past a disabled button.
  if (!canSave()) co_return;
  // Taken before the first co_await, while this object surely exists; it is what the code after
  // the await can ask without touching a member.
  auto alive = _alive.guard();
  // Clears the last failure together with going busy, so a retry doesn't show the old message
  // beside the spinner.
  setState([&] {
    _busy = true;
    _error.reset();
  });
  // Both texts are copied before the call suspends, so what is sent is what stood in the fields at
  // the tap, whatever is typed while the save runs.
  const std::string name = _name->text();
  const std::string description = _description->text();
  try {
    MyList saved;
    if (editing()) {
      auto call = updateList(view().edit->id, description, name, _visibility);
      saved = co_await call;
    } else {
      NewListOptions o{.description = description, .visibility = _visibility};
      auto call = createList(name, std::move(o));
      saved = co_await call;
    }
    // The round close button still works during a save, so the sheet may be gone when the reply
    // arrives. alive has to be tested first: mounted() is a call on this object and can't be made
    // once it is destroyed.
    if (!alive || !mounted()) co_return;
    // _busy stays true on this path, so the button can't start a second save while the sheet is
    // leaving.
    if (auto* nav = ui::Navigator::maybeOf(context())) nav->pop(saved);
  } catch (const ApiException& e) {
    if (!alive || !mounted()) co_return;
    // A 401 gets a sentence about signing in; other service errors show their own message. Either
    // text is stored plain and goes through tr only when the form is built.
    const std::string why = e.status() == 401 ? "Sign in to make a list." : e.message();
    setState([&] {
      _busy = false;
      _error = why;
    });
  } catch (...) {
    // Catches failures that aren't an ApiException and so bring no message meant for the reader.
    // _busy has to be reset here too, or both Save and Cancel would stay dead.
    if (!alive || !mounted()) co_return;
    setState([&] {
      _busy = false;
      _error = editing() ? "Couldn't save those changes." : "Couldn't create that list.";
    });
  }
}

// One half of the visibility switch. value is at once what _visibility is compared with, what a
// tap stores and the end of the key, so "private" gives the key "visibility-private". Any other
// value is drawn as Public.
ui::Ref NewListSheetState::visibilityOption(ui::Context& cx, const std::string& value) {
  const AppColors& p = c(cx);
  const bool on = _visibility == value;
  const std::string text = tr(value == "private" ? "Private" : "Public");
  const ui::Color ink = on ? p.background : p.mutedText;
  ui::Ref face = ui::AnimatedContainer(
      {.padding = ui::Insets::symmetric(12, 10),
       .decoration = {.color = on ? p.text : ui::Color::transparent, .radius = 999}},
      {.durationMs = 160},
      ui::Row({.mainAxis = ui::MainAxisAlignment::center},
              {AppIcon(value == "private" ? AppIcons::lock : CollectionIcons::globe, {.size = 15, .color = ink}),
               ui::Gap(6), ui::Text(text, {.style = AppTypography::body(13, {.color = ink, .weight = 600})})}));
  // value is captured by copy because the tap comes long after this call has returned. Only the
  // state changes here; the choice reaches the service when the form is saved.
  return Tactile({.onTap = [this, value] { setState([&] { _visibility = value; }); },
                  .scale = 0.96,
                  .semanticLabel = text,
                  .selected = on},
                 face, ui::Key("visibility-" + value));
}

ui::Ref NewListSheetState::form(ui::Context& cx) {
  const AppColors& p = c(cx);
  // Shared by the name field's submit and the save button, so both take the same path and the same
  // canSave check.
  auto submit = [this] { base::spawn(create()); };
  ui::Refs col = {
      FormLabel(cx, "Name"),
      FormField(cx, {.controller = _name.get(),
                     .hint = "e.g. Cozy winter rewatches",
                     .autofocus = true,
                     .onSubmit = submit,
                     .key = "list-name"}),
      ui::Gap(18),
      FormLabel(cx, "Description"),
      FormField(cx, {.controller = _description.get(),
                     .hint = "What belongs in this list? (optional)",
                     .lines = 3,
                     .key = "list-description"}),
      ui::Gap(18),
      FormLabel(cx, "Visibility"),
      ui::Box({.padding = ui::Insets::all(3), .decoration = {.radius = 999, .border = ui::Border::all(p.line, 1)}},
              ui::Row({ui::Expanded(visibilityOption(cx, "private")), ui::Expanded(visibilityOption(cx, "public"))})),
      ui::Padding({.top = 8}, ui::Text(tr(_visibility == "private" ? "Only you can see this list"
                                                                   : "Anyone can find and save this list"),
                                       {.style = AppTypography::body(12, {.color = p.mutedText})}))};
  // Stands between the fields and the buttons, and takes no space until a save has failed.
  if (_error)
    col.push_back(
        ui::Padding({.top = 10}, ui::Text(tr(*_error), {.style = AppTypography::body(13, {.color = p.danger})})));
  // False both for a blank name and during a save. The face below tells the two apart: it fades to
  // 0.35 only for the blank name and keeps its full colour under the spinner.
  const bool enabled = canSave();
  ui::Ref saveFace = ui::AnimatedContainer(
      {.height = 40,
       .padding = ui::Insets::symmetric(18, 0),
       .decoration = {.color = enabled || _busy ? p.text : p.text.withOpacity(0.35), .radius = 999},
       .alignment = ui::Alignment::center},
      {.durationMs = 160},
      _busy ? ui::CircularProgress({.size = 16, .color = p.background, .strokeWidth = 2})
            : ui::Text(tr(editing() ? "Save changes" : "Create list"),
                       {.style = AppTypography::body(13, {.color = p.background, .weight = 600})}));
  ui::Ref save = ui::Semantics({.flags = {.enabled = enabled}},
                               Tactile({.onTap = enabled ? std::function<void()>(submit) : nullptr, .scale = 0.94},
                                       saveFace, ui::Key("list-save")));
  // While a save runs the tap handler is an empty function, so Cancel does nothing until the reply
  // has come.
  ui::Ref cancel =
      Tactile({.onTap = _busy ? std::function<void()>() : [this] { ui::Navigator::of(context()).maybePop(); }},
              ui::Padding({.horizontal = 14, .vertical = 10},
                          ui::Text(tr("Cancel"), {.style = AppTypography::body(13, {.color = p.mutedText})})),
              ui::Key("list-cancel"));
  col.push_back(ui::Gap(22));
  col.push_back(ui::Row({ui::Spacer(), cancel, ui::Gap(6), save}));
  col.push_back(ui::Gap(16));
  return ui::Padding({.horizontal = 20}, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col)));
}

ui::Ref NewListSheetState::build(ui::Context& cx) {
  const AppColors& p = c(cx);
  const ui::MediaData& m = ui::MediaQuery::of(cx);
  ui::Ref handle = ui::make<SheetOnly>(ui::Center(
      ui::Padding({.top = 10}, ui::Box({.width = 40, .height = 4, .decoration = {.color = p.line, .radius = 2}}))));
  ui::Ref close = Tactile(
      {.onTap = [this] { ui::Navigator::of(context()).maybePop(); }, .scale = 0.86, .semanticLabel = tr("Close")},
      ui::Box({.width = 34, .height = 34, .decoration = {.color = p.secondary, .shape = ui::Shape::circle}},
              ui::Center(AppIcon(AppIcons::close, {.size = 16, .color = p.text}))),
      ui::Key("list-sheet-close"));
  ui::Ref title =
      ui::Padding({.left = 20, .top = 16, .right = 14},
                  ui::Row({ui::Expanded(ui::Text(tr(editing() ? "Edit List" : "New List"),
                                                 {.style = AppTypography::head(19, {.color = p.text, .weight = 700})})),
                           close}));
  ui::Ref content = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                               {handle, title, ui::Gap(14), form(cx)});
  // The outer padding lifts the whole sheet above the bottom view inset, such as a keyboard. The
  // height is capped at nine tenths of the screen, so 720 on a screen 800 high; a shorter form
  // shrinks the sheet, a longer one scrolls. The bottom safe padding sits inside the scroll view,
  // so the sheet's colour runs down to the edge while the buttons stay clear of it.
  return ui::Padding(
      {.bottom = m.viewInsets.bottom},
      ui::ConstrainedBox(
          ui::Constraints{.maxHeight = m.size.height * 0.9},
          ui::Box(
              {.decoration = {.color = p.sheet, .radius = sheetRadius(cx, 24), .border = ui::Border::all(p.line, 1)},
               .clip = true},
              ui::ScrollView({.shrinkWrap = true}, ui::Padding({.bottom = m.padding.bottom}, content)))));
}

}  // namespace bl
