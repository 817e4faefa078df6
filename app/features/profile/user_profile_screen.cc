/*
 * Draws another viewer's profile page and the page with all their public lists. The screen loads
 * the profile first and shows it at once, then fills in statistics, reviews and the follow state
 * together; build adds a section only when its data is there. When the profile is the signed-in
 * viewer's own, interaction events adjust the four live counts through _deltas or start a fresh
 * read of the statistics. Every coroutine takes a guard from _alive before its first wait and
 * checks it before touching the screen again, since the page may be closed meanwhile.
 */
#include "features/profile/user_profile_screen.h"

#include <cmath>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_scroll_physics.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/content_card.h"
#include "core/widgets/desktop_selectable.h"
#include "core/widgets/rail_arrows.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/collection/data/list_item.h"
#include "features/collection/list_screen.h"
#include "features/collection/widgets/back_row.h"
#include "features/collection/widgets/list_card.h"
#include "features/content/reviews/star_rating.h"
#include "features/home/widgets/home_views.h"
#include "features/me/me_doors.h"
#include "features/me/me_icons.h"
#include "features/profile/data/social_api.h"
#include "features/shell/shell_navigator.h"
#include "platform/images/network_image.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// A page built when pushed.
void push(ui::Context& cx, std::string name, const std::function<ui::Ref()>& page) {
  openMePage(cx, std::move(name), page());
}

ui::Ref card(ui::Context& cx, ui::Ref child) {
  const AppColors& c = AppColors::of(cx);
  return ui::Box({.padding = {16, 16, 16, 16},
                  .decoration = {.color = c.card, .radius = 18, .border = ui::Border::all(c.line, 1)}},
                 child);
}

// Only the title is marked as a heading for accessibility; the small overline above it stays an
// ordinary text of its own.
ui::Ref heading(ui::Context& cx, const std::string& title, std::optional<std::string> overline = std::nullopt) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs col;
  if (overline) {
    col.push_back(ui::Text(*overline, {.style = AppTypography::body(10.5, {.color = c.mutedText, .letterSpacing = 1.2,
                                                                          .weight = 600})}));
    col.push_back(ui::Gap(6));
  }
  col.push_back(ui::Semantics({.role = ui::SemanticsRole::heading, .merge = true},
                              ui::Text(title, {.style = AppTypography::head(18, {.color = c.text})})));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(col));
}

// An accent chip is filled and outlined, a plain one is just muted text with the same padding, so
// both line up when placed side by side.
ui::Ref chip(ui::Context& cx, const std::string& text, bool accent, const IconData* icon = nullptr) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs row;
  if (icon) {
    row.push_back(AppIcon(*icon, {.size = 13, .color = accent ? c.text : c.mutedText}));
    row.push_back(ui::Gap(5));
  }
  row.push_back(ui::Text(text, {.style = AppTypography::body(12.5, {.color = accent ? c.text : c.mutedText,
                                                                    .weight = 500})}));
  return ui::Box({.padding = {12, 6, 12, 6},
                  .decoration = {.color = accent ? c.muted : ui::Color::transparent,
                                 .radius = 999,
                                 .border = accent ? ui::Border::all(c.line, 1) : ui::Border{}}},
                 ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(row)));
}

ui::Ref moreButton(ui::Context& cx, const std::string& label, std::function<void()> onTap, bool accent,
                   std::string key) {
  const AppColors& c = AppColors::of(cx);
  return ui::Keyed(ui::Key(std::move(key)),
                   Tactile({.onTap = std::move(onTap), .semanticLabel = label},
                           ui::Box({.height = 40,
                                    .decoration = {.color = accent ? c.ring.withOpacity(0.14) : c.muted,
                                                   .radius = 999,
                                                   .border = ui::Border::all(accent ? c.ring.withOpacity(0.55) : c.line,
                                                                             1)},
                                    .alignment = ui::Alignment::center},
                                   ui::Text(label, {.style = AppTypography::body(13, {.color = accent ? c.ring : c.text,
                                                                                      .weight = 600}),
                                                    .maxLines = 1,
                                                    .softWrap = false}))));
}

// Clears the vote and the watched count after the conversion, so nothing ListItem::fromApi may
// have put there reaches a card on this page.
ListItem itemOf(const ApiList& l) {
  ListItem i = ListItem::fromApi(l);
  i.myVote = 0;
  i.watchedCount.reset();
  return i;
}

ui::Ref listCardOf(ui::Context& cx, const ApiList& l) {
  // The list is copied into the callback because a tap comes long after this build, when the
  // vector it was read from may be gone.
  auto open = [&cx, l] {
    base::spawn(openList(cx, {.id = l.id,
                              .name = l.name,
                              .description = l.description,
                              .itemCount = l.itemCount,
                              .owner = l.owner,
                              .ownerName = l.ownerName ? l.ownerName : std::optional<std::string>(l.owner),
                              .ownerImage = l.ownerImage}));
  };
  return ui::Keyed(ui::Key("profile-list-" + std::to_string(l.id)), ListCard(itemOf(l), open));
}

// Lays the cards out in rows whose size comes from listGrid once the available width is known. The
// step of the outer loop is the column count, which listGrid keeps at 1 or more; with 0 the loop
// would never end.
ui::Ref listsGrid(std::vector<ApiList> lists) {
  return ui::LayoutBuilder([lists](ui::Context& cx, const ui::Constraints& k) {
    const ListGrid g = listGrid(k.maxWidth);
    ui::Refs rows;
    for (std::size_t start = 0; start < lists.size(); start += g.columns) {
      ui::Refs row;
      for (std::size_t i = start; i < start + g.columns; ++i) {
        if (i > start) row.push_back(ui::Gap(20));
        row.push_back(ui::Sized({.width = g.cellWidth, .height = g.cellHeight},
                                i < lists.size() ? ui::Align({.alignment = ui::Alignment::topCenter},
                                                             listCardOf(cx, lists[i]))
                                                 : ui::Gap(0)));
      }
      if (!rows.empty()) rows.push_back(ui::Gap(20));
      rows.push_back(ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, std::move(row)));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows));
  });
}

// Shows the public lists of the profile a few at a time. The view holds the lists and the label
// for the full page, while its state holds only how many are shown, so that number does not come
// from the parent's data.
class PublicLists : public ui::StatefulView {
 public:
  PublicLists(std::vector<ApiList> lists, std::string handleLabel)
      : StatefulView(ui::Key("public-lists")), lists(std::move(lists)), handleLabel(std::move(handleLabel)) {}
  const std::vector<ApiList> lists;
  const std::string handleLabel;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class PublicListsState : public ui::State<PublicLists> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const auto& all = view().lists;
    // Limits the count to what there is, so the range copied below stays within the vector even
    // when a rebuild brings fewer lists than before.
    const std::size_t n = std::min(_shown, all.size());
    ui::Refs col = {listsGrid(std::vector<ApiList>(all.begin(), all.begin() + static_cast<long>(n)))};
    // The two buttons appear only while something is hidden: none for 5 lists or fewer. With 12
    // lists, "Show more" goes from 5 to 10 to 12 and then both buttons disappear.
    if (n < all.size()) {
      const std::string label = view().handleLabel;
      col.push_back(ui::Gap(16));
      col.push_back(ui::Row(
          {ui::Expanded(moreButton(cx, tr("Show more"),
                                   [this] { setState([&] { _shown = std::min(_shown + 5, view().lists.size()); }); },
                                   false, "lists-more")),
           ui::Gap(10),
           ui::Expanded(moreButton(cx, trf("Show all {0}", {all.size()}),
                                   [&cx, label, all] {
                                     push(cx, "user-lists", [label, all] {
                                       return ui::make<UserListsScreen>(label, all);
                                     });
                                   },
                                   true, "lists-all"))}));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
  }

 private:
  std::size_t _shown = 5;
};

std::unique_ptr<ui::StateBase> PublicLists::createState() const { return std::make_unique<PublicListsState>(); }

// A round portrait with a ring. The initial of the trimmed name stands in when there is no usable
// address and also when the image fails to load; while it is loading, only a flat colour is shown.
ui::Ref portrait(ui::Context& cx, const std::optional<std::string>& address, const std::string& name) {
  const AppColors& c = AppColors::of(cx);
  const std::string trimmed = trimText(name);
  ui::Ref initial = ui::Box(
      {.decoration = {.color = c.muted, .shape = ui::Shape::circle}, .alignment = ui::Alignment::center},
      ui::Text(initialLetter(trimmed), {.style = AppTypography::head(34, {.color = c.mutedText, .weight = 700})}));
  ui::Ref inside = initial;
  // Only addresses that begin with "http" are loaded. A relative path or an empty text keeps the
  // initial.
  if (address && address->starts_with("http")) {
    // Decodes for the device's pixels instead of the full image: at a ratio of 2 this is 208. The
    // base is the outer size of 104, a little more than the part left inside the padding.
    const int px = static_cast<int>(std::lround(ui::MediaQuery::of(cx).devicePixelRatio * 104));
    inside = ui::Image(platform::networkImage(*address),
                       {.fit = ui::BoxFit::cover,
                        .decodeWidth = px,
                        .placeholder = [](ui::Context& cx) { return ui::ColoredBox(AppColors::of(cx).muted); },
                        .error = [initial](ui::Context&, const std::string&) { return initial; }});
  }
  return ui::Box({.width = 104,
                  .height = 104,
                  .padding = {6, 6, 6, 6},
                  .decoration = {.shape = ui::Shape::circle, .border = ui::Border::all(c.ring, 3)}},
                 ui::ClipOval(inside));
}

}  // namespace

// Trims the text, then removes the first "@" wherever it stands, and only that one. "@moviefan"
// becomes "moviefan", while " @ " has nothing left and gives none, so callers never get an empty
// handle to put in a path.
std::optional<std::string> profileHandle(const std::string& handle) {
  std::string h = trimText(handle);
  if (auto at = h.find('@'); at != std::string::npos) h.erase(at, 1);
  if (h.empty()) return std::nullopt;
  return h;
}

// Does nothing for a handle that profileHandle rejects. The name and picture are what the caller
// already knows: header shows them until the profile arrives, and the picture also afterwards if
// the profile has none.
void openUserProfilePage(ui::Context& cx, const std::string& name, const std::string& handle,
                     std::optional<std::string> avatarUrl) {
  auto h = profileHandle(handle);
  if (!h) return;
  const std::optional<std::string> known = name.empty() ? std::nullopt : std::optional(name);
  push(cx, "profile", [h = *h, known, avatarUrl] { return ui::make<UserProfileScreen>(h, known, avatarUrl); });
}

// Picks as many columns as fit with 20 between them and at least 320 each. One gap is added to the
// width because n columns need only n - 1 gaps: 660 gives 680 / 340 = 2 columns of 320, and 659
// gives one of 659. A width under 320 still gets one column. The height follows the width: a cell
// of 320 is 160 + 182 = 342 high.
ListGrid listGrid(double width) {
  ListGrid g;
  g.columns = std::max(1, static_cast<int>((width + 20) / 340));
  g.cellWidth = (width - (g.columns - 1) * 20) / g.columns;
  g.cellHeight = g.cellWidth / 2 + 182;
  return g;
}

std::unique_ptr<ui::StateBase> UserProfileScreen::createState() const {
  return std::make_unique<UserProfileScreenState>();
}

// Listens before loading, but events that come before the profile is there have no effect, because
// isSelf is false until then.
void UserProfileScreenState::initState() {
  _marks = InteractionEvents::instance().listen([this] { onMarks(); });
  base::spawn(load());
}

// Lets go of the subscription, whose callback holds a plain pointer to this state and must not run
// after it is gone.
void UserProfileScreenState::dispose() { _marks = {}; }

// True only when a viewer is signed in and the loaded profile has the same id. The check for an
// empty id matters because ApiProfileUser::fromJson reads a missing id as "", and two empty ids
// would otherwise match.
bool UserProfileScreenState::isSelf() const {
  const auto me = AuthService::instance().user();
  return me && !me->id.empty() && _profile && me->id == _profile->user.id;
}

// Reads in two steps: the profile, which may fail the page, and then the side data, which may not.
// The side calls report ordinary failures as none, an empty list or false, so an error caught here
// normally comes from the profile read.
base::Task<> UserProfileScreenState::load() {
  auto alive = _alive.guard();
  const std::string handle = view().handle;
  try {
    auto reading = ProfileApi::profile(handle);
    ApiProfile p = co_await reading;
    // The guard is tested before mounted(), because mounted() is a call on this state and may only
    // be made while the state still exists. The same order is needed after every wait.
    if (!alive || !mounted()) co_return;
    // Published before the side reads are awaited, so the header and the lists need not wait for
    // the statistics.
    setState([&] { _profile = std::move(p); });
    auto stats = ProfileApi::stats(handle);
    auto reviews = ProfileApi::reviews(handle);
    const bool signedIn = AuthService::instance().user() != nullptr;
    std::optional<base::Task<bool>> following;
    // A signed-out viewer follows nobody, so no request is made and the state stays false.
    if (signedIn) following.emplace(SocialApi::following(_profile->user.id));
    auto s = co_await stats;
    auto r = co_await reviews;
    bool f = false;
    if (following) f = co_await *following;
    if (!alive || !mounted()) co_return;
    // The three results are set together once the last one is in, so the sections appear in one
    // rebuild and not one after another.
    setState([&] {
      _stats = std::move(s);
      _reviews = std::move(r);
      _following = f;
    });
  } catch (...) {
    if (alive && mounted()) setState([&] { _error = std::current_exception(); });
  }
}

// Switches the button first and asks the service afterwards. From "Follow", a tap shows
// "Following" at once; if the call fails, the button goes back and a message appears. While a call
// is running, _busy makes further taps do nothing, so before always holds the state from ahead of
// the single call in progress.
base::Task<> UserProfileScreenState::toggleFollow() {
  if (!_profile || _busy) co_return;
  if (!AuthService::instance().user()) {
    showAppSnackBar(context(), tr("Sign in first"),
                    {.detail = tr("Following someone needs an account."), .kind = AppSnackKind::info});
    co_return;
  }
  auto alive = _alive.guard();
  const bool before = _following, wanted = !_following;
  // Copied before the wait, so the request does not depend on _profile staying in place.
  const std::string id = _profile->user.id;
  setState([&] {
    _following = wanted;
    _busy = true;
  });
  try {
    if (wanted) co_await SocialApi::follow(id);
    else co_await SocialApi::unfollow(id);
  } catch (...) {
    if (alive && mounted()) {
      setState([&] { _following = before; });
      showAppSnackBar(context(), tr("That didn't work"),
                      {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
    }
  }
  // Reached after success and after failure alike, since the catch above does not return.
  // Otherwise one failed call would leave the button dead.
  if (alive && mounted()) setState([&] { _busy = false; });
}

// Marks the viewer sets change only the viewer's own counts, so events are ignored on anyone
// else's profile. Unless _deltas asks for a reload, a plain rebuild is enough, because liveCounts
// reads the deltas each time.
void UserProfileScreenState::onMarks() {
  if (!mounted() || !isSelf()) return;
  if (_deltas.onEvent(InteractionEvents::instance().last()) == MarkDeltas::Step::reload) {
    base::spawn(reloadStats());
  } else {
    setState();
  }
}

base::Task<> UserProfileScreenState::reloadStats() {
  auto alive = _alive.guard();
  // The snapshot has to be taken before the request goes out, so that settle can later relate the
  // answer to the marks and pending writes of that moment.
  const MarkDeltas::Snapshot snapshot = _deltas.begin(InteractionsStore::instance().pendingWrites());
  auto reading = ProfileApi::stats(view().handle);
  auto s = co_await reading;
  // Without an answer, the old statistics and the deltas on top of them stay as they were; settle
  // is not called.
  if (!alive || !mounted() || !s) co_return;
  setState([&] {
    // The new counts are taken only if settle accepts the snapshot; otherwise the answer is
    // dropped. Both happen in one setState because liveCounts adds the deltas to _stats, and the
    // two must match whenever the grid is drawn.
    if (_deltas.settle(snapshot)) _stats = std::move(s);
  });
}

// The loaded counts with the viewer's recent marks added, in a fixed order that statsGrid reads by
// index: watched, this year, watchlist, liked. Empty while no statistics are loaded.
std::vector<std::int64_t> UserProfileScreenState::liveCounts() const {
  if (!_stats) return {};
  const ApiProfileStats& s = *_stats;
  return {MarkDeltas::clamped(s.watched, _deltas.delta(Interaction::watched)),
          MarkDeltas::clamped(s.watchedThisYear, static_cast<std::int64_t>(_deltas.freshWatched())),
          MarkDeltas::clamped(s.watchlist, _deltas.delta(Interaction::watchlist)),
          MarkDeltas::clamped(s.liked, _deltas.delta(Interaction::liked))};
}

// Works before the profile has loaded, using the name and picture given to the view; the chips and
// the premium badge wait for the user. The follow button is there from the start, but toggleFollow
// ignores taps until there is a profile.
ui::Ref UserProfileScreenState::header(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const ApiProfileUser* user = _profile ? &_profile->user : nullptr;
  const std::string name = user ? user->name : view().name.value_or("");
  const std::optional<std::string> image = user && user->image ? user->image : view().avatar;
  ui::Ref follow = Tactile(
      {.onTap = [this] { base::spawn(toggleFollow()); },
       .semanticLabel = _following ? tr("Following") : tr("Follow"),
       .semanticRole = ui::SemanticsRole::toggleButton,
       .toggled = _following},
      ui::Box({.height = 38,
               .padding = {14, 0, 14, 0},
               .decoration = {.color = _following ? c.muted : c.ring,
                              .radius = 999,
                              .border = _following ? ui::Border::all(c.line, 1) : ui::Border{}},
               .alignment = ui::Alignment::center},
              ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                      {AppIcon(_following ? MeIcons::personCheck : MeIcons::personPlus,
                               {.size = 16, .color = _following ? c.text : ui::Color(0xFF000000)}),
                       ui::Gap(6),
                       ui::Text(_following ? tr("Following") : tr("Follow"),
                                {.style = AppTypography::body(13.5, {.color = _following ? c.text : ui::Color(0xFF000000),
                                                                     .weight = 600})})})),
      ui::Key("follow"));
  // The name may shrink to one line with an ellipsis, which keeps room for the premium badge
  // beside it.
  ui::Refs nameRow = {ui::Flexible(ui::Text(name, {.style = AppTypography::head(24, {.color = c.text}),
                                                   .maxLines = 1,
                                                   .softWrap = false,
                                                   .overflow = ui::TextOverflow::ellipsis}))};
  if (user && user->premium) {
    nameRow.push_back(ui::Gap(8));
    nameRow.push_back(ui::Box(
        {.padding = {8, 3, 8, 3},
         .decoration = {.color = c.ring.withOpacity(0.14), .radius = 999,
                        .border = ui::Border::all(c.ring.withOpacity(0.55), 1)}},
        ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                {AppIcon(AppIcons::crown, {.size = 12, .color = c.ring}), ui::Gap(4),
                 ui::Text("PREMIUM", {.style = AppTypography::body(10.5, {.color = c.ring, .weight = 700})})})));
  }
  ui::Refs chips;
  if (user) {
    chips.push_back(chip(cx, user->handle(), true));
    if (auto joined = user->joinedLabel()) chips.push_back(chip(cx, *joined, false, &MeIcons::calendar));
  }
  return card(cx, ui::Column({.crossAxis = ui::CrossAxisAlignment::center},
                             {ui::Row({ui::Spacer(), follow}), portrait(cx, image, name),
                              ui::Gap(12),
                              ui::Text(tr("MEMBER PROFILE"), {.style = AppTypography::body(10.5, {.color = c.mutedText,
                                                                                                 .letterSpacing = 1.2})}),
                              ui::Gap(4), ui::Row({.mainAxis = ui::MainAxisAlignment::center}, std::move(nameRow)),
                              ui::Gap(10),
                              ui::Wrap({.spacing = 10, .runSpacing = 8, .alignment = ui::WrapAlignment::center},
                                       std::move(chips))}));
}

// Needs _stats to be set: it is dereferenced here and liveCounts would return nothing to index.
// build checks this before calling.
ui::Ref UserProfileScreenState::statsGrid(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const auto live = liveCounts();
  const ApiProfileStats& s = *_stats;
  // The first four numbers follow the viewer's marks through liveCounts; the last three are shown
  // as they were loaded.
  const std::pair<std::string, std::int64_t> cells[] = {
      {"WATCHED", live[0]},     {tr("THIS YEAR"), live[1]}, {"WATCHLIST", live[2]}, {"LIKED", live[3]},
      {"LISTS", s.publicLists}, {"UPVOTES", s.upvotes},     {"SAVED", s.saved}};
  return ui::LayoutBuilder([cells, &c](ui::Context&, const ui::Constraints& k) {
    // Three equal columns, each cell 1.55 times as wide as it is high: a width of 465 gives cells
    // of 155 by 100.
    const double w = k.maxWidth / 3, h = w / 1.55;
    ui::Refs rows;
    for (int start = 0; start < 7; start += 3) {
      ui::Refs row;
      for (int i = start; i < start + 3; ++i) {
        // Seven numbers fill two rows and one cell of a third. Indexes 7 and 8 draw empty cells
        // that still have their lines, and testing i before the access keeps the read inside the
        // array.
        ui::Ref inside = i < 7 ? ui::Semantics(
                                     {.merge = true},
                                     ui::Column({.mainAxis = ui::MainAxisAlignment::center},
                                                {ui::Text(std::to_string(cells[i].second),
                                                          {.style = AppTypography::head(22, {.color = c.text,
                                                                                             .weight = 700})}),
                                                 ui::Gap(4),
                                                 ui::Text(cells[i].first,
                                                          {.style = AppTypography::body(10, {.color = c.mutedText,
                                                                                             .weight = 600})})}))
                               : ui::Gap(0);
        const ui::BorderSide line{c.line.withOpacity(0.6), 1};
        row.push_back(ui::Box({.width = w, .height = h,
                               .decoration = {.border = ui::Border{.right = line, .bottom = line}}},
                              inside));
      }
      rows.push_back(ui::Row(std::move(row)));
    }
    return ui::Column(std::move(rows));
  });
}

ui::Ref UserProfileScreenState::reviews(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs col = {heading(cx, tr("Recent reviews")), ui::Gap(12)};
  for (const ApiUserReview& r : _reviews) {
    // The heading and its gap are already in the column, so only the second review and those after
    // it get a gap above.
    if (col.size() > 2) col.push_back(ui::Gap(10));
    ui::Refs texts;
    ui::Refs titleRow = {ui::Flexible(ui::Text(r.title.value_or(tr("Untitled")),
                                               {.style = AppTypography::body(14, {.color = c.text, .weight = 600}),
                                                .maxLines = 1,
                                                .softWrap = false,
                                                .overflow = ui::TextOverflow::ellipsis}))};
    if (r.kindLabel) {
      titleRow.push_back(ui::Gap(8));
      titleRow.push_back(ui::Text(*r.kindLabel, {.style = AppTypography::body(12, {.color = c.mutedText})}));
    }
    texts.push_back(ui::Row(std::move(titleRow)));
    if (r.rating) {
      texts.push_back(ui::Gap(4));
      // The rating is halved for the stars: 7 becomes 3.5. A review without a rating gets no star
      // row at all, unlike one rated 0.
      texts.push_back(ui::make<StarRating>(StarRating::Options{.value = *r.rating / 2, .size = 14}));
    }
    if (!r.body.empty()) {
      texts.push_back(ui::Gap(6));
      texts.push_back(ui::Text(r.body, {.style = AppTypography::prose(c.text, 13.5),
                                        .maxLines = 3,
                                        .overflow = ui::TextOverflow::ellipsis}));
    }
    ui::Refs footer;
    // A score of zero or below is left out, so the footer then holds only the date, if there is
    // one.
    if (r.score > 0) {
      footer.push_back(AppIcon(AppIcons::chevronUp, {.size = 12, .color = c.mutedText}));
      footer.push_back(ui::Text(std::to_string(r.score), {.style = AppTypography::body(12, {.color = c.mutedText})}));
      footer.push_back(ui::Gap(10));
    }
    if (auto d = r.dateLabel())
      footer.push_back(ui::Text(*d, {.style = AppTypography::body(12, {.color = c.mutedText})}));
    texts.push_back(ui::Gap(6));
    texts.push_back(ui::Row(std::move(footer)));
    ui::Refs row;
    if (r.poster) {
      // Device pixels for a poster 38 wide, rounded: at a ratio of 2 this is 76. The same number
      // picks the CDN size and limits the decoding.
      const double px = std::round(ui::MediaQuery::of(cx).devicePixelRatio * 38);
      row.push_back(ui::Box({.width = 38, .height = 54, .decoration = {.color = c.muted, .radius = 6}, .clip = true},
                            ui::Image(cdnProvider(*r.poster, CdnBuckets::forPixels(px), px),
                                      {.fit = ui::BoxFit::cover, .decodeWidth = static_cast<int>(px)})));
      row.push_back(ui::Gap(12));
    }
    row.push_back(ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(texts))));
    // The tap callback keeps the id by value, as the loop's review belongs to _reviews, which load
    // may replace.
    const std::int64_t id = r.contentId;
    col.push_back(Tactile({.onTap = [&cx, id] { openContentDetail(cx, id); }, .scale = 0.99},
                          ui::Box({.padding = {12, 12, 12, 12},
                                   .decoration = {.radius = 12, .border = ui::Border::all(c.line.withOpacity(0.7), 1)}},
                                  ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, std::move(row)))));
  }
  return card(cx, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col)));
}

// Builds the page from whatever has arrived so far. The back row is there in every state, so a
// viewer can leave a page that failed or is still loading.
ui::Ref UserProfileScreenState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const ui::MediaData& m = ui::MediaQuery::of(cx);
  ui::Refs col = {BackRow()};
  // The error text replaces the page only when there is no profile to show; an error after the
  // profile has loaded leaves it in place.
  if (_error && !_profile) {
    col.push_back(ui::Padding({.vertical = 48},
                              ui::Center(ui::Text(tr("Couldn't load this profile."),
                                                  {.style = AppTypography::body(14, {.color = c.mutedText})}))));
  } else {
    col.push_back(header(cx));
    if (_stats) {
      col.push_back(ui::Gap(16));
      // Clipped so that the lines of the outer cells end at the rounded corners.
      col.push_back(ui::Box({.decoration = {.color = c.card, .radius = 18, .border = ui::Border::all(c.line, 1)},
                             .clip = true},
                            statsGrid(cx)));
      if (!_stats->recentlyWatched.empty()) {
        // The rail's builder makes items on demand after this build, so it shares ownership of its
        // own copy of the titles. Reading _stats directly would break when reloadStats replaces
        // it.
        auto titles = std::make_shared<const std::vector<ApiContent>>(_stats->recentlyWatched);
        ui::Ref rail = ui::LazyList({.axis = ui::ScrollAxis::horizontal,
                                     .itemCount = static_cast<int>(titles->size()),
                                     .itemExtent = 102,
                                     .builder = [titles](ui::Context& cx, int i) -> ui::Ref {
                                       const ApiContent& t = (*titles)[i];
                                       const std::int64_t id = t.contentId;
                                       // Each item takes 102 while the card is 92 wide. Aligning
                                       // it to the top left leaves the other 10 as space before
                                       // the next card.
                                       return ui::Align(
                                           {.alignment = ui::Alignment::topLeft},
                                           ui::make<ContentCard>(ContentCard::Fields{
                                               .title = t.title,
                                               .poster = t.poster.empty() ? std::nullopt : std::optional(t.poster),
                                               .width = 92,
                                               .contentId = id,
                                               .onTap = [&cx, id] { openContentDetail(cx, id); }}));
                                     }});
        col.push_back(ui::Gap(16));
        col.push_back(card(cx, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                          {heading(cx, tr("Recently watched")), ui::Gap(12),
                                           ui::make<ArrowedRail>(186.93333333333334, rail)})));
      }
    }
    if (!_reviews.empty()) {
      col.push_back(ui::Gap(16));
      col.push_back(reviews(cx));
    }
    if (_profile && !_profile->lists.empty()) {
      const std::string label = _profile->user.handle();
      col.push_back(ui::Gap(16));
      col.push_back(card(
          cx, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                         {ui::Row({ui::Expanded(heading(cx, tr("Public lists"), "COLLECTIONS")),
                                   chip(cx, std::to_string(_profile->lists.size()), true)}),
                          ui::Gap(14), ui::make<PublicLists>(_profile->lists, label)})));
    }
  }
  // Extra room at the end lets the last card scroll clear of the dock.
  col.push_back(ui::Gap(32 + DockMetrics::clearanceFor(cx)));
  ui::Ref scroll = ui::ScrollView(
      {.physics = AppScrollPhysics::bouncing(ui::ScrollPhysics{.alwaysScrollable = true})},
      ui::Padding({.horizontal = 16}, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col))));
  // The left, top and right insets lie outside the scroll view. The bottom one is not applied, so
  // the content runs down to the screen's edge and the gap above does the rest.
  return ui::Box({.decoration = {.color = c.background}},
                 ui::Padding({.left = m.padding.left, .top = m.padding.top, .right = m.padding.right}, scroll));
}

// Shows every list at once, without the steps of PublicLists, from the copies it was given; it
// loads nothing itself.
ui::Ref UserListsScreen::build(ui::Context& cx) const {
  const AppColors& c = AppColors::of(cx);
  const ui::MediaData& m = ui::MediaQuery::of(cx);
  const std::size_t n = lists.size();
  ui::Ref head = ui::Padding(
      {.left = 16, .top = 12, .right = 16, .bottom = 16},
      ui::Row({ui::Flexible(DesktopSelectable({.text = handleLabel,
                                               .style = AppTypography::head(22, {.color = c.text}),
                                               .maxLines = 1})),
               ui::Gap(10),
               ui::Text(std::to_string(n) + (n == 1 ? " list" : " lists"),
                        {.style = AppTypography::body(13, {.color = c.mutedText})})}));
  ui::Ref col = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                           {BackRow(), head, ui::Padding({.horizontal = 16}, listsGrid(lists)),
                            ui::Gap(32 + DockMetrics::clearanceFor(cx))});
  return ui::Box({.decoration = {.color = c.background}},
                 ui::Padding({.left = m.padding.left, .top = m.padding.top, .right = m.padding.right},
                             ui::ScrollView({.physics = AppScrollPhysics::bouncing(
                                                 ui::ScrollPhysics{.alwaysScrollable = true})},
                                            col)));
}

}  // namespace bl
