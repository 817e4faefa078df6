// The settings tab against the fake service on the fake clock: the frame's two
// layouts and its keys, the sign-in methods' changes, and the sessions card.
#include "features/me/widgets/me_settings.h"

#include "features/me/widgets/me_settings_fixture.h"
#include "ui/idle_work.h"
#include "ui/stage.h"
#include "ui/warm_up.h"

namespace bl {
namespace {

using base::Json;

// Checks keyboard movement first, then when the sessions card reads its list, and last the narrow
// layout. The read counts depend on the steps running in this order.
TEST_F(MeSettingsTest, TheDesktopWalksCategoriesWithoutWrapAndTheNarrowLayoutStacksEveryCard) {
  mount();
  ASSERT_TRUE(until([&] { return shows("Google · me@gmail.com"); }));
  ASSERT_TRUE(until([&] { return shows("Brisalune app on Linux"); }));
  EXPECT_TRUE(shows("Member since March 2021"));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  // The count so far is the baseline. Later checks look for reads + 1 and reads + 2, so they don't
  // depend on how many reads the first mount made.
  const std::size_t reads = asked("GET", "/svc/api/auth/list-sessions");

  // The tap puts the keyboard on the first category. Up must leave it there, and Down pressed
  // eight times must stop at about; with wrapping, Up would already have left account.
  t.tap(ui::find::byKey("settings-category-Account"));
  t.sendKey("Up");
  t.pump();
  EXPECT_EQ(tab().category(), SettingsCategory::account);
  for (int i = 0; i < 8; ++i) {
    t.sendKey("Down");
    t.pump();
  }
  EXPECT_EQ(tab().category(), SettingsCategory::about);
  EXPECT_FALSE(shows("Sessions"));
  t.tap(ui::find::byKey("settings-category-Account"));
  ASSERT_TRUE(until([&] { return shows("Brisalune app on Linux"); }));
  // The account pane starts afresh: its sessions are read again.
  EXPECT_EQ(asked("GET", "/svc/api/auth/list-sessions"), reads + 1);

  // A pane comes a card a frame; one left before its last cards came never asks for them.
  t.sendKey("Down");
  // No time is pumped between the two keys, so the account pane is back with its first card only:
  // the support row shows and the sessions card has not come yet.
  t.sendKey("Up");
  EXPECT_TRUE(shows("Message support"));
  EXPECT_FALSE(shows("Sessions"));
  // Leaves again before the sessions card arrives, then runs ten frames of 16 ms, 160 ms in all,
  // so that a late request would have time to show up in the count.
  t.sendKey("Down");
  for (int i = 0; i < 10; ++i) t.pump(16);
  EXPECT_EQ(asked("GET", "/svc/api/auth/list-sessions"), reads + 1);
  t.sendKey("Up");
  // This time the pane is left standing until its sessions show, which accounts for exactly one
  // more read.
  ASSERT_TRUE(until([&] { return shows("Brisalune app on Linux"); }));
  EXPECT_EQ(asked("GET", "/svc/api/auth/list-sessions"), reads + 2);

  // At a width of 800 the category list is gone, and the cards stand in one column without a
  // category being chosen.
  mount(800);
  EXPECT_FALSE(t.exists(ui::find::byKey("settings-categories")));
  ASSERT_TRUE(until([&] { return shows("Sessions") && shows("Sign-in methods"); }));
}

// The frame of a switch lays out the chosen pane's first card out of sight while the shown pane
// stays, and the card is painted between frames; the next frame shows it in its place without
// painting it.
TEST_F(MeSettingsTest, ASwitchShowsTheChosenPaneAFrameAfterLayingOutItsFirstCard) {
  mount();
  ASSERT_TRUE(until([&] { return shows("Brisalune app on Linux"); }));
  t.tap(ui::find::byKey("settings-category-Account"));
  const ui::SemanticsQuery support{"Message support", std::nullopt, true}, dark{"Dark look", std::nullopt, true};
  ASSERT_TRUE(t.semanticsExists(support));
  // Idle work has to drain before the baseline is taken, or icons still being warmed would raise
  // the raster count and be blamed on the switch.
  ASSERT_TRUE(base::runUntil([] { return !ui::IdleWork::pending(); }, 5000));
  const int rasters = ui::svgRastersRendered();
  // Key down and key up are sent apart so that the state between them can be examined. The press
  // makes the switch, and the release further down brings the next frame.
  t.sendKeyDown("Down");
  EXPECT_EQ(ui::svgRastersRendered(), rasters) << "the rows' icons were not warmed";
  EXPECT_EQ(tab().category(), SettingsCategory::appearance);
  // The new card is found in the tree but not in the semantics: it is laid out yet hidden, while
  // the old pane still answers for the screen.
  EXPECT_TRUE(t.exists(ui::find::byKey("look-dark")));
  EXPECT_FALSE(t.semanticsExists(dark));
  EXPECT_TRUE(t.semanticsExists(support));
  // Lets the painting between frames finish. Without this wait the next frame could come before
  // the card's layer is ready.
  ASSERT_TRUE(base::runUntil([] { return !ui::IdleWork::pending(); }, 5000));
  t.sendKeyUp("Down");
  // At least one layer was painted ahead, and the frame's own paint count stays under 30, so the
  // card was reused and not drawn again.
  EXPECT_GE(t.stage().lastFrame().layersPaintedAhead, 1);
  EXPECT_LT(t.stage().lastFrame().painted, 30) << "the card was painted again";
  EXPECT_TRUE(t.semanticsExists(dark));
  EXPECT_FALSE(t.semanticsExists(support));
  EXPECT_FALSE(shows("Message support"));
}

TEST_F(MeSettingsTest, APasswordForAGoogleOnlyAccountTakesTheConflictAsDoneAndFallsBackToEmail) {
  methods(Json::array({account("google")}));
  // The reference is kept because the same route is switched from 409 to 404 halfway through the
  // test.
  auto& set = svc.on("POST", "/svc/api/auth-helper/set-password").status(409).json({{"message", "exists"}});
  mount();
  ASSERT_TRUE(until([&] { return shows("Create password"); }));
  EXPECT_TRUE(shows("Google is your only way in. Create a password first if you ever want to unlink it."));
  EXPECT_EQ(asked("POST", "/svc/api/auth/account-info"), 0u);
  const std::size_t loads = asked("GET", "/svc/api/auth/list-accounts");

  t.tap(ui::find::byKey("settings-create-password"));
  t.pump(400);
  // Seven characters in both fields match each other, so only the length rule can refuse them.
  t.enterText(ui::find::byKey("password-first"), "1234567");
  t.enterText(ui::find::byKey("password-again"), "1234567");
  t.tap(ui::find::byKey("password-set"));
  t.pump();
  EXPECT_TRUE(shows("At least 8 characters."));
  // Only the first field grows to eight characters. The second still holds seven, so the length
  // rule passes and the mismatch is what gets reported.
  t.enterText(ui::find::byKey("password-first"), "12345678");
  t.tap(ui::find::byKey("password-set"));
  t.pump();
  EXPECT_TRUE(shows("Those passwords don't match."));
  t.enterText(ui::find::byKey("password-again"), "12345678");
  t.tap(ui::find::byKey("password-set"));
  ASSERT_TRUE(until([&] { return shows("You already have a password"); }));
  // Index 0 also proves that the two refused attempts sent nothing, since a request from either
  // would stand first in the list.
  EXPECT_EQ(Json::parse(svc.requests("POST", "/svc/api/auth-helper/set-password")[0].body)["newPassword"], "12345678");
  ASSERT_TRUE(until([&] { return asked("GET", "/svc/api/auth/list-accounts") == loads + 1; }));

  // With 404 in place of 409 the sheet can't set the password directly and asks for a reset code
  // by email instead.
  set.status(404);
  t.pump(400);
  t.tap(ui::find::byKey("settings-create-password"));
  t.pump(400);
  t.enterText(ui::find::byKey("password-first"), "abcdefgh");
  t.enterText(ui::find::byKey("password-again"), "abcdefgh");
  t.tap(ui::find::byKey("password-set"));
  ASSERT_TRUE(until([&] { return shows("Code sent"); }));
  EXPECT_EQ(Json::parse(svc.requests("POST", "/svc/api/auth/email-otp/request-password-reset")[0].body)["email"],
            "me@example.com");
}

TEST_F(MeSettingsTest, UnlinkingGoogleReloadsTheMethodsAndAFailedLoadShowsInBothCards) {
  mount();
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("settings-unlink")); }));
  // The fake list is changed before the tap, so the reload after unlinking finds the password
  // account alone.
  methods(Json::array({account("credential")}));
  t.tap(ui::find::byKey("settings-unlink"));
  ASSERT_TRUE(until([&] { return shows("Google unlinked") && shows("Not connected"); }));
  EXPECT_FALSE(t.exists(ui::find::byKey("settings-unlink")));

  // The text must appear twice, once in each card that relies on the list of methods.
  svc.on("GET", "/svc/api/auth/list-accounts").status(403).json({{"message", "no"}});
  mount();
  ASSERT_TRUE(until([&] { return t.count(ui::find::text("Could not load your sign-in methods.")) == 2; }));
}

TEST_F(MeSettingsTest, SessionsEndOneOrAllAndNeverSendThisDevicesOwn) {
  mount();
  ASSERT_TRUE(until([&] { return shows("Safari on Mobile"); }));
  EXPECT_TRUE(shows("This device"));
  // This device's row carries no revoke button while the device is recognised.
  EXPECT_FALSE(t.exists(ui::find::byKey("revoke-mine")));
  t.tap(ui::find::byKey("sessions-all"));
  t.pump(400);
  EXPECT_TRUE(shows("Every device except this one will be signed out immediately."));
  // Taken before confirming, so that an unchanged count afterwards shows the list was shortened
  // locally.
  const std::size_t reads = asked("GET", "/svc/api/auth/list-sessions");
  t.tap(ui::find::byKey("confirm-destructive"));
  ASSERT_TRUE(until([&] { return shows("All other sessions revoked"); }));
  // This device was marked: the list shrinks to it without a read.
  EXPECT_FALSE(shows("Safari on Mobile"));
  EXPECT_TRUE(shows("Brisalune app on Linux"));
  EXPECT_EQ(asked("GET", "/svc/api/auth/list-sessions"), reads);

  // Not identified in the list: the token is read first, and this device's own is refused.
  svc.on("GET", "/svc/api/auth/get-session").status(401).json(Json::object());
  // With get-session refused at mount, neither row can be marked as this device, so both offer a
  // revoke button.
  sessions(Json::array({session("a", kFirefox, "2026-12-27T10:00:00Z"), session("b", kPhone, "2026-12-20T10:00:00Z")}));
  mount();
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("revoke-a")) && t.exists(ui::find::byKey("revoke-b")); }));
  // The session becomes readable only after the list is drawn. Tapping "a" then finds its own
  // token, and the count of zero shows that no revoke was sent.
  svc.on("GET", "/svc/api/auth/get-session").json({{"session", {{"token", "a"}}}});
  t.tap(ui::find::byKey("revoke-a"));
  ASSERT_TRUE(until([&] { return shows("That's the device you're on"); }));
  EXPECT_EQ(asked("POST", "/svc/api/auth/revoke-session"), 0u);

  // Now the token can't be read at the tap either, so the dialog opens with the added warning
  // about this device.
  svc.on("GET", "/svc/api/auth/get-session").status(401).json(Json::object());
  t.tap(ui::find::byKey("revoke-b"));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("confirm-destructive")); }));
  EXPECT_TRUE(shows("Safari on Mobile will be signed out immediately. This device could not be identified, so if "
                    "you're reading this on Safari on Mobile, it will be signed out too."));
  t.tap(ui::find::byKey("confirm-destructive"));
  ASSERT_TRUE(until([&] { return shows("Session revoked"); }));
  // The first revoke request on record is for "b", which confirms once more that "a" was never
  // sent.
  EXPECT_EQ(Json::parse(svc.requests("POST", "/svc/api/auth/revoke-session")[0].body)["token"], "b");
  EXPECT_FALSE(shows("Safari on Mobile"));
}

TEST_F(MeSettingsTest, LogOutSignsOutAndTheDeleteButtonWaitsMeanwhile) {
  // The answer is held back so that the waiting state lasts long enough to be checked. The label
  // must be gone before release and the user gone after it.
  auto& out = svc.on("POST", "/svc/api/auth/sign-out").hold();
  mount();
  ASSERT_TRUE(until([&] { return shows("Log out"); }));
  t.tap(ui::find::byKey("settings-log-out"));
  t.pump();
  EXPECT_FALSE(shows("Log out"));
  out.release();
  ASSERT_TRUE(t.pumpUntil([&] { return AuthService::instance().user() == nullptr; }, 16, 20000));
}

// The service has cleared once it answers: the device's marks follow even when the card went meanwhile.
TEST_F(MeSettingsTest, ClearedMarksLeaveTheDeviceEvenWhenTheCardHasClosedAndAFailureKeepsThem) {
  svc.on("GET", "/svc/api/interactions").json({{"watchlist", {5, 6}}, {"liked", {7}}});
  auto& clearing = svc.on("DELETE", "/svc/api/interactions/watchlist").hold().json({{"removed", 2}});
  svc.on("DELETE", "/svc/api/interactions/liked").status(403).json({{"message", "no"}});
  mount();
  // The store must hold the marks before anything is cleared, or the later checks for missing
  // marks would pass on an empty store.
  base::runUntil(InteractionsStore::instance().load());
  ASSERT_TRUE(InteractionsStore::instance().has(Interaction::watchlist, 5));
  t.tap(ui::find::byKey("settings-category-Library"));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("clear-Liked")); }));
  t.tap(ui::find::byKey("clear-Liked"));
  ASSERT_TRUE(until([&] { return shows("Clear liked titles?"); }));
  t.tap(ui::find::byKey("confirm-destructive"));
  ASSERT_TRUE(until([&] { return shows("Couldn't clear likes"); }));
  // The 403 leaves title 7 marked on the device, because the service did not clear it.
  EXPECT_TRUE(InteractionsStore::instance().has(Interaction::liked, 7));

  t.pump(6000);
  t.tap(ui::find::byKey("clear-Watchlist"));
  ASSERT_TRUE(until([&] { return shows("Clear your watchlist?"); }));
  t.tap(ui::find::byKey("confirm-destructive"));
  // Waits until the request has reached the service. If the card were unmounted earlier, the test
  // might cover a request that was never sent.
  ASSERT_TRUE(until([&] { return svc.requests("DELETE", "/svc/api/interactions/watchlist").size() == 1; }));
  // Replaces the whole tree while the answer is still held, so the card is gone when the service
  // replies.
  t.mount(ui::Nothing());
  t.pump();
  clearing.release();
  ASSERT_TRUE(until([&] { return !InteractionsStore::instance().has(Interaction::watchlist, 5); }));
  // Both watchlist marks, 5 and 6, follow the late answer, while the liked mark 7 stays as it was.
  EXPECT_FALSE(InteractionsStore::instance().has(Interaction::watchlist, 6));
  EXPECT_TRUE(InteractionsStore::instance().has(Interaction::liked, 7));
}

}  // namespace
}  // namespace bl
