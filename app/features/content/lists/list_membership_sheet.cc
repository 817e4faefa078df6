/*
 * Shows the user's lists as rows with a checkbox for one title, and a field that makes a new list
 * holding it. load fills the lists, the memberships and the counts in one step, and the rows are
 * drawn from these alone. toggle and create ask the service first and change that state only when
 * it has answered, so a refused change needs no undoing. Each task may outlast the sheet, so it
 * takes an alive guard before its first wait and tests it after the last. Closing the sheet hands
 * back whether the title is in at least one list.
 */
#include "features/content/lists/list_membership_sheet.h"

#include <map>
#include <set>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "features/content/data/content_detail.h"
#include "features/content/data/my_lists.h"
#include "features/content/section_controls.h"
#include "features/content/section_icons.h"
#include "features/shell/app_sheet.h"
#include "ui/decoration.h"
#include "ui/editing/text_editing.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {

// The spinner sits in the same 22 by 22 space as the box, so the row's text doesn't shift when a
// change starts or ends.
ui::Ref checkbox(const AppColors& p, bool checked, bool pending) {
  if (pending) return ui::Sized({.width = 22, .height = 22}, ui::CircularProgress({.size = 18, .color = p.ring}));
  return ui::Box({.width = 22,
                  .height = 22,
                  .decoration = {.color = checked ? p.ring : ui::Color(0x00000000),
                                 .radius = ui::Radius(6),
                                 .border = ui::Border::all(checked ? p.ring : p.line, 1.5)},
                  .alignment = ui::Alignment::center},
                 checked ? AppIcon(AppIcons::check, {.size = 15, .color = p.onPrimary}) : nullptr);
}

ui::TextStyle underlined(ui::TextStyle style) {
  style.decoration = ui::TextDecoration::underline;
  return style;
}

class ListSheetState : public ui::State<ListMembershipSheet> {
 public:
  void initState() override {
    // Typing changes no field of this state, but createRow reads the text on every build, so each
    // change needs a rebuild to turn the Create button on or off.
    _typing = _name.textChanges().listen([this] { setState(); });
    base::spawn(load());
  }
  // Stops rebuilds from the text field. Tasks still waiting are held off by their own alive and
  // mounted checks.
  void dispose() override { _typing = {}; }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    // The sheet takes at most four fifths of the window: 720 of 900.
    const double maxHeight = ui::MediaQuery::of(cx).size.height * 0.8;
    ui::Ref handle = ui::make<SheetOnly>(ui::Padding(
        {.top = 10},
        ui::Center(
            ui::Box({.width = 36, .height = 4, .decoration = {.color = p.mutedText.withOpacity(0.4), .radius = 2}}))));
    ui::Ref heading = ui::Row(
        {.crossAxis = ui::CrossAxisAlignment::center},
        {ui::Box({.width = 4, .height = 18, .decoration = {.color = p.ring, .radius = ui::Radius(2)}}), ui::Gap(10),
         ui::Expanded(ui::Text(tr("Add to List"), {.style = AppTypography::head(18, {.color = p.text})})),
         ui::Keyed(ui::Key("lists-close"), Tactile({.onTap = [this] { close(); }, .scale = 0.9},
                                                   AppIcon(AppIcons::close, {.size = 20, .color = p.text})))});
    // Only the rows scroll. The Flexible around the scroll view gives them the height left over by
    // the heading and the create row, so both stay in sight however many lists there are.
    ui::Ref content = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                 {handle, ui::Padding({.horizontal = 20, .vertical = 16}, heading),
                                  ui::Flexible(ui::ScrollView({}, ui::Padding({.horizontal = 20}, body(p)))),
                                  ui::Padding({.all = 20}, createRow(p))});
    // Wraps the sheet in its own messenger, which snack() finds through the key. The bottom
    // padding follows the view insets, which keeps the create row above an on-screen keyboard.
    return ui::make<SheetMessenger>(
        _messenger,
        ui::Box({.constraints = ui::Constraints{.maxHeight = maxHeight},
                 .padding = {0, 0, 0, ui::MediaQuery::of(cx).viewInsets.bottom},
                 .decoration = {.color = p.sheet, .radius = sheetRadius(cx, 18), .border = ui::Border::all(p.line, 1)},
                 .clip = true},
                content));
  }

 private:
  ui::Ref message(const AppColors& p, const std::string& text, std::function<void()> onRetry = {}) {
    ui::Refs parts{ui::Text(text, {.style = AppTypography::body(14, {.color = p.mutedText})})};
    if (onRetry) {
      parts.push_back(ui::Gap(8));
      parts.push_back(
          ui::Keyed(ui::Key("lists-retry"),
                    Tactile({.onTap = std::move(onRetry)},
                            ui::Text(tr("Retry"), {.style = underlined(AppTypography::head(14, {.color = p.text}))}))));
    }
    return ui::Padding({.vertical = 24}, ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(parts)));
  }

  ui::Ref body(const AppColors& p) {
    // Tested first because a failed load leaves _lists unset too, and the sheet would otherwise
    // say it is still loading.
    if (_error)
      return message(p, tr("Couldn't load your lists. Check your connection."), [this] { base::spawn(load()); });
    if (!_lists) return message(p, tr("Loading your lists…"));
    if (_lists->empty()) return message(p, tr("You don't have any lists yet. Create one below."));
    ui::Refs rows;
    for (std::size_t i = 0; i < _lists->size(); ++i) {
      const MyList& l = (*_lists)[i];
      const bool member = _members.contains(l.id), pending = _pending.contains(l.id);
      // _counts follows the changes made in this sheet, while itemCount stays as it was fetched.
      // Asking contains first keeps the index operator from adding a zero entry for an unknown id.
      const std::int64_t count = _counts.contains(l.id) ? _counts[l.id] : l.itemCount;
      ui::Ref row = ui::Padding(
          {.vertical = 12},
          ui::Row(
              {.crossAxis = ui::CrossAxisAlignment::center},
              {checkbox(p, member, pending), ui::Gap(14),
               ui::Expanded(ui::Text(l.name, {.style = AppTypography::head(15, {.color = p.text}),
                                              .maxLines = 1,
                                              .overflow = ui::TextOverflow::ellipsis})),
               ui::Gap(10), ui::Text(listItemCount(count), {.style = AppTypography::body(13, {.color = p.mutedText})}),
               ui::Gap(10),
               AppIcon(l.isPrivate() ? SectionIcons::lock : SectionIcons::globe, {.size = 16, .color = p.mutedText})}));
      // A line goes under each row but the last, so three lists get two lines.
      if (i + 1 < _lists->size()) row = ui::Box({.decoration = {.border = {.bottom = {p.line, 1}}}}, row);
      std::function<void()> tap;
      // The list is captured by copy, as a reload replaces the vector that l refers to. A row with
      // a change under way gets an empty tap.
      if (!pending) tap = [this, l] { base::spawn(toggle(l)); };
      rows.push_back(ui::Keyed(ui::Key("list-" + std::to_string(l.id)), Tactile({.onTap = tap, .scale = 0.985}, row)));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                      std::move(rows));
  }

  ui::Ref createRow(const AppColors& p) {
    // A name of spaces alone doesn't enable the button. Submitting from the keyboard doesn't pass
    // through this flag, which is why create() makes the same two tests again.
    const bool enabled = !trimText(_name.text()).empty() && !_creating;
    ui::Ref field =
        ui::Box({.height = 44,
                 .padding = ui::Insets::symmetric(12, 0),
                 .decoration = {.color = p.card, .radius = ui::Radius(12), .border = ui::Border::all(p.line, 1)},
                 .alignment = ui::Alignment::centerLeft},
                ui::Keyed(ui::Key("lists-name"),
                          ui::TextField({.controller = &_name,
                                         .hint = tr("List name"),
                                         .style = AppTypography::body(15, {.color = p.text}),
                                         .hintStyle = AppTypography::body(15, {.color = p.mutedText}),
                                         .action = ui::TextInputAction::done,
                                         .caretColor = p.ring,
                                         .onSubmitted = [this](const std::string&) { base::spawn(create()); }})));
    ui::Ref button = SectionPill({.key = "lists-create",
                                  .label = tr("Create"),
                                  .onTap = enabled ? std::function<void()>([this] { base::spawn(create()); }) : nullptr,
                                  .height = 44,
                                  .busy = _creating});
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                      {ui::Text(tr("CREATE NEW LIST"),
                                {.style = AppTypography::head(11.5, {.color = p.mutedText, .letterSpacing = 0.8})}),
                       ui::Gap(8), ui::Row({ui::Expanded(field), ui::Gap(10), button})});
  }

  // Runs when the sheet opens and again on Retry. Clearing both fields first brings back the
  // loading message in place of the old error.
  base::Task<> load() {
    auto alive = _alive.guard();
    setState([&] {
      _lists.reset();
      _error = false;
    });
    std::optional<MyListsPage> page;
    std::optional<std::set<std::int64_t>> members;
    // Both go out together; each is awaited on its own so neither failure is left unheard.
    auto lists = fetchMyLists({.limit = 100});
    auto containing = fetchListsContaining(view().contentId);
    try {
      page = co_await lists;
    } catch (...) {
    }
    try {
      members = co_await containing;
    } catch (...) {
    }
    // The sheet may have closed during the wait, and then this object may be gone as well. The
    // guard is a local of the task, so it is tested before mounted(), which needs the object.
    if (!alive || !mounted()) co_return;
    setState([&] {
      // One missing answer fails the whole load: lists without memberships would show every box
      // unchecked, and a tap would then add a title that is already there.
      if (!page || !members) {
        _error = true;
        return;
      }
      _lists = page->items;
      _members = *members;
      _counts.clear();
      for (const MyList& l : page->items) _counts[l.id] = l.itemCount;
    });
  }

  base::Task<> toggle(MyList list) {
    // A second tap can arrive before the rebuild that takes the row's callback away; this keeps it
    // from starting an opposite change.
    if (_pending.contains(list.id)) co_return;
    auto alive = _alive.guard();
    // Read once, before the wait, so that the request, the update after it and the error text all
    // speak of the same direction.
    const bool wasMember = _members.contains(list.id);
    setState([&] { _pending.insert(list.id); });
    bool ok = true;
    try {
      auto changing = wasMember ? removeListItem(list.id, view().contentId) : addListItem(list.id, view().contentId);
      co_await changing;
    } catch (...) {
      ok = false;
    }
    if (!alive || !mounted()) co_return;
    // The pending mark goes either way, or the row would spin on and refuse taps. On failure
    // nothing else changes, and the box shows its former state again.
    setState([&] {
      _pending.erase(list.id);
      if (!ok) return;
      auto it = _counts.find(list.id);
      if (wasMember) {
        _members.erase(list.id);
        // A known count of 5 drops to 4. An unknown one is taken as 1, the title just removed, and
        // ends at 0; when adding, unknown starts from 0 and ends at 1.
        _counts[list.id] = (it == _counts.end() ? 1 : it->second) - 1;
      } else {
        _members.insert(list.id);
        _counts[list.id] = (it == _counts.end() ? 0 : it->second) + 1;
      }
    });
    if (!ok) snack(wasMember ? tr("Couldn't remove that") : tr("Couldn't add that"), list.name);
  }

  // Making the list and adding the title share one try block, and two locals tell how far it got:
  // no made means there is no list, made without added means an empty list exists, and added means
  // both steps worked.
  base::Task<> create() {
    const std::string name = trimText(_name.text());
    // The _creating test stops a second submit from the keyboard from making the same list twice.
    if (name.empty() || _creating) co_return;
    auto alive = _alive.guard();
    setState([&] { _creating = true; });
    // A list made earlier under this name whose add failed is added to, not made again.
    std::optional<MyList> made;
    if (auto it = _createdNotAdded.find(name); it != _createdNotAdded.end()) made = it->second;
    bool added = false;
    try {
      if (!made) {
        auto creating = createList(name);
        made = co_await creating;
      }
      auto adding = addListItem(made->id, view().contentId);
      co_await adding;
      added = true;
    } catch (...) {
    }
    if (!alive || !mounted()) co_return;
    setState([&] {
      _creating = false;
      if (!made) return;
      // A list kept from an earlier attempt is already among the rows, so it must not be pushed
      // again: two rows would share one id and one key.
      const bool shown =
          _lists && std::any_of(_lists->begin(), _lists->end(), [&](const MyList& l) { return l.id == made->id; });
      if (!shown) {
        // The first load may have no result yet, so there may be no vector to add to.
        if (!_lists) _lists.emplace();
        _lists->push_back(*made);
      }
      if (added) {
        _members.insert(made->id);
        _counts[made->id] = 1;
        _createdNotAdded.erase(name);
      } else {
        // Keeps the row, unchecked and with a count of 0, and remembers the list under its trimmed
        // name for the next attempt.
        _counts[made->id] = 0;
        _createdNotAdded[name] = *made;
      }
    });
    // The field is emptied only after full success. When just the add failed the name stays, so
    // pressing Create again finds the remembered list and repeats only the add.
    if (added) {
      _name.setText("");
    } else if (made) {
      snack(tr("List created, but the title wasn't added"), name);
    } else {
      snack(tr("Couldn't create that list"), name);
    }
  }

  // Uses the sheet's own messenger, so the message shows with the sheet rather than on the page
  // behind it.
  void snack(std::string title, std::string detail) {
    showAppSnackBar(context(), std::move(title),
                    {.detail = std::move(detail),
                     .kind = AppSnackKind::error,
                     .messenger = SheetMessenger::messengerOf(_messenger)});
  }

  // The result says whether the title is in any list now, not whether something changed: opening
  // and closing the sheet on a title already in a list gives true.
  void close() {
    if (!mounted()) return;
    ui::Navigator::of(context()).maybePop(std::any(!_members.empty()));
  }

  std::optional<std::vector<MyList>> _lists;
  bool _error = false, _creating = false;
  // Ids of the lists that hold the title, and ids of those with a change still waiting for its
  // answer.
  std::set<std::int64_t> _members, _pending;
  std::map<std::int64_t, std::int64_t> _counts;
  // Lists that were made but didn't receive the title, by trimmed name. It lives only as long as
  // the sheet.
  std::map<std::string, MyList> _createdNotAdded;
  ui::TextEditingController _name;
  base::Subscription _typing;
  ui::GlobalKey _messenger;
  base::AliveFlag _alive;
};

}  // namespace

// Only exactly 1 is singular: "1 item", but "0 items".
std::string listItemCount(std::int64_t count) { return std::to_string(count) + (count == 1 ? " item" : " items"); }

std::unique_ptr<ui::StateBase> ListMembershipSheet::createState() const { return std::make_unique<ListSheetState>(); }

// Finishes when the sheet has closed, with the value close() pops. The id is captured by value
// because the builder runs after this call has set the sheet up.
base::Task<std::optional<bool>> showListMembershipSheet(ui::Context& cx, std::int64_t contentId) {
  auto showing = showAppSheet<bool>([contentId](ui::Context&) { return ui::make<ListMembershipSheet>(contentId); }, cx,
                                    {.barrierColor = ui::Color(0xB3000000), .isScrollControlled = true});
  co_return co_await showing;
}

}  // namespace bl
