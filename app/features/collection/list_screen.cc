/*
 * Draws one list's page and carries out what the viewer does on it. openList pushes the page and
 * hands back its result; ListScreenState then starts from the pushed inputs, and load() replaces
 * them with the fetched detail. The titles themselves are drawn by CollectionScreen, which gets
 * load() and, for an editor, removeTitle() as callbacks. Each action is a coroutine that may
 * outlive the page, so after a wait it checks the alive guard and mounted() before touching state
 * or context.
 */
#include "features/collection/list_screen.h"

#include <set>

#include "base/log/log.h"
#include "core/api/catalogue_endpoints.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/collection/collection_screen.h"
#include "features/collection/data/list_item.h"
#include "features/collection/sheets/add_to_list_sheet.h"
#include "features/collection/sheets/new_list_sheet.h"
#include "features/collection/widgets/collection_icons.h"
#include "features/collection/widgets/list_card.h"
#include "features/content/data/my_lists.h"
#include "features/shell/shell_navigator.h"
#include "platform/images/network_image.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/navigation/route.h"
#include "ui/text.h"

namespace bl {
namespace {

// A function-local static is built on first use, so it doesn't depend on the order in which
// globals of different source files are set up. The returned reference stays good for the rest of
// the run.
const IconData& pencil() {
  static const IconData icon = {AppIcons::detail::path("M4 20L8 19L19 8L16 5L5 16L4 20Z"),
                                AppIcons::detail::path("M14 7L17 10")};
  return icon;
}
const IconData& bin() {
  static const IconData icon = {AppIcons::detail::path("M4 7H20"), AppIcons::detail::path("M9 7V4H15V7"),
                                AppIcons::detail::path("M6 7L7 20H17L18 7")};
  return icon;
}

void snack(ui::Context& cx, const std::string& title, std::optional<std::string> detail, AppSnackKind kind) {
  showAppSnackBar(cx, title, {.detail = std::move(detail), .kind = kind});
}
void failed(ui::Context& cx, const std::string& title) {
  snack(cx, title, "Check your connection and try again.", AppSnackKind::error);
}

// The label is translated here, so callers pass the plain English text. `danger` changes the
// icon's colour and nothing else; the key must differ between buttons of the same row.
ui::Ref roundAction(ui::Context& cx, const IconData& icon, const std::string& label, std::function<void()> tap,
                    bool danger, const std::string& key) {
  const AppColors& p = c(cx);
  return Tactile(
      {.onTap = std::move(tap), .scale = 0.88, .semanticLabel = tr(label)},
      ui::Box({.width = 42,
               .height = 42,
               .decoration = {.color = p.secondary, .shape = ui::Shape::circle, .border = ui::Border::all(p.line, 1)}},
              ui::Center(AppIcon(icon, {.size = 19, .stroke = 2.2, .color = danger ? p.danger : p.text}))),
      ui::Key(key));
}

// Gives the owner's picture in a 22-wide circle, or the first letter of the name when there is no
// address that may be loaded.
ui::Ref bylineAvatar(ui::Context& cx, const std::optional<std::string>& image, const std::string& name) {
  const AppColors& p = c(cx);
  const std::string trimmed = trimText(name);
  ui::Ref initial =
      ui::Box({.width = 22, .height = 22, .decoration = {.color = p.muted, .shape = ui::Shape::circle}},
              ui::Center(ui::Text(initialLetter(trimmed),
                                  {.style = AppTypography::head(11, {.color = p.mutedText, .weight = 700})})));
  // Only an http or https address is loaded.
  if (!image || !isWebAddress(*image)) return initial;
  // The letter lies under the picture in the stack, so it shows wherever the picture has not
  // painted. The picture is asked for at width 44, twice its layout width.
  return ui::ClipOval(
      ui::Sized({.width = 22, .height = 22},
                ui::Stack({.fit = ui::StackFit::expand},
                          {initial, ui::Image(ui::resizedImage(platform::networkImage(*image), {.width = 44}),
                                              {.fit = ui::BoxFit::cover})})));
}

// Resolves to true only when Delete was tapped. Cancel answers false, and a dialog closed without
// a bool answer counts as false too.
base::Task<bool> confirmDelete(ui::Context& cx, std::string name) {
  ui::ModalRouteOptions o{
      .settings = {.title = "Delete this list?"},
      .builder =
          [name](ui::Context& cx) {
            const AppColors& p = c(cx);
            // This cx is the builder's own and hides the outer one, so the pop is looked up from
            // inside the dialog rather than from the page beneath it.
            auto answer = [&cx](bool yes) { ui::Navigator::of(cx).pop(yes); };
            ui::Ref cancel =
                Tactile({.onTap = [answer] { answer(false); }},
                        ui::Padding({.horizontal = 14, .vertical = 10},
                                    ui::Text(tr("Cancel"), {.style = AppTypography::body(13, {.color = p.text})})),
                        ui::Key("delete-cancel"));
            ui::Ref del = Tactile(
                {.onTap = [answer] { answer(true); }},
                ui::Box({.height = 40,
                         .padding = ui::Insets::symmetric(18, 0),
                         .decoration = {.color = p.danger, .radius = 999},
                         .alignment = ui::Alignment::center},
                        ui::Text(tr("Delete"),
                                 {.style = AppTypography::body(13, {.color = ui::Color::white, .weight = 600})})),
                ui::Key("delete-confirm"));
            return ui::Center(ui::Padding(
                {.horizontal = 32},
                ui::ConstrainedBox(
                    ui::Constraints{.maxWidth = 420},
                    ui::Box(
                        {.padding = ui::Insets::all(22),
                         .decoration = {.color = p.card, .radius = 16, .border = ui::Border::all(p.line, 1)}},
                        ui::Column(
                            {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                            {ui::Text(tr("Delete this list?"),
                                      {.style = AppTypography::head(17, {.color = p.text, .weight = 700})}),
                             ui::Gap(10),
                             ui::Text(trf("\"{0}\" will be gone for good. The titles in it are not affected.", {name}),
                                      {.style = AppTypography::body(13.5, {.color = p.mutedText, .height = 1.45})}),
                             ui::Gap(18),
                             ui::Row({.mainAxis = ui::MainAxisAlignment::end}, {cancel, ui::Gap(6), del})})))));
          },
      .barrierColor = ui::Color(0xB3000000)};
  auto shown = ui::Navigator::rootOf(cx).push(ui::dialogRoute(std::move(o)));
  const std::any picked = co_await shown;
  // The pointer form of any_cast gives null instead of throwing when the answer is empty or of
  // another type, so the null test has to come before the dereference.
  const bool* yes = std::any_cast<bool>(&picked);
  co_return yes&&* yes;
}

}  // namespace

// A missing or blank name leaves the count alone: a name of two spaces with 3 gives "3 items".
// Only a count of exactly 1 is singular, so 0 gives "0 items".
std::string listByline(const std::optional<std::string>& ownerName, std::int64_t count) {
  const std::string items = std::to_string(count) + (count == 1 ? " item" : " items");
  const std::string name = trimText(ownerName.value_or(""));
  return name.empty() ? items : "by " + name + "  ·  " + items;
}

// Expects at least one of the numbers to be above zero; addTitles returns early when both are 0.
// In the combined form the noun is written once, so `removed` goes in as a bare number: 2 and 1
// give "Added 2 titles, removed 1".
std::string listEditsLabel(int added, int removed) {
  auto titles = [](int n) { return std::to_string(n) + (n == 1 ? " title" : " titles"); };
  if (added > 0 && removed > 0) return trf("Added {0}, removed {1}", {titles(added), removed});
  if (removed == 0) return trf("Added {0}", {titles(added)});
  return trf("Removed {0}", {titles(removed)});
}

// The owned flag wins without looking at the names. Otherwise " Ana " matches "ana", but a blank
// viewer matches nobody, so a list with no owner name doesn't become editable for a viewer with no
// name.
bool listEditable(bool owned, const std::optional<std::string>& owner, const std::optional<std::string>& viewer) {
  if (owned) return true;
  const std::string me = lowerText(trimText(viewer.value_or("")));
  return !me.empty() && me == lowerText(trimText(owner.value_or("")));
}

// Waits until the page is popped. The answer is true after deleteList pops with it, and nullopt
// when there is no shell navigator or the page was left without a bool result.
base::Task<std::optional<bool>> openList(ui::Context& cx, ListPageInputs inputs) {
  ui::NavigatorState* nav = ShellNavigator::of(cx);
  if (!nav) co_return std::nullopt;
  auto route = ui::pageRoute({.settings = {.name = "list", .title = inputs.name},
                              .builder = [inputs](ui::Context&) { return ui::make<ListScreen>(inputs); }});
  auto shown = nav->push(std::move(route));
  const std::any answer = co_await shown;
  if (const bool* deleted = std::any_cast<bool>(&answer)) co_return *deleted;
  co_return std::nullopt;
}

std::unique_ptr<ui::StateBase> ListScreen::createState() const { return std::make_unique<ListScreenState>(); }

// The inputs fill the header at once, before any answer has arrived. load() is not started here:
// build() passes it to CollectionScreen.
void ListScreenState::initState() {
  _name = view().in.name;
  _description = view().in.description;
  _itemCount = view().in.itemCount;
  base::spawn(loadSaved());
}

// A signed-out viewer can't edit, even when the inputs say the list is owned, since the account is
// checked first. header() and build() both ask here, so the edit buttons and the remove callback
// appear together.
bool ListScreenState::canAdd() const {
  const auto& user = AuthService::instance().user();
  if (!user) return false;
  return listEditable(view().in.owned, view().in.owner, user->username);
}

// Finds out whether this list is among the viewer's saved ones. Signed out, _saved stays unset,
// which the header draws as not saved.
base::Task<> ListScreenState::loadSaved() {
  if (!AuthService::instance().user()) co_return;
  // Guard and tap count are taken before the wait, because `this` may be gone after it. In the
  // check below `alive` must come first, as mounted() and _savedTaps are read through `this`.
  // Example: the read starts at 0 taps, one tap makes it 1, and the late answer is dropped.
  auto alive = _alive.guard();
  const int taps = _savedTaps;
  auto reading = SavedApi::lists();
  std::set<std::int64_t> ids = co_await reading;
  // A tap made while the read was on its way shows what the viewer chose.
  if (!alive || !mounted() || _savedTaps != taps) co_return;
  setState([&] { _saved = ids.contains(view().in.id); });
}

// Serves CollectionScreen and refreshes the header from the same answer. The page of titles is
// returned even if this state has gone; only the header update is skipped. A failed fetch is not
// caught here and reaches the caller.
base::Task<ApiPage> ListScreenState::load() {
  auto alive = _alive.guard();
  const std::int64_t id = view().in.id;
  auto reading = fetchWholeList(id);
  ApiListDetail d = co_await reading;
  base::debugLog("list", std::to_string(id) + ": " + std::to_string(d.items.size()) + " of " +
                             std::to_string(d.itemCount) + " items parsed");
  if (alive && mounted())
    setState([&] {
      _detail = d;
      // An empty name or an absent description in the answer keeps what the header already shows,
      // while count and visibility are taken as they come.
      if (!d.name.empty()) _name = d.name;
      if (d.description) _description = d.description;
      _itemCount = d.itemCount;
      _visibility = d.visibility;
    });
  // A reported count below 1 falls back to the number of parsed titles: 0 reported with 12 parsed
  // gives a total of 12.
  co_return ApiPage{.items = d.items,
                    .total = d.itemCount >= 1 ? d.itemCount : static_cast<std::int64_t>(d.items.size()),
                    .capped = false};
}

// Shows the new mark first and sends the request after, putting the old mark back if it fails.
// While one request is running, further taps are ignored, so two calls can't overtake each other.
base::Task<> ListScreenState::toggleSaved() {
  if (_saving) co_return;
  if (!AuthService::instance().user()) {
    snack(context(), "Sign in first", "Saved lists live with your account.", AppSnackKind::info);
    co_return;
  }
  auto alive = _alive.guard();
  // An unknown state counts as not saved, so a tap before loadSaved() has answered asks to save.
  const bool want = !_saved.value_or(false);
  // Raised before the request goes out, so a loadSaved() still waiting sees a different count and
  // leaves the mark alone.
  ++_savedTaps;
  setState([&] {
    _saved = want;
    _saving = true;
  });
  try {
    const std::int64_t id = view().in.id;
    auto call = want ? SavedApi::saveList(id) : SavedApi::unsaveList(id);
    co_await call;
    if (alive && mounted()) snack(context(), want ? "List saved" : "List removed", _name, AppSnackKind::success);
  } catch (...) {
    if (alive && mounted()) {
      setState([&] { _saved = !want; });
      failed(context(), "That didn't save");
    }
  }
  // Reached after success and failure alike, as the catch above swallows the error; without it the
  // button would stay locked.
  if (alive && mounted()) setState([&] { _saving = false; });
}

// Returns true once the server call has succeeded, even if the page has closed meanwhile, and
// false when it threw. Nothing is changed locally before the call succeeds.
base::Task<bool> ListScreenState::removeTitle(std::int64_t contentId) {
  auto alive = _alive.guard();
  try {
    auto call = removeListItem(view().in.id, contentId);
    co_await call;
  } catch (...) {
    if (alive && mounted()) failed(context(), "Couldn't remove that");
    co_return false;
  }
  if (alive && mounted())
    setState([&] {
      if (_itemCount > 0) --_itemCount;
      // addTitles() hands the ids in _detail to its sheet, so a removed title has to leave here
      // too or the sheet would still be told it is in the list. With no detail loaded there is
      // nothing to trim.
      if (_detail) {
        std::vector<ApiContent> kept;
        for (const ApiContent& t : _detail->items)
          if (t.contentId != contentId) kept.push_back(t);
        _detail = _detail->withItems(std::move(kept));
      }
    });
  co_return true;
}

// Opens the sheet with the ids known so far, an empty set if load() hasn't answered, and does
// nothing more when the sheet reports no edits.
base::Task<> ListScreenState::addTitles() {
  auto alive = _alive.guard();
  std::set<std::int64_t> ids;
  if (_detail)
    for (const ApiContent& t : _detail->items) ids.insert(t.contentId);
  auto sheet = showAddToListSheet(context(), ids, view().in.id, _name);
  ListEdits edits = co_await sheet;
  if (!alive || !mounted() || (edits.added == 0 && edits.removed == 0)) co_return;
  // The revision is part of the key in build(), so raising it makes a fresh CollectionScreen that
  // calls load() again, which also brings _detail and _itemCount up to date.
  setState([&] { ++_revision; });
  snack(context(), listEditsLabel(edits.added, edits.removed), _name, AppSnackKind::success);
}

// Opens the list sheet filled with the current values. A sheet closed without a result changes
// nothing; otherwise the header takes the new name, description and visibility. The revision
// stays, as the titles haven't changed.
base::Task<> ListScreenState::editList() {
  auto alive = _alive.guard();
  MyList current{.id = view().in.id,
                 .name = _name,
                 .itemCount = _itemCount,
                 .visibility = _visibility ? _visibility : (_detail ? _detail->visibility : std::nullopt),
                 .description = _description};
  auto sheet = showNewListSheet(context(), current);
  std::optional<MyList> saved = co_await sheet;
  if (!saved || !alive || !mounted()) co_return;
  setState([&] {
    _name = saved->name;
    _description = saved->description;
    _visibility = saved->visibility;
  });
}

// Asks first, then deletes, and leaves the page only after the call succeeded. On failure the page
// stays open with a message.
base::Task<> ListScreenState::deleteList() {
  auto alive = _alive.guard();
  auto asking = confirmDelete(context(), _name);
  const bool yes = co_await asking;
  if (!yes || !alive || !mounted()) co_return;
  try {
    // The bl:: is needed: inside the class a plain deleteList finds this method, which takes no
    // arguments, and hides the free function.
    auto call = bl::deleteList(view().in.id);
    co_await call;
    // This true is the value that openList passes on to its caller.
    if (alive && mounted()) ui::Navigator::of(context()).pop(true);
  } catch (...) {
    if (alive && mounted()) failed(context(), "Couldn't delete that list");
  }
}

ui::Ref ListScreenState::header(ui::Context& cx) {
  const AppColors& p = c(cx);
  const ListPageInputs& in = view().in;
  ui::Refs first = {
      ui::Expanded(ui::Text(_name, {.style = AppTypography::head(21, {.color = p.text, .weight = 700})}))};
  if (_visibility != "private")
    first.push_back(ui::Padding(
        {.horizontal = 8},
        ui::Semantics({.label = tr("Public list")}, AppIcon(CollectionIcons::globe, {.size = 18, .color = p.ring}))));
  // Editors get add, edit and delete; everyone else, signed-out viewers included, gets the
  // bookmark. toggleSaved() is what asks a signed-out viewer to sign in.
  if (canAdd()) {
    first.push_back(roundAction(
        cx, AppIcons::plus, "Add titles", [this] { base::spawn(addTitles()); }, false, "list-add"));
    first.push_back(ui::Gap(8));
    first.push_back(roundAction(
        cx, pencil(), "Edit list", [this] { base::spawn(editList()); }, false, "list-edit"));
    first.push_back(ui::Gap(8));
    first.push_back(roundAction(
        cx, bin(), "Delete list", [this] { base::spawn(deleteList()); }, true, "list-delete"));
  } else {
    const bool saved = _saved.value_or(false);
    first.push_back(Tactile(
        {.onTap = [this] { base::spawn(toggleSaved()); },
         .scale = 0.88,
         .semanticLabel = saved ? tr("Remove from saved") : tr("Save list"),
         .semanticRole = ui::SemanticsRole::toggleButton,
         .toggled = saved},
        ui::Box(
            {.width = 42,
             .height = 42,
             .decoration = {.color = p.secondary, .shape = ui::Shape::circle, .border = ui::Border::all(p.line, 1)}},
            ui::Center(AppIcon(saved ? AppIcons::bookmarkCheck : AppIcons::bookmarkPlus,
                               {.size = 19, .stroke = 2.0, .color = saved ? p.brand : p.text}))),
        ui::Key("list-bookmark")));
  }
  const std::string displayName = in.ownerName.value_or("");
  // The profile opens by username, not by display name, so without a non-blank username the byline
  // is plain text with no tap.
  const bool hasUser = in.owner && !trimText(*in.owner).empty();
  ui::Ref byline =
      Tactile({.onTap = hasUser ? std::function<void()>([this, &cx, displayName] {
                 const ListPageInputs& in = view().in;
                 openUserProfile(cx, displayName, *in.owner, in.ownerImage);
               })
                                : nullptr,
               .scale = 0.99,
               .semanticRole = hasUser ? ui::SemanticsRole::link : ui::SemanticsRole::text},
              ui::Row({bylineAvatar(cx, in.ownerImage, displayName), ui::Gap(8),
                       ui::Flexible(ui::Text(listByline(in.ownerName, _itemCount),
                                             {.style = AppTypography::body(13, {.color = p.mutedText, .weight = 500}),
                                              .maxLines = 1,
                                              .overflow = ui::TextOverflow::ellipsis}))}),
              ui::Key("list-byline"));
  ui::Refs col = {ui::Row(std::move(first)), ui::Gap(10), byline};
  // A blank description adds neither the text nor its gap.
  if (std::string d = trimText(_description.value_or("")); !d.empty()) {
    col.push_back(ui::Gap(14));
    col.push_back(ui::Text(d, {.style = AppTypography::body(14, {.color = p.ring.withOpacity(0.85), .height = 1.5})}));
  }
  return ui::Padding({.left = 16, .top = 14, .right = 16},
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col)));
}

ui::Ref ListScreenState::build(ui::Context& cx) {
  CollectionScreenOptions o{.title = _name,
                            .filterable = true,
                            .showWatchStatus = true,
                            .layout = CollectionLayout::detail,
                            .showCount = false,
                            .allowListView = true,
                            .numbered = true,
                            .header = header(cx),
                            .load = base::keeping([this]() { return load(); })};
  // Left unset for viewers who may not edit, so CollectionScreen is given no way to remove titles.
  if (canAdd()) o.onRemove = [this](std::int64_t id) { return removeTitle(id); };
  // The key goes from "list-0" to "list-1" after the first edit through the add sheet. Other
  // rebuilds keep the key, so a new name or mark doesn't by itself ask for a new page.
  return ui::make<CollectionScreen>(std::move(o), ui::Key("list-" + std::to_string(_revision)));
}

}  // namespace bl
