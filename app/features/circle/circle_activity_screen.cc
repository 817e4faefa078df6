/*
 * Shows the viewer's circle activity as a feed grouped by day, with pull to refresh and a
 * follow-back button on rows. _load fills _items or _error, and body picks the skeleton, error,
 * empty or feed view from those two. The feed flattens the groups into headings and rows that are
 * built as the list reaches them. _followBack records its progress in _following and _followed,
 * which row reads to draw the button. Async steps check the alive guard and mounted() before they
 * touch the state.
 */
#include "features/circle/circle_activity_screen.h"

#include <exception>
#include <optional>
#include <set>
#include <vector>

#include "base/async/alive.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/skeleton.h"
#include "features/circle/chat/circle_chat_screen.h"
#include "features/circle/data/circle_activity.h"
#include "features/circle/data/circle_api.h"
#include "features/circle/widgets/activity_rows.h"
#include "features/circle/widgets/circle_icons.h"
#include "features/circle/widgets/inbox_rows.h"
#include "features/collection/widgets/back_row.h"
#include "features/collection/widgets/list_card.h"
#include "features/profile/data/social_api.h"
#include "features/shell/app_refresh.h"
#include "features/shell/shell_links.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// Keeps short content scrollable, so the feed and the centred states can still be pulled to
// refresh when they do not fill the window.
const ui::ScrollPhysics kAlways{.alwaysScrollable = true};

class ActivityState : public ui::State<CircleActivityScreen> {
 public:
  void initState() override { base::spawn(_load()); }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    ui::Ref header = ui::Padding(
        {.horizontal = 16, .vertical = 10},
        ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                {ui::Box({.width = 4, .height = 16, .decoration = {.color = p.ring, .radius = ui::Radius(2)}}), ui::Gap(10),
                 ui::Semantics({.role = ui::SemanticsRole::heading},
                               ui::Text(tr("Activity"), {.style = AppTypography::head(16, {.color = p.text,
                                                                                           .weight = 600})}))}));
    ui::Ref top = ActivityMeasure(ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
        {BackRow(), header, ui::Box({.height = 1, .decoration = {.color = p.line.withOpacity(0.5)}})}));
    ui::Ref refresh = ui::make<AppRefresh>(AppRefreshOptions{
        .onRefresh = base::keeping([this]() -> base::Task<> { return _load(); }),
        .child = body(cx),
        .color = p.ring,
        .backgroundColor = p.sheet});
    return ui::Box({.decoration = {.color = p.background}},
                   ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, {top, ui::Expanded(refresh)}));
  }

 private:
  base::Task<> _load() {
    auto alive = _alive.guard();
    try {
      auto reading = CircleApi::activity(true);
      std::vector<ActivityItem> feed = co_await reading;
      if (alive && mounted())
        setState([&] {
          _items = std::move(feed);
          _error = nullptr;
        });
    } catch (...) {
      // _items is left alone: after a failed refresh body still finds the old feed and shows it
      // instead of the error.
      if (alive && mounted()) setState([&] { _error = std::current_exception(); });
    }
  }

  // Takes the person by value, since a reload can replace the row's data while the request runs.
  base::Task<> _followBack(SocialUser person) {
    // One follow runs at a time; a tap on another row meanwhile does nothing. An empty id has
    // nobody to follow.
    if (_following || person.id.empty()) co_return;
    auto alive = _alive.guard();
    setState([&] { _following = person.id; });
    try {
      auto following = SocialApi::follow(person.id);
      co_await following;
      if (alive && mounted())
        setState([&] {
          // Remembering the id switches the row to followed at once, without rereading the feed.
          // Both changes share one setState, so the row does not fall back to an idle button in
          // between.
          _followed.insert(person.id);
          _following.reset();
        });
    } catch (...) {
      if (!alive || !mounted()) co_return;
      setState([&] { _following.reset(); });
      showAppSnackBar(context(), tr("Couldn't follow back"),
                      {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
    }
  }

  // ---- where a row leads
  std::function<void()> profileOf(const std::optional<SocialUser>& person) {
    // A null function means the row has no profile to open: there is no person, or the handle is
    // blank once trimmed.
    if (!person) return nullptr;
    const std::string handle = trimText(person->displayUsername.value_or(""));
    if (handle.empty()) return nullptr;
    // The closure owns its copies, because the item it came from may be gone after a reload.
    const SocialUser who = *person;
    return [this, who, handle] { openUserProfile(context(), who.name, handle, who.image); };
  }

  std::function<void()> openOf(const ActivityItem& item) {
    // The order decides where a tap leads. An item with a content id opens that title whatever its
    // verb; a "circle_joined" item with a circle id opens the chat; the rest, including a join
    // without a circle id, lead to the actor's profile, or nowhere if there is none.
    if (item.contentId) {
      const std::int64_t id = *item.contentId;
      return [this, id] { ShellLinks::openContentDetail(context(), id, std::nullopt); };
    }
    if (item.verb == "circle_joined" && item.circleId) {
      CircleChatArgs args{.circleId = *item.circleId, .name = item.circleName};
      return [this, args] {
        base::spawn(ui::Navigator::of(context()).push(ui::pageRoute(
            {.builder = [args](ui::Context&) { return ui::make<CircleChatScreen>(args); }})));
      };
    }
    return profileOf(item.actor);
  }

  // ---- the body
  ui::Ref centred(ui::Context& cx, ui::Ref state) {
    // Pushes the state down by 18 percent of the window height, so 144 in a window 800 high.
    const double space = ui::MediaQuery::of(cx).size.height * 0.18;
    return ui::ScrollView({.physics = kAlways},
                          ui::Column({.mainAxisSize = ui::MainAxisSize::min}, {ui::Gap(space), state}));
  }

  ui::Ref stateView(ui::Context& cx, ui::Color color, const std::string& title, const std::string& text,
                    std::function<void()> retry) {
    const AppColors& p = c(cx);
    ui::Refs col{AppIcon(CircleIcons::people, {.size = 40, .stroke = 1.4, .color = color.withOpacity(0.5)}), ui::Gap(20),
                 ui::Text(title, {.style = AppTypography::head(20, {.color = p.text, .weight = 600})}), ui::Gap(8),
                 ui::Text(text, {.style = AppTypography::body(14, {.color = p.mutedText}), .align = ui::TextAlign::center})};
    // A null retry leaves the button out, as the empty state does.
    if (retry) {
      col.push_back(ui::Gap(20));
      col.push_back(InboxPill(tr("Retry"), 42, retry, "activity-retry"));
    }
    return ui::Padding({.horizontal = 24},
                       ui::Column({.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
                                  std::move(col)));
  }

  ui::Ref body(ui::Context& cx) {
    const AppColors& p = c(cx);
    std::string key;
    ui::Ref shown;
    // Grouped before the choice below, because a loaded feed that yields no groups must show the
    // empty state, not a blank list.
    const std::vector<ActivityGroup> groups = _items ? groupActivity(*_items) : std::vector<ActivityGroup>();
    // No items and no error means the first read is still running. Items win over an error in the
    // branches that follow.
    if (!_items && !_error) {
      key = "loading";
      ui::Refs rows{ui::Gap(8)};
      for (int i = 0; i < 7; ++i) rows.push_back(ActivityMeasure(ActivityRowSkeleton(i)));
      shown = ui::make<SkeletonShimmer>(ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(rows)));
    } else if (!_items) {
      key = "error";
      shown = centred(cx, stateView(cx, p.danger, tr("Couldn't load activity"), tr("Check your connection and try again."),
                                    [this] {
                                      // Clearing the error first brings the skeleton back while
                                      // the new read runs.
                                      setState([&] { _error = nullptr; });
                                      base::spawn(_load());
                                    }));
    } else if (groups.empty()) {
      key = "empty";
      shown = centred(cx, stateView(cx, p.mutedText, tr("Activity"),
                                    tr("Follow people and what they're watching collects here."), nullptr));
    } else {
      key = "feed";
      shown = feed(activityEntries(groups));
    }
    // The key changes with the kind of view, so the switcher fades between, say,
    // "activity-loading" and "activity-feed". A refreshed feed keeps its key and updates in place.
    return ui::AnimatedSwitcher({.durationMs = 220}, ui::Keyed(ui::Key("activity-" + key), shown));
  }

  ui::Ref feed(std::vector<FeedEntry> entries) {
    // The builder runs long after this method returns, so it shares ownership of the entries it
    // indexes.
    auto all = std::make_shared<std::vector<FeedEntry>>(std::move(entries));
    return ui::LazyList({.physics = kAlways,
                         .itemCount = static_cast<int>(all->size()),
                         .builder = [this, all](ui::Context&, int i) -> ui::Ref {
                           const FeedEntry& e = (*all)[static_cast<std::size_t>(i)];
                           // An entry is either a day heading or a group, so e.group is read only
                           // when there is no heading. The last row of a day gets no divider.
                           if (e.heading) return ActivityMeasure(ActivityDayHeading(*e.heading, i == 0));
                           return ActivityMeasure(row(*e.group, !e.endsDay));
                         },
                         .padding = ui::Insets{.bottom = 24}});
  }

  ui::Ref row(const ActivityGroup& g, bool divider) {
    ActivityRowOptions o{.group = g,
                         .followedBack = g.lead().followedBack || (g.actor && _followed.count(g.actor->id) > 0),
                         .busy = g.actor && _following == g.actor->id,
                         .onOpen = openOf(g.lead()),
                         .onProfile = profileOf(g.actor),
                         .opener = [this](const ActivityItem& item) { return openOf(item); },
                         .divider = divider};
    // Without an actor there is nobody to follow, so the callback stays unset.
    if (g.actor) o.onFollowBack = [this, who = *g.actor] { base::spawn(_followBack(who)); };
    // Keyed by group, so a row keeps its identity when a reload moves it to another position.
    return ui::make<ActivityRow>(std::move(o), ui::Key("group-" + g.key));
  }

  // None until a first read succeeds; an empty list means the read succeeded and found nothing.
  std::optional<std::vector<ActivityItem>> _items;
  std::exception_ptr _error;
  // Ids followed from this screen. A reload does not clear them, so an older answer cannot bring
  // the button back.
  std::set<std::string> _followed;
  // The id whose follow request is running, or none. Success and failure both reset it; otherwise
  // further follows would stay blocked.
  std::optional<std::string> _following;
  base::AliveFlag _alive;
};

}  // namespace

std::unique_ptr<ui::StateBase> CircleActivityScreen::createState() const { return std::make_unique<ActivityState>(); }

}  // namespace bl
