// The privacy, playback, appearance and download cards of the settings tab,
// against the fake service on the fake clock.
#include <filesystem>
#include <fstream>

#include "core/telemetry/error_box.h"
#include "core/theme/app_typography.h"
#include "core/theme/appearance_prefs.h"
#include "core/widgets/liquid_menu.h"
#include "features/download/download_location.h"
#include "core/file_pick.h"
#include "features/me/widgets/appearance_card.h"
#include "features/me/widgets/import_section.h"
#include "features/me/widgets/me_settings_cards.h"
#include "features/me/widgets/me_settings_fixture.h"
#include "features/player/data/audio_language.h"
#include "features/player/data/player_prefs.h"
#include "features/player/data/subtitle_language_prefs.h"
#include "core/api/api_client.h"
#include "core/api/premium_status.h"
#include "features/me/widgets/me_settings.h"
#include "platform/launcher/launcher.h"
#include "platform/picker/picker.h"
#include "ui/text.h"

#include <pango/pango.h>

namespace bl {
namespace {

// Drives the real settings tab by key and by shown text, and checks three things: what is on
// screen, what the fake service was sent, and what the preferences stored. The preferences are
// process-wide singletons, so they are reset both before and after a test. open() must come first,
// since it mounts the tab and switches to a pane, and choose() then works a pill's menu on it. The
// Telegram and import fixtures build on this one, while rules without any widget are tested as
// plain functions in between.
class SettingsCardsTest : public MeSettingsTest {
 protected:
  void SetUp() override {
    MeSettingsTest::SetUp();
    AppearancePrefs::resetForTest();
    PlayerRenderPrefs::_resetForTest();
    DownloadLocation::resetForTest();
  }
  // The base goes first, then the shared state. The picker is held as a plain pointer to an object
  // of the test, so it is cleared for the tests that follow.
  void TearDown() override {
    MeSettingsTest::TearDown();
    platform::FilePicker::install(nullptr);
    AppearancePrefs::resetForTest();
    PlayerRenderPrefs::_resetForTest();
    DownloadLocation::resetForTest();
  }
  // The pump after the tap gives the pane time to build, as its cards come in over several frames.
  // Data the cards load may still be on its way, so tests wait for that with until().
  void open(const char* category) {
    mount();
    t.tap(ui::find::byKey(std::string("settings-category-") + category));
    t.pump(400);
  }
  // Rows are keyed by value, not label, so an empty value taps the row "menu-row-". A failed
  // assertion here leaves just this helper; the test itself runs on.
  void choose(const std::string& pill, const std::string& value) {
    t.tap(ui::find::byKey(pill));
    ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("menu-row-" + value)); })) << pill;
    t.tap(ui::find::byKey("menu-row-" + value));
    t.pump(400);
  }
  // Asks the service anew at each call, so it sees a user replaced during the test. Somebody must
  // be signed in, as the pointer is dereferenced untested.
  const AuthUser& viewer() { return *AuthService::instance().user(); }
};

// A refused save puts back its own row only: a row saved meanwhile keeps its value.
TEST_F(SettingsCardsTest, AFailedPrivacySaveRollsBackOnlyItsOwnRow) {
  // The first save is refused, but its answer is held back until release(); later ones succeed at
  // once. That lets a second save finish while the first is still open.
  auto& update = svc.on("POST", "/svc/api/auth/update-user").status(400).json({{"message", "no"}}).hold().then().json(
      Json::object());
  open("Privacy");
  ASSERT_TRUE(shows("What can others see"));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();

  // The row already has this value, so choosing it again must send nothing.
  choose("privacy-privacyWatched", "everyone");
  EXPECT_EQ(asked("POST", "/svc/api/auth/update-user"), 0u);

  choose("privacy-privacyWatched", "friends");
  ASSERT_TRUE(until([&] { return update.held() == 1; }));
  // The new value is in place while the request is still held, so the change does not wait for the
  // service.
  EXPECT_EQ(viewer().privacyWatched, "friends");
  choose("privacy-privacyLikes", "only_me");
  ASSERT_TRUE(until([&] { return asked("POST", "/svc/api/auth/update-user") == 2; }));
  // The body names the changed field alone. Sending the whole set would carry the unconfirmed
  // "friends" along with it.
  EXPECT_EQ(Json::parse(svc.requests("POST", "/svc/api/auth/update-user")[1].body), (Json{{"privacyLikes", "only_me"}}));

  update.release();
  ASSERT_TRUE(until([&] { return shows("Could not save that"); }));
  // The refused row returns to "everyone", the value before the choice, while "only_me", saved in
  // the meantime, stays.
  EXPECT_EQ(viewer().privacyWatched, "everyone");
  EXPECT_EQ(viewer().privacyLikes, "only_me");
  EXPECT_EQ(Json::parse(svc.requests("POST", "/svc/api/auth/update-user")[0].body), (Json{{"privacyWatched", "friends"}}));
}

TEST_F(SettingsCardsTest, AFailedPrivacySaveLeavesAnotherViewerAndAnUnknownValueShowsAsItStands) {
  auto& update = svc.on("POST", "/svc/api/auth/update-user").status(400).json({{"message", "no"}}).hold();
  open("Privacy");
  choose("privacy-privacyReviews", "only_me");
  ASSERT_TRUE(until([&] { return update.held() == 1; }));
  // Another account takes over while the first one's save is open, so the refusal arrives for a
  // viewer who is no longer there.
  AuthUser other{.id = "v2", .name = "Other", .privacyWatched = "circle"};
  AuthService::instance().setUser(std::make_shared<const AuthUser>(other));
  t.pump();
  // "circle" is none of the known choices and has no label, so the value itself is shown.
  EXPECT_TRUE(shows("circle"));
  update.release();
  // An empty hold means the answer has gone out, not that it has been handled. The pump after it
  // gives a wrong rollback the time to happen before the checks.
  ASSERT_TRUE(until([&] { return update.held() == 0; }));
  t.pump(400);
  EXPECT_EQ(viewer().id, "v2");
  EXPECT_EQ(viewer().privacyReviews, "everyone");
}

TEST_F(SettingsCardsTest, PlaybackChoicesShowAtOnceAndAreStored) {
  // Stored before the tab is mounted, so the cards find these values when they load.
  base::runUntil(SubtitleLanguagePrefs::save({"eng", "fre", "spa"}, false));
  base::runUntil(AudioLanguagePrefs::save(std::string("swe"), false));
  open("Playback");
  // "French" proves that subtitle codes are shown by name, "swe" that an audio code can be shown
  // as it stands.
  ASSERT_TRUE(until([&] { return shows("French") && shows("swe"); }));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();

  // The preferred language chosen again as second choice stays first; the third moves up.
  choose("subtitle-place-1", "eng");
  // Places count from 0, so place 1 is the second. Putting "eng" there turns eng, fre, spa into
  // eng, eng, spa, and dropping the repeat leaves eng, spa.
  EXPECT_FALSE(shows("French"));
  EXPECT_EQ(base::runUntil(SubtitleLanguagePrefs::load()), (std::vector<std::string>{"eng", "spa"}));
  choose("subtitle-codepage", "cp1256");
  EXPECT_TRUE(shows("Arabic (Windows-1256)"));
  EXPECT_EQ(base::runUntil(SubtitleCodepagePrefs::load()), "cp1256");

  // The row for None has an empty value, yet what is stored must load as no language at all, not
  // as an empty string.
  choose("audio-language", "");
  EXPECT_TRUE(shows("None"));
  EXPECT_EQ(base::runUntil(AudioLanguagePrefs::load()), std::nullopt);

  t.tap(ui::find::byKey("software-render-switch"));
  t.pump(400);
  EXPECT_TRUE(PlayerRenderPrefs::instance().softwareRender);
}

// The 30 entries are None and 29 languages. Farsi has the code "per" but stands sixth among the
// languages, which shows that the order follows the names and not the codes.
TEST(SettingsAudioOptions, NoneComesFirstThenTheLanguagesByName) {
  const auto& o = audioLanguageOptions();
  ASSERT_EQ(o.size(), 30u);
  EXPECT_EQ(o[0], (MenuItem{"", "None"}));
  EXPECT_EQ(o[1], (MenuItem{"amh", "Amharic"}));
  EXPECT_EQ(o[6], (MenuItem{"per", "Farsi"}));
  EXPECT_EQ(o.back(), (MenuItem{"tur", "Turkish"}));
}

TEST_F(SettingsCardsTest, ALookOrAccentIsSentOnceAndTheCurrentOneNotAgain) {
  auto& sent = svc.on("PUT", "/svc/api/me/appearance").json(Json::object());
  open("Appearance");
  ASSERT_TRUE(shows("Match my device"));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  // Dark and auto are what the reset leaves in force, so tapping them is no change and must not
  // reach the service.
  t.tap(ui::find::byKey("look-dark"));
  t.tap(ui::find::byKey("accent-auto"));
  t.pump(400);
  EXPECT_EQ(sent.hits(), 0);

  t.tap(ui::find::byKey("look-light"));
  ASSERT_TRUE(until([&] { return sent.hits() == 1; }));
  EXPECT_EQ(AppearancePrefs::instance().look(), "light");
  EXPECT_EQ(Json::parse(svc.requests("PUT", "/svc/api/me/appearance")[0].body)["theme"], "light");
  // Light is current by now, so of these two taps the accent alone is sent, making two requests in
  // all. The pump before the last count leaves time for a surplus one to show up.
  t.tap(ui::find::byKey("look-light"));
  t.tap(ui::find::byKey("accent-teal"));
  ASSERT_TRUE(until([&] { return sent.hits() == 2; }));
  t.pump(400);
  EXPECT_EQ(sent.hits(), 2);
  EXPECT_EQ(AppearancePrefs::instance().accent(), "teal");
}

// Each pick moves the selection: the tile picked reads as selected, the one dropped no longer.
TEST_F(SettingsCardsTest, APickedLookAloneReadsAsSelected) {
  svc.on("PUT", "/svc/api/me/appearance").json(Json::object());
  open("Appearance");
  ASSERT_TRUE(shows("Match my device"));
  // The system tile is added by hand because the other tiles come from AppLook::values(). A look
  // added there is covered here without a change.
  std::vector<std::pair<std::string, std::string>> tiles = {{std::string(kSystemLook), "Match my device look"}};
  for (const AppLook* look : AppLook::values()) tiles.push_back({std::string(look->id), std::string(look->label) + " look"});
  // Light comes up twice with dark in between, so a tile that was dropped must be able to become
  // selected again.
  for (const char* picked : {"light", "dark", "light", "system", "midnight"}) {
    SCOPED_TRACE(picked);
    t.tap(ui::find::byKey(std::string("look-") + picked));
    t.pump(400);
    // Looks at all the tiles after each pick, not just the two that changed. Comparing with an
    // optional also demands that an unselected tile says false instead of leaving the flag out.
    for (const auto& [id, name] : tiles)
      EXPECT_EQ(t.semanticsOne({.name = name}).data.flags.selected, std::optional<bool>(id == picked)) << name;
  }
}

TEST(AppearanceRules, SwatchButtonAndGridFollowTheLookAndWidth) {
  using palette_detail::rgb;
  // Midnight brings its own brand colour as the default accent, while "system" has none and is
  // decided by the brightness.
  EXPECT_EQ(defaultAccentSwatch("midnight", Brightness::dark), AppLook::midnight.colors.brand);
  EXPECT_EQ(defaultAccentSwatch("system", Brightness::dark), rgb(0xE8A13A));
  EXPECT_EQ(defaultAccentSwatch("system", Brightness::light), rgb(0x9C5A0C));
  // A chosen accent uses its dark colour even on a light look. With "auto" the look decides: sepia
  // gets the general amber, midnight its own brand.
  EXPECT_EQ(previewButtonColour(AppLook::light, "teal"), AppAccent::teal.darkColour);
  EXPECT_EQ(previewButtonColour(AppLook::sepia, "auto"), rgb(0xE8A13A));
  EXPECT_EQ(previewButtonColour(AppLook::midnight, "auto"), AppLook::midnight.colors.brand);
  // Both sides of the breakpoint: 519 still has two columns, 520 is the first width with three.
  EXPECT_EQ(lookGridColumns(519), 2);
  EXPECT_EQ(lookGridColumns(520), 3);
}

// Two segments or fewer are shown whole, with backslashes turned into slashes. The last path has
// four, so the label passed in stands behind "…/" in its place.
TEST(DownloadTailPath, ShortPathsWholeLongerOnesByTheirLastTwo) {
  EXPECT_EQ(downloadTailPath("/media/films", "media/films"), "/media/films");
  EXPECT_EQ(downloadTailPath("C:\\Films", "Films"), "C:/Films");
  EXPECT_EQ(downloadTailPath("/home/u/Downloads/Brisalune", "Downloads/Brisalune"), "…/Downloads/Brisalune");
}

// Answers as the test sets it up, with fails taking precedence over answer. The count goes up
// before the throw, so a failed request is counted like the others.
class ScriptedPicker : public platform::FilePicker {
 public:
  base::Task<std::optional<platform::PickedFile>> pickFile(platform::PickFileOptions) override { co_return std::nullopt; }
  base::Task<std::optional<std::filesystem::path>> pickFolder(std::string) override {
    ++asked;
    if (fails) throw platform::PickerError("failed", "no portal");
    co_return answer;
  }
  std::optional<std::filesystem::path> answer;
  bool fails = false;
  int asked = 0;
};

TEST_F(SettingsCardsTest, TheFolderPickersOutcomesEachTellTheirOwn) {
  ScriptedPicker picker;
  platform::FilePicker::install(&picker);
  // Created on disk beforehand, so that it can pass as a usable download folder. It lies deep
  // enough for the card to shorten its path.
  const std::filesystem::path mine = folders->root / "media" / "films" / "mine";
  std::filesystem::create_directories(mine);
  open("Downloads");
  ASSERT_TRUE(until([&] { return shows("Download location"); }));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();

  struct Case {
    std::optional<std::filesystem::path> answer;
    bool fails;
    const char* says;
  };
  // In order: a folder that is refused, a picker that fails, a cancel that says nothing, and a
  // folder that is taken. The taken one comes last because the checks after the loop read what it
  // leaves behind.
  const Case cases[] = {{std::filesystem::path("/"), false, "Could not use that folder"},
                        {std::nullopt, true, "Could not open the folder picker"},
                        {std::nullopt, false, nullptr},
                        {mine, false, nullptr}};
  for (const Case& c : cases) {
    picker.answer = c.answer;
    picker.fails = c.fails;
    // The counter runs on through the cases, so each one waits for a single step from here.
    const int before = picker.asked;
    choose("download-location-pill", "__pick__");
    ASSERT_TRUE(until([&] { return picker.asked == before + 1; }));
    t.pump(400);
    if (c.says) {
      ASSERT_TRUE(until([&] { return shows(c.says); })) << c.says;
    }
    // Lets a message run out, so that the next case does not find the one before it still on
    // screen.
    t.pump(6000);
  }
  // Holds the accepted folder and neither the refused "/" nor a trace of the failed and cancelled
  // picks.
  EXPECT_EQ(DownloadLocation::instance().chosenRoot(), mine.string());
  ASSERT_TRUE(until([&] { return shows("…/films/mine"); }));
  // The picker's failure must be recorded as well as shown to the viewer. Other records may be
  // present, so one with this context is enough.
  bool recorded = false;
  for (const auto& r : ErrorBox::recorded()) recorded = recorded || r.context == "download_folder_pick";
  EXPECT_TRUE(recorded);

  // Going back to the default clears the choice instead of storing the default path as if it were
  // chosen.
  choose("download-location-pill", "__default__");
  EXPECT_EQ(DownloadLocation::instance().chosenRoot(), std::nullopt);
}

// Notes the addresses and opens nothing. It supports any mode and reports success, so an address
// missing from the list was held back before the launcher was reached.
class CountingLauncher : public platform::Launcher {
 public:
  bool supportsMode(platform::LaunchMode) const override { return true; }
  base::Task<bool> openUrl(std::string url, platform::LaunchMode) override {
    opened.push_back(url);
    co_return true;
  }
  base::Task<bool> openPath(std::filesystem::path) override { co_return true; }
  std::vector<std::string> opened;
};

// Adds the state these tests share beyond the preferences: the connect sheet's status and the
// premium link. The launcher is a member and is uninstalled in TearDown, before it is destroyed.
class TelegramCardTest : public SettingsCardsTest {
 protected:
  void SetUp() override {
    SettingsCardsTest::SetUp();
    resetTelegramConnectForTest();
    PremiumStatus::resetForTest();
    platform::Launcher::install(&launcher);
  }
  void TearDown() override {
    SettingsCardsTest::TearDown();
    platform::Launcher::install(nullptr);
    resetTelegramConnectForTest();
    PremiumStatus::resetForTest();
  }
  // A further call in the same test changes what the service answers from then on. The route is
  // returned so that a test can hold it or count its hits.
  fake::Route& status(Json s) { return svc.on("GET", "/svc/api/me/telegram").json(std::move(s)); }
  CountingLauncher launcher;
};

TEST_F(TelegramCardTest, AnUnofferedLinkShowsNoCardAndTheSheetOnlyItsHeader) {
  // The answer contradicts itself on purpose: "available" false must win over "linked" true, for
  // the card, the sheet and the premium state alike.
  status({{"available", false}, {"linked", true}});
  mount();
  ASSERT_TRUE(until([&] { return asked("GET", "/svc/api/me/telegram") == 1; }));
  // The request being counted does not mean its answer was used, so time passes before the card's
  // absence is checked.
  t.pump(400);
  EXPECT_FALSE(shows("Telegram"));
  base::spawn(openTelegramConnect(tab().context()));
  t.pump(400);
  // shows() compares whole texts, so the header does not count as "Telegram". That makes the next
  // check prove that nothing else of the card is in the sheet.
  EXPECT_TRUE(shows("Connect Telegram"));
  EXPECT_FALSE(shows("Telegram"));
  EXPECT_FALSE(PremiumStatus::instance().linked());
}

TEST_F(TelegramCardTest, TheCardWalksFromNotLinkedThroughPendingToLinkedAndBack) {
  status({{"available", true}});
  svc.on("POST", "/svc/api/me/telegram/bind").json(Json::object());
  mount();
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("telegram-continue")); }));
  EXPECT_TRUE(shows("Link your Telegram to track your bot downloads here."));
  // Spaces alone count as no handle, so Continue sends nothing.
  t.enterText(ui::find::byKey("telegram-handle"), "   ");
  t.tap(ui::find::byKey("telegram-continue"));
  t.pump(400);
  EXPECT_EQ(asked("POST", "/svc/api/me/telegram/bind"), 0u);

  // A link of another scheme is never launched.
  status({{"available", true}, {"pending", true}, {"claimedUsername", "kofi"}, {"deepLink", "http://t.me/bot?start=x"}});
  // The handle is trimmed but otherwise sent as typed: " @kofi " arrives as "@kofi", with its
  // sign.
  t.enterText(ui::find::byKey("telegram-handle"), " @kofi ");
  t.tap(ui::find::byKey("telegram-continue"));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("telegram-open")); }));
  EXPECT_EQ(Json::parse(svc.requests("POST", "/svc/api/me/telegram/bind")[0].body)["handle"], "@kofi");
  EXPECT_TRUE(shows("Claimed as kofi. Open Telegram and start the bot, then check again."));
  // The link begins with http, so the viewer gets the error message and the launcher is not asked
  // at all.
  t.tap(ui::find::byKey("telegram-open"));
  ASSERT_TRUE(until([&] { return shows("Could not open Telegram"); }));
  EXPECT_TRUE(launcher.opened.empty());

  // A claim answering a bare status is taken as it stands.
  svc.on("POST", "/svc/api/me/telegram/claim").json({{"available", true}, {"linked", true}, {"telegramUsername", "kofi"}});
  t.tap(ui::find::byKey("telegram-recheck"));
  ASSERT_TRUE(until([&] { return shows("@kofi"); }));
  EXPECT_TRUE(PremiumStatus::instance().linked());

  // Set before the tap, because the card reads the status again after the unlink. The link now has
  // the tg scheme, and the same button must launch it.
  status({{"available", true}, {"pending", true}, {"deepLink", "tg://resolve?domain=bot"}});
  svc.on("DELETE", "/svc/api/me/telegram").json(Json::object());
  t.tap(ui::find::byKey("telegram-unlink"));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("telegram-open")); }));
  t.tap(ui::find::byKey("telegram-open"));
  ASSERT_TRUE(until([&] { return launcher.opened.size() == 1; }));
  EXPECT_EQ(launcher.opened[0], "tg://resolve?domain=bot");
}

TEST_F(TelegramCardTest, CallersShareOnePrimingAndOneConnectSheet) {
  // The held first answer keeps the status read open, so the second caller arrives while it is
  // under way. The answer after it serves the reads made further down.
  auto& read = status({{"available", true}, {"linked", true}}).hold().then().json(
      {{"available", true}, {"linked", true}});
  auto first = primeTelegramConnect();
  auto second = primeTelegramConnect();
  ASSERT_TRUE(until([&] { return read.held() == 1; }));
  // A status not yet learnt counts as not available.
  EXPECT_FALSE(telegramConnectAvailable());
  read.release();
  // Both callers must finish on the one answer; the single hit below shows that the second did not
  // ask for itself.
  base::runUntil(std::move(first));
  base::runUntil(std::move(second));
  EXPECT_EQ(read.hits(), 1);
  EXPECT_TRUE(telegramConnectAvailable());
  EXPECT_TRUE(PremiumStatus::instance().linked());
  // Once learnt, the status is remembered, and another priming ends without a request.
  base::runUntil(primeTelegramConnect());
  EXPECT_EQ(read.hits(), 1);
  // Empties the client's cache, so the reads below do not get their answer from it.
  api().clearCache();

  // The Telegram card belongs to the pane shown first. With another pane open, the one unlink
  // button counted below is the sheet's.
  open("Appearance");
  base::spawn(openTelegramConnect(tab().context()));
  // The second call comes while the first sheet is open and must not stack another, hence a single
  // header.
  base::spawn(openTelegramConnect(tab().context()));
  t.pump(400);
  EXPECT_EQ(t.count(ui::find::text("Connect Telegram")), 1u);
  ASSERT_TRUE(until([&] { return t.count(ui::find::byKey("telegram-unlink")) == 1; }));
  t.tap(ui::find::byKey("telegram-sheet-close"));
  t.pump(400);
  EXPECT_FALSE(shows("Connect Telegram"));
}

TEST(ImportRules, StepTextJobTextsAndFileKinds) {
  using K = StepPiece::Kind;
  // Text between the marked parts becomes pieces of its own, down to the closing full stop, and
  // the brackets and asterisks are gone from what is shown.
  EXPECT_EQ(parseStepText("Open [ratings](https://x.example/r) and click **Export**."),
            (std::vector<StepPiece>{{.text = "Open "},
                                    {.kind = K::link, .text = "ratings", .url = "https://x.example/r"},
                                    {.text = " and click "},
                                    {.kind = K::bold, .text = "Export"},
                                    {.text = "."}}));
  // Not links: no label, another scheme, white space in the address.
  for (const char* plain : {"[](https://a.b)", "[a](ftp://a.b)", "[a](https://a b)"})
    EXPECT_EQ(parseStepText(plain), (std::vector<StepPiece>{{.text = plain}})) << plain;

  struct Case {
    ImportJob job;
    const char* title;
    const char* detail;
    double fill;
  };
  // The bar's fill is processed over total, kept between 0.04 and 1: 5 of 10 gives 0.5, 12 of 10
  // gives 1, and a total of 0 gives 0.04 instead of a division by zero. The texts still show the
  // raw "12 of 10". Unmatched items are named only when there are some, and a failure without its
  // own error gets the standard sentence.
  const Case cases[] = {
      {{.state = "processing", .totalItems = 0}, "Finishing up…", "0 of 0", 0.04},
      {{.state = "queued", .totalItems = 10, .processedItems = 12, .addedNow = 3}, "Importing…", "12 of 10 · 3 added so far", 1},
      {{.state = "processing", .totalItems = 10, .processedItems = 5, .pendingMatch = 2}, "Importing…", "5 of 10", 0.5},
      {{.state = "completed", .importedItems = 7}, "Import finished", "7 added", 0.04},
      {{.state = "completed", .importedItems = 7, .unmatchedCount = 2}, "Import finished", "7 added · 2 unmatched", 0.04},
      {{.state = "failed"}, "Import failed", "Something went wrong. Try the export again.", 0.04},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(importJobTitle(c.job), c.title) << c.detail;
    EXPECT_EQ(importJobDetail(c.job), c.detail);
    EXPECT_DOUBLE_EQ(importJobProgress(c.job), c.fill) << c.detail;
  }
  // The ending is compared without regard to case. A bare "zip" has no dot and so no ending, and
  // of "ratings.csv.txt" just the last part counts.
  EXPECT_TRUE(importFileFits("EXPORT.ZIP", {"zip"}));
  EXPECT_FALSE(importFileFits("zip", {"zip"}));
  EXPECT_FALSE(importFileFits("ratings.csv.txt", {"csv"}));
}

// Counts single and multiple picks apart, so a test can tell which of the two dialogs a source
// opened. A single pick gets the first file, or none from an empty list.
class SeveralFiles : public platform::FilePicker {
 public:
  base::Task<std::optional<platform::PickedFile>> pickFile(platform::PickFileOptions) override {
    ++single;
    if (files.empty()) co_return std::nullopt;
    co_return files.front();
  }
  base::Task<std::vector<platform::PickedFile>> pickFiles(platform::PickFileOptions) override {
    ++several;
    co_return files;
  }
  base::Task<std::optional<std::filesystem::path>> pickFolder(std::string) override { co_return std::nullopt; }
  std::vector<platform::PickedFile> files;
  int single = 0, several = 0;
};

// Imports read real files, so they get a folder inside the fixture's own root. The picker is a
// member and stays in place for the whole test.
class ImportSectionTest : public SettingsCardsTest {
 protected:
  void SetUp() override {
    SettingsCardsTest::SetUp();
    FilePick::resetForTest();
    platform::FilePicker::install(&picker);
    dir = folders->root / "exports";
    std::filesystem::create_directories(dir);
  }
  // Writes the file before handing out its path, in binary mode so the bytes are the given text on
  // any platform.
  platform::PickedFile file(const char* name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return {.path = dir / name, .name = name};
  }
  SeveralFiles picker;
  std::filesystem::path dir;
};

TEST_F(ImportSectionTest, AnImdbImportSendsItsPartsInOrderAndPollsUntilTheJobEnds) {
  svc.on("GET", "/svc/api/imports/letterboxd/latest").json({{"job", nullptr}});
  svc.on("POST", "/svc/api/imports/letterboxd/")
      .json({{"job", {{"id", 41}, {"state", "processing"}, {"totalItems", 10}, {"processedItems", 2}}}});
  // The first poll reports progress and the next one the end, so polling must make exactly two
  // requests.
  auto& poll = svc.on("GET", "/svc/api/imports/letterboxd/41")
                   .json({{"job", {{"id", 41}, {"state", "processing"}, {"totalItems", 10}, {"processedItems", 6}}}})
                   .then()
                   .json({{"job", {{"id", 41}, {"state", "completed"}, {"importedItems", 9}}}});
  // One file more than an IMDb import takes. The second has its name in capitals, which must not
  // keep it from being accepted.
  picker.files = {file("ratings.csv", "r1"), file("WATCHLIST.csv", "w1"), file("third.csv", "x")};
  open("Library");
  t.tap(ui::find::text("Import"));
  t.pump(400);
  t.tap(ui::find::byKey("import-source-imdb"));
  t.pump(400);
  EXPECT_FALSE(t.exists(ui::find::byKey("import-option-liked")));
  t.tap(ui::find::byKey("import-attach"));
  ASSERT_TRUE(until([&] { return shows("ratings.csv, WATCHLIST.csv"); }));
  EXPECT_EQ(picker.several, 1);
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();

  t.tap(ui::find::byKey("import-start"));
  // These numbers come from the answer to the upload itself; no poll has been made yet.
  ASSERT_TRUE(until([&] { return shows("2 of 10"); }));
  const std::string body = svc.requests("POST", "/svc/api/imports/letterboxd/")[0].body;
  // Offsets into the multipart body, used to compare the order of its parts.
  const std::size_t options = body.find("name=\"options\""), source = body.find("name=\"source\"");
  const std::size_t first = body.find("name=\"file\"; filename=\"ratings.csv\"");
  const std::size_t second = body.find("name=\"file2\"; filename=\"WATCHLIST.csv\"");
  // Testing the last offset is enough. npos is the largest value, so a missing earlier part would
  // fail one of the comparisons below.
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(options, source);
  EXPECT_LT(source, first);
  EXPECT_LT(first, second);
  EXPECT_EQ(body.find("third.csv"), std::string::npos);
  EXPECT_NE(body.find("Content-Type: text/csv"), std::string::npos);
  // The form showed no "liked" option for this source, yet the body still carries it as true: an
  // option that is not offered goes out at its default.
  EXPECT_NE(body.find(R"({"watched":true,"watchlist":true,"liked":true,"ratings":true,"reviews":false})"),
            std::string::npos);
  // While a job runs there is nothing to attach; the button returns once the job has ended.
  EXPECT_FALSE(t.exists(ui::find::byKey("import-attach")));

  t.pump(2000);
  ASSERT_TRUE(until([&] { return shows("6 of 10"); }));
  t.pump(2000);
  ASSERT_TRUE(until([&] { return shows("9 added"); }));
  EXPECT_TRUE(t.exists(ui::find::byKey("import-attach")));
  // Three more polling intervals without another request show that a finished job stops the
  // polling.
  for (int i = 0; i < 3; ++i) t.pump(2000);
  EXPECT_EQ(poll.hits(), 2);
}

// A step reads as one paragraph: its lines break between words where the text laid out
// whole breaks, not where a link or a bold part begins or ends.
TEST_F(ImportSectionTest, StepsBreakBetweenWordsLikeOneParagraph) {
  svc.on("GET", "/svc/api/imports/letterboxd/latest").json({{"job", nullptr}});
  // These have to match the styles the steps are drawn in, since the expected breaks are measured
  // with them.
  const ui::TextStyle plain = AppTypography::body(13), bold = AppTypography::body(13, {.weight = 600});
  // A line of the layout can include the space it breaks at, which the shown pieces need not have,
  // so both sides are trimmed at the end.
  auto trimmed = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  // Several widths move the breaks to different words, so that some fall next to or inside a link
  // or a bold part. Mounted directly, as open() takes no width.
  for (double width : {900.0, 940.0, 980.0, 1280.0}) {
    mount(width);
    t.tap(ui::find::byKey("settings-category-Library"));
    t.pump(400);
    t.tap(ui::find::text("Import"));
    t.pump(400);
    for (ImportSource source : {ImportSource::letterboxd, ImportSource::imdb, ImportSource::trakt}) {
      t.tap(ui::find::byKey("import-source-" + importSourceName(source)));
      t.pump(400);
      const auto& steps = importConfig(source).steps;
      for (std::size_t i = 0; i < steps.size(); ++i) {
        const ui::Key key("import-step-" + std::to_string(i + 1));
        // The reference: the same pieces as one paragraph, with bold measured as bold and a link
        // as plain text.
        ui::TextSpan whole;
        for (const StepPiece& p : parseStepText(steps[i]))
          whole.children.push_back({.text = p.text, .style = p.kind == StepPiece::Kind::bold ? bold : plain});
        ui::Paragraph paragraph(whole, {.style = plain});
        // Uses the width the step was really given, so both texts had the same room to break in.
        paragraph.layout(t.rect(ui::find::byKey(key)).width);
        const std::string text = whole.plainText();
        std::vector<std::string> expected;
        // Pango gives a line's start and length in bytes, which is what substr() counts in, so
        // characters of several bytes are cut correctly.
        for (GSList* l = pango_layout_get_lines_readonly(paragraph.pangoLayout()); l; l = l->next) {
          const auto* line = static_cast<PangoLayoutLine*>(l->data);
          expected.push_back(trimmed(text.substr(line->start_index, line->length)));
        }
        // The shown pieces, line by line from the left.
        std::map<int, std::map<double, std::string>> lines;
        const auto texts = ui::find::byPredicate("text", [](const ui::Element& e) { return e.viewRef()->shownText(); });
        for (ui::Element* e : t.all(ui::find::descendant(ui::find::byKey(key), texts))) {
          // Finds the rectangle of this very element by its address, as its text may occur more
          // than once.
          const ui::Rect r = t.rect(ui::find::byPredicate("it", [e](const ui::Element& x) { return &x == e; }));
          // Tops are grouped in steps of 4, so pieces of one line that sit slightly apart stay
          // together: 40 and 41 both give 10, while a line at 60 gives 15. The inner map puts the
          // pieces of a line in order from the left.
          lines[static_cast<int>(std::lround(r.top() / 4))][r.left()] += *e->viewRef()->shownText();
        }
        std::vector<std::string> shown;
        for (const auto& [top, line] : lines) {
          std::string all;
          for (const auto& [left, piece] : line) all += piece;
          shown.push_back(trimmed(all));
        }
        // Compares the full lists, so a line too many or too few fails as well as a break at
        // another word.
        EXPECT_EQ(shown, expected) << "window " << width;
      }
    }
  }
}

TEST_F(ImportSectionTest, ARunningJobOpensTheCardByItselfAndAWrongFileKeepsTheAttachment) {
  // This id is a string, while the job above had a number, so both forms must work in the polling
  // address. The job has no counts and reads "0 of 0".
  svc.on("GET", "/svc/api/imports/letterboxd/latest").json({{"job", {{"id", "j"}, {"state", "queued"}}}});
  svc.on("GET", "/svc/api/imports/letterboxd/j").json({{"job", {{"id", "j"}, {"state", "failed"}, {"error", "Bad zip"}}}});
  picker.files = {file("export.ZIP", "z")};
  open("Library");
  // Nobody tapped Import here: finding the running job is what opened the card.
  ASSERT_TRUE(until([&] { return shows("0 of 0"); }));
  EXPECT_FALSE(t.exists(ui::find::byKey("import-attach")));
  t.pump(2000);
  // The service's own error text replaces the standard sentence for a failed import.
  ASSERT_TRUE(until([&] { return shows("Bad zip"); }));

  t.tap(ui::find::byKey("import-source-trakt"));
  t.tap(ui::find::byKey("import-attach"));
  ASSERT_TRUE(until([&] { return shows("export.ZIP"); }));
  // This source takes one file and therefore opens the single picker. The ending in capitals is
  // accepted.
  EXPECT_EQ(picker.single, 1);
  // A refused file must not cost the viewer the good one: the message appears and the earlier
  // attachment stays.
  picker.files = {file("notes.txt", "n")};
  t.tap(ui::find::byKey("import-attach"));
  ASSERT_TRUE(until([&] { return shows("Wrong kind of file"); }));
  EXPECT_TRUE(shows("export.ZIP"));
  // Tapping the source already chosen drops its attachment, so the button asks for a file again.
  t.tap(ui::find::byKey("import-source-trakt"));
  t.pump(400);
  EXPECT_TRUE(shows("Attach Trakt ZIP"));
}

}  // namespace
}  // namespace bl
