#include "features/home/widgets/follow_picks.h"

#include "core/i18n/tr.h"
#include "core/storage/app_storage.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_snack_bar.h"
#include "features/auth/auth_service.h"
#include "features/home/widgets/home_views.h"
#include "features/player/player_launch_gate.h"
#include "features/shell/app_sheet.h"
#include "platform/prefs/prefs.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/text.h"

namespace bl {
namespace {

std::set<std::string>& asked() {
  static std::set<std::string> ids;
  return ids;
}

std::optional<std::string> accountId() {
  if (auto user = AuthService::instance().user()) return user->id;
  return std::nullopt;
}

void markSettled(const std::string& id) {
  if (auto prefs = AppStorage::prefs()) prefs->setBool(kFollowDoneKey + id, true);
}

}  // namespace

void FollowPicks::resetForTest() { asked().clear(); }

base::Task<> FollowPicks::maybeAsk(ui::Context& cx, std::function<bool()> wanted) {
  auto id = accountId();
  if (!id || !asked().insert(*id).second) co_return;
  if (auto prefs = AppStorage::prefs(); prefs && prefs->getBool(kFollowDoneKey + *id).value_or(false)) co_return;
  auto checking = checkFollowPicks();
  auto answer = co_await checking;
  if (!answer) {
    asked().erase(*id);
    co_return;
  }
  if (!answer->ask) {
    markSettled(*id);
    co_return;
  }
  if (answer->items.size() < 3 || !wanted || accountId() != id) co_return;
  if (!wanted() || PlayerLaunchGate::busy()) {
    asked().erase(*id);
    co_return;
  }
  ui::SnackBarMessengerState* messenger = ui::SnackBarMessenger::maybeOf(cx);
  auto choices = answer->items;
  auto builder = [choices](ui::Context&) { return ui::make<FollowPicksSheet>(choices); };
  auto shown = showAppSheet<FollowOutcome>(builder, cx,
                                           {.enableDrag = false, .isDismissible = false, .isScrollControlled = true});
  std::optional<FollowOutcome> outcome = co_await shown;
  if (!outcome || !*outcome) {
    // The picks did not reach the service: it offers them again next run.
    if (messenger && wanted())
      showAppSnackBar(
          cx, tr("Your picks weren't saved"),
          {.detail = tr("We'll ask again next time."), .kind = AppSnackKind::error, .messenger = messenger});
    co_return;
  }
  markSettled(*id);
  const auto& followed = **outcome;
  if (followed.empty() || !wanted()) co_return;
  FollowPicks::reloadMarks();
  std::string title = tr("Following {0} series. We'll tell you when new episodes land.");
  if (auto at = title.find("{0}"); at != std::string::npos) title.replace(at, 3, std::to_string(followed.size()));
  showAppSnackBar(cx, title, {.kind = AppSnackKind::success, .messenger = messenger});
}

std::unique_ptr<ui::StateBase> FollowPicksSheet::createState() const {
  return std::make_unique<FollowPicksSheetState>();
}

void FollowPicksSheetState::initState() { followPicksShown(); }

void FollowPicksSheetState::toggle(std::int64_t id) {
  setState([&] {
    if (!_chosen.erase(id)) _chosen.insert(id);
  });
}

void FollowPicksSheetState::finish(bool skip) {
  if (_finishing) return;
  setState([&] { _finishing = true; });
  std::vector<std::int64_t> ids;
  if (!skip) ids.assign(_chosen.begin(), _chosen.end());
  base::spawn(base::launch([this, ids, alive = _alive.guard()]() -> base::Task<> {
    FollowOutcome outcome;
    try {
      auto answering = answerFollowPicks(ids);
      outcome = co_await answering;
    } catch (const std::exception&) {
      outcome.reset();
    }
    if (alive) ui::Navigator::of(context()).pop(outcome);
  }));
}

ui::Ref FollowPicksSheetState::build(ui::Context& cx) {
  ui::Refs tiles;
  for (const FollowChoice& choice : view().choices) {
    const bool on = _chosen.contains(choice.contentId);
    const std::int64_t id = choice.contentId;
    tiles.push_back(ui::Keyed(
        ui::Key("follow-" + std::to_string(id)),
        ui::GestureDetector(
            {.onTap = [this, id] { toggle(id); }},
            ui::Box({.width = 140,
                     .padding = ui::Insets::all(10),
                     .decoration = {.color = on ? c(cx).primary : c(cx).card, .radius = 12}},
                    ui::Text(choice.title,
                             {.style = {.size = 13, .color = on ? c(cx).onPrimary : c(cx).onCard}, .maxLines = 2})))));
  }
  const std::string follow = tr("Follow") + (_chosen.empty() ? "" : " (" + std::to_string(_chosen.size()) + ")");
  return ui::Padding(
      {.all = 20},
      ui::Column(
          {.crossAxis = ui::CrossAxisAlignment::start},
          {ui::Text(tr("Follow the series you watch"), {.style = {.size = 20, .weight = 700, .color = c(cx).text}}),
           ui::Gap(12), ui::Wrap({.spacing = 10, .runSpacing = 10}, std::move(tiles)), ui::Gap(16),
           ui::Row({}, {HomeButton(
                            tr("Skip"), [this] { finish(true); }, "follow-skip", _finishing),
                        ui::Gap(10),
                        HomeButton(
                            follow, [this] { finish(false); }, "follow-done", _finishing)})}));
}

}  // namespace bl
