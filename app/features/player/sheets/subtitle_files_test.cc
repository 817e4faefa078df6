// Subtitle files picked from disk: the checks with their messages, reading only
// what is needed, and a UTF-16 file added to a real player.
#include "features/player/sheets/subtitle_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "base/async/run_until.h"
#include "core/file_pick.h"
#include "features/player/sheets/panel_test_host.h"
#include "features/player/sheets/track_labels.h"
#include "platform/video/player.h"
#include "testing/media/media.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

// Puts a zero after each byte, so "Hi" becomes FF FE 48 00 69 00. A byte above 0x7F stands for the
// code point of the same value: E9 becomes é.
std::string utf16le(std::string_view ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

using testing::OnePick;

// Gives each test a fake picker and a temporary directory, so pickSubtitleFile runs its real path
// with files on disk.
class SubtitleFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    FilePick::resetForTest();
    platform::FilePicker::install(&picker);
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    dir = fs::temp_directory_path() / ("bl-subs-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The installed pointer refers to a member of this fixture, so it has to be withdrawn before
    // the fixture is destroyed.
    platform::FilePicker::install(nullptr);
    fs::remove_all(dir);
  }
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir / name;
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before pick() asks for the file's size.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // Picks the file as the platform picker reports it and names its problem.
  std::optional<PickedSubtitleFile> pick(const fs::path& path, std::optional<std::uintmax_t> size = {}) {
    // value_or evaluates its argument even when a size is given, so the exists() test is needed
    // for missing files, on which file_size would throw.
    picker.file = platform::PickedFile{.path = path,
                                       .name = path.filename().string(),
                                       .size = size.value_or(fs::exists(path) ? fs::file_size(path) : 0)};
    return base::runUntil(pickSubtitleFile());
  }
  std::optional<std::string> problemOf(const PickedSubtitleFile& f) {
    return subtitleFileProblem(f.name, f.bytes, f.size);
  }

  OnePick picker;
  fs::path dir;
};

TEST_F(SubtitleFiles, EachCheckNamesItsProblem) {
  const std::string cue = "1\n00:00:01,000 --> 00:00:02,000\nHi\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> problem;
  } cases[] = {
      {"a.srt", "", "That file is empty."},
      {"a.txt", cue, "Brisalune reads .srt, .ass, .vtt and .sub subtitles."},
      {"noext", cue, "Brisalune reads .srt, .ass, .vtt and .sub subtitles."},
      {"a.srt", "just some text\n", "Nothing in that file reads as subtitle cues."},
      {"a.SRT", cue, std::nullopt},
      {"a.srt", utf16le(cue), std::nullopt},
      {"a.vtt", "00:01.000 --> 00:02.000\nHi\n", std::nullopt},
      {"a.sub", "00:01.000 --> 00:02.000\nHi\n", "Nothing in that file reads as subtitle cues."},
      {"a.sub", "{10}{20}Hi\n", std::nullopt},
      {"a.ssa", "[Script Info]\n[Events]\n", std::nullopt},
      {"a.ass", "[Script Info]\n", "Nothing in that file reads as subtitle cues."},
  };
  // A fresh pick per case takes the bytes through the same reading and trimming as a viewer's
  // file.
  for (const auto& c : cases) {
    auto picked = pick(write(c.name, c.bytes));
    ASSERT_TRUE(picked) << c.name;
    EXPECT_EQ(problemOf(*picked), c.problem) << c.name << " " << c.bytes;
  }
}

TEST_F(SubtitleFiles, OnlyTheHeadOfAFileIsReadAndOversizedOrForeignFilesNotAtAll) {
  // Not on disk: a file that gets read would fail.
  auto huge = pick(dir / "a.srt", 20u * 1024 * 1024);
  ASSERT_TRUE(huge);
  EXPECT_TRUE(huge->bytes.empty());
  EXPECT_EQ(problemOf(*huge), "That file is too large to be subtitles.");
  EXPECT_TRUE(pick(dir / "a.txt"));
  // A size of 10 passes the limit, so the read is attempted, and its failure has to come out
  // through the task.
  EXPECT_THROW(pick(dir / "gone.srt", 10), std::exception);

  std::string body = "1\n00:00:01,000 --> 00:00:02,000\n";
  // Pads the cue to exactly the limit, which is still allowed. The timing line sits at the start,
  // so the 64 KiB head is enough to recognise it.
  body.resize(kSubtitleFileLimit, 'x');
  auto limit = pick(write("limit.srt", body));
  ASSERT_TRUE(limit);
  EXPECT_EQ(limit->size, kSubtitleFileLimit);
  EXPECT_EQ(limit->bytes.size(), kSubtitleHeadLimit);
  EXPECT_EQ(problemOf(*limit), std::nullopt);

  // A cancelled picker answers nothing.
  picker.file.reset();
  EXPECT_FALSE(base::runUntil(pickSubtitleFile()));
}

TEST_F(SubtitleFiles, TextWithoutAPathBecomesValidUtf8) {
  // The size need not match the bytes, because subtitleTrackFor does not look at it.
  PickedSubtitleFile utf16{
      .bytes = utf16le("1\n00:00:01,000 --> 00:00:02,000\nCaf\xE9\n"), .name = "a.srt", .size = 10};
  EXPECT_EQ(subtitleTrackFor(utf16).source, "1\n00:00:01,000 --> 00:00:02,000\nCafé\n");
  // C3 opens a two-byte sequence that 28, the character "(", cannot complete. C3 is replaced and
  // the bracket kept.
  PickedSubtitleFile broken{.bytes = "ok \xC3\x28", .name = "b.srt", .size = 5};
  auto track = subtitleTrackFor(broken);
  EXPECT_TRUE(track.data);
  EXPECT_EQ(track.title, "b.srt");
  EXPECT_EQ(track.source, "ok \xEF\xBF\xBD(");
}

TEST_F(SubtitleFiles, AUtf16FileWithAnAdvertInItsNameIsAddedUnderItsCleanName) {
  const fs::path file =
      write("Movie.2019.en [ads by someone].srt", utf16le("1\n00:00:00,000 --> 00:00:04,000\nHello there\n"));
  auto picked = pick(file);
  ASSERT_TRUE(picked);
  ASSERT_EQ(problemOf(*picked), std::nullopt);

  auto player = std::make_unique<platform::video::Player>();
  // The null audio output lets the player run on a machine without a sound device.
  base::runUntil(player->setProperty("ao", "null"));
  base::runUntil(player->open(testing_media::barsClip()));
  // A known duration shows that the clip is loaded; the subtitle is added after that.
  ASSERT_TRUE(base::runUntil([&] { return player->state().duration > 0; }, 15000));
  base::runUntil(player->setSubtitleTrack(subtitleTrackFor(*picked)));
  ASSERT_TRUE(base::runUntil([&] { return player->state().track.subtitle.uri; }, 15000));
  const SubtitleTrack added = player->state().track.subtitle;
  EXPECT_EQ(trackLabel(added.id, added.title, added.language), "Movie.2019.en.srt");
  // The cue covers the clip from 0 to 4 seconds, so its text should show without seeking. Seeing
  // it proves that the player decoded the UTF-16 file from its path.
  EXPECT_TRUE(base::runUntil([&] { return player->state().subtitle == "Hello there"; }, 15000))
      << player->state().subtitle;

  player.reset();
  // Waits until no player core is left, so that none runs on into later tests.
  EXPECT_TRUE(base::runUntil([] { return platform::video::Player::liveCores() == 0; }, 10000));
}

}  // namespace
}  // namespace bl
