// The invitation screen against the fake service: the lookup's faces, every refusal, the
// sign-in road, joining, and the newest lookup winning.
#include "features/family/family_invite_screen.h"

#include "features/family/family_test_fixture.h"

namespace bl {
namespace {

using base::parseJsonOrThrow;
using family_test::FamilyViewTest;

using family_test::kCode;
using family_test::kLookup;

// Both arguments are raw JSON pasted into the answer. An empty viewer leaves out the "viewer" key
// altogether, which is how the sign-in face is asked for; family follows a comma, so it must hold
// at least one member and end without a comma. lookupJson("") ends in
// "seats":5,"familyActive":true}}.
std::string lookupJson(const std::string& viewer, const std::string& family = R"("familyActive":true)") {
  return R"({"invite":{"status":"open","owner":{"name":"Abebe Kebede"},"members":1,"seats":5,)" + family +
         (viewer.empty() ? "" : R"(,"viewer":)" + viewer) + "}}";
}

class FamilyInviteTest : public FamilyViewTest {
 protected:
  // Spawned rather than awaited, because the task completes only when the screen closes and the
  // test has to go on while it is open.
  ui::Context& open(ui::Tester& t, std::string text = kCode) {
    ui::Context& cx = mountRoot(t);
    base::spawn(openFamilyInvite(cx, std::move(text)));
    return cx;
  }
};

// A failed lookup still shows the code that was asked for, upper-cased in groups of four, so the
// viewer can compare it with the one they were sent.
TEST_F(FamilyInviteTest, TheLookupsFacesAndTheCodeLine) {
  const struct {
    int status;
    const char* text;
  } faces[] = {{404, "We can’t find this invite"}, {429, "Too many tries"}, {500, "We couldn’t open this invite"}};
  for (const auto& f : faces) {
    svc.on("POST", kLookup).status(f.status).json(parseJsonOrThrow(R"({"error":"x"})"));
    ui::Tester t({.size = {1280, 720}});
    open(t, "abcd-0123-efgh-4567");
    EXPECT_TRUE(shows(t, f.text)) << f.status;
    EXPECT_TRUE(t.exists(ui::find::text("ABCD-0123-EFGH-4567")));
    // Takes the screen down and lets its requests finish while this pass's answer is still in
    // place, so nothing runs on into the next status.
    t.mount(ui::Nothing());
    settleExchanges();
  }
  // No valid code: no lookup, no code line.
  svc.clearRequests();
  ui::Tester t({.size = {1280, 720}});
  // The last path segment has four characters where the codes above have sixteen, so no code comes
  // out of the link.
  open(t, "https://brisalune.app/family/join/ABCU");
  ASSERT_TRUE(shows(t, "We can’t find this invite"));
  // A request could still follow the first frame; idling first gives the empty check below its
  // meaning.
  idle(t);
  EXPECT_TRUE(svc.requests("POST", kLookup).empty());
  EXPECT_FALSE(t.exists(ui::find::text("ABCU")));
}

TEST_F(FamilyInviteTest, EveryRefusalHasItsText) {
  test::signInViewer("me");
  // openFamily tells whether "Open my family" must be offered: only for the two refusals where the
  // viewer already has a family to look at. The "gone" status has no text of its own and falls to
  // the general line, and "wait" names a day only if waitUntil came with it.
  const struct {
    std::string lookup;
    const char* text;
    bool openFamily;
  } cases[] = {
      {R"({"invite":{"status":"used","familyActive":true}})", "This invite has been used. Ask for a new one.", false},
      {R"({"invite":{"status":"gone","familyActive":true}})", "Something went wrong. Please try again.", false},
      {lookupJson("", R"("familyActive":false)"), "This family plan has ended.", false},
      {lookupJson(R"({"canJoin":false,"refusal":"wait","waitUntil":"2027-03-05T12:00:00Z"})"),
       "You left a family recently. You can join another on 5 March 2027.", false},
      {lookupJson(R"({"canJoin":false,"refusal":"wait"})"), "You left a family recently. Try again later.", false},
      {lookupJson(R"({"canJoin":false,"refusal":"in_other_family"})"),
       "You’re already in another family. Leave it first.", true},
      {lookupJson(R"({"canJoin":false,"refusal":"owns_family"})"), "You have a family plan of your own.", true},
      {lookupJson(R"({"canJoin":false,"refusal":"family_full"})"), "This family is full.", false},
  };
  for (const auto& c : cases) {
    svc.on("POST", kLookup).json(parseJsonOrThrow(c.lookup));
    ui::Tester t({.size = {1280, 720}});
    open(t);
    EXPECT_TRUE(shows(t, c.text)) << c.lookup;
    EXPECT_EQ(t.exists(ui::find::text("Open my family")), c.openFamily) << c.lookup;
    // No refusal may leave the join button on the screen.
    EXPECT_FALSE(t.exists(ui::find::text("Join the family"))) << c.lookup;
    t.mount(ui::Nothing());
    settleExchanges();
  }
}

TEST_F(FamilyInviteTest, AnAccountChangeLooksAgainAndOnlyTheNewestLookupCounts) {
  // The first viewer's lookup answers last; its refusal must not replace the new viewer's face.
  test::signInViewer("a");
  // The first answer is held and the second goes out at once, so the answers arrive in the
  // opposite order to the requests.
  auto& lookup = svc.on("POST", kLookup)
                     .json(parseJsonOrThrow(lookupJson(R"({"canJoin":false,"refusal":"in_other_family"})")))
                     .hold()
                     .then()
                     .json(parseJsonOrThrow(lookupJson(R"({"canJoin":true})")));
  ui::Tester t({.size = {1280, 720}});
  open(t);
  // The first viewer's request must have taken the held answer before the account changes;
  // otherwise the second viewer's lookup could be the one that waits.
  ASSERT_TRUE(settle(t, [&] { return svc.requests("POST", kLookup).size() == 1; }));
  test::signInViewer("b");
  ASSERT_TRUE(shows(t, "Join the family"));
  lookup.release();
  // Gives the late refusal time to arrive and be dropped; without it the two checks below would
  // pass before it was handled.
  idle(t);
  EXPECT_TRUE(t.exists(ui::find::text("Join the family")));
  EXPECT_FALSE(t.exists(ui::find::text("You’re already in another family. Leave it first.")));

  // Signed out: the fresh lookup asks to sign in.
  svc.on("POST", kLookup).json(parseJsonOrThrow(lookupJson("")));
  // The new answer is registered above before signing out, since the account change itself starts
  // the lookup.
  test::signOutViewer();
  ASSERT_TRUE(shows(t, "Sign in to join"));
}

// Neither the lookup nor the join answer carries an end date here, so the success line must stop
// at "Premium is on."
TEST_F(FamilyInviteTest, AJoinWithoutAnEndNamesNoDate) {
  test::signInViewer("me");
  svc.on("POST", kLookup).json(parseJsonOrThrow(lookupJson(R"({"canJoin":true})")));
  svc.on("POST", "/svc/api/family/join").json(parseJsonOrThrow(R"({"ok":true})"));
  ui::Tester t({.size = {1280, 720}});
  open(t);
  ASSERT_TRUE(shows(t, "Join the family"));
  t.tap(ui::find::text("Join the family"));
  ASSERT_TRUE(shows(t, "You’re in!"));
  EXPECT_TRUE(t.exists(ui::find::text("Premium is on.")));
  // "See your family" hands over to a new family screen in the invitation's place.
  svc.on("GET", "/svc/api/family").json(parseJsonOrThrow(R"({"role":"member","family":{"active":true}})"));
  t.tap(ui::find::text("See your family"));
  ASSERT_TRUE(shows(t, "Your family"));
  std::vector<std::string> names;
  // The route names show whether the invitation was replaced: with a plain push, "/family/join"
  // would still be in the stack under "/family".
  for (const auto& r : root()->stack().routes()) names.push_back(r->settings().name);
  EXPECT_EQ(names.back(), "/family");
  EXPECT_EQ(std::count(names.begin(), names.end(), "/family/join"), 0);
}

// The join is accepted but its body is not JSON, so the end date can only come from the lookup's
// familyExpiresAt. The join must still count: Premium's status is asked for again and the family
// change is announced once.
TEST_F(FamilyInviteTest, AnAcceptedJoinWhoseAnswerDoesNotReadStillJoins) {
  test::signInViewer("me");
  svc.on("POST", kLookup).json(parseJsonOrThrow(lookupJson(R"({"canJoin":true})", R"("familyActive":true,"familyExpiresAt":"2027-03-05T12:00:00Z")")));
  svc.on("POST", "/svc/api/family/join").body("<html>ok</html>", "application/json");
  // The counter is shared by the whole process, so the test compares with its value before the
  // join, not with a fixed number.
  const std::int64_t before = FamilyApi::changes().get();
  ui::Tester t({.size = {1280, 720}});
  open(t);
  ASSERT_TRUE(shows(t, "Join the family"));
  t.tap(ui::find::text("Join the family"));
  ASSERT_TRUE(shows(t, "Premium is on until 5 March 2027."));
  EXPECT_FALSE(t.exists(ui::find::text("Something went wrong. Please try again.")));
  EXPECT_TRUE(reached("GET", "/svc/api/premium/download/status", 1));
  EXPECT_EQ(FamilyApi::changes().get(), before + 1);
}

// The first lookup allows joining and the next one, made after the 409, says the family is full.
// Both the refused join and the fresh lookup carry the same reason, so the count of one proves
// that the text is not shown twice.
TEST_F(FamilyInviteTest, ARefusedJoinShowsTheFreshRefusalOrItsOwnLine) {
  test::signInViewer("me");
  svc.on("POST", kLookup).json(parseJsonOrThrow(lookupJson(R"({"canJoin":true})"))).then().json(
      parseJsonOrThrow(lookupJson(R"({"canJoin":false,"refusal":"family_full"})")));
  svc.on("POST", "/svc/api/family/join").status(409).json(parseJsonOrThrow(R"({"error":"family_full"})"));
  ui::Tester t({.size = {1280, 720}});
  open(t);
  ASSERT_TRUE(shows(t, "Join the family"));
  t.tap(ui::find::text("Join the family"));
  ASSERT_TRUE(shows(t, "This family is full."));
  idle(t);
  EXPECT_EQ(t.count(ui::find::text("This family is full.")), 1u);
  EXPECT_FALSE(t.exists(ui::find::text("Join the family")));
}

}  // namespace
}  // namespace bl
