/*
 * Draws the viewer's page and owns the data behind it. Three listeners (sign-in, marks, tab
 * requests) and three loading coroutines change the state, and build turns that state into a
 * progress ring, an invitation or the signed-in page. Changes to the hero or the figures go
 * through changeShown, which drops the cached _head; plain setState keeps it, so a tab switch or a
 * lists answer reuses the same view. Code reached from signedIn dereferences the user without a
 * test and relies on build's choice. A coroutine must test its alive guard before it touches a
 * member after a wait.
 */
#include "features/me/me_screen.h"

#include <utility>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/service_host.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_scroll_physics.h"
#include "core/widgets/desktop_selectable.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/support_link.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/auth/login_screen.h"
#include "features/content/share/share_sheet.h"
#include "features/me/me_doors.h"
#include "features/me/me_icons.h"
#include "features/me/me_library.h"
#include "features/me/me_stats.h"
#include "features/me/me_subscription.h"
#include "features/me/stats_warm_up.h"
#include "features/shell/app_refresh.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/shell_navigator.h"
#include "platform/images/network_image.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/handover.h"
#include "ui/idle_work.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"
#include "ui/warm_up.h"

namespace bl {

namespace {

// Returns a reference into MeIcons, so nothing is copied. The default branch serves settings,
// which also keeps the function total for a value outside the enum.
const IconData& iconOf(MeTab tab) {
  switch (tab) {
    case MeTab::library: return MeIcons::library;
    case MeTab::stats: return MeIcons::chart;
    case MeTab::subscription: return MeIcons::card;
    default: return MeIcons::gear;
  }
}

// Works byte by byte. The cast to unsigned char is needed because toupper is undefined for a
// negative char, which the bytes of an accented UTF-8 letter can be. In the default C locale such
// bytes pass through unchanged.
std::string upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// The hero keeps its own colours whatever the look.
constexpr ui::Color kHeroInk{0xFF14110E};
constexpr ui::Color kGold{0xFFE4C27A};
constexpr ui::Color kGoldDeep{0xFFB8862F};

// The viewer's picture in a gold frame; the initial when there is none or it fails.
ui::Ref meAvatar(const AuthUser& user) {
  // The builder runs after this function has returned, so it holds its own copy of the user.
  return ui::Builder([user](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    // Built once for two uses: it is the content when there is no picture address, and the error
    // callback hands back the same view when the download fails.
    ui::Ref initial = ui::Center(
        ui::Text(user.initial(), {.style = AppTypography::head(30, {.color = c.mutedText, .weight = 700})}));
    ui::Ref inside = initial;
    if (user.image && !user.image->empty()) {
      // The frame leaves 86 - 2 * 3 = 80 units for the picture, so a decode width of 240 still
      // gives one picture pixel per screen pixel at a pixel ratio of 3.
      const std::string url = cdnImage(*user.image, 240);
      inside = ui::Image(platform::networkImage(url),
                         {.fit = ui::BoxFit::cover,
                          .decodeWidth = 240,
                          .placeholder = [](ui::Context& cx) { return ui::ColoredBox(AppColors::of(cx).muted); },
                          .error = [initial](ui::Context&, const std::string&) { return initial; }});
    }
    // The inner radius is the outer one less the padding, 22 - 3 = 19, which keeps the gold rim
    // equally thick round the corners. Change the three numbers together.
    return ui::Box({.width = 86, .height = 86, .padding = {3, 3, 3, 3}, .decoration = {.gradient = ui::Gradient::linear({kGold, kGoldDeep}, ui::Alignment::topLeft,
                                                                    ui::Alignment::bottomRight),
                                   .radius = 22}},
                   ui::ClipRRect(19, ui::Box({.decoration = {.color = c.muted}}, inside)));
  });
}

// The order of the buttons in the track. tabTrack indexes this array up to 4, so its length and
// that loop must agree.
constexpr MeTab kTabs[] = {MeTab::library, MeTab::stats, MeTab::subscription, MeTab::settings};
// Shared by the warm-up and the track. A raster made at another size would not be the one the
// track asks for.
constexpr double kTabIconSize = 17;

// The Stats tab's type and icons, then every tab's icon in both inks, so a first switch parses no
// icon: its old tab's icon and its new one change ink.
base::Task<> warmUpMeTabs(double textScale, double pixelRatio, AppColors c) {
  auto stats = warmUpStatsTab(textScale, pixelRatio, c);
  co_await stats;
  // One idle turn per tab, with two icons in it, so the eight icons are spread over four turns
  // instead of holding up one.
  for (MeTab tab : kTabs) {
    auto turn = ui::IdleWork::turn();
    co_await turn;
    // The ink is written into the SVG text itself, so these must be the two colours tabTrack uses
    // for a chosen and an unchosen tab.
    for (ui::Color ink : {c.text, c.mutedText})
      ui::warmUpSvg(iconSvg(iconOf(tab), ink), {kTabIconSize, kTabIconSize}, pixelRatio);
  }
}

}  // namespace

// Gives the untranslated label. The track passes it through tr for display and also builds view
// keys from it, so the keys stay the same in whatever language is shown.
std::string meTabLabel(MeTab tab) {
  switch (tab) {
    case MeTab::library: return "Library";
    case MeTab::stats: return "Stats";
    case MeTab::subscription: return "Subscription";
    default: return "Settings";
  }
}

// One slot for the whole program, made at the first call. It outlives the screens, so a request
// set while no screen is open waits for the next one, and a second request replaces one not yet
// taken.
base::Value<std::optional<MeTab>>& MeScreen::requestedTab() {
  static base::Value<std::optional<MeTab>> requested;
  return requested;
}

std::unique_ptr<ui::StateBase> MeScreen::createState() const { return std::make_unique<MeScreenState>(); }

// Adds the viewer's unsettled marks to the service's totals: 10 watched and one new mark show as
// 11. The year's figure takes its step from freshWatched instead of the plain watched step. Lists
// and reviews have no step and pass through as read.
MeFigures meFigures(const MeStats& s, const MarkDeltas& d) {
  return {.watched = MarkDeltas::clamped(s.watched, d.delta(Interaction::watched)),
          .thisYear = MarkDeltas::clamped(s.watchedThisYear, static_cast<std::int64_t>(d.freshWatched())),
          .watchlist = MarkDeltas::clamped(s.watchlist, d.delta(Interaction::watchlist)),
          .liked = MarkDeltas::clamped(s.liked, d.delta(Interaction::liked)),
          .lists = s.lists,
          .reviews = s.ratingsAndReviews};
}

void MeScreenState::initState() {
  _auth = AuthService::instance().listen([this] { onSignIn(); });
  _marks = InteractionEvents::instance().listen([this] { onMarks(); });
  // A waiting request is taken before the listener is attached, so clearing the slot here does not
  // call takeRequest. The tab is assigned without setState because the first build is still to
  // come.
  if (auto asked = MeScreen::requestedTab().get()) {
    _tab = *asked;
    MeScreen::requestedTab().set(std::nullopt);
  }
  _requests = MeScreen::requestedTab().listen([this] { takeRequest(); });
  // Signed out, nothing is fetched; onSignIn starts the loads once there is a user.
  if (AuthService::instance().user()) load();
}

void MeScreenState::didChangeDependencies() {
  // The cached hero and figures hold colours and sizes read from the context, so a change there
  // makes them stale.
  _head = nullptr;
  // exchange sets the flag and returns its former value, so the first call goes on and later ones
  // stop here.
  if (std::exchange(_warmed, true)) return;
  const ui::MediaData& media = ui::MediaQuery::of(context());
  // The warm-up gets copies and no pointer to this state, so it may finish after the screen has
  // gone without an alive guard.
  base::spawn(warmUpMeTabs(media.textScaleFactor, media.devicePixelRatio, AppColors::of(context())));
}

void MeScreenState::didUpdateView(const MeScreen&) { _head = nullptr; }

// The cache goes before setState, so the build that follows finds _head null and makes the hero
// and the figures anew. Use this for a change they show; plain setState would leave the old ones
// on screen.
void MeScreenState::changeShown(const std::function<void()>& fn) {
  _head = nullptr;
  setState(fn);
}

// The three listeners capture this, so their subscriptions are given up here, before the state
// goes away.
void MeScreenState::dispose() {
  _auth = {};
  _marks = {};
  _requests = {};
}

// Choosing the tab already shown causes no rebuild. Plain setState is enough, since neither the
// hero nor the figures depend on the tab.
void MeScreenState::select(MeTab tab) {
  if (tab != _tab) setState([&] { _tab = tab; });
}

// Runs when the slot changes, which includes its own clearing below. That nested call finds the
// slot empty and returns at once, so the recursion ends after one step.
void MeScreenState::takeRequest() {
  auto asked = MeScreen::requestedTab().get();
  if (!asked) return;
  // The request was copied out above, so it survives the clearing. It is cleared even if the tab
  // is the one already shown; otherwise a later screen would find an old request.
  MeScreen::requestedTab().set(std::nullopt);
  if (mounted()) select(*asked);
}

// An empty result means the statistics have not come yet, which the strip shows as skeletons. A
// failed first read gives zeros instead, through MeStats::empty().
std::optional<MeFigures> MeScreenState::figures() const {
  if (!_stats) return std::nullopt;
  return meFigures(*_stats, _deltas);
}

void MeScreenState::load() {
  // Three separate tasks, each with its own failure path, so a slow or failed lists read does not
  // hold back the figures.
  base::spawn(loadStats());
  base::spawn(loadLists());
  base::spawn(loadRecent());
}

base::Task<> MeScreenState::loadStats() {
  // Taken before the first wait. On resuming, the guard is tested before mounted(), because
  // mounted() reads this object and it may be gone by then.
  auto alive = _alive.guard();
  // The snapshot records the steps and the writes still under way before the request is sent.
  // settle compares it with the state at the answer, to decide whether the answer can be used and
  // which steps it already contains.
  const MarkDeltas::Snapshot snapshot = _deltas.begin(InteractionsStore::instance().pendingWrites());
  // A failure is shown as empty statistics only if nothing was read before and the generation has
  // not moved since the snapshot. The failure of a read that has been overtaken therefore leaves
  // the screen alone.
  try {
    auto call = fetchMeStats();
    MeStats stats = co_await call;
    if (!alive || !mounted()) co_return;
    changeShown([&] {
      // When settle refuses the answer, the statistics shown so far stay. Settling and storing
      // share one state change, so no frame shows the new total with a step it already counts.
      if (_deltas.settle(snapshot)) _stats = std::move(stats);
    });
  } catch (...) {
    // A failed later read keeps what is shown.
    if (alive && mounted() && !_stats && snapshot.generation == _deltas.generation())
      changeShown([&] { _stats = MeStats::empty(); });
  }
}

base::Task<> MeScreenState::loadLists() {
  auto alive = _alive.guard();
  MyListsPage page;
  try {
    auto call = fetchMyLists();
    page = co_await call;
  } catch (...) {
    // A failure gives an empty page, not null, so a null _lists keeps its meaning of not loaded
    // yet.
    page = {};
  }
  // The page is shared and const, so later views can hold it without copying the lists. The
  // strip's count of lists comes from the statistics, so the cached head can stay.
  if (alive && mounted()) setState([&] { _lists = std::make_shared<const MyListsPage>(std::move(page)); });
}

base::Task<> MeScreenState::loadRecent() {
  auto alive = _alive.guard();
  std::vector<ApiContent> recent;
  try {
    auto call = fetchMyInteractionPage("watched", 18);
    recent = (co_await call).items;
  } catch (...) {
    recent.clear();
  }
  // An empty vector means nothing to show, while an unset optional means still loading. A failed
  // read ends as the empty vector.
  if (alive && mounted()) setState([&] { _recent = std::move(recent); });
}

// Each mark event goes to _deltas, which answers with one of two courses: read the statistics
// again, or just show the changed steps. In the first case the rebuild comes from loadStats when
// its answer arrives. Events without a signed-in user are dropped, so no steps gather for nobody.
void MeScreenState::onMarks() {
  if (!mounted() || !AuthService::instance().user()) return;
  if (_deltas.onEvent(InteractionEvents::instance().last()) == MarkDeltas::Step::reload) {
    base::spawn(loadStats());
  } else {
    changeShown();
  }
}

// Runs on a change of the sign-in state, signing out included. What was loaded for the previous
// viewer is dropped before anything new is asked for, and _deltas must be cleared before load(),
// since loadStats takes its snapshot of it.
void MeScreenState::onSignIn() {
  if (!mounted()) return;
  changeShown([&] {
    _stats.reset();
    _lists.reset();
    _recent.reset();
    _deltas.clear();
  });
  if (AuthService::instance().user()) load();
}

ui::Ref MeScreenState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  ui::Ref body;
  // The ring shows just while a stored session is being restored and no user is known. With a user
  // at hand the page comes at once, even if restoring still runs.
  if (AuthService::instance().restoring() && !AuthService::instance().user()) {
    body = ui::Center(ui::CircularProgress({.size = 22, .color = c.ring, .strokeWidth = 2}));
  } else if (!AuthService::instance().user()) {
    body = SignedOutMe([this] {
      // The navigator is looked up at the tap, not at the build. Without one the tap does nothing.
      ui::NavigatorState* nav = ShellNavigator::of(context());
      if (!nav) return;
      base::spawn(nav->push(ui::pageRoute({.settings = {.name = "signin"},
                                           .builder = [](ui::Context&) { return ui::make<LoginScreen>(); }})));
    });
  } else {
    body = signedIn(cx);
  }
  return ui::Box({.decoration = {.color = c.background}}, body);
}

ui::Ref MeScreenState::signedIn(ui::Context& cx) {
  const bool desktop = DesktopShell::of(cx);
  const ui::MediaData& m = ui::MediaQuery::of(cx);
  // Room at the end of the page for the dock and the system inset, so the last row can be scrolled
  // clear of both.
  const double bottom = DockMetrics::clearanceFor(cx) + m.padding.bottom;
  // Built on the first pass and after a reset of _head. Handing the same view to the next build is
  // what lets a tab switch skip this part of the page.
  if (!_head)
    _head = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                       {ProfileSwitchBar(), hero(cx), ui::Gap(14), strip(cx, desktop)});
  ui::Ref column = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                              {_head, ui::Gap(18), tabTrack(cx, desktop), ui::Gap(22), tabContent(cx)});
  // alwaysScrollable lets even a page shorter than the screen be dragged, which a pull to refresh
  // needs.
  ui::Ref scroll = ui::ScrollView(
      {.physics = AppScrollPhysics::bouncing(ui::ScrollPhysics{.alwaysScrollable = true}), .storageKey = "me"},
      ui::Padding({.left = 16 + m.padding.left, .top = 12 + m.padding.top, .right = 16 + m.padding.right,
                   .bottom = bottom},
                  column));
  // The refresh task ends as soon as the loads are started; it does not wait for their answers.
  // What is shown stays until those arrive.
  return ui::make<AppRefresh>(AppRefreshOptions{.onRefresh = [this]() -> base::Task<> {
                                                  load();
                                                  co_return;
                                                },
                                                .child = scroll});
}

// Needs a signed-in user: the pointer is dereferenced without a test.
ui::Ref MeScreenState::hero(ui::Context& cx) {
  const AuthUser& user = *AuthService::instance().user();
  // Makes a round icon button. It borrows cx by reference, which holds because it is called just
  // within this function.
  auto glass = [&cx](const IconData& icon, const std::string& label, std::function<void()> onTap) {
    ui::Ref button = ui::Box({.width = 36,
                              .height = 36,
                              .decoration = {.color = ui::Color(0x24FFFFFF), .shape = ui::Shape::circle},
                              .alignment = ui::Alignment::center},
                             AppIcon(icon, {.size = 17, .color = ui::Color(0xFFFFFFFF)}));
    // An icon has no text of its own, so the label serves twice: as the desktop tooltip and as the
    // name a screen reader speaks.
    return withDesktopTooltip(cx, label, Tactile({.onTap = std::move(onTap), .scale = 0.9, .semanticLabel = label},
                                                 button));
  };
  // Copied out of the user because the share callback runs later. The link uses the username, or
  // the display name if there is none: the username viewer gives siteRoot() followed by /@viewer.
  const std::string name = user.name, link = siteRoot() + "/@" + user.username.value_or(user.name);
  ui::Ref top = ui::Row(
      {.crossAxis = ui::CrossAxisAlignment::start},
      {ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                  {ui::Text(tr("YOUR BRISALUNE"), {.style = AppTypography::body(11, {.color = kGold, .letterSpacing = 1.6,
                                                                                     .weight = 600})}),
                   ui::Gap(6), ui::Box({.width = 28, .height = 1.5, .decoration = {.color = kGold}})}),
       ui::Spacer(),
       glass(MeIcons::pencil, tr("Edit profile"), [this] { MeDoors::showProfileEditSheet(context()); }), ui::Gap(10),
       glass(MeIcons::share, tr("Share profile"),
             [this, name, link] { base::spawn(showShareSheet(context(), name, link)); })});
  // Selectable on the desktop; read by its text.
  ui::Refs chips = {ui::Semantics({.label = user.handle()},
                                  DesktopSelectable({.text = user.handle(),
                                                     .style = AppTypography::body(13, {.color = kGold})}))};
  // Absent until the statistics are in. Their arrival goes through changeShown, which rebuilds the
  // hero with this chip.
  if (auto since = _stats ? _stats->memberSinceLabel() : std::nullopt) {
    chips.push_back(ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                            {AppIcon(MeIcons::calendar, {.size = 13, .color = ui::Color(0xB3FFFFFF)}), ui::Gap(5),
                             ui::Text(trf("Member since {0}", {*since}),
                                      {.style = AppTypography::body(13, {.color = ui::Color(0xB3FFFFFF)})})}));
  }
  ui::Ref avatar = meAvatar(user);
  // Expanded gives the name a bounded width beside the picture; the ellipsis needs that bound to
  // know where to cut a long name.
  ui::Ref bottomRow = ui::Row(
      {avatar, ui::Gap(16),
       ui::Expanded(ui::Column(
           {.crossAxis = ui::CrossAxisAlignment::start},
           {ui::Text(name, {.style = AppTypography::head(28, {.color = ui::Color(0xFFFFFFFF)}),
                            .maxLines = 1,
                            .softWrap = false,
                            .overflow = ui::TextOverflow::ellipsis}),
            ui::Gap(8), ui::Wrap({.spacing = 14, .runSpacing = 6}, std::move(chips))}))});
  // Both gradient stops have the same colour and differ in opacity, from 0x40 (64 of 255, about a
  // quarter) to none, so the glow fades without a change of hue.
  return ui::Box(
      {.padding = {20, 18, 20, 20}, .decoration = {.color = kHeroInk,
                      .gradient = ui::Gradient::radial({ui::Color(0x40B8862F), ui::Color(0x00B8862F)},
                                                       ui::Alignment::topRight, 0.9),
                      .radius = 24,
                      .border = ui::Border{.bottom = {kGoldDeep.withOpacity(0.7), 1.5}}}, .clip = true},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, {top, ui::Gap(26), bottomRow}));
}

ui::Ref MeScreenState::strip(ui::Context& cx, bool desktop) {
  const AppColors& c = AppColors::of(cx);
  const auto f = figures();
  // The names are keys for tr and are put in capitals after translation. The zeros are
  // placeholders that do not reach the screen, since a cell without figures draws a skeleton.
  const std::pair<const char*, std::int64_t> cells[] = {
      {"Watched", f ? f->watched : 0},     {"This year", f ? f->thisYear : 0}, {"Watchlist", f ? f->watchlist : 0},
      {"Liked", f ? f->liked : 0},         {"Lists", f ? f->lists : 0},        {"Reviews", f ? f->reviews : 0}};
  const ui::Color hairline = c.line.withOpacity(0.8);
  // Must divide six. The row loop reads cells[i] up to start + perRow, so four to a row would run
  // past the end of the array in the second row.
  const int perRow = desktop ? 6 : 3;
  auto cell = [&](int i) {
    // The last cell of a row has no line at its right: with three to a row, those are cells 2 and
    // 5.
    const bool last = (i + 1) % perRow == 0;
    // Draws the line between the rows, from cell 3 on in the narrow layout. With six to a row no
    // cell gets it.
    const bool secondRow = i >= perRow;
    ui::Ref number = f ? ui::Text(std::to_string(cells[i].second),
                                  {.style = AppTypography::head(22, {.color = c.text, .weight = 700})})
                       : ui::make<Skeleton>(28, 20, 6);
    return ui::Expanded(ui::Box(
        {.padding = {8, 14, 8, 14}, .decoration = {.border = ui::Border{.top = secondRow ? ui::BorderSide{hairline, 1} : ui::BorderSide{},
                                             .right = last ? ui::BorderSide{} : ui::BorderSide{hairline, 1}}}},
        ui::Semantics({.merge = true},
                      ui::Column({.crossAxis = ui::CrossAxisAlignment::center},
                                 {number, ui::Gap(6),
                                  ui::Text(upper(tr(cells[i].first)),
                                           {.style = AppTypography::body(10.5, {.color = c.mutedText,
                                                                                .letterSpacing = 0.8, .weight = 600}),
                                            .maxLines = 1,
                                            .softWrap = false,
                                            .overflow = ui::TextOverflow::ellipsis})}))));
  };
  ui::Refs rows;
  for (int start = 0; start < 6; start += perRow) {
    ui::Refs row;
    for (int i = start; i < start + perRow; ++i) row.push_back(cell(i));
    rows.push_back(ui::Row(std::move(row)));
  }
  return ui::Box({.decoration = {.color = c.card, .radius = 18, .border = ui::Border::all(c.line, 1)}, .clip = true},
                 ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows)));
}

ui::Ref MeScreenState::tabTrack(ui::Context& cx, bool desktop) {
  const AppColors& c = AppColors::of(cx);
  auto button = [&](MeTab t) {
    const bool on = t == _tab;
    const ui::Color ink = on ? c.text : c.mutedText;
    // The new fill is reached over 160 ms, while the icon and the label are built in their new ink
    // straight away.
    ui::Ref face = ui::AnimatedContainer(
        {.height = 48,
         .decoration = {.color = on ? c.highlight : ui::Color::transparent, .radius = 14},
         .alignment = ui::Alignment::center},
        {.durationMs = 160},
        ui::Row({.mainAxis = ui::MainAxisAlignment::center},
                {AppIcon(iconOf(t), {.size = kTabIconSize, .color = ink, .wholePixels = true}), ui::Gap(8),
                 ui::Text(tr(meTabLabel(t)), {.style = AppTypography::body(14, {.color = ink, .weight = 600})})}));
    // The key uses the untranslated label, as in me-tab-Stats, so a button keeps its identity when
    // its text changes with the language.
    return ui::Expanded(ui::Keyed(ui::Key("me-tab-" + meTabLabel(t)),
                                  Tactile({.onTap = [this, t] { select(t); },
                                           .semanticLabel = tr(meTabLabel(t)),
                                           .semanticRole = ui::SemanticsRole::tab,
                                           .selected = on},
                                          face)));
  };
  ui::Refs rows;
  const int perRow = desktop ? 4 : 2;
  for (int start = 0; start < 4; start += perRow) {
    ui::Refs row;
    for (int i = start; i < start + perRow; ++i) {
      // Gaps go between the buttons of a row, not before its first one.
      if (i > start) row.push_back(ui::Gap(6));
      row.push_back(button(kTabs[i]));
    }
    // Zero for the first row, so the gap comes just between rows: in the narrow layout once, at
    // start 2.
    if (start) rows.push_back(ui::Gap(6));
    rows.push_back(ui::Row(std::move(row)));
  }
  return ui::Box({.padding = {5, 5, 5, 5}, .decoration = {.color = c.card, .radius = 18, .border = ui::Border::all(c.line, 1)}},
                 ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows)));
}

// Each tab under its own key: the one left stays mounted, unseen, until an idle turn tears it
// down, so the frame of a switch neither disposes nor frees it.
ui::Ref MeScreenState::tabContent(ui::Context& cx) {
  // The key changes with the tab alone. A rebuild of the same tab keeps its key and so its state,
  // while a switch gives Handover a new child.
  return ui::Handover(ui::Keyed(ui::Key("me-tab-content-" + meTabLabel(_tab)), tabView(cx)));
}

// Hands the tab the data as it stands now, loaded or not. A later answer calls setState, and the
// tab then gets a new view with the new values.
ui::Ref MeScreenState::tabView(ui::Context&) {
  switch (_tab) {
    case MeTab::library:
      // The library gets the service's statistics and the steps apart, not the combined figures.
      return MeLibraryTab({.stats = _stats, .lists = _lists, .recent = _recent, .deltas = _deltas.deltas()});
    case MeTab::stats: return ui::make<MeStatsTab>(_stats);
    case MeTab::subscription: return SubscriptionTab();
    default: return MeDoors::settingsTab(*AuthService::instance().user());
  }
}

// The builder runs later and so holds copies. Title and action are shown as given, without tr, so
// they must come translated.
ui::Ref MeSectionHeading(std::string title, std::string action, std::function<void()> onAction) {
  return ui::Builder([title, action, onAction](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs row = {ui::Expanded(ui::Semantics(
        {.role = ui::SemanticsRole::heading, .merge = true},
        ui::Text(upper(title), {.style = AppTypography::body(11.5, {.color = c.mutedText.withOpacity(0.7),
                                                                    .letterSpacing = 1.4, .weight = 600})})))};
    // An empty action leaves the heading alone in its row, and onAction is then unused.
    if (!action.empty())
      row.push_back(Tactile({.onTap = onAction, .semanticLabel = action},
                            ui::Text(action, {.style = AppTypography::body(13, {.color = c.ring, .weight = 600})})));
    return ui::Padding({.bottom = 10}, ui::Row(std::move(row)));
  });
}

ui::Ref SignedOutMe(std::function<void()> onSignIn) {
  return ui::Builder([onSignIn](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    // A radius of 999 exceeds half the button's height, which gives fully rounded ends however
    // tall the text makes it.
    ui::Ref button = Tactile(
        {.onTap = onSignIn, .semanticLabel = tr("Sign in")},
        ui::Box({.padding = {28, 14, 28, 14}, .decoration = {.color = c.ring, .radius = 999}},
                ui::Text(tr("Sign in"), {.style = AppTypography::body(15, {.color = ui::Color(0xFF000000),
                                                                           .weight = 700})})));
    // The column takes just the height of its children; at full height there would be nothing left
    // for Center to centre.
    return ui::Center(ui::Padding(
        {.horizontal = 24},
        ui::Column(
            {.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
            {ui::Box({.width = 88,
                      .height = 88,
                      .decoration = {.color = c.card, .shape = ui::Shape::circle,
                                     .border = ui::Border::all(c.line, 1)},
                      .alignment = ui::Alignment::center},
                     AppIcon(MeIcons::person, {.size = 38, .color = c.mutedText})),
             ui::Gap(20),
             ui::Semantics({.role = ui::SemanticsRole::heading, .merge = true},
                           ui::Text(tr("Your Brisalune"), {.style = AppTypography::head(24, {.color = c.text})})),
             ui::Gap(8),
             ui::Text(tr("Sign in for your watchlist, your lists and your stats."),
                      {.style = AppTypography::body(14, {.color = c.mutedText}), .align = ui::TextAlign::center}),
             ui::Gap(22), button, ui::Gap(18), SupportTextLink(), ProfileSwitchBar()})));
  });
}

// A gap of zero takes no room, so the two places that include it lay out as if it were absent.
ui::Ref ProfileSwitchBar() { return ui::Gap(0); }

ui::Ref meNothing() { return ui::Gap(0); }

// Opens a ready-made page in the shell's navigator, or does nothing without one. The route's
// builder holds the page and returns that same view at each build.
void openMePage(ui::Context& cx, std::string name, ui::Ref page) {
  ui::NavigatorState* nav = ShellNavigator::of(cx);
  if (!nav) return;
  base::spawn(nav->push(ui::pageRoute({.settings = {.name = std::move(name)},
                                       .builder = [page](ui::Context&) { return page; }})));
}

}  // namespace bl
