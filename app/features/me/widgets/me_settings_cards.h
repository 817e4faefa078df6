#pragma once
// The account cards of the settings tab: the account card with the address
// and the sign-in chips, the sign-in methods card with its two changes, and
// the sessions card with the log-out. Built by the tab's entry list.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.h"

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

// The Telegram link: hidden while loading, when not offered or unreadable; else
// linked, not linked, or waiting for the bot to be started.
ui::Ref TelegramCard();
// What TelegramConnect's doors do: one shared status read, and one connect sheet at a time.
base::Task<> primeTelegramConnect();
bool telegramConnectAvailable();
base::Task<> openTelegramConnect(ui::Context& cx);
void resetTelegramConnectForTest();

// Who may see four kinds of the viewer's activity; a choice is saved at once.
ui::Ref PrivacyCard(AuthUser user);
// "Everyone", "Friends only", "Only me"; any other value as it stands.
std::string visibilityLabel(const std::string& value);

// The playback cards: subtitle languages and encoding, audio language, software
// rendering, and the autoplay preference's load (shows nothing).
ui::Ref SubtitlesCard();
ui::Ref AudioLanguageCard();
ui::Ref SoftwareRenderCard();
ui::Ref AutoplayDataCard();
// "None", then the 29 audio languages by name.
const std::vector<std::pair<std::string, std::string>>& audioLanguageOptions();

// The download folder with its menu, and the download preferences' load (shows nothing).
ui::Ref DownloadLocationCard();
ui::Ref DownloadNetworkCard();
// The folder as the card's subtitle shows it: whole up to two segments, else "…/" and the label.
std::string downloadTailPath(std::string path, const std::string& label);

// Runs a preference load when created, so its owner holds it; shows nothing.
ui::Ref PreferenceLoader(std::function<base::Task<>()> load, ui::Key key);

// The small spinner and "Loading…" of a card whose data is on its way.
ui::Ref SettingsLoadingRow();

// The service's web host, as the texts about changing a password there name it.
std::string serviceWebHost();

// The dialog that asks for a first password: none when cancelled.
base::Task<std::optional<std::string>> askNewPassword(ui::Context& cx);

}  // namespace bl
