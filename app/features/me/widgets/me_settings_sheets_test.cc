// The account sheets of the settings tab against the fake service on the
// fake clock: account deletion and the profile edit sheet.
#include <filesystem>
#include <fstream>

#include "core/edition.h"
#include "core/file_pick.h"
#include "features/me/data/profile_edit_api.h"
#include "features/me/widgets/delete_account_sheet.h"
#include "features/me/widgets/profile_edit_sheet.h"
#include "platform/picker/picker.h"
#include "features/me/widgets/me_settings_fixture.h"
#include "features/shell/app_shell.h"
#include "ui/editing/text_editing.h"

namespace bl {
namespace {

// Answers requestText inside the call itself, so a paste has its text before sendKey returns. The
// text is empty until a test sets it.
class PastingClipboard : public ui::Clipboard {
 public:
  void setText(const std::string& t) override { text = t; }
  void requestText(std::function<void(std::optional<std::string>)> done) override { done(text); }
  std::optional<std::string> text;
};

// Gives the account sheet tests a clipboard they can fill and a counter for trips to the home tab.
// Both are reached through process-wide hooks, so SetUp fills them after the base fixture is up
// and TearDown takes them back before the base goes down.
class SettingsSheetsTest : public MeSettingsTest {
 protected:
  void SetUp() override {
    MeSettingsTest::SetUp();
    ui::setClipboardForTesting(&clip);
    // The callback captures this fixture, so the subscription is kept in a member and lasts as
    // long as the test needs it.
    home = AppShell::homeTabHook.fill([this] { ++homes; });
  }
  void TearDown() override {
    home = {};
    // The clipboard was handed over as a raw pointer to a member, which must not be left behind
    // once this fixture is destroyed.
    ui::setClipboardForTesting(nullptr);
    MeSettingsTest::TearDown();
  }
  // Pastes as a user would: the tap gives the code field the focus, then Control+V inserts. The
  // text joins what the field already holds, so pasting "12345" and then "6" makes 123456.
  void paste(const std::string& text) {
    clip.text = text;
    t.tap(ui::find::byKey("delete-account-code"));
    t.sendKey("v", {.control = true});
    t.pump();
  }
  PastingClipboard clip;
  base::Subscription home;
  int homes = 0;
};

// At most two characters before the @ are kept, followed by three dots whatever the real length,
// so "ab" and "abcdef" look alike. Text with nothing before the @, or with no @ at all, comes back
// unchanged.
TEST(EmailMask, KeepsTwoCharactersBeforeTheAt) {
  const std::pair<const char*, const char*> cases[] = {
      {"abcdef@mail.com", "ab•••@mail.com"}, {"ab@mail.com", "ab•••@mail.com"}, {"a@mail.com", "a•••@mail.com"},
      {"@mail.com", "@mail.com"},           {"nobody", "nobody"},            {"", ""}};
  for (const auto& [address, shown] : cases) EXPECT_EQ(maskEmail(address), shown) << address;
}

// One attempt per code, whatever the failure; a pasted code with other characters confirms by itself.
TEST_F(SettingsSheetsTest, DeletionTakesAPastedCodeTriesEachOnceThenSignsOutAndGoesHome) {
  auto& start = svc.on("POST", "/svc/api/account/delete/start").json(Json::object());
  // The three answers are used up in order, one for each code the test enters: a 503, a 400 with
  // its own message, and a success held back until release().
  auto& confirm = svc.on("POST", "/svc/api/account/delete/confirm")
                      .status(503).json({{"message", "down"}})
                      .then().status(400).json({{"message", "That code has expired"}})
                      .then().hold().json(Json::object());
  mount();
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("settings-delete-account")); }));
  t.tap(ui::find::byKey("settings-delete-account"));
  t.pump(400);
  EXPECT_TRUE(shows("This can't be undone."));
  t.tap(ui::find::byKey("delete-account-send"));
  ASSERT_TRUE(until([&] { return shows("Code sent to me•••@example.com"); }));
  // The longer sentence is still on screen here, so this holds only because shows() compares a
  // whole text. That lets the later wait for "Code sent" really prove the resend.
  EXPECT_FALSE(shows("Code sent"));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();

  // Five digits send nothing. The sixth sends the code without any button being tapped.
  paste("12345");
  EXPECT_EQ(confirm.hits(), 0);
  paste("6");
  // The 503 carries the message "down", but the sheet says "Wrong code". Only the 400 below has
  // its own message shown.
  ASSERT_TRUE(until([&] { return shows("Wrong code"); }));
  EXPECT_EQ(confirm.hits(), 1);
  EXPECT_EQ(Json::parse(svc.requests("POST", "/svc/api/account/delete/confirm")[0].body)["otp"], "123456");

  // The digits in this text are 65432199, and the first six, 654321, are what is sent. Nothing of
  // the refused 123456 is left in front of them.
  paste("65-43 21ab 99");
  ASSERT_TRUE(until([&] { return shows("That code has expired"); }));
  EXPECT_EQ(confirm.hits(), 2);
  EXPECT_EQ(Json::parse(svc.requests("POST", "/svc/api/account/delete/confirm")[1].body)["otp"], "654321");

  t.tap(ui::find::byKey("delete-account-resend"));
  ASSERT_TRUE(until([&] { return start.hits() == 2 && shows("Code sent"); }));

  // This third confirmation is the held one, so the deletion is still under way when Escape is
  // pressed.
  paste("111111");
  ASSERT_TRUE(until([&] { return confirm.held() == 1; }));
  // No way out while the deletion runs.
  t.sendKey("Escape");
  t.pump(400);
  EXPECT_TRUE(t.exists(ui::find::byKey("delete-account-code")));
  confirm.release();
  // The wait moves the fake clock in steps of 16, up to 20000, to leave room for what follows the
  // answer.
  ASSERT_TRUE(t.pumpUntil([&] { return shows("Your account is deleted"); }, 16, 20000));
  t.pump(400);
  EXPECT_EQ(AuthService::instance().user(), nullptr);
  EXPECT_EQ(homes, 1);
  EXPECT_FALSE(t.exists(ui::find::byKey("delete-account-code")));
  // Three complete codes made three requests, so neither failure was retried by itself.
  EXPECT_EQ(confirm.hits(), 3);
}

// Picks whatever path holds at the moment of the call, so one installed picker can serve several
// files in turn. A folder pick answers as if cancelled.
class OnePicture : public platform::FilePicker {
 public:
  base::Task<std::optional<platform::PickedFile>> pickFile(platform::PickFileOptions) override {
    co_return platform::PickedFile{.path = path, .name = path.filename().string()};
  }
  base::Task<std::optional<std::filesystem::path>> pickFolder(std::string) override { co_return std::nullopt; }
  std::filesystem::path path;
};

// Adds the profile routes to the sheet fixture. The fake service knows one user, ann, and treats
// "dara" as the only handle already taken.
class ProfileEditTest : public SettingsSheetsTest {
 protected:
  void SetUp() override {
    SettingsSheetsTest::SetUp();
    FilePick::resetForTest();
    svc.on("GET", "/svc/api/auth/get-session")
        .json({{"session", {{"token", "mine"}}}, {"user", {{"id", "v1"}, {"name", "Ann Lee"}, {"username", "ann"}}}});
    update = &svc.on("POST", "/svc/api/auth/update-user").json(Json::object());
    svc.on("POST", "/svc/api/auth/is-username-available").handle([](const fake::RecordedRequest& r) {
      const bool free = Json::parse(r.body)["username"] != "dara";
      return fake::jsonAnswer({{"data", {{"available", free}}}});
    });
  }
  void TearDown() override {
    // The edition flag and the installed picker are global, so they are put back here or a later
    // test would inherit them.
    AppEdition::amharic = false;
    platform::FilePicker::install(nullptr);
    SettingsSheetsTest::TearDown();
  }
  // Signs in a user with known values, so each test can tell a changed field from an untouched
  // one. The sheet is spawned rather than awaited because the test has to go on driving it. A
  // failed ASSERT here leaves only this helper, not the test that called it.
  void openSheet() {
    mount();
    AuthUser ann{.id = "v1", .name = "Ann Lee", .username = "ann", .gender = "Male"};
    AuthService::instance().setUser(std::make_shared<const AuthUser>(ann));
    base::spawn(showProfileEditSheet(tab().context()));
    t.pump(400);
    ASSERT_TRUE(shows("Edit profile"));
  }
  // Reads the body of the i-th update, so wait for hits() to reach i + 1 before calling it.
  Json sent(std::size_t i = 0) { return Json::parse(svc.requests("POST", "/svc/api/auth/update-user").at(i).body); }
  fake::Route* update = nullptr;
};

// A "taken" answer counts only for the text it was given for.
TEST_F(ProfileEditTest, ATakenAnswerForAnEarlierNameDoesNotRefuseTheNameNowTyped) {
  openSheet();
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  t.enterText(ui::find::byKey("profile-username"), "dara");
  EXPECT_TRUE(shows("Checking…"));
  // The availability check follows a pause in typing. This wait passes that pause, while the save
  // of "Darb" below comes before it.
  t.pump(450);
  ASSERT_TRUE(until([&] { return shows("@dara is taken"); }));
  t.tap(ui::find::byKey("profile-save"));
  t.pump(400);
  // The refusal belongs to the text still in the field, so Save sends nothing.
  EXPECT_EQ(update->hits(), 0);

  // Saved before its own check has answered.
  t.enterText(ui::find::byKey("profile-username"), "Darb");
  t.tap(ui::find::byKey("profile-save"));
  ASSERT_TRUE(until([&] { return update->hits() == 1; }));
  // The handle goes out twice: as typed for display, and in lower case as the username itself.
  EXPECT_EQ(sent(), (Json{{"displayUsername", "Darb"}, {"username", "darb"}}));
  ASSERT_TRUE(until([&] { return shows("Profile updated"); }));
  // The update answered with an empty object and the fake session still names ann, so the typed
  // handle does not appear in the signed-in user.
  EXPECT_EQ(AuthService::instance().user()->username, "ann");
  // The one check is the one for "dara"; "Darb" was saved without any.
  EXPECT_EQ(svc.requests("POST", "/svc/api/auth/is-username-available").size(), 1u);
}

// The chips read in the viewer's language; the service keeps its own words.
TEST_F(ProfileEditTest, GenderShowsTranslatedAndSendsTheServicesValue) {
  // Set before the sheet is built, so its texts are made in this language from the start.
  AppEdition::amharic = true;
  openSheet();
  EXPECT_TRUE(shows("ወንድ"));
  t.tap(ui::find::byKey("gender-Female"));
  t.tap(ui::find::byKey("profile-save"));
  ASSERT_TRUE(until([&] { return update->hits() == 1; }));
  EXPECT_EQ(sent(), (Json{{"gender", "Female"}}));
}

TEST_F(ProfileEditTest, OnlyChangedFieldsAreSentAndNothingChangedClosesWithoutARequest) {
  openSheet();
  // Only the case of the handle, and the gender chip tapped on and off: nothing to send.
  t.enterText(ui::find::byKey("profile-username"), "Ann");
  t.pump(450);
  EXPECT_FALSE(shows("Checking…"));
  // The user opens the sheet as Male, and this single tap must not put a gender into an update.
  t.tap(ui::find::byKey("gender-Male"));
  t.tap(ui::find::byKey("profile-save"));
  t.pump(400);
  EXPECT_FALSE(shows("Edit profile"));
  EXPECT_EQ(update->hits(), 0);

  openSheet();
  // The name is sent without its outer spaces, as "Ann B".
  t.enterText(ui::find::byKey("profile-name"), "  Ann B  ");
  t.enterText(ui::find::byKey("profile-username"), "ab");
  t.tap(ui::find::byKey("profile-save"));
  ASSERT_TRUE(until([&] { return shows("A handle needs at least three characters"); }));
  // Typing the old handle again clears the length refusal and also makes the handle unchanged, so
  // only the name is sent.
  t.enterText(ui::find::byKey("profile-username"), "ann");
  t.tap(ui::find::byKey("profile-save"));
  ASSERT_TRUE(until([&] { return update->hits() == 1; }));
  EXPECT_EQ(sent(), (Json{{"name", "Ann B"}}));
}

TEST_F(ProfileEditTest, APortraitUploadsFromItsFileUpToFiveMebibytes) {
  OnePicture picker;
  platform::FilePicker::install(&picker);
  auto& upload = svc.on("POST", "/svc/api/profile/avatar").json({{"url", "https://cdn.example/a.png"}});
  const std::filesystem::path dir = folders->root / "pictures";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* name;
    std::uintmax_t size;
    const char* says;
  };
  // The limit is inclusive: 5242881 bytes are refused and 5242880 are taken. Every file holds only
  // the letter x, so the kind is judged by the extension, in either case of letters. The good file
  // comes last, so a single upload also proves that the refused ones sent nothing.
  const Case cases[] = {{"big.png", 5 * 1024 * 1024 + 1, "That image is too large"},
                        {"notes.txt", 10, "That kind of image is not supported"},
                        {"picture", 10, "That kind of image is not supported"},
                        {"me.PNG", 5 * 1024 * 1024, nullptr}};
  openSheet();
  for (const Case& c : cases) {
    picker.path = dir / c.name;
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the tap.
    std::ofstream(picker.path, std::ios::binary) << std::string(c.size, 'x');
    t.tap(ui::find::byKey("profile-portrait"));
    if (c.says) {
      ASSERT_TRUE(until([&] { return shows(c.says); })) << c.name;
      // Two cases in a row expect the same sentence. The first one has to leave the screen, or the
      // next wait would pass on the old message.
      t.pump(6000);
    }
  }
  ASSERT_TRUE(until([&] { return upload.hits() == 1; }));
  const std::string body = svc.requests("POST", "/svc/api/profile/avatar")[0].body;
  EXPECT_NE(body.find("name=\"file\"; filename=\"me.PNG\""), std::string::npos);
  EXPECT_NE(body.find("Content-Type: image/png"), std::string::npos);
  // The multipart headers come on top of the 5 MiB file, hence strictly greater.
  EXPECT_GT(body.size(), 5u * 1024 * 1024);
  // Save waits for the upload's answer.
  ASSERT_TRUE(until([&] { return t.dumpSemantics().find("button \"Save\" [tap") != std::string::npos; }));
  t.tap(ui::find::byKey("profile-save"));
  ASSERT_TRUE(until([&] { return update->hits() == 1; }));
  EXPECT_EQ(sent(), (Json{{"image", "https://cdn.example/a.png"}}));
}

TEST_F(SettingsSheetsTest, AnEmailChangeWalksItsThreeStepsAndTheTabShowsTheNewAddress) {
  // The step's button, by its face: in the dialog's action row it hugs its label.
  auto submit = [&](const char* label = "Continue") {
    t.tap(ui::find::descendant(ui::find::byKey("email-change-submit"), ui::find::text(label)));
  };
  // Held, so the test can look at the dialog before the first code is known to be sent: the
  // sentence is there already, but the Continue button is not.
  auto& start = svc.on("POST", "/svc/api/account/email-change/start").hold().json(Json::object());
  svc.on("POST", "/svc/api/account/email-change/verify-current")
      .status(400).json({{"message", "bad"}}).then().json(Json::object());
  svc.on("POST", "/svc/api/account/email-change/request-new").json(Json::object());
  svc.on("POST", "/svc/api/account/email-change/confirm").json(Json::object());
  mount();
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("settings-change-email")); }));
  t.tap(ui::find::byKey("settings-change-email"));
  t.pump(400);
  EXPECT_TRUE(shows("We sent a code to me•••@example.com."));
  EXPECT_EQ(t.count(ui::find::text("Continue")), 0u);
  ASSERT_TRUE(until([&] { return start.held() == 1; }));
  EXPECT_EQ(asked("POST", "/svc/api/account/email-change/verify-current"), 0u);
  start.release();
  ASSERT_TRUE(until([&] { return t.count(ui::find::text("Continue")) == 1; }));

  t.enterText(ui::find::byKey("email-change-current"), " 111111 ");
  submit();
  ASSERT_TRUE(until([&] { return shows("Wrong code"); }));
  // A refused code leaves the dialog on its first step.
  EXPECT_TRUE(shows("Confirm it is you"));
  t.enterText(ui::find::byKey("email-change-current"), "222222");
  // The Return key submits the step just as the button does.
  t.sendKey("Return");
  ASSERT_TRUE(until([&] { return shows("Your new address"); }));
  EXPECT_EQ(Json::parse(svc.requests("POST", "/svc/api/account/email-change/verify-current")[1].body)["otp"], "222222");
  t.enterText(ui::find::byKey("email-change-address"), " kofi@new.example ");
  submit();
  ASSERT_TRUE(until([&] { return shows("We sent a code to ko•••@new.example."); }));
  t.enterText(ui::find::byKey("email-change-new"), "333333");
  submit("Change email");
  ASSERT_TRUE(until([&] { return shows("Email updated"); }));
  // The confirm answer is an empty object, so this address is the typed one without its outer
  // spaces.
  EXPECT_EQ(tab().email(), "kofi@new.example");
}

// With no code on its way there is nothing to enter, so the dialog shows the failure and no submit
// button.
TEST_F(SettingsSheetsTest, AFirstCodeThatCannotBeSentLeavesOnlyTheWayOut) {
  svc.on("POST", "/svc/api/account/email-change/start").status(400).json({{"message", "no"}});
  mount();
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("settings-change-email")); }));
  t.tap(ui::find::byKey("settings-change-email"));
  ASSERT_TRUE(until([&] { return shows("Couldn't send the code. Close and try again."); }));
  EXPECT_FALSE(t.exists(ui::find::byKey("email-change-submit")));
}

}  // namespace
}  // namespace bl
