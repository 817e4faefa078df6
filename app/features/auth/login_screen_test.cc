// The login screen mounted in the tester, against the fake service.
#include "features/auth/login_screen.h"

#include "core/theme/app_theme.h"
#include "features/auth/auth_test_fixture.h"
#include "ui/navigation/navigator.h"
#include "ui/semantics_checks.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

using base::Json;

class LoginScreenTest : public AuthTest {
 protected:
  // Looked up again on each call, so a test holds no pointer to a state that a new mount has
  // replaced.
  LoginScreenState& screen() { return t.state<LoginScreenState>(ui::find::byType<LoginScreen>()); }
  // Types into both fields as a viewer would: a tap gives each its focus.
  void type(const std::string& email, const std::string& password) {
    t.enterText(ui::find::byKey(ui::Key("login-email")), email);
    t.enterText(ui::find::byKey(ui::Key("login-password")), password);
    // Checked against the raw text, spaces included, so a key that finds the wrong field fails
    // here and not in a later wait.
    EXPECT_EQ(screen().email.text(), email);
    EXPECT_EQ(screen().password.text(), password);
  }
  // The theme goes around the whole mounted view, so a Navigator and the pages it pushes get it as
  // well as a bare LoginScreen.
  void mount(ui::Ref view) { t.mount(Themed(AppTheme::dark(), std::move(view))); }
  ui::Tester t{{.size = {1200, 800}}};
};

// Runs two attempts on one mounted screen, because the second also has to clear the error that the
// first one left.
TEST_F(LoginScreenTest, BlankEmailAndWrongPasswordShowTheirErrors) {
  mount(ui::make<LoginScreen>());
  EXPECT_TRUE(t.exists(ui::find::text("Continue with Google")));

  // Three spaces are not an empty string, so this passes only if the e-mail is trimmed before the
  // check for blanks. The empty request list shows that the check comes before the service is
  // asked.
  type("   ", "secret");
  t.tap(ui::find::byKey(ui::Key("login-submit")));
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("Enter your email and password.")));
  EXPECT_TRUE(svc.requests().empty());

  // The service's wording differs from the text expected below: a 401 is shown in the screen's own
  // words.
  svc.on("POST", "/svc/api/auth/sign-in/email").status(401).json({{"message", "Invalid email or password"}});
  // Spaces around both values tell the two rules apart: the e-mail is sent trimmed, the password
  // exactly as typed.
  type(" a@example.com ", " secret ");
  t.tap(ui::find::byKey(ui::Key("login-submit")));
  t.pump();
  // Read before the wait below, while the sign-in is still under way: the button text has changed
  // and the earlier error has already gone.
  EXPECT_TRUE(screen().busy());
  EXPECT_TRUE(t.exists(ui::find::text("Signing you in…")));
  EXPECT_FALSE(t.exists(ui::find::text("Enter your email and password.")));
  t.tap(ui::find::byKey(ui::Key("login-submit")));  // does nothing while busy
  ASSERT_TRUE(base::runUntil([&] { return !screen().busy(); }, 5000));
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("That email and password do not match.")));
  auto sent = svc.requests("POST", "/svc/api/auth/sign-in/email");
  // One request after two taps is the proof that the tap made while busy sent nothing.
  ASSERT_EQ(sent.size(), 1u);
  // Compared as parsed JSON, so the order of the keys in the body does not matter.
  EXPECT_EQ(base::parseJsonOrThrow(sent[0].body), Json({{"email", "a@example.com"}, {"password", " secret "}}));
  EXPECT_EQ(screen().email.text(), " a@example.com ");  // what was typed stays
}

TEST_F(LoginScreenTest, OnTheDesktopTypingStartsInTheEmailAndTabWalksTheFormInReadingOrder) {
  mount(ui::make<LoginScreen>());
  t.pump();
  // No field has been tapped, so the text can reach the e-mail only if the screen gave that field
  // the focus itself.
  t.imCommit("a@example.com");
  EXPECT_EQ(screen().email.text(), "a@example.com");
  t.sendKey("Tab");
  t.imCommit("pw");
  EXPECT_EQ(screen().password.text(), "pw");
  svc.on("POST", "/svc/api/auth/sign-in/email").status(401).json({{"message", "Invalid email or password"}});
  t.sendKey("Tab");  // the eye
  // The second Tab has to leave the eye for the submit button. If the focus stayed on the eye,
  // Return would toggle the password and no request would come.
  t.sendKey("Tab");
  t.sendKey("Return");
  // The request is awaited first because busy() is also false before a sign-in starts; waiting for
  // that alone could end too early.
  ASSERT_TRUE(base::runUntil([&] { return !svc.requests("POST", "/svc/api/auth/sign-in/email").empty(); }, 5000));
  ASSERT_TRUE(base::runUntil([&] { return !screen().busy(); }, 5000));
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("That email and password do not match.")));
}

TEST_F(LoginScreenTest, AScreenReaderHearsTheFieldsByTheirHintsAndTheEyeByWhatItDoes) {
  mount(ui::make<LoginScreen>());
  t.pump();
  // The expected value is an empty string; on a failure the semantics dump shows which control has
  // no name.
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  EXPECT_TRUE(t.semanticsExists({"Email", ui::SemanticsRole::textField})) << t.dumpSemantics();
  // The hint serves as the field's name and must not be read out a second time as its description.
  EXPECT_EQ(t.semanticsOne({"Password", ui::SemanticsRole::textField}).description(), "");
  // Goes through the accessibility action and not a pointer tap. The label names what the next
  // press will do, so it turns from Show to Hide once the password is visible.
  ASSERT_TRUE(t.perform({"Show password", ui::SemanticsRole::button}, ui::SemanticsAction::tap));
  t.pump();
  EXPECT_TRUE(t.semanticsExists({"Hide password", ui::SemanticsRole::button})) << t.dumpSemantics();
}

// The counterpart of the 401 case: the message that came with a 403 reaches the viewer word for
// word.
TEST_F(LoginScreenTest, AServiceMessageIsShownAsItCame) {
  mount(ui::make<LoginScreen>());
  svc.on("POST", "/svc/api/auth/sign-in/email").status(403).json({{"message", "Account paused"}});
  type("a@example.com", "pw");
  t.tap(ui::find::byKey(ui::Key("login-submit")));
  ASSERT_TRUE(base::runUntil([&] { return !screen().busy(); }, 5000));
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("Account paused")));
}

TEST_F(LoginScreenTest, ASignInClosesThePageWithTrue) {
  serveSignIn("A");
  // Two layers keep three outcomes apart: the outer one is empty while the page is open, the inner
  // one is empty if it closed with nothing, and otherwise the bool is what it closed with.
  std::optional<std::optional<bool>> result;
  ui::GlobalKey navKey;
  mount(ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {ui::pageRoute(
                                                         {.builder = [](ui::Context&) { return ui::Text("home"); }})}},
                                navKey));
  auto* nav = navKey.currentState<ui::NavigatorState>();
  ASSERT_TRUE(nav);
  // The push has to be awaited in a task of its own, since its result comes when the page closes
  // and the test must go on working the page until then.
  base::spawn(base::launch([&]() -> base::Task<void> {
    auto opened =
        nav->stack().pushFor<bool>(ui::pageRoute({.builder = [](ui::Context&) { return ui::make<LoginScreen>(); }}));
    result = co_await opened;
  }));
  t.pumpAndSettle();
  type("a@example.com", "pw");
  t.tap(ui::find::byKey(ui::Key("login-submit")));
  ASSERT_TRUE(reached("POST", "/svc/api/auth/sign-in/email", 1));
  // A request that was sent is not yet a sign-in, so the user is awaited separately before the
  // page is expected to close.
  ASSERT_TRUE(base::runUntil([&] { return AuthService::instance().user() != nullptr; }, 5000));
  // The page leaves through its transition, on the tester's clock.
  ASSERT_TRUE(base::runUntil(
      [&] {
        t.pump(16);
        return result.has_value();
      },
      5000));
  // Fails for an inner empty value too, so closing the page with nothing would not pass as a
  // sign-in.
  EXPECT_EQ(*result, true);
  ASSERT_TRUE(AuthService::instance().user());
  // The result can arrive while the page is still on its way out, so the frames are run to the end
  // before the screen is expected to be gone.
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::byType<LoginScreen>()));
}

}  // namespace
}  // namespace bl
