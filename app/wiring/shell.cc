// The shell: the account's preferences pulled as it starts, a video file from outside on
// the player one launch at a time, and what the player's launch and sheets show on it.
#include "wiring/wiring.h"

#include <utility>

#include "core/theme/appearance_prefs.h"
#include "features/player/data/subtitle_language_prefs.h"
#include "features/player/launch/external_video.h"
#include "features/player/launch/open_player.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/player/sheets/title_details_panel.h"
#include "features/shell/launch_doors.h"
#include "features/shell/shell_links.h"

namespace bl::wiring {

namespace {

void syncAccountPreferences() {
  base::spawn(SubtitleLanguagePrefs::syncFromServer());
  base::spawn(AppearancePrefs::instance().syncFromServer());
}

base::Task<bool> runOneLaunch(std::function<base::Task<>()> launch, bool takeOver, std::function<bool()> alive) {
  return PlayerLaunchGate::run(std::move(launch), std::move(alive), takeOver);
}

}  // namespace

void shell(base::Subscriptions& fills) {
  fills += ShellLinks::syncAccountPreferences.fill(syncAccountPreferences);
  fills += ShellLinks::openExternalVideo.fill(openExternalVideo);
  fills += ShellLinks::runLaunch.fill(runOneLaunch);
  fills += LaunchHooks::snackBar.fill(showLaunchSnackBar);
  fills += LaunchHooks::signIn.fill(signInFromLaunch);
  fills += LaunchHooks::tapVerb.fill(launchTapVerb);
  fills += LaunchHooks::openSupport.fill(openSupportFromLaunch);
  fills += PlayerPageHooks::showCannotPlay.fill(showCannotPlayFromLaunch);
  fills += LaunchHooks::showFreeEpisodeEnd.fill(showFreeEpisodeEndFromLaunch);
  fills += TitleDetailsHooks::openLink.fill(openTitleLinkFromPlayer);
}

}  // namespace bl::wiring
