#pragma once
// What the player's launch and sheets ask of the shell: snack bars, sign-in,
// support, the click-or-tap verb, the end sheets on the shell's presenter, and
// a person or studio page from the title details. The wiring room fills the
// player's doors with these.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "features/player/launch/launch_services.h"
#include "features/player/sheets/title_details_panel.h"
#include "ui/view.h"

namespace bl {

void showLaunchSnackBar(LaunchView view, SnackMessage message);
// Pushes the sign-in screen and answers whether someone is signed in when it closes.
base::Task<bool> signInFromLaunch(LaunchView view);
std::string launchTapVerb(LaunchView view);
void openSupportFromLaunch(LaunchView view);

base::Task<> showCannotPlayFromLaunch(LaunchView view, std::string path, std::string title);
// Answers whether the viewer chose to unlock the next episode.
base::Task<bool> showFreeEpisodeEndFromLaunch(LaunchView view, std::int64_t next, std::optional<std::string> price,
                                              std::optional<std::string> still);

base::Task<> openTitleLinkFromPlayer(ui::Context& cx, TitleLink link, std::function<base::Task<bool>()> leave);

}  // namespace bl
