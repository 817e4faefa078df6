#include "features/circle/circle_activity_screen.h"

#include <exception>
#include <optional>
#include <set>
#include <vector>

#include "base/async/alive.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/retry_button.h"
#include "features/circle/data/circle_api.h"
#include "features/circle/widgets/chat_views.h"
#include "features/profile/data/social_api.h"
#include "features/shell/app_refresh.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

std::string sentence(const ActivityItem& a) {
  const std::string who = a.actor ? a.actor->label() : tr("Someone");
  if (a.verb == "followed_you") return trf("{0} followed you", {who});
  if (a.verb == "circle_joined") return trf("{0} joined {1}", {who, a.circleName.value_or(tr("a circle"))});
  if (a.verb == "watched") return trf("{0} watched {1}", {who, a.title.value_or("")});
  if (a.verb == "rated") return trf("{0} rated {1}", {who, a.title.value_or("")});
  if (a.verb == "reviewed") return trf("{0} reviewed {1}", {who, a.title.value_or("")});
  if (a.verb == "upvotes") return trf("{0} upvoted your review", {who});
  return who;
}

class ActivityState : public ui::State<CircleActivityScreen> {
 public:
  void initState() override { base::spawn(_load()); }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    ui::Ref header = ui::Padding(
        {.horizontal = 12, .vertical = 12},
        ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                {ui::Semantics({.label = tr("Back")}, CirclePill(
                                                          "‹", [this] { ui::Navigator::of(context()).maybePop(); },
                                                          "activity-back", tr("Back"))),
                 ui::Gap(10),
                 ui::Semantics({.role = ui::SemanticsRole::heading},
                               ui::Text(tr("Activity"), {.style = AppTypography::head(20, {.color = p.text})}))}));
    return ui::Box({.decoration = {.color = p.background}},
                   ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, {header, ui::Expanded(body(cx))}));
  }

 private:
  base::Task<> _load() {
    auto alive = _alive.guard();
    try {
      auto reading = CircleApi::activity();
      std::vector<ActivityItem> feed = co_await reading;
      if (alive && mounted())
        setState([&] {
          _activity = std::move(feed);
          _error = nullptr;
        });
    } catch (...) {
      if (alive && mounted()) setState([&] { _error = std::current_exception(); });
    }
  }

  base::Task<> _followBack(SocialUser person) {
    if (_following || person.id.empty()) co_return;
    auto alive = _alive.guard();
    setState([&] { _following = person.id; });
    try {
      auto following = SocialApi::follow(person.id);
      co_await following;
      if (alive && mounted())
        setState([&] {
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

  ui::Ref body(ui::Context& cx) {
    const AppColors& p = c(cx);
    if (!_activity && !_error) return ChatSkeleton();
    if (!_activity)
      return ui::Center(ui::Column(
          {.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
          {ui::Text(tr("The activity didn't load"), {.style = AppTypography::body(13, {.color = p.mutedText})}),
           ui::Gap(12),
           ui::Keyed(ui::Key("activity-retry"),
                     RetryButton({.retry = [this] { return _load(); }, .label = tr("Retry")}))}));
    if (_activity->empty())
      return ui::Center(ui::Text(tr("Nothing new yet"), {.style = AppTypography::body(13, {.color = p.mutedText})}));
    auto feed = std::make_shared<std::vector<ActivityItem>>(*_activity);
    return ui::make<AppRefresh>(AppRefreshOptions{
        .onRefresh = [this] { return _load(); },
        .child = ui::LazyList(
            {.itemCount = static_cast<int>(feed->size()),
             .builder = [this, feed](ui::Context& cx, int index) { return entry(cx, (*feed)[index]); }}),
        .color = p.ring,
        .backgroundColor = p.card});
  }

  ui::Ref entry(ui::Context& cx, const ActivityItem& a) {
    const AppColors& p = c(cx);
    ui::Refs row{ui::Expanded(ui::Text(sentence(a), {.style = AppTypography::body(14, {.color = p.text})}))};
    if (a.verb == "followed_you" && a.actor && !a.followedBack) {
      const SocialUser person = *a.actor;
      const bool done = _followed.count(person.id) > 0;
      const bool busy = _following == person.id;
      const std::string label = done ? tr("Following") : busy ? tr("Following…") : tr("Follow back");
      std::function<void()> tap;
      if (!done && !busy) tap = [this, person] { base::spawn(_followBack(person)); };
      row.push_back(ui::Semantics({.flags = {.toggled = done}}, CirclePill(label, tap, "follow-back-" + person.id)));
    }
    return ui::Padding({.horizontal = 16, .vertical = 10},
                       ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, std::move(row)));
  }

  std::optional<std::vector<ActivityItem>> _activity;
  std::exception_ptr _error;
  std::set<std::string> _followed;
  std::optional<std::string> _following;
  base::AliveFlag _alive;
};

}  // namespace

std::unique_ptr<ui::StateBase> CircleActivityScreen::createState() const { return std::make_unique<ActivityState>(); }

}  // namespace bl
