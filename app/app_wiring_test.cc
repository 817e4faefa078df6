// Which slots the program still leaves to their stand-ins: each later
// subsystem connects its own in app_wiring.cc and takes its names off this list.
#include "app_wiring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app_main.h"
#include "base/observe/slot.h"
#include "core/storage/app_storage.h"
#include "features/auth/auth_service.h"
#include "features/player/data/playback_env.h"
#include "ui/tester.h"

namespace bl {
namespace {

TEST(Wiring, SlotsStillOnTheirStandIns) {
  AppStorage::resetForTest();
  AuthService::instance();
  playbackEnv();
  wireApp();
  {
    ui::Tester t({.size = {1280, 720}});
    t.mount(ui::make<BrisaluneApp>());
    t.pumpAndSettle();
    const std::vector<std::string> expected{
        // Later subsystems connect these.
        // The sign-in state:
        "ErrorBox.userId",
        "UpdateCheck.betaTester",
        // The launch's feedback:
        "LaunchHooks.askStartOver",
        "LaunchHooks.openSupport",
        "LaunchHooks.signIn",
        "LaunchHooks.snackBar",
        "LaunchHooks.tapVerb",
        // Watch parties and TVs:
        "LaunchHooks.castStream",
        "LaunchHooks.party",
        "LaunchHooks.partyWaiting",
        "LaunchHooks.showPartyNoStream",
        "LaunchHooks.showPartyNotHereSheet",
        "LaunchHooks.showPartyStreamFailed",
        // Premium:
        "LaunchHooks.countryPromoPrice",
        "LaunchHooks.openPremium",
        "LaunchHooks.showFreeEpisodeEnd",
        "LaunchHooks.showOfferSheet",
        // The player screens:
        "PlayerPageHooks.present",
        "StreamPlayerHooks.present",
        // The poster card's actions:
        "PosterHooks.hasMark",
        "PosterHooks.showDownloadSheet",
        "PosterHooks.startStream",
        "PosterHooks.toggleMark",
        // The screens:
        "ShellLinks.browseScreen",
        "ShellLinks.circlesScreen",
        "ShellLinks.downloadsScreen",
        "ShellLinks.gamesScreen",
        "ShellLinks.homeScreen",
        "ShellLinks.listsScreen",
        "ShellLinks.meScreen",
        "ShellLinks.personScreen",
        "ShellLinks.studioScreen",
        "SupportLinks.screen",
        // The flows behind links:
        "ShellLinks.openCastLink",
        "ShellLinks.openConnectTv",
        "ShellLinks.openContentDetail",
        "ShellLinks.openDownloadsOnRoot",
        "ShellLinks.openExternalVideo",
        "ShellLinks.openFamilyInvite",
        "ShellLinks.openWatchParty",
        "ShellLinks.requestMeSettings",
        "ShellLinks.runLaunch",
        "ShellLinks.showSearchOverlay",
        "ShellLinks.syncAccountPreferences",
        // Empty by design: the program's own behaviour is the stand-in, and tests fill them.
        "ApiFailureReport.listener",
        "LaunchHooks.supportOfferedHere",
        "LaunchHooks.warmResumeCache",
        "PlaybackEnv.freshLink",
        "PlaybackEnv.httpFor",
        "PlaybackEnv.localeLanguage",
        "PlaybackEnv.networkMetered",
        "PlaybackEnv.prefs",
        "PlaybackEnv.qoeFault",
        "PlaybackEnv.supportDir",
        "UpdateDownload.endProcess",
    };
    const std::vector<std::string> empty = base::SlotBase::emptyNames();
    for (const std::string& name : empty)
      EXPECT_NE(std::find(expected.begin(), expected.end(), name), expected.end()) << name << " is empty";
    for (const std::string& name : expected)
      EXPECT_NE(std::find(empty.begin(), empty.end(), name), empty.end()) << name << " is filled now";
    t.mount(ui::Nothing());
    t.pumpAndSettle();
  }
  unwireAppForTest();
  AppStorage::resetForTest();
}

}  // namespace
}  // namespace bl
