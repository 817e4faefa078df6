// The track choice on a real libmpv player and a clip with English and French
// sound and English text: the audio language it seeds and hands the engine,
// the subtitle a new file comes up with, and the delays and filters it keeps.
#include "features/player/screen/track_choice.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "features/player/data/audio_language.h"
#include "features/player/data/subtitle_language_prefs.h"
#include "features/player/screen/screen_test_host.h"
#include "testing/media/media.h"

namespace bl::testing {
namespace {

class TrackChoiceTest : public ScreenTest {
 protected:
  std::string property(const std::string& name) { return base::runUntil(screen->main->getProperty(name)); }
  double number(const std::string& name) { return std::stod(property(name)); }
  // Opens the clip paused and waits for its track list.
  void openClip() {
    base::Task<bool> listed = screen->tracks.nextFileTracks();
    platform::video::OpenOptions at{.play = false};
    // Generous real-time limits: a loaded machine slows libmpv's opening down.
    base::runUntil(screen->main->open(testing_media::barsClip(), at), 30'000);
    ASSERT_TRUE(base::runUntil(std::move(listed), 30'000)) << "the clip's tracks were not listed";
  }
};

TEST_F(TrackChoiceTest, TheAudioLanguageIsTheViewersPickElseTheTitlesMemoryElseThePreference) {
  struct Case {
    const char* name;
    std::optional<std::string> preferred, remembered, pickedFirst;
    std::string language, alang;
  };
  const Case cases[] = {
      {"nothing kept", std::nullopt, std::nullopt, std::nullopt, "eng", "eng"},
      {"the viewer's preference", "fre", std::nullopt, std::nullopt, "fre", "fre,eng"},
      {"the title's memory over the preference", "fre", "ger", std::nullopt, "ger", "ger,fre,eng"},
      {"a pick before the seeding ends over both", "fre", "ger", "spa", "spa", "spa,fre,eng"},
  };
  std::int64_t content = 100;
  for (const Case& c : cases) {
    screen = std::make_unique<TestScreen>();
    screen->content = ++content;
    base::runUntil(AudioLanguagePrefs::save(c.preferred, false));
    if (c.remembered) base::runUntil(AudioTitleMemory::save(content, *c.remembered));
    if (c.pickedFirst) screen->tracks.notePreferredAudio(c.pickedFirst);
    base::runUntil(screen->tracks.seedAudio());
    base::runUntil(screen->tracks.applyAlang());
    base::drainLoop();
    EXPECT_EQ(screen->tracks.audioLanguage(), c.language) << c.name;
    EXPECT_EQ(screen->tracks.audioPickedByViewer(), c.pickedFirst.has_value()) << c.name;
    EXPECT_EQ(property("alang"), c.alang) << c.name;
    // A pick is what the title remembers next time.
    EXPECT_EQ(base::runUntil(AudioTitleMemory::load(content)), c.pickedFirst ? c.pickedFirst : c.remembered) << c.name;
  }
}

TEST_F(TrackChoiceTest, TheLanguageInForceSelectsItsTrackAndAPickMovesItToTheFront) {
  base::runUntil(AudioLanguagePrefs::save(std::string("fre"), false));
  base::runUntil(screen->tracks.seedAudio());
  base::runUntil(screen->tracks.tune());
  openClip();
  base::runUntil(screen->tracks.selectPreferredAudio());
  ASSERT_TRUE(base::runUntil([&] { return screen->main->state().track.audio.language == "fre"; }));
  EXPECT_EQ(screen->tracks.audioLanguageNow(), "fre");

  const int rebuilds = screen->rebuilds;
  screen->tracks.notePreferredAudio("eng");
  EXPECT_EQ(screen->rebuilds, rebuilds + 1);
  ASSERT_TRUE(base::runUntil([&] { return property("alang") == "eng,fre"; }));
  base::runUntil(screen->tracks.selectPreferredAudio());
  ASSERT_TRUE(base::runUntil([&] { return screen->main->state().track.audio.language == "eng"; }));
  // The same pick again changes nothing.
  screen->tracks.notePreferredAudio("eng");
  EXPECT_EQ(screen->rebuilds, rebuilds + 1);
}

TEST_F(TrackChoiceTest, ANewFilesSubtitleComesUpOnlyInTheViewersLanguagesAndIsElseSelectedHidden) {
  struct Case {
    const char* name;
    std::vector<std::string> languages;
    bool offByViewer;
    bool shows;
  };
  const Case cases[] = {
      {"English text for an English viewer", {"eng"}, false, true},
      {"English text for a French viewer", {"fre"}, false, false},
      {"captions the viewer turned off", {"eng"}, true, false},
  };
  for (const Case& c : cases) {
    screen = std::make_unique<TestScreen>();
    base::runUntil(SubtitleLanguagePrefs::save(c.languages, false));
    if (c.offByViewer) screen->tracks.captionsChosen(true);
    openClip();
    base::runUntil(screen->tracks.warmSubtitles());
    EXPECT_EQ(screen->tracks.captionsOn(), c.shows) << c.name;
    // Shown or hidden, the file's English track is the one selected.
    const auto& rows = screen->main->state().tracks.subtitle;
    const auto english = std::find_if(rows.begin(), rows.end(), [](const auto& t) { return t.isReal(); });
    ASSERT_NE(english, rows.end()) << c.name;
    EXPECT_EQ(english->language, "eng") << c.name;
    EXPECT_TRUE(base::runUntil([&] { return property("sid") == english->id; })) << c.name;
  }

  // A viewer who had captions on gets the next file's track picked, though the file opens without one.
  screen = std::make_unique<TestScreen>();
  base::runUntil(screen->main->setProperty("sid", "no"));
  screen->tracks.captionsChosen(false);
  openClip();
  base::runUntil(screen->tracks.warmSubtitles());
  EXPECT_TRUE(screen->tracks.captionsOn());
  EXPECT_TRUE(base::runUntil([&] { return screen->main->state().track.subtitle.isReal(); }));
}

TEST_F(TrackChoiceTest, KeptDelaysAndFiltersReachTheEngineAndAChangeIsKept) {
  base::runUntil(SubtitleDelayMemory::save(77, 1.5));
  base::runUntil(SubtitleDialoguePrefs::save(true));
  base::runUntil(SubtitleCodepagePrefs::save("cp1251"));
  screen->tracks.loadPrefs();
  ASSERT_TRUE(base::runUntil([&] { return screen->tracks.subDelay() == 1.5; }));
  EXPECT_TRUE(screen->tracks.dialogueOnly());
  EXPECT_EQ(number("sub-delay"), 1.5);
  EXPECT_EQ(property("sub-filter-sdh"), "yes");
  EXPECT_EQ(property("sub-codepage"), "+cp1251");

  base::runUntil(screen->tracks.setSubDelay(-0.5));
  EXPECT_EQ(number("sub-delay"), -0.5);
  EXPECT_EQ(base::runUntil(SubtitleDelayMemory::load(77)), -0.5);
  base::runUntil(screen->tracks.setDialogueOnly(false));
  EXPECT_EQ(property("sub-filter-sdh"), "no");
  EXPECT_FALSE(base::runUntil(SubtitleDialoguePrefs::load()));
  base::runUntil(screen->tracks.setAudioDelay(0.25));
  EXPECT_EQ(number("audio-delay"), 0.25);

  // A delay kept for the title never undoes one the viewer set first.
  screen = std::make_unique<TestScreen>();
  screen->content = 78;
  base::runUntil(SubtitleDelayMemory::save(78, 1.5));
  base::runUntil(SubtitleDialoguePrefs::save(true));
  base::runUntil(screen->tracks.applySubDelay(0.3));
  screen->tracks.loadPrefs();
  // The title's delay is read right after the dialogue filter is applied.
  ASSERT_TRUE(base::runUntil([&] { return screen->tracks.dialogueOnly(); }));
  EXPECT_EQ(property("sub-filter-sdh"), "yes");
  base::drainLoop();
  EXPECT_EQ(screen->tracks.subDelay(), 0.3);
  EXPECT_EQ(number("sub-delay"), 0.3);

  // With the engine gone, a write fails quietly and the choice stands.
  screen->main->dispose();
  base::runUntil(screen->tracks.setAudioDelay(0.5));
  EXPECT_EQ(screen->tracks.audioDelay(), 0.5);
}

}  // namespace
}  // namespace bl::testing
