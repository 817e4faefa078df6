/*
 * Wraps the platform's share call and the sign-in route for game screens, each judging afterwards
 * what came of it.
 */
#include "features/games/game_actions.h"

#include "core/i18n/tr.h"
#include "core/widgets/app_snack_bar.h"
#include "features/auth/auth_service.h"
#include "features/shell/shell_links.h"
#include "platform/share/share.h"
#include "ui/navigation/navigator.h"

namespace bl {

void shareGameText(ui::Context& cx, std::string text) {
  if (platform::shareText(text) == platform::ShareOutcome::copied) {
    showAppSnackBar(cx, tr("Link copied"), {.kind = AppSnackKind::success});
  }
}

base::Task<bool> signInFromGame(ui::Context& cx) {
  auto route = ui::pageRoute({.builder = [](ui::Context&) { return ShellLinks::signInScreen(); }});
  co_await ui::Navigator::of(cx).push(route);
  // The user is read only after the route closes, so backing out without signing in answers false.
  co_return AuthService::instance().user() != nullptr;
}

}  // namespace bl
