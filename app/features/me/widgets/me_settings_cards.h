#pragma once
// The account cards of the settings tab: the account card with the address
// and the sign-in chips, the sign-in methods card with its two changes, and
// the sessions card with the log-out. Built by the tab's entry list.

#include <functional>
#include <optional>
#include <string>

#include "features/auth/auth_user.h"
#include "features/me/data/settings_api.h"
#include "ui/view.h"

namespace bl {

struct AccountCardOptions {
  AuthUser user;
  std::string email;
  std::optional<SignInMethods> methods;
  bool methodsFailed = false;
  std::function<void(std::string)> onEmailChanged;
};
ui::Ref AccountCard(AccountCardOptions o);

struct SignInMethodsCardOptions {
  std::string email;
  std::optional<SignInMethods> methods;
  bool failed = false;
  std::function<void()> onReload;
};
ui::Ref SignInMethodsCard(SignInMethodsCardOptions o);

ui::Ref SessionsCard(std::string email);
// Wipes the watchlist, watched marks, likes or Telegram download history of the account.
ui::Ref ClearHistoryCard();
// The surface, the version and a manual update check.
ui::Ref AppCard();
// The platform's name as the app card and this device's session title show it.
std::string surfaceName();

// The small spinner and "Loading…" of a card whose data is on its way.
ui::Ref SettingsLoadingRow();

// The service's web host, as the texts about changing a password there name it.
std::string serviceWebHost();

// The dialog that asks for a first password: none when cancelled.
base::Task<std::optional<std::string>> askNewPassword(ui::Context& cx);

}  // namespace bl
