// The family screen's three faces and the invitation screen's states as they look, at 1280x720
// and below 900 wide, against their committed pictures.
#include "features/family/family_invite_screen.h"
#include "features/family/family_screen.h"
#include "features/family/family_test_fixture.h"
#include "testing/pictures.h"
#include "ui/semantics_checks.h"

namespace bl {
namespace {

using base::parseJsonOrThrow;
using family_test::FamilyViewTest;

using family_test::kCode;
using family_test::kLookup;

// Two members and the owner make three people of five, with one invite out, which leaves room for
// the "Invite someone" button awaited below. Dawit has neither an email nor a join date, so the
// picture also covers a row without a second line.
const char* kOwner = R"({"role":"owner","family":{"active":true,"expiresAt":"2027-03-05T12:00:00Z","seats":5,
  "owner":{"name":"Abebe Kebede"},"members":[{"userId":"m1","name":"Sara Haile","email":"sara@mail.et",
  "joinedAt":"2026-11-02T09:30:00Z"},{"userId":"m2","name":"Dawit"}],
  "invites":[{"id":"i1","url":"https://brisalune.app/family/join/AAAABBBBCCCCDDDD","expiresAt":"2027-01-04T12:00:00Z"}]}})";
// The "you" flag marks the viewer's own row, which gets the "You" tag. Liya has an email but no
// join date, the case where the second line is the email alone.
const char* kMember = R"({"role":"member","family":{"active":true,"expiresAt":"2027-03-05T12:00:00Z","seats":5,
  "owner":{"name":"Abebe Kebede"},"members":[{"userId":"me","name":"Viewer me","you":true,
  "joinedAt":"2026-12-01T10:00:00Z"},{"userId":"m2","name":"Liya","email":"liya@mail.et"}]}})";
// One family plan is enough to make the screen offer buying; an empty list would take those
// buttons out of the pictures.
const char* kFamilyPlans = R"({"familyPlans":[{"code":"family_year","name":"Family · Year","durationDays":365,
  "etbMinor":350000,"usdMinor":5999,"rails":["ethiopia","world"]}]})";

// Here the status and the family's state vary and the end date is always sent. As viewer is raw
// JSON, an empty one leaves the key out: lookupJson("", "used") is a used invite with no word on
// the viewer.
std::string lookupJson(const std::string& viewer, const std::string& status = "open", bool active = true) {
  return R"({"invite":{"status":")" + status + R"(","owner":{"name":"Abebe Kebede"},"members":2,"seats":5,
    "familyActive":)" + (active ? "true" : "false") + R"(,"familyExpiresAt":"2027-03-05T12:00:00Z")" +
         (viewer.empty() ? "" : R"(,"viewer":)" + viewer) + "}}";
}

// The name becomes part of the picture's file name, so changing it means renaming the committed
// pictures.
struct Size {
  const char* name;
  ui::Size size;
};
// One size on each side of the 900 width at which the tests below switch the shell's layout flag.
constexpr Size kSizes[] = {{"1280x720", {1280, 720}}, {"600x900", {600, 900}}};

class FamilyPictures : public FamilyViewTest {
 protected:
  // The plans are answered for each test in the class, so a test only has to set its own family or
  // invitation answers.
  void SetUp() override {
    FamilyViewTest::SetUp();
    svc.on("GET", "/svc/api/payments/config").json(parseJsonOrThrow(kFamilyPlans));
  }
  // The shown screen against docs/pictures/family/NAME-SIZE.png.
  void expectPicture(ui::Tester& t, const std::string& name, const Size& s) {
    // Pending loads and frames must be over before the picture is taken, or it could catch a
    // half-finished screen. With "family-owner" at the small size the file is
    // family-owner-600x900.png.
    idle(t);
    // Every control must have a name for a screen reader; on failure the whole semantics tree is
    // printed to find the one without.
    EXPECT_EQ(ui::unnamedControls(t), "") << name << "\n" << t.dumpSemantics();
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/family/" + name + "-" + s.name + ".png")) << name;
    // The screen is gone after this, so expectPicture has to be the last step of a case.
    t.mount(ui::Nothing());
    settleExchanges();
  }
};

TEST_F(FamilyPictures, TheFamilyScreenForNoFamilyAnOwnerAndAMember) {
  // The shown text is what each case waits for, so no picture is taken of the spinner. An empty
  // object as the view stands for no family.
  const struct {
    const char* name;
    const char* view;
    const char* shown;
  } faces[] = {{"family-none", "{}", "You’re not in a family"},
               {"family-owner", kOwner, "Invite someone"},
               {"family-member", kMember, "Leave family"}};
  for (const Size& s : kSizes) {
    for (const auto& f : faces) {
      SCOPED_TRACE(std::string(f.name) + " " + s.name);
      // The remembered family route is static and outlives a tester. Clearing it makes openFamily
      // push a new screen here instead of looking for an earlier one.
      family::resetForTest();
      test::signInViewer("me");
      svc.on("GET", "/svc/api/family").json(parseJsonOrThrow(f.view));
      ui::Tester t({.size = s.size});
      base::spawn(openFamily(mountShell(t, s.size.width >= 900)));
      ASSERT_TRUE(shows(t, f.shown));
      expectPicture(t, f.name, s);
    }
  }
}

// Me's entry card for an owner and for a member.
TEST_F(FamilyPictures, TheEntryCardForAnOwnerAndAMember) {
  // The titles differ by role: an owner reads "Your family", while a member reads the first name
  // taken from "Abebe Kebede".
  const struct {
    const char* name;
    const char* view;
    const char* title;
  } cards[] = {{"family-entry-owner", kOwner, "Your family"}, {"family-entry-member", kMember, "Abebe’s family"}};
  for (const Size& s : kSizes) {
    for (const auto& c : cards) {
      SCOPED_TRACE(std::string(c.name) + " " + s.name);
      test::signInViewer("me");
      svc.on("GET", "/svc/api/family").json(parseJsonOrThrow(c.view));
      ui::Tester t({.size = s.size});
      // In a column, as the subscription tab lists it.
      mountCard(t, premium_test::backdrop(ui::Column(
                       {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                       {ui::make<FamilyEntryCard>()})));
      ASSERT_TRUE(shows(t, c.title));
      expectPicture(t, c.name, s);
    }
  }
}

// The text depends on more than the status: "invite-ended" is still an open invite, but its family
// is not active, and "invite-used" needs no viewer entry even though someone is signed in.
TEST_F(FamilyPictures, TheInvitationScreensStates) {
  const struct {
    const char* name;
    int status;
    std::string lookup;
    bool signedIn;
    const char* shown;
  } states[] = {
      {"invite-missing", 404, R"({"error":"not_found"})", true, "We can’t find this invite"},
      {"invite-busy", 429, R"({"error":"x"})", true, "Too many tries"},
      {"invite-error", 500, R"({"error":"x"})", true, "We couldn’t open this invite"},
      {"invite-sign-in", 200, lookupJson(""), false, "Sign in to join"},
      {"invite-join", 200, lookupJson(R"({"canJoin":true})"), true, "Join the family"},
      {"invite-refused", 200, lookupJson(R"({"canJoin":false,"refusal":"in_other_family"})"), true,
       "You’re already in another family. Leave it first."},
      {"invite-member", 200, lookupJson(R"({"canJoin":false,"alreadyMember":true})"), true,
       "You’re already in this family."},
      {"invite-used", 200, lookupJson("", "used"), true, "This invite has been used. Ask for a new one."},
      {"invite-ended", 200, lookupJson("", "open", false), true, "This family plan has ended."},
  };
  for (const Size& s : kSizes) {
    for (const auto& st : states) {
      SCOPED_TRACE(std::string(st.name) + " " + s.name);
      // The account carries over from one state to the next, so the signed-out state has to sign
      // out explicitly after the signed-in ones before it.
      if (st.signedIn) test::signInViewer("me");
      else test::signOutViewer();
      svc.on("POST", kLookup).status(st.status).json(parseJsonOrThrow(st.lookup));
      ui::Tester t({.size = s.size});
      base::spawn(openFamilyInvite(mountShell(t, s.size.width >= 900), kCode));
      ASSERT_TRUE(shows(t, st.shown));
      expectPicture(t, st.name, s);
    }
    // Joined: Premium is on until the family's end.
    SCOPED_TRACE(std::string("invite-joined ") + s.name);
    // Joining needs a tap between the lookup and the picture, so it stands outside the table. The
    // join answer itself brings the end date here.
    test::signInViewer("me");
    svc.on("POST", kLookup).json(parseJsonOrThrow(lookupJson(R"({"canJoin":true})")));
    svc.on("POST", "/svc/api/family/join").json(parseJsonOrThrow(R"({"until":"2027-03-05T12:00:00Z"})"));
    ui::Tester t({.size = s.size});
    base::spawn(openFamilyInvite(mountShell(t, s.size.width >= 900), kCode));
    ASSERT_TRUE(shows(t, "Join the family"));
    t.tap(ui::find::text("Join the family"));
    ASSERT_TRUE(shows(t, "You’re in!"));
    expectPicture(t, "invite-joined", s);
  }
}

}  // namespace
}  // namespace bl
