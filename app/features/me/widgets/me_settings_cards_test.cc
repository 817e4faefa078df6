// The privacy, playback, appearance and download cards of the settings tab,
// against the fake service on the fake clock.
#include <filesystem>

#include "core/telemetry/error_box.h"
#include "core/theme/appearance_prefs.h"
#include "core/widgets/liquid_menu.h"
#include "features/download/download_location.h"
#include "features/me/widgets/appearance_card.h"
#include "features/me/widgets/me_settings_cards.h"
#include "features/me/widgets/me_settings_fixture.h"
#include "features/player/data/audio_language.h"
#include "features/player/data/player_prefs.h"
#include "features/player/data/subtitle_language_prefs.h"
#include "platform/picker/picker.h"

namespace bl {
namespace {

class SettingsCardsTest : public MeSettingsTest {
 protected:
  void SetUp() override {
    MeSettingsTest::SetUp();
    AppearancePrefs::resetForTest();
    PlayerRenderPrefs::_resetForTest();
    DownloadLocation::resetForTest();
  }
  void TearDown() override {
    MeSettingsTest::TearDown();
    platform::FilePicker::install(nullptr);
    AppearancePrefs::resetForTest();
    PlayerRenderPrefs::_resetForTest();
    DownloadLocation::resetForTest();
  }
  void open(const char* category) {
    mount();
    t.tap(ui::find::byKey(std::string("settings-category-") + category));
    t.pump(400);
  }
  void choose(const std::string& pill, const std::string& value) {
    t.tap(ui::find::byKey(pill));
    ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("menu-row-" + value)); })) << pill;
    t.tap(ui::find::byKey("menu-row-" + value));
    t.pump(400);
  }
  const AuthUser& viewer() { return *AuthService::instance().user(); }
};

// A refused save puts back its own row only: a row saved meanwhile keeps its value.
TEST_F(SettingsCardsTest, AFailedPrivacySaveRollsBackOnlyItsOwnRow) {
  auto& update = svc.on("POST", "/svc/api/auth/update-user").status(400).json({{"message", "no"}}).hold().then().json(
      Json::object());
  open("Privacy");
  ASSERT_TRUE(shows("What can others see"));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();

  choose("privacy-privacyWatched", "everyone");
  EXPECT_EQ(asked("POST", "/svc/api/auth/update-user"), 0u);

  choose("privacy-privacyWatched", "friends");
  ASSERT_TRUE(until([&] { return update.held() == 1; }));
  EXPECT_EQ(viewer().privacyWatched, "friends");
  choose("privacy-privacyLikes", "only_me");
  ASSERT_TRUE(until([&] { return asked("POST", "/svc/api/auth/update-user") == 2; }));
  EXPECT_EQ(Json::parse(svc.requests("POST", "/svc/api/auth/update-user")[1].body), (Json{{"privacyLikes", "only_me"}}));

  update.release();
  ASSERT_TRUE(until([&] { return shows("Could not save that"); }));
  EXPECT_EQ(viewer().privacyWatched, "everyone");
  EXPECT_EQ(viewer().privacyLikes, "only_me");
  EXPECT_EQ(Json::parse(svc.requests("POST", "/svc/api/auth/update-user")[0].body), (Json{{"privacyWatched", "friends"}}));
}

TEST_F(SettingsCardsTest, AFailedPrivacySaveLeavesAnotherViewerAndAnUnknownValueShowsAsItStands) {
  auto& update = svc.on("POST", "/svc/api/auth/update-user").status(400).json({{"message", "no"}}).hold();
  open("Privacy");
  choose("privacy-privacyReviews", "only_me");
  ASSERT_TRUE(until([&] { return update.held() == 1; }));
  AuthUser other{.id = "v2", .name = "Other", .privacyWatched = "circle"};
  AuthService::instance().setUser(std::make_shared<const AuthUser>(other));
  t.pump();
  EXPECT_TRUE(shows("circle"));
  update.release();
  ASSERT_TRUE(until([&] { return update.held() == 0; }));
  t.pump(400);
  EXPECT_EQ(viewer().id, "v2");
  EXPECT_EQ(viewer().privacyReviews, "everyone");
}

TEST_F(SettingsCardsTest, PlaybackChoicesShowAtOnceAndAreStored) {
  base::runUntil(SubtitleLanguagePrefs::save({"eng", "fre", "spa"}, false));
  base::runUntil(AudioLanguagePrefs::save(std::string("swe"), false));
  open("Playback");
  ASSERT_TRUE(until([&] { return shows("French") && shows("swe"); }));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();

  // The preferred language chosen again as second choice stays first; the third moves up.
  choose("subtitle-place-1", "eng");
  EXPECT_FALSE(shows("French"));
  EXPECT_EQ(base::runUntil(SubtitleLanguagePrefs::load()), (std::vector<std::string>{"eng", "spa"}));
  choose("subtitle-codepage", "cp1256");
  EXPECT_TRUE(shows("Arabic (Windows-1256)"));
  EXPECT_EQ(base::runUntil(SubtitleCodepagePrefs::load()), "cp1256");

  choose("audio-language", "");
  EXPECT_TRUE(shows("None"));
  EXPECT_EQ(base::runUntil(AudioLanguagePrefs::load()), std::nullopt);

  t.tap(ui::find::byKey("software-render-switch"));
  t.pump(400);
  EXPECT_TRUE(PlayerRenderPrefs::instance().softwareRender);
}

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
  t.tap(ui::find::byKey("look-dark"));
  t.tap(ui::find::byKey("accent-auto"));
  t.pump(400);
  EXPECT_EQ(sent.hits(), 0);

  t.tap(ui::find::byKey("look-light"));
  ASSERT_TRUE(until([&] { return sent.hits() == 1; }));
  EXPECT_EQ(AppearancePrefs::instance().look(), "light");
  EXPECT_EQ(Json::parse(svc.requests("PUT", "/svc/api/me/appearance")[0].body)["theme"], "light");
  t.tap(ui::find::byKey("look-light"));
  t.tap(ui::find::byKey("accent-teal"));
  ASSERT_TRUE(until([&] { return sent.hits() == 2; }));
  t.pump(400);
  EXPECT_EQ(sent.hits(), 2);
  EXPECT_EQ(AppearancePrefs::instance().accent(), "teal");
}

TEST(AppearanceRules, SwatchButtonAndGridFollowTheLookAndWidth) {
  using palette_detail::rgb;
  EXPECT_EQ(defaultAccentSwatch("midnight", Brightness::dark), AppLook::midnight.colors.brand);
  EXPECT_EQ(defaultAccentSwatch("system", Brightness::dark), rgb(0xE8A13A));
  EXPECT_EQ(defaultAccentSwatch("system", Brightness::light), rgb(0x9C5A0C));
  EXPECT_EQ(previewButtonColour(AppLook::light, "teal"), AppAccent::teal.darkColour);
  EXPECT_EQ(previewButtonColour(AppLook::sepia, "auto"), rgb(0xE8A13A));
  EXPECT_EQ(previewButtonColour(AppLook::midnight, "auto"), AppLook::midnight.colors.brand);
  EXPECT_EQ(lookGridColumns(519), 2);
  EXPECT_EQ(lookGridColumns(520), 3);
}

TEST(DownloadTailPath, ShortPathsWholeLongerOnesByTheirLastTwo) {
  EXPECT_EQ(downloadTailPath("/media/films", "media/films"), "/media/films");
  EXPECT_EQ(downloadTailPath("C:\\Films", "Films"), "C:/Films");
  EXPECT_EQ(downloadTailPath("/home/u/Downloads/Brisalune", "Downloads/Brisalune"), "…/Downloads/Brisalune");
}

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
  const Case cases[] = {{std::filesystem::path("/"), false, "Could not use that folder"},
                        {std::nullopt, true, "Could not open the folder picker"},
                        {std::nullopt, false, nullptr},
                        {mine, false, nullptr}};
  for (const Case& c : cases) {
    picker.answer = c.answer;
    picker.fails = c.fails;
    const int before = picker.asked;
    choose("download-location-pill", "__pick__");
    ASSERT_TRUE(until([&] { return picker.asked == before + 1; }));
    t.pump(400);
    if (c.says) {
      ASSERT_TRUE(until([&] { return shows(c.says); })) << c.says;
    }
    t.pump(6000);
  }
  EXPECT_EQ(DownloadLocation::instance().chosenRoot(), mine.string());
  ASSERT_TRUE(until([&] { return shows("…/films/mine"); }));
  bool recorded = false;
  for (const auto& r : ErrorBox::recorded()) recorded = recorded || r.context == "download_folder_pick";
  EXPECT_TRUE(recorded);

  choose("download-location-pill", "__default__");
  EXPECT_EQ(DownloadLocation::instance().chosenRoot(), std::nullopt);
}

}  // namespace
}  // namespace bl
