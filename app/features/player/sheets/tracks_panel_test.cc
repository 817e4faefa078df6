// The tracks panel over a page, reading a real libmpv player on clips made by
// ffmpeg: its rows and marks, what a pick answers, adding a file, library
// subtitles and the appearance page.
#include "features/player/sheets/tracks_panel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "base/async/event.h"
#include "core/file_pick.h"
#include "core/telemetry/error_box.h"
#include "features/player/data/language_codes.h"
#include "features/player/sheets/panel_test_host.h"
#include "features/player/sheets/player_panels.h"
#include "platform/picker/picker.h"
#include "platform/video/player.h"
#include "testing/media/media.h"

namespace bl {
namespace {

namespace fs = std::filesystem;
using platform::video::AudioTrack;
using platform::video::SubtitleTrack;
using testing::OnePick;
using testing::PanelWindow;
using Answer = std::optional<TrackPick>;

// value() throws on a tag that has no canonical code, so a mistyped tag fails the test at once
// instead of comparing as some other language.
std::string code(const char* tag) { return canonicalLanguage(tag).value(); }

// A choice the playing file itself can serve: it carries no stream option, so a row built from it
// picks a track.
AudioChoice inFile(const char* tag, const char* label) {
  return {.code = code(tag), .inCurrentFile = true, .label = label};
}
// A choice that needs a different copy: it carries the stream option of that copy, and its row
// must offer a move instead of a track.
AudioChoice elsewhere(const char* tag, const char* label) {
  return {.code = code(tag), .label = label, .option = StreamOption::bare(1, 9, "Other.copy.mkv", 1)};
}

// Calls audioRows directly, with no player or window, so the order, labels and marks can be
// compared as plain lists.
TEST(AudioRows, FollowTheChoicesAndMarkTheLanguageInForce) {
  const std::vector<AudioTrack> tracks = {AudioTrack::autoTrack(),        AudioTrack::none(),
                                          {.id = "1", .language = "eng"}, {.id = "2", .language = "eng"},
                                          {.id = "3", .language = "fre"}, {.id = "4"}};
  // Writes each row as one string: " *" after the label means marked, " ->" means a tap moves to
  // another copy. A single comparison then checks order, label, mark and kind of row together.
  const auto rows = [&](const AudioTrack& current, std::vector<AudioChoice> choices,
                        std::optional<std::string> inForce) {
    std::vector<std::string> out;
    for (const AudioRow& r : audioRows(tracks, current, choices, inForce))
      out.push_back(r.label + (r.marked ? " *" : "") + (r.choice ? " ->" : ""));
    return out;
  };
  // One choice or none: every track by its own label; "auto" marks the first track in the language in force.
  EXPECT_EQ(rows(AudioTrack::autoTrack(), {}, code("fr")),
            (std::vector<std::string>{"English 1", "English 2", "French *", "Track 4"}));
  // tracks[3] is the second English track, because the auto and none entries at the front take
  // indices 0 and 1 and get no row. Two tracks in one language are numbered; a lone one, such as
  // French, is not.
  EXPECT_EQ(rows(tracks[3], {}, std::nullopt),
            (std::vector<std::string>{"English 1", "English 2 *", "French", "Track 4"}));
  // Several choices: in-file languages, then other copies, then what no choice names.
  const std::vector<AudioChoice> choices = {inFile("eng", "English"), inFile("fre", "Français"),
                                            elsewhere("spa", "Spanish")};
  // tracks[4] is the French track, and its row now takes the label of the choice, "Français",
  // instead of "French". Track 4 has no language, so no choice names it and it comes after the
  // Spanish copy.
  EXPECT_EQ(rows(tracks[4], choices, std::nullopt),
            (std::vector<std::string>{"English 1", "English 2", "Français *", "Spanish ->", "Track 4"}));
  // A copy in the language in force is marked when the file has no track in it.
  EXPECT_EQ(rows(AudioTrack::none(), choices, code("es")),
            (std::vector<std::string>{"English 1", "English 2", "Français", "Spanish * ->", "Track 4"}));
}

// Gives each test its own player, a picker whose answer the test sets, and a scratch directory for
// the files it offers.
class TracksPanelTest : public ::testing::Test {
 protected:
  // The picker is installed globally, so it has to be in place before a panel asks for a file. The
  // process id in the directory name keeps test processes running side by side out of each other's
  // files.
  void SetUp() override {
    FilePick::resetForTest();
    platform::FilePicker::install(&picker);
    dir = fs::temp_directory_path() / ("bl-tracks-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The null audio output lets the clips open on a machine without a sound device.
    base::runUntil(player->setProperty("ao", "null"));
  }
  // The picker is a member of the fixture, so the global pointer to it is cleared before the
  // fixture goes. The player is then released and its core given up to 10 s to end, so that no
  // core runs on into the next test.
  void TearDown() override {
    platform::FilePicker::install(nullptr);
    fs::remove_all(dir);
    player.reset();
    EXPECT_TRUE(base::runUntil([] { return platform::video::Player::liveCores() == 0; }, 10000));
  }
  // Opens the clip paused and waits until its tracks are listed, since they arrive some time after
  // open. The count includes the auto and none entries: a clip with four subtitle tracks is
  // awaited as 6, one with a single track as 3.
  void play(const std::string& clip, std::size_t subtitles) {
    base::runUntil(player->open(clip, {.play = false}));
    ASSERT_TRUE(base::runUntil([&] { return player->state().tracks.subtitle.size() == subtitles; }, 15000));
  }
  // Fills in the fixture's player, so tests set just the fields they are about. The input is
  // captured by value because the builder can run after this call has returned.
  void open(TracksPanelInput in) {
    in.player = player.get();
    w.open<Answer>([in](ui::Context& cx) { return showTracksPanel(cx, in); });
  }
  // Puts a real file on disk and makes it the picker's next answer. The stream is a temporary,
  // closed at the end of its statement, so the bytes are written before the panel can read them.
  void choose(const std::string& name, const std::string& bytes) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    picker.file = platform::PickedFile{.path = p, .name = name, .size = bytes.size()};
  }
  // Answers nullopt both while the panel is still open and when it closed without a pick, so a
  // test that cares which one it was must check closed() as well.
  Answer settle() {
    w.t.pumpAndSettle();
    return w.closed() ? std::any_cast<Answer>(w.answer) : std::nullopt;
  }

  std::unique_ptr<platform::video::Player> player = std::make_unique<platform::video::Player>();
  OnePick picker;
  fs::path dir;
  PanelWindow w;
};

TEST_F(TracksPanelTest, SubtitleRowsOfAFileWithAPictureTrackAndThePick) {
  play(testing_media::subtitleTracksClip(), 6);
  // Subtitles are switched off here, yet the file's own tracks and the library's must still be
  // listed.
  open({.libraryTracks = {{.key = "lib-fr", .language = "fr"}}, .subtitlesOn = false});
  for (const char* label : {"Off", "English 1", "English 2", "English (SDH)", "German · Picture"})
    EXPECT_TRUE(w.t.exists(ui::find::text(label))) << label;
  EXPECT_TRUE(w.t.exists(ui::find::textContaining("Picture subtitles (Blu-ray) cannot be shown.")));
  EXPECT_TRUE(w.t.exists(ui::find::textContaining("From library")));
  EXPECT_TRUE(w.t.exists(ui::find::text("Add subtitle")));
  w.picture("tracks-subtitles.png");

  // The picture track is inert.
  w.t.tap(ui::find::text("German · Picture"));
  // Settling first gives a wrongly accepted tap the time to close the panel, so the check below
  // means something.
  w.t.pumpAndSettle();
  EXPECT_FALSE(w.closed());
  w.t.tap(ui::find::text("English (SDH)"));
  const Answer a = settle();
  ASSERT_TRUE(a && a->subtitle);
  // The row reads "English (SDH)", language and title together, while the answer is the player's
  // own track with its bare title.
  EXPECT_EQ(a->subtitle->title, "SDH");
  EXPECT_FALSE(a->audio);
}

TEST_F(TracksPanelTest, AudioRowsOfARealFileAndAMoveToAnotherCopy) {
  play(testing_media::barsClip(), 3);
  std::vector<AudioChoice> moved;
  open({.section = TracksSection::audio,
        .audioChoices = {inFile("eng", "English"), inFile("fre", "French"), elsewhere("spa", "Spanish")},
        .audioLanguage = code("eng"),
        .onAudioChoice = [&](AudioChoice c) { moved.push_back(c); }});
  EXPECT_TRUE(w.t.exists(ui::find::text("Timing")));
  EXPECT_TRUE(w.t.exists(ui::find::text("English")));
  EXPECT_TRUE(w.t.exists(ui::find::text("French")));
  w.picture("tracks-audio.png");
  w.t.tap(ui::find::text("Spanish"));
  // Moving to another copy goes out through onAudioChoice, so the panel closes with an empty
  // answer.
  EXPECT_FALSE(settle());
  EXPECT_TRUE(w.closed());
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].code, code("spa"));
}

TEST_F(TracksPanelTest, AddingAFileChecksItThenHandsItToTheScreen) {
  play(testing_media::barsClip(), 3);
  std::vector<SubtitleTrack> handed;
  // Holds the screen's reply back, so the panel can be looked at while a hand-over is still
  // running.
  base::Event release;
  std::optional<std::string> screenSays = "The player could not read that subtitle file.";
  open({.onAddSubtitle = [&](SubtitleTrack t, AddSubtitleOptions) -> base::Task<std::optional<std::string>> {
    handed.push_back(t);
    co_await release.wait();
    // Read when the coroutine resumes, not when the file is handed over, so the test can change
    // the reply between two adds.
    co_return screenSays;
  }});
  // Pumps a fixed 100 ms instead of settling, as the hand-over is meant to be still waiting when
  // some of these calls return.
  const auto add = [&] {
    w.t.tap(ui::find::byKey(ui::Key("tracks-add-subtitle")));
    w.t.pump(100);
  };
  choose("a.srt", "");
  add();
  EXPECT_TRUE(w.shows("That file is empty."));
  // A cancelled picker clears the message.
  picker.file.reset();
  add();
  EXPECT_FALSE(w.t.exists(ui::find::text("That file is empty.")));
  picker.fail = true;
  // Emptied first, so that whatever is recorded afterwards comes from the failing picker.
  ErrorBox::clearRecorded();
  add();
  EXPECT_TRUE(w.shows("Could not open the file picker."));
  EXPECT_FALSE(ErrorBox::recorded().empty());
  picker.fail = false;

  choose("film.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello\n");
  add();
  ASSERT_TRUE(w.shows("Adding subtitle…"));
  add();  // ignored while the first is handed over
  w.t.pump(100);
  // One entry shows two things: the empty file, the cancelled picker and the failed one never
  // reached the screen, and neither did the second tap.
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].title, "film.srt");
  release.set();
  EXPECT_TRUE(w.shows("The player could not read that subtitle file."));
  // A refusal keeps the panel open with its message, so the viewer can try another file.
  EXPECT_FALSE(w.closed());

  // Accepted: the panel closes with nothing, the screen has selected the track.
  screenSays.reset();
  add();
  ASSERT_TRUE(base::runUntil([&] {
    // Each turn of the wait also pumps a frame, because the panel needs both the finished task and
    // the frames of its closing.
    w.t.pump(16);
    return w.closed();
  }));
  EXPECT_FALSE(std::any_cast<Answer>(w.answer));
  // The refused hand-over and the accepted one; the event is still set, so the second did not have
  // to wait.
  EXPECT_EQ(handed.size(), 2u);
}

// Both library rows call the same callback, which is held open while the second row is tapped.
TEST_F(TracksPanelTest, OneLibraryFetchAtATimeAndItsAnswerStaysInThePanel) {
  play(testing_media::barsClip(), 3);
  std::vector<std::string> asked;
  base::Event release;
  open({.libraryTracks = {{.key = "lib-fr", .language = "fr"}, {.key = "lib-es", .language = "es"}},
        .onLibraryPick = [&](CatalogueSubTrack t) -> base::Task<std::optional<std::string>> {
          asked.push_back(t.key);
          co_await release.wait();
          co_return "Could not fetch that subtitle. Try again.";
        }});
  const auto rows = w.t.all(ui::find::textContaining("From library"));
  ASSERT_EQ(rows.size(), 2u);
  w.t.tap(ui::find::textContaining("French"));
  w.t.pump(16);
  w.t.tap(ui::find::textContaining("Spanish"));
  w.t.pump(16);
  // The Spanish tap came while the French fetch was waiting, so it was dropped, not queued.
  EXPECT_EQ(asked, std::vector<std::string>{"lib-fr"});
  release.set();
  w.t.pumpAndSettle();
  EXPECT_TRUE(w.t.exists(ui::find::text("Could not fetch that subtitle. Try again.")));
  EXPECT_FALSE(w.closed());

  // A track the player takes on joins the rows while the panel is open.
  base::runUntil(player->setSubtitleTrack(SubtitleTrack::fromUri(testing_media::webVttFile(), "Extra cues", "auto")));
  // The track was given straight to the player, not through the panel, so its row can only come
  // from following the player's track list.
  EXPECT_TRUE(w.shows("Extra cues"));
}

TEST_F(TracksPanelTest, TheAppearancePageSendsEachChangeAndReportsOnce) {
  play(testing_media::barsClip(), 3);
  std::vector<double> delays;
  std::vector<PlaybackProblem> reports;
  // What onReport answers; captured by reference, so the test can let the second report succeed.
  bool sent = false;
  open({.subDelay = 9.95,
        .onSubDelay = [&](double d) { delays.push_back(d); },
        .onReport =
            [&](PlaybackProblem p) {
              reports.push_back(p);
              return sent;
            }});
  w.t.tap(ui::find::text("Appearance & timing"));
  w.t.pumpAndSettle();
  // 9.95 s reads as 10.0 in tenths; one step later makes 10.1, held at 10.
  EXPECT_TRUE(w.t.exists(ui::find::text("+10.0s")));
  w.t.tap(ui::find::byKey(ui::Key("Show subtitles later")));
  w.t.pumpAndSettle();
  // The step is sent although the label stays the same, and what is sent is the held value, not
  // 10.1.
  ASSERT_EQ(delays, std::vector<double>{10});
  EXPECT_TRUE(w.t.exists(ui::find::text("+10.0s")));
  w.picture("tracks-appearance.png");

  // A report that did not go out is not thanked for, and may be sent again.
  w.t.tap(ui::find::text("Subtitles are out of sync"));
  w.t.pumpAndSettle();
  EXPECT_TRUE(w.t.exists(ui::find::text("Couldn't send that report. Try again.")));
  EXPECT_FALSE(w.t.exists(ui::find::text("Reported — thank you")));
  sent = true;
  w.t.tap(ui::find::text("Subtitles are out of sync"));
  w.t.pumpAndSettle();
  EXPECT_TRUE(w.t.exists(ui::find::text("Reported — thank you")));
  EXPECT_FALSE(w.t.exists(ui::find::text("Couldn't send that report. Try again.")));
  w.t.tap(ui::find::text("Reported — thank you"));
  w.t.pumpAndSettle();
  // Two reports from three taps: the one that failed and the one that went out. The tap on the
  // thank-you sends nothing.
  EXPECT_EQ(reports, std::vector<PlaybackProblem>(2, PlaybackProblem::subtitleDrift));

  // Back on the list and again on the page, the values it showed are kept.
  w.t.tap(ui::find::byKey(ui::Key("tracks-back")));
  w.t.pumpAndSettle();
  w.t.tap(ui::find::text("Appearance & timing"));
  w.t.pumpAndSettle();
  EXPECT_TRUE(w.t.exists(ui::find::text("+10.0s")));
  // The input says nothing of earlier reports, so the thank-you must have been kept by the panel
  // while the page was away.
  EXPECT_TRUE(w.t.exists(ui::find::text("Reported — thank you")));
}

}  // namespace
}  // namespace bl
