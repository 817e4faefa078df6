/*
 * Runs the offer as one coroutine: check who is signed in, ask the service, show the sheet, then
 * record the answer. The set in asked() blocks repeats within a run and the stored flag blocks
 * them across runs. An exit that may be retried in this run takes the id out of the set again, and
 * one that ends the offer for good sets the flag.
 */
#include "features/home/widgets/follow_picks.h"

#include <set>

#include "core/i18n/tr.h"
#include "core/storage/app_storage.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_snack_bar.h"
#include "features/auth/auth_service.h"
#include "features/home/widgets/home_views.h"
#include "features/player/launch/player_launch_gate.h"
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
  // The id goes in before the first co_await, so a second call made during the check returns here.
  if (!id || !asked().insert(*id).second) co_return;
  if (auto prefs = AppStorage::prefs(); prefs && prefs->getBool(kFollowDoneKey + *id).value_or(false)) co_return;
  auto checking = checkFollowPicks();
  auto answer = co_await checking;
  // The check failed, so a later call in this run may try again.
  if (!answer) {
    asked().erase(*id);
    co_return;
  }
  if (!answer->ask) {
    markSettled(*id);
    co_return;
  }
  // Too few series, or another account by now: nothing is stored, so only the next run asks this
  // account again.
  if (answer->items.size() < 3 || !wanted || accountId() != id) co_return;
  if (!wanted() || PlayerLaunchGate::busy()) {
    asked().erase(*id);
    co_return;
  }
  ui::SnackBarMessengerState* messenger = ui::SnackBarMessenger::maybeOf(cx);
  auto choices = answer->items;
  auto builder = [choices](ui::Context&) {
    return ui::make<FollowPicksSheet>(FollowPicksSheetOptions{.choices = choices});
  };
  auto shown = showAppSheet<FollowOutcome>(
      builder, cx,
      {.barrierColor = ui::Color(0xB3000000), .enableDrag = false, .isDismissible = false, .isScrollControlled = true});
  std::optional<FollowOutcome> outcome = co_await shown;
  // The outer optional is empty when the sheet closed without a result, the inner one when the
  // answer failed.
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
  // Skip gives an empty list: settled, but with nothing to announce.
  if (followed.empty() || !wanted()) co_return;
  FollowPicks::reloadMarks();
  std::string title = tr("Following {0} series. We'll tell you when new episodes land.");
  if (auto at = title.find("{0}"); at != std::string::npos) title.replace(at, 3, std::to_string(followed.size()));
  showAppSnackBar(cx, title, {.kind = AppSnackKind::success, .messenger = messenger});
}

}  // namespace bl
