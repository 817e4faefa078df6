/*
 * Shows the circles inbox, as a single column or beside a chat pane, and runs its people search,
 * follows, one-to-one chats and new circles. At the start the cached inbox and a fresh read race
 * to fill the same list, and the cache gives way if the read got there first. Typing filters the
 * circles at once and asks the service for people after a pause, and both results meet in one
 * list. Opening a chat selects it in the pane when there are two panes, and otherwise pushes a
 * page and reloads the inbox on return. The layout pass decides which of the two applies, and the
 * tap handlers read its latest answer.
 */
#include "features/circle/circles_screen.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/create_button.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/auth/login_screen.h"
#include "features/circle/chat/circle_chat_screen.h"
#include "features/circle/circle_activity_screen.h"
#include "features/circle/data/circle_api.h"
#include "features/circle/data/circle_cache.h"
#include "features/circle/data/circle_unread.h"
#include "features/circle/widgets/circle_icons.h"
#include "features/circle/widgets/circle_sheet_kit.h"
#include "features/circle/widgets/inbox_rows.h"
#include "features/circle/widgets/new_circle_sheet.h"
#include "features/collection/widgets/back_row.h"
#include "features/profile/data/social_api.h"
#include "features/shell/app_refresh.h"
#include "features/shell/desktop_shell.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"
#include "ui/whole_pixels.h"

namespace bl {

namespace {

// The smallest list pane and its divider, and the smallest chat pane.
constexpr double kListPane = 280, kDivider = 1, kChatPane = 320;
// Counted from the last change to the text, since every change starts the wait again.
constexpr std::int64_t kSearchWaitMs = 300;

std::shared_ptr<ui::Route> pageOf(ui::Ref screen) {
  return ui::pageRoute({.builder = [screen](ui::Context&) { return screen; }});
}

// Lets a short or empty list be dragged too, so that the refresh around it can still be pulled.
const ui::ScrollPhysics kAlways{.alwaysScrollable = true};

// Most work here is coroutines that can outlast the screen. Each takes a guard from _alive before
// its first wait and tests it afterwards, ahead of mounted(): mounted() reads this object, so it
// may only be asked once the guard says the object still exists. Keep that order in any new
// coroutine.
class CirclesState : public ui::State<CirclesScreen> {
 public:
  void initState() override {
    _typing = _query.textChanges().listen([this] { _onQuery(); });
    base::spawn(_hydrate());
    base::spawn(_load());
  }
  // The text listener and the search timer both hold a bare this, with no guard of their own, so
  // they have to be stopped here.
  void dispose() override {
    _typing = {};
    _debounce.cancel();
  }

  ui::Ref build(ui::Context& cx) override {
    const bool desktop = DesktopShell::of(cx);
    return ui::LayoutBuilder([this, desktop](ui::Context& cx, const ui::Constraints& box) -> ui::Ref {
      // Under an unbounded width the box says nothing useful, and the window's width stands in for
      // it.
      const double width = std::isfinite(box.maxWidth) ? box.maxWidth : ui::MediaQuery::of(cx).size.width;
      // Kept in a field because the handlers need it too: opening a chat asks it whether to select
      // or to push. It is false until the first layout.
      _twoPanes = circlesTwoPanes(desktop, width);
      if (!_twoPanes) return listColumn(cx);
      return ui::Row({.crossAxis = ui::CrossAxisAlignment::stretch},
                     {ui::Sized({.width = ChatMetrics::listPaneWidthFor(width)}, listColumn(cx)),
                      ui::Box({.width = kDivider, .decoration = {.color = c(cx).line}}), ui::Expanded(chatPane())});
    });
  }

 private:
  // ---- loading (the start shows the cache, then asks the service)
  base::Task<> _hydrate() {
    auto alive = _alive.guard();
    auto loading = CircleCache::instance().load();
    co_await loading;
    // A list that is already there came from _load and is newer than the cache, so the cache must
    // not replace it.
    if (!alive || !mounted() || _circles) co_return;
    // An empty cached inbox isn't shown: it would look like having no circles while the real
    // answer is still on its way. The skeleton stays instead.
    if (auto cached = CircleCache::instance().inbox(); cached && !cached->empty())
      setState([&] { _circles = std::move(*cached); });
  }

  // Each read stands on its own: a failing feed never hides a good inbox.
  base::Task<> _load() {
    if (!AuthService::instance().user()) {
      // Signed out counts as loaded with no rows, not as a failure. The list view then shows the
      // activity row and the offer to sign in.
      setState([&] { _circles = std::vector<CircleListItem>(); });
      co_return;
    }
    auto alive = _alive.guard();
    auto circlesRead = CircleApi::circles(true);
    auto activityRead = CircleApi::activity(true);
    std::optional<std::vector<CircleListItem>> circles;
    std::optional<std::vector<ActivityItem>> activity;
    std::exception_ptr failure;
    try {
      circles = co_await circlesRead;
    } catch (...) {
      failure = std::current_exception();
    }
    try {
      activity = co_await activityRead;
    } catch (...) {
    }
    // One check after both reads is enough, because nothing above it touches the state once the
    // waiting has begun.
    if (!alive || !mounted()) co_return;
    setState([&] {
      if (circles) {
        // Copied, not moved: the same rows are handed to the cache below.
        _circles = *circles;
        // The failure is kept only while there is no list at all. If a reload fails with rows on
        // screen, they stay and no error is shown.
        _error = nullptr;
      } else if (!_circles) {
        _error = failure;
      }
      // A failed activity read leaves the previous entry in place; an answer with no entries
      // clears it.
      if (activity) _latest = activity->empty() ? std::nullopt : std::optional(activity->front());
    });
    if (circles) CircleCache::instance().saveInbox(std::move(*circles));
  }

  base::Task<> _signIn() {
    auto alive = _alive.guard();
    auto pushed = ui::Navigator::of(context()).push(pageOf(ui::make<LoginScreen>()));
    co_await pushed;
    // The login page may be left without signing in, so the inbox is read again only if there is a
    // user now.
    if (alive && mounted() && AuthService::instance().user()) base::spawn(_load());
  }

  // ---- opening chats
  base::Task<> _openCircle(CircleListItem row) {
    auto alive = _alive.guard();
    if (_twoPanes) {
      setState([&] { _selected = row; });
      base::spawn(CircleUnread::instance().refresh());
      co_return;
    }
    auto pushed = pushChat(CircleChatArgs{.circleId = row.id, .name = row.name, .memberCount = row.memberCount});
    base::spawn(CircleUnread::instance().refresh());
    co_await pushed;
    if (alive && mounted()) base::spawn(_load());
  }

  base::Task<std::any> pushChat(CircleChatArgs args) {
    return ui::Navigator::of(context()).push(pageOf(ui::make<CircleChatScreen>(std::move(args))));
  }

  // Selects a circle by id among the loaded rows and tells whether it could. False means one pane,
  // no list yet, or an id the list doesn't hold; callers then open the chat as a page. The full
  // row is needed because the pane takes its name and member count from it.
  bool _selectInPane(std::int64_t id) {
    if (!_twoPanes || !_circles) return false;
    auto it = std::find_if(_circles->begin(), _circles->end(), [id](const CircleListItem& c) { return c.id == id; });
    if (it == _circles->end()) return false;
    setState([&] { _selected = *it; });
    base::spawn(CircleUnread::instance().refresh());
    return true;
  }

  // Drops the people as well as the text. Were they left, list() would go on showing them, since
  // it prefers them to the plain inbox.
  void _closeSearch() {
    setState([&] {
      _searchOpen = false;
      _people.reset();
    });
    _query.setText("");
  }

  // Asks the service for the chat with this person, then shows it in the pane or on a page. The
  // search stays open until the chat has been reached, so a refusal leaves the viewer with the
  // same results to try again.
  base::Task<> _openDm(SocialUser person) {
    auto alive = _alive.guard();
    std::optional<std::int64_t> id;
    bool failed = false;
    try {
      auto opening = CircleApi::openDm(person.id);
      id = co_await opening;
    } catch (const ApiException& e) {
      if (!alive || !mounted()) co_return;
      const auto status = e.status();
      // A 4xx other than 401 is the service refusing, and its own words say why: a 403 may read
      // "Ann only takes messages from friends". A 401, a 5xx or an error with no status falls
      // through to our general message.
      if (status && *status >= 400 && *status < 500 && *status != 401) {
        showAppSnackBar(context(), e.message());
        co_return;
      }
      failed = true;
    }
    if (!alive || !mounted()) co_return;
    // An answer without a circle id is treated like a failed request.
    if (failed || !id) {
      showAppSnackBar(context(), tr("Couldn't open that chat"),
                      {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
      co_return;
    }
    if (_twoPanes) {
      // Awaited, not spawned: a chat made just now is in the list only after a reload, and the
      // selection below looks it up there.
      auto loading = _load();
      co_await loading;
      if (!alive || !mounted()) co_return;
      if (_selectInPane(*id)) {
        _closeSearch();
        co_return;
      }
    }
    // Reached with one pane, or when the reload didn't list the chat. The person's label serves as
    // the title, as there is no inbox row to take a name from.
    auto pushed = pushChat(CircleChatArgs{.circleId = *id, .name = person.label()});
    co_await pushed;
    if (!alive || !mounted()) co_return;
    _closeSearch();
    base::spawn(_load());
  }

  // No id means the sheet gave no circle, and nothing happens. Otherwise the inbox is reloaded
  // first so that the new circle can be found and selected; if it can't be, it opens as a page
  // with only its id.
  base::Task<> _create() {
    auto alive = _alive.guard();
    auto sheet = showNewCircleSheet(context());
    const std::optional<std::int64_t> id = co_await sheet;
    if (!id || !alive || !mounted()) co_return;
    auto loading = _load();
    co_await loading;
    if (!alive || !mounted() || _selectInPane(*id)) co_return;
    auto pushed = pushChat(CircleChatArgs{.circleId = *id});
    co_await pushed;
    if (alive && mounted()) base::spawn(_load());
  }

  // ---- people search and follow
  void _onQuery() {
    setState();
    _debounce.cancel();
    // Trimmed before the test, so a text of spaces counts as no query and sends no search.
    const std::string text = trimText(_query.text());
    if (text.empty()) {
      setState([&] { _people.reset(); });
      return;
    }
    _debounce = base::Timer::once(kSearchWaitMs, [this, text] { base::spawn(_search(text)); });
  }

  // Numbers each search as it starts and keeps an answer only if no later search has started. If
  // "al" is number 3 and "alm" number 4, a late answer to "al" finds 4 in the counter and is
  // dropped.
  base::Task<> _search(std::string text) {
    auto alive = _alive.guard();
    const std::int64_t mine = ++_generation;
    std::vector<SocialUser> found;
    try {
      auto searching = CircleApi::searchUsers(text);
      found = co_await searching;
    } catch (...) {
    }
    if (!alive || !mounted() || mine != _generation) co_return;
    // After a failed search found is still empty, so it shows the same as a search that found
    // nobody.
    setState([&] { _people = std::move(found); });
  }

  base::Task<> _follow(SocialUser person) {
    // One follow at a time for the whole list: while one runs, a tap on another person does
    // nothing.
    if (_following || person.id.empty()) co_return;
    auto alive = _alive.guard();
    setState([&] { _following = person.id; });
    bool ok = true;
    try {
      auto following = SocialApi::follow(person.id);
      co_await following;
    } catch (...) {
      ok = false;
    }
    if (!alive || !mounted()) co_return;
    setState([&] {
      _following.reset();
      // The search may have been closed during the request, leaving no people to update.
      if (!ok || !_people) return;
      // Looked up again by id, because a newer search may have replaced the list while the request
      // ran.
      for (SocialUser& u : *_people)
        if (u.id == person.id) {
          u.following = true;
          // Following someone who already follows the viewer makes them friends, without waiting
          // for another search.
          u.friends = u.followsMe;
        }
    });
    if (!ok)
      showAppSnackBar(context(), trf("Couldn't follow {0}", {person.label()}),
                      {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
  }

  // ---- the views
  std::vector<CircleListItem> visible() const {
    if (!_circles) return {};
    const std::string q = lowerText(trimText(_query.text()));
    if (q.empty()) return *_circles;
    std::vector<CircleListItem> out;
    for (const CircleListItem& c : *_circles)
      if (lowerText(c.name).find(q) != std::string::npos) out.push_back(c);
    return out;
  }

  ui::Ref chatPane() {
    if (!_selected) return NoCircleSelected();
    // A copy, so that what the pane is given doesn't depend on _selected, which onGone clears.
    const CircleListItem row = *_selected;
    CircleChatArgs args{
        .circleId = row.id, .name = row.name, .memberCount = row.memberCount, .inPane = true, .onGone = [this] {
          setState([&] { _selected.reset(); });
          base::spawn(_load());
        }};
    // The id in the key sets one circle's pane apart from another's, so that the state of one chat
    // isn't carried over to the next.
    return ui::make<CircleChatScreen>(std::move(args), ui::Key("pane-" + std::to_string(row.id)));
  }

  ui::Ref listColumn(ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Refs col{BackRow(), header()};
    if (_searchOpen)
      col.push_back(ui::Padding({.left = 16, .right = 16, .bottom = 8},
                                circleField({.controller = &_query,
                                             .hint = tr("Find people by @username or name…"),
                                             .autofocus = true,
                                             .key = "circles-search-field"})));
    // The list on whole pixels and a pixel clear of the header and the panes' divider: a wheel
    // step then moves its pixels instead of repainting it whole.
    ui::Ref top = ui::WholePixels(
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min}, std::move(col)));
    ui::Ref list = ui::make<AppRefresh>(AppRefreshOptions{
        .onRefresh = base::keeping([this]() -> base::Task<> { return _load(); }),
        .child = body(cx),
        .color = p.ring,
        .backgroundColor = p.sheet});
    return ui::Box({.decoration = {.color = p.background}},
                   ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                              {top, ui::Expanded(ui::Padding({.top = 1, .right = _twoPanes ? 1.0 : 0.0}, list))}));
  }

  ui::Ref header() {
    return ui::LayoutBuilder([this](ui::Context& cx, const ui::Constraints& box) -> ui::Ref {
      const AppColors& p = c(cx);
      // Reached by the narrowest list pane: a window 700 wide gives a pane of 280, which is
      // compact, while 800 gives 304, which isn't.
      const bool compact = box.maxWidth < 300;
      ui::Ref search = withDesktopTooltip(
          cx, tr("Search circles"),
          Tactile({.onTap = [this] { _toggleSearch(); }, .scale = 0.9, .semanticLabel = tr("Search circles")},
                  ui::Box({.width = 38,
                           .height = 38,
                           .decoration = {.color = _searchOpen ? p.muted : p.secondary, .shape = ui::Shape::circle},
                           .alignment = ui::Alignment::center},
                          AppIcon(CircleIcons::search, {.size = 18, .stroke = 1.8, .color = p.text})),
                  ui::Key("circles-search")));
      ui::Ref create = ui::Semantics(
          {.label = tr("New circle"), .role = ui::SemanticsRole::button},
          ui::Keyed(ui::Key("circles-new"), CreateButton({.label = tr("New circle"),
                                                          .onTap = [this] { base::spawn(_create()); },
                                                          .size = 38,
                                                          .roundOnly = compact})));
      return ui::Padding(
          {.left = 16, .top = 4, .right = 16, .bottom = 10},
          ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                  {ui::Expanded(ui::Semantics({.role = ui::SemanticsRole::heading},
                                              ui::Text(tr("Circles"), {.style = AppTypography::head(24, {.color = p.text,
                                                                                                           .weight = 700}),
                                                                       .maxLines = 1,
                                                                       .overflow = ui::TextOverflow::fade}))),
                   search, ui::Gap(8), create}));
    });
  }

  void _toggleSearch() {
    if (_searchOpen) {
      _closeSearch();
      return;
    }
    setState([&] { _searchOpen = true; });
  }

  // Chooses between list, skeleton and failure. A list wins over an error, so the failure view
  // appears only when there is nothing else to show.
  ui::Ref body(ui::Context& cx) {
    std::string key;
    ui::Ref shown;
    if (_circles) {
      key = "list";
      shown = list(cx);
    } else if (!_error) {
      key = "loading";
      shown = InboxSkeleton();
    } else {
      key = "failed";
      const double space = ui::MediaQuery::of(cx).size.height * 0.18;
      shown = ui::ScrollView({.physics = kAlways},
                             ui::Column({.mainAxisSize = ui::MainAxisSize::min},
                                        {ui::Gap(space), InboxFailed([this] {
                                           // Clearing the error first brings the skeleton back
                                           // while the retry runs.
                                           setState([&] { _error = nullptr; });
                                           base::spawn(_load());
                                         })}));
    }
    // The key names the view and not its content, so the switch plays between loading, failed and
    // list, while typing or a reload within the list keeps the same key.
    return ui::AnimatedSwitcher({.durationMs = 220}, ui::Keyed(ui::Key("circles-" + key), shown));
  }

  ui::Ref activityRow() {
    return InboxActivityRow(_latest, [this] {
      base::spawn(ui::Navigator::of(context()).push(pageOf(ui::make<CircleActivityScreen>())));
    });
  }
  ui::Ref circleRow(const CircleListItem& item) {
    // A selection survives a change to one pane but is marked only while the pane beside it is
    // there.
    return InboxCircleRow(item, _twoPanes && _selected && _selected->id == item.id,
                          [this, item] { base::spawn(_openCircle(item)); });
  }

  ui::Ref list(ui::Context& cx) {
    // Shared with the row builder, which runs after this method has returned and needs the same
    // rows that the item count was taken from.
    auto rows = std::make_shared<std::vector<CircleListItem>>(visible());
    const bool queried = !trimText(_query.text()).empty();
    // Set once a search has been answered, even with nobody. Until then a query shows only the
    // matching circles or the note that there are none.
    if (_people) return peopleList(cx, *rows);
    if (!rows->empty()) {
      // The activity row takes index 0 when there is no query. Two circles then make three items,
      // and item 1 is rows[0]; with a query, item 0 is rows[0].
      const int lead = queried ? 0 : 1;
      return ui::LazyList({.physics = kAlways,
                           .itemCount = static_cast<int>(rows->size()) + lead,
                           .itemExtent = kInboxRowHeight,
                           .builder = [this, rows, lead](ui::Context&, int i) -> ui::Ref {
                             if (i < lead) return activityRow();
                             return circleRow((*rows)[static_cast<std::size_t>(i - lead)]);
                           },
                           // A row's texts cost much of a frame to lay out: the idle turns
                           // build the next rows before the wheel brings them near.
                           .buildAheadExtent = 1200,
                           .padding = ui::Insets{.bottom = 24}});
    }
    ui::Refs col;
    if (!queried) col.push_back(activityRow());
    if (queried) col.push_back(InboxNote(tr("No circle by that name.")));
    else col.push_back(InboxEmpty(AuthService::instance().user() != nullptr, [this] { base::spawn(_signIn()); }));
    return ui::ScrollView({.physics = kAlways},
                          ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                     std::move(col)));
  }

  // Matching circles first, then the people under their heading. Needs _people to be set, which
  // list() checks. "Nobody" appears only if both are empty; with circles but no people, the
  // heading is left out.
  ui::Ref peopleList(ui::Context& cx, const std::vector<CircleListItem>& rows) {
    if (rows.empty() && _people->empty()) {
      const double space = ui::MediaQuery::of(cx).size.height * 0.20;
      return ui::ScrollView({.physics = kAlways}, ui::Column({.mainAxisSize = ui::MainAxisSize::min},
                                                             {ui::Gap(space), InboxNote(tr("Nobody by that name."))}));
    }
    ui::Refs col;
    for (const CircleListItem& r : rows) col.push_back(circleRow(r));
    if (!_people->empty()) {
      col.push_back(ui::Padding({.left = 16, .top = 14, .bottom = 6},
                                ui::Text("PEOPLE", {.style = AppTypography::body(11, {.color = c(cx).mutedText,
                                                                                      .letterSpacing = 0.8,
                                                                                      .weight = 600})})));
      for (const SocialUser& u : *_people)
        col.push_back(InboxPersonRow({.person = u,
                                      .busy = _following == u.id,
                                      .onTap = [this, u] { base::spawn(_openDm(u)); },
                                      .onFollow = [this, u] { base::spawn(_follow(u)); }}));
    }
    return ui::ScrollView({.physics = kAlways, .padding = ui::Insets{.bottom = 24}},
                          ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                     std::move(col)));
  }

  // Unset until a read or the cache has filled it; set but empty means loaded with no circles. The
  // skeleton and the empty view depend on that difference.
  std::optional<std::vector<CircleListItem>> _circles;
  std::exception_ptr _error;
  std::optional<ActivityItem> _latest;
  bool _searchOpen = false;
  ui::TextEditingController _query;
  // Unset means there is no answer to show; empty means the search found nobody.
  std::optional<std::vector<SocialUser>> _people;
  base::Timer _debounce;
  std::int64_t _generation = 0;
  // The id of the person being followed, and at the same time the lock that keeps a second follow
  // from starting.
  std::optional<std::string> _following;
  // A copy of the chosen row, not a place in the list, so it outlives reloads and isn't refreshed
  // by them.
  std::optional<CircleListItem> _selected;
  bool _twoPanes = false;
  base::Subscription _typing;
  base::AliveFlag _alive;
};

}  // namespace

// The chat pane must have 320 left beside the smallest list pane and the divider: 601 - 281 = 320
// gives two panes, 600 gives one. Without the desktop shell there is one pane at any width.
bool circlesTwoPanes(bool desktop, double width) { return desktop && width - (kListPane + kDivider) >= kChatPane; }

// The lower bound has to match kListPane, which circlesTwoPanes counts with; a larger one would
// leave the chat less than its minimum just past the switch. The share of 38 percent applies
// between widths of about 737 and 895.
double ChatMetrics::listPaneWidthFor(double width) { return std::clamp(width * 0.38, 280.0, 340.0); }

std::unique_ptr<ui::StateBase> CirclesScreen::createState() const { return std::make_unique<CirclesState>(); }

}  // namespace bl
