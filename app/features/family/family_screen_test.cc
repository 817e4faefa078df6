// The family screen against the fake service: its faces per role, one write at a time, the
// questions before removing and leaving, reloads, the paste field, and the entry card.
#include "features/family/family_screen.h"

#include "features/family/family_test_fixture.h"
#include "ui/semantics_checks.h"

namespace bl {
namespace {

using base::parseJsonOrThrow;
using family_test::FamilyViewTest;

const char* kOwner = R"({"role":"owner","family":{"active":true,"expiresAt":"2027-03-05T12:00:00Z","seats":5,
  "owner":{"name":"Abebe Kebede"},"members":[{"userId":"m1","name":"Sara","email":"sara@mail.et"},{"userId":"m2"}],
  "invites":[{"id":"i1","url":"https://brisalune.app/family/join/AAAABBBBCCCCDDDD"}]}})";
const char* kMember = R"({"role":"member","family":{"active":true,"patreon":true,"seats":5,"owner":{"name":"Abebe Kebede"},
  "members":[{"userId":"me","name":"Viewer me","you":true},{"userId":"m2","name":"Liya"}]}})";
const char* kNone = "{}";

class FamilyScreenTest : public FamilyViewTest {
 protected:
  ui::Context& open(ui::Tester& t) {
    ui::Context& cx = mountRoot(t);
    base::spawn(openFamily(cx));
    return cx;
  }
};

TEST_F(FamilyScreenTest, EachRoleSeesItsOwnFace) {
  svc.on("GET", "/svc/api/payments/config").json(parseJsonOrThrow(R"({"familyPlans":[{"code":"family_year","name":"Family · Year","durationDays":365,"etbMinor":300000,"usdMinor":5999,"rails":["ethiopia","world"]}]})"));
  test::signInViewer("me");
  auto& family = svc.on("GET", "/svc/api/family").json(parseJsonOrThrow(kOwner));
  ui::Tester t({.size = {1280, 720}});
  open(t);
  ASSERT_TRUE(shows(t, "Your family"));
  // 2 members and 1 invite of 5 places leave one free: the invite button shows.
  EXPECT_TRUE(shows(t, "Invite someone"));
  EXPECT_TRUE(t.exists(ui::find::text("You · Owner")));
  EXPECT_TRUE(t.exists(ui::find::text("Member")));
  EXPECT_TRUE(shows(t, "Add time"));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("member-remove-m1"))));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("invite-copy-i1"))));
  EXPECT_FALSE(t.exists(ui::find::text("Leave family")));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();

  // A member of a Patreon family: the owner's first name, "You" on their own row, no owner controls.
  family.json(parseJsonOrThrow(kMember));
  FamilyApi::changed();  // the screen follows the family's changes
  ASSERT_TRUE(shows(t, "Abebe’s family"));
  EXPECT_TRUE(t.exists(ui::find::text("Premium is on · 3 of 5 people")));
  EXPECT_TRUE(t.exists(ui::find::text("You")));
  EXPECT_TRUE(t.exists(ui::find::text("Owner")));
  EXPECT_TRUE(t.exists(ui::find::text("Leave family")));
  EXPECT_FALSE(t.exists(ui::find::text("Invite someone")));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("member-remove-m2"))));

  // No family, refused for being in another: no way to start one, only the paste field.
  family.json(parseJsonOrThrow(R"({"buyRefusal":"in_other_family"})"));
  FamilyApi::changed();
  ASSERT_TRUE(shows(t, "You’re not in a family"));
  EXPECT_FALSE(t.exists(ui::find::text("Start a family plan")));
  family.json(parseJsonOrThrow(kNone));
  FamilyApi::changed();
  ASSERT_TRUE(shows(t, "Start a family plan"));
  t.tap(ui::find::text("Start a family plan"));
  ASSERT_TRUE(settle(t, [&] { return !premiumOpened.empty(); }));
  EXPECT_TRUE(premiumOpened[0]);
}

TEST_F(FamilyScreenTest, OneWriteAtATimeAndAQuestionBeforeEachRemoval) {
  test::signInViewer("me");
  svc.on("GET", "/svc/api/family").json(parseJsonOrThrow(kOwner));
  auto& invite = svc.on("POST", "/svc/api/family/invites").json(parseJsonOrThrow(R"({"invite":{"id":"i2","url":"u"}})")).hold();
  auto& remove = svc.on("POST", "/svc/api/family/members/m1/remove").json(parseJsonOrThrow("{}"));
  ui::Tester t({.size = {1280, 720}});
  open(t);
  ASSERT_TRUE(shows(t, "Invite someone"));
  t.tap(ui::find::text("Invite someone"));
  ASSERT_TRUE(reached("POST", "/svc/api/family/invites", 1));
  // While the invite is on its way, Remove and Cancel do nothing.
  t.tap(ui::find::byKey(ui::Key("member-remove-m1")));
  t.tap(ui::find::byKey(ui::Key("invite-cancel-i1")));
  idle(t);
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("confirm-destructive"))));
  EXPECT_TRUE(svc.requests("DELETE", "/svc/api/family/invites/i1").empty());
  invite.release();
  ASSERT_TRUE(settle(t, [&] { return svc.requests("GET", "/svc/api/family").size() >= 2; }));
  idle(t);

  // Remove asks first; "Cancel" sends nothing, "Remove" sends the removal.
  t.tap(ui::find::byKey(ui::Key("member-remove-m1")));
  ASSERT_TRUE(shows(t, "Remove Sara?"));
  t.tap(ui::find::byKey(ui::Key("confirm-cancel")));
  idle(t);
  EXPECT_EQ(remove.hits(), 0);
  t.tap(ui::find::byKey(ui::Key("member-remove-m1")));
  ASSERT_TRUE(shows(t, "Their Premium from your family stops now."));
  t.tap(ui::find::byKey(ui::Key("confirm-destructive")));
  ASSERT_TRUE(settle(t, [&] { return remove.hits() == 1; }));
}

TEST_F(FamilyScreenTest, AFailedWriteSaysWhyAndLeavingWarnsOfTheWait) {
  test::signInViewer("me");
  svc.on("GET", "/svc/api/family").json(parseJsonOrThrow(kOwner));
  svc.on("DELETE", "/svc/api/family/invites/i1").status(409).json(parseJsonOrThrow(R"({"error":"not_found"})"));
  ui::Tester t({.size = {1280, 720}});
  open(t);
  ASSERT_TRUE(shows(t, "Invite links"));
  t.tap(ui::find::byKey(ui::Key("invite-cancel-i1")));
  ASSERT_TRUE(shows(t, "That has already gone."));

  svc.on("GET", "/svc/api/family").json(parseJsonOrThrow(kMember));
  auto& leave = svc.on("POST", "/svc/api/family/leave").json(parseJsonOrThrow("{}"));
  FamilyApi::changed();
  ASSERT_TRUE(shows(t, "Leave family"));
  t.tap(ui::find::text("Leave family"));
  ASSERT_TRUE(shows(t, "Leave Abebe’s family?"));
  EXPECT_TRUE(t.exists(ui::find::text(
      "Your Premium from this family stops now, and you can’t join another family for 30 days.")));
  t.tap(ui::find::byKey(ui::Key("confirm-destructive")));
  ASSERT_TRUE(settle(t, [&] { return leave.hits() == 1; }));
  EXPECT_TRUE(reached("GET", "/svc/api/premium/download/status", 1));
}

TEST_F(FamilyScreenTest, ThePasteFieldCopyMarkAndNoSecondScreen) {
  test::signInViewer("me");
  auto& family = svc.on("GET", "/svc/api/family").json(parseJsonOrThrow(kNone));
  ui::Tester t({.size = {1280, 720}});
  ui::Context& cx = open(t);
  ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::byKey(ui::Key("family-paste"))); }));
  t.tap(ui::find::byKey(ui::Key("family-paste")));
  t.sendKey("Return");
  ASSERT_TRUE(shows(t, "That doesn’t look like an invite link."));
  t.enterText(ui::find::byKey(ui::Key("family-paste")), "x");
  ASSERT_TRUE(settle(t, [&] { return !t.exists(ui::find::text("That doesn’t look like an invite link.")); }));

  // A second openFamily returns to the screen instead of stacking another.
  base::spawn(root()->push(ui::pageRoute({.builder = [](ui::Context&) { return ui::Text("above"); }})));
  idle(t);
  auto again = openFamily(cx);
  idle(t);
  EXPECT_TRUE(again.done());
  std::size_t screens = 0;
  for (const auto& r : root()->stack().routes()) screens += r->settings().name == "/family";
  EXPECT_EQ(screens, 1u);
  EXPECT_FALSE(t.exists(ui::find::text("above")));

  // Copying two invites one after the other marks only the second, for 1800 ms.
  family.json(parseJsonOrThrow(R"({"role":"owner","family":{"active":true,"seats":5,
    "invites":[{"id":"a","url":"https://x/a"},{"id":"b","url":"https://x/b"}]}})"));
  FamilyApi::changed();
  ASSERT_TRUE(shows(t, "Invite links"));
  t.tap(ui::find::byKey(ui::Key("invite-copy-a")));
  t.pump(1000);
  t.tap(ui::find::byKey(ui::Key("invite-copy-b")));
  t.pump(16);
  EXPECT_EQ(t.count(ui::find::text("Copied")), 1u);
  t.pump(1700);
  EXPECT_EQ(t.count(ui::find::text("Copied")), 1u);
  t.pump(200);
  EXPECT_EQ(t.count(ui::find::text("Copied")), 0u);
}

TEST_F(FamilyScreenTest, TheEntryCardShowsOnlyAFamilyAndFollowsItsChanges) {
  test::signInViewer("me");
  auto& family = svc.on("GET", "/svc/api/family").json(parseJsonOrThrow(kNone));
  ui::Tester t({.size = {800, 600}});
  mountRoot(t);
  t.mount(Themed(AppTheme::dark(), ui::make<FamilyEntryCard>()));
  idle(t);
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("family-entry"))));
  family.json(parseJsonOrThrow(kMember));
  FamilyApi::changed();
  ASSERT_TRUE(shows(t, "3 of 5 people · active"));
  family.json(parseJsonOrThrow(R"({"role":"member","family":{"active":false,"seats":5,"members":[{"userId":"me"}]}})"));
  FamilyApi::changed();
  ASSERT_TRUE(shows(t, "2 of 5 people · ended"));
}

// The demo's family-owner fixture (scripts/demo --family-owner) as the service it stands for:
// the owner's face, an invite made until the places are full, one cancelled, a member removed.
TEST_F(FamilyScreenTest, TheDemosOwnerInvitesCancelsAndRemoves) {
  svc.loadFixtures(std::string(BL_SOURCE_DIR) + "/testing/fixtures/demo/family-owner");
  test::signInViewer("me");
  ui::Tester t({.size = {1280, 720}});
  open(t);
  ASSERT_TRUE(shows(t, "Sara Haile"));
  EXPECT_TRUE(t.exists(ui::find::text("You · Owner")));
  ASSERT_TRUE(shows(t, "Invite someone"));
  t.tap(ui::find::text("Invite someone"));
  // Two members and two invites fill the five places.
  ASSERT_TRUE(settle(t, [&] { return t.count(ui::find::textContaining("Expires")) == 2; }));
  EXPECT_FALSE(t.exists(ui::find::text("Invite someone")));
  const auto invites = svc.requests("POST", "/svc/api/family/invites");
  ASSERT_EQ(invites.size(), 1u);

  t.tap(ui::find::byKey(ui::Key("invite-cancel-inv1")));
  ASSERT_TRUE(settle(t, [&] { return t.count(ui::find::textContaining("Expires")) == 1; }));
  ASSERT_TRUE(shows(t, "Invite someone"));

  t.tap(ui::find::byKey(ui::Key("member-remove-fam-sara")));
  ASSERT_TRUE(shows(t, "Remove Sara Haile?"));
  t.tap(ui::find::byKey(ui::Key("confirm-destructive")));
  ASSERT_TRUE(settle(t, [&] { return !t.exists(ui::find::text("Sara Haile")); }));
  EXPECT_TRUE(t.exists(ui::find::text("Dawit Alemu")));
  // A removed member's second removal has gone already.
  EXPECT_EQ(svc.requests("POST", "/svc/api/family/members/fam-sara/remove").size(), 1u);
}

// scripts/demo --member lays its payment offer over the demo's service and keeps the family
// plan's answers: a join, which names the family's end, still lands in the family.
TEST_F(FamilyScreenTest, TheDemosMemberSwitchKeepsTheFamilyAJoinLandsIn) {
  for (const char* dir : {"service", "member"})
    svc.loadFixtures(std::string(BL_SOURCE_DIR) + "/testing/fixtures/demo/" + dir);
  test::signInViewer("me");
  ASSERT_TRUE(base::runUntil(FamilyApi::join("ABCD0123EFGH4567")).until);
  EXPECT_EQ(base::runUntil(FamilyApi::view()).role, FamilyRole::member);
}

}  // namespace
}  // namespace bl
