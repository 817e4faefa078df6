/*
 * Runs the Prefs store against real files: what it accepts on open, how values survive a reopen,
 * when changes reach the disk, and what is left after a failed write or a dead process. The tests
 * share a fixture whose folder is emptied first; Prefs::closeAll drops the open stores, so the
 * next open reads the file again. Timing tests install a fake clock, advance it by the write delay
 * of 100 and turn the loop until writeCount moves. The last two tests spawn a child program, since
 * a kill or an exit cannot be tried in the test process itself.
 */
#include "platform/prefs/prefs.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "base/async/run_until.h"
#include "base/async/worker.h"
#include "testing/case_folder.h"

// Handed to posix_spawn, so the child runs with the test's own environment.
extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

// Reads in binary, so exact comparisons see the bytes as they were written. A file that cannot be
// opened reads as an empty string.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class PrefsTest : public ::testing::Test {
 protected:
  // TearDown leaves the folder behind, so it is emptied here. The file is only named, not created:
  // a test that needs one writes it first.
  void SetUp() override {
    dir = testing_folders::caseFolder("prefs");
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "preferences.json";
  }
  void TearDown() override { Prefs::closeAll(); }

  // Without closeAll, open would answer the store still in memory and the file would go unread.
  // Tests that call this without a flush also rely on closeAll writing the pending changes.
  std::shared_ptr<Prefs> reopen() {
    Prefs::closeAll();
    return Prefs::open(file);
  }

  fs::path dir;
  fs::path file;
};

TEST_F(PrefsTest, OpensOnlyAJsonObject) {
  struct Case {
    const char* text;
    bool opens;
  };
  const Case cases[] = {
      {"{}", true},      {"{\"a\": 1}", true},
      {"", false},       {"  \n\t", false},
      {"[1, 2]", false}, {"42", false},
      {"\"x\"", false},  {"{\"a\": ", false},
      {"null", false},   {"{\"a\": \"\xff\"}", false},  // invalid UTF-8 is not JSON
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // open reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    Prefs::closeAll();
    if (c.opens) {
      EXPECT_NO_THROW(Prefs::open(file)) << c.text;
    } else {
      EXPECT_THROW(Prefs::open(file), PrefsFormatError) << c.text;
    }
  }
}

TEST_F(PrefsTest, NestingTooDeepIsNotJson) {
  // Values read from such a file would be copied recursively, past the stack's end.
  for (const std::string& text : {R"({"a":)" + std::string(50'000, '[') + "}",
                                  R"({"a":)" + std::string(600, '[') + std::string(600, ']') + R"(,"b":1})"}) {
    // The first text is malformed as well, since its 50,000 brackets are never closed. The second
    // is well formed with 600 nested arrays, so only a limit on depth can refuse it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    Prefs::closeAll();
    EXPECT_THROW(Prefs::open(file), PrefsFormatError) << text.size();
  }
}

TEST_F(PrefsTest, MissingFileOpensEmptyAndUnreadableFileIsAnIoError) {
  auto prefs = Prefs::open(file);
  EXPECT_TRUE(prefs->keys().empty());
  EXPECT_FALSE(fs::exists(file));  // nothing written until a change

  fs::create_directories(dir / "folder.json");  // reading a folder fails
  EXPECT_THROW(Prefs::open(dir / "folder.json"), PrefsIoError);
}

TEST_F(PrefsTest, OpenAnswersTheSameStoreAndAFailedOpenIsRetried) {
  std::ofstream(file) << "[]";
  EXPECT_THROW(Prefs::open(file), PrefsFormatError);
  // The same path must now open: a failure remembered from the first try would throw again here.
  std::ofstream(file, std::ios::trunc) << "{\"k\": true}";
  auto a = Prefs::open(file);
  // Three spellings of one file, plain, with a "." component and through a linked folder, must
  // give one store. Separate stores would each write their own values over the other's.
  auto b = Prefs::open(dir / "." / "preferences.json");
  fs::create_directory_symlink(dir, dir.parent_path() / "link-to-dir");
  auto c = Prefs::open(dir.parent_path() / "link-to-dir" / "preferences.json");
  // The link sits beside the case's folder, where SetUp does not clear it. Left behind, it would
  // make create_directory_symlink throw on the next run.
  fs::remove(dir.parent_path() / "link-to-dir");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(a->getBool("k"), true);
}

TEST_F(PrefsTest, TypedValuesSurviveAReopen) {
  {
    auto prefs = Prefs::open(file);
    prefs->setString("text", "héllo");
    prefs->setDouble("real", 0.25);
    prefs->setDouble("whole.real", 3.0);
    // This is -(2^53 + 1), which a double cannot hold; a store that passed integers through double
    // would give back ...992.
    prefs->setInt("int", -9'007'199'254'740'993);
    prefs->setBool("flag", false);
    prefs->setStringList("list", {"a", "", "c"});
    prefs->setStringList("empty.list", {});
    prefs->setString("gone", "x");
    EXPECT_TRUE(prefs->remove("gone"));
    EXPECT_FALSE(prefs->remove("gone"));
  }
  auto prefs = reopen();
  // Keys come back in the order they were first set, and the removed one leaves no gap.
  EXPECT_EQ(prefs->keys(),
            (std::vector<std::string>{"text", "real", "whole.real", "int", "flag", "list", "empty.list"}));
  EXPECT_EQ(prefs->getString("text"), "héllo");
  EXPECT_EQ(prefs->getDouble("real"), 0.25);
  EXPECT_EQ(prefs->getDouble("whole.real"), 3.0);
  EXPECT_EQ(prefs->getInt("whole.real"), std::nullopt);  // a real stays a real
  EXPECT_EQ(prefs->getInt("int"), -9'007'199'254'740'993);
  // The literal itself rounds to -9007199254740992.0, so this expects the nearest double, not the
  // exact integer.
  EXPECT_EQ(prefs->getDouble("int"), -9'007'199'254'740'993.0);
  EXPECT_EQ(prefs->getBool("flag"), false);
  EXPECT_EQ(prefs->getStringList("list"), (std::vector<std::string>{"a", "", "c"}));
  EXPECT_EQ(prefs->getStringList("empty.list"), std::vector<std::string>{});
  EXPECT_FALSE(prefs->containsKey("gone"));
}

TEST_F(PrefsTest, ReadsOfAnotherTypeAnswerNothing) {
  std::ofstream(file) << R"({"s": "1", "n": 1, "b": true, "mixed": ["a", 1], "big": 18446744073709551615,
                            "obj": {"a": 1}, "nul": null})";
  auto prefs = Prefs::open(file);
  EXPECT_EQ(prefs->getInt("s"), std::nullopt);
  EXPECT_EQ(prefs->getString("n"), std::nullopt);
  EXPECT_EQ(prefs->getBool("n"), std::nullopt);
  EXPECT_EQ(prefs->getInt("b"), std::nullopt);
  EXPECT_EQ(prefs->getStringList("mixed"), std::nullopt);
  EXPECT_EQ(prefs->getStringList("s"), std::nullopt);
  EXPECT_EQ(prefs->getInt("big"), std::nullopt);  // past the 64-bit signed range
  EXPECT_EQ(prefs->getString("nul"), std::nullopt);
  EXPECT_EQ(prefs->get("obj"), base::Json::parse(R"({"a": 1})"));
  EXPECT_EQ(prefs->getString("missing"), std::nullopt);
}

TEST_F(PrefsTest, ValuesJsonCannotHoldAreRefusedOrMended) {
  auto prefs = Prefs::open(file);
  EXPECT_THROW(prefs->setDouble("nan", std::nan("")), std::invalid_argument);
  EXPECT_THROW(prefs->setDouble("inf", HUGE_VAL), std::invalid_argument);
  EXPECT_FALSE(prefs->containsKey("nan"));
  // The literal is split because a hex escape takes every hex digit that follows: "\xffb" would be
  // read as one escape.
  prefs->setString("broken",
                   "a\xff"
                   "b");
  // 0xC3 opens a two-byte UTF-8 sequence that never gets its second byte.
  prefs->setStringList("broken.list", {"\xc3"});
  base::runUntil(prefs->flush());
  auto reread = reopen();
  EXPECT_EQ(reread->getString("broken"), "a\uFFFDb");
  EXPECT_EQ(reread->getStringList("broken.list"), std::vector<std::string>{"\uFFFD"});
}

TEST_F(PrefsTest, ABurstOfSetsIsOneWrite) {
  base::ScopedFakeClock clock;
  auto prefs = Prefs::open(file);
  for (int i = 0; i < 1000; ++i) prefs->setInt("key." + std::to_string(i), i);
  // 99 and then 1 pin the delay from both sides: nothing may be written just before 100, and the
  // write must start at 100.
  clock->advance(99);
  base::drainLoop();
  EXPECT_FALSE(fs::exists(file));
  clock->advance(1);
  ASSERT_TRUE(base::runUntil([&] { return prefs->writeCount() == 1; }));
  EXPECT_FALSE(prefs->hasPendingChanges());
  auto written = base::Json::parse(readText(file));
  ASSERT_EQ(written.size(), 1000u);
  EXPECT_EQ(written["key.999"], 999);
  // A timer left armed by one of the 1000 sets would fire in this long step and raise the count.
  clock->advance(10'000);
  base::drainLoop();
  EXPECT_EQ(prefs->writeCount(), 1u);
}

TEST_F(PrefsTest, ChangesDuringAWriteMakeOneMoreWrite) {
  base::ScopedFakeClock clock;
  auto prefs = Prefs::open(file);
  prefs->setString("v", "first");
  clock->advance(100);  // the write is now under way on a worker
  for (int i = 0; i < 50; ++i) prefs->setString("v", "later " + std::to_string(i));
  ASSERT_TRUE(base::runUntil([&] { return prefs->writeCount() == 1; }));
  // The first write finished, but it took its content before the 50 later sets, so these must
  // still count as pending.
  EXPECT_TRUE(prefs->hasPendingChanges());
  clock->advance(100);
  ASSERT_TRUE(base::runUntil([&] { return prefs->writeCount() == 2; }));
  EXPECT_EQ(base::Json::parse(readText(file))["v"], "later 49");
  EXPECT_EQ(reopen()->getString("v"), "later 49");
}

// A test removes its folder after closing the stores; a worker write still on its way
// must not bring the folder back with an old file in it for the next case to read.
TEST_F(PrefsTest, AWriteUnderWayLandsBeforeCloseOrNotAtAll) {
  base::ScopedFakeClock clock;
  // Whether the worker or closeAll gets there first varies from run to run, so the race is tried
  // 40 times.
  for (int round = 0; round < 40; ++round) {
    fs::create_directories(dir);
    auto prefs = Prefs::open(file);
    prefs->setInt("round", round);
    clock->advance(100);  // the write is now under way on a worker
    prefs.reset();
    Prefs::closeAll();
    EXPECT_EQ(base::Json::parse(readText(file))["round"], round);
    fs::remove_all(dir);
    // Lets a late write do its work before the folder is looked for; checking straight after
    // remove_all could miss it.
    ASSERT_TRUE(base::waitForWorkers(std::chrono::seconds(10)));
    base::runUntil([] { return false; }, 1);  // the write's ending runs on the loop
    EXPECT_FALSE(fs::exists(dir)) << round;
  }
}

// The store lives for the process while tests install and remove clocks.
TEST_F(PrefsTest, AStoreOutlivesTheClockItsTimerWasArmedOn) {
  auto prefs = Prefs::open(file);
  {
    base::ScopedFakeClock clock;
    prefs->setInt("a", 1);  // armed on the fake clock, which then goes away
  }
  base::ScopedFakeClock next;
  // If the store still counted on the timer of the removed clock, this set would arm nothing and
  // the write would never come.
  prefs->setInt("b", 2);
  next->advance(100);
  ASSERT_TRUE(base::runUntil([&] { return prefs->writeCount() == 1; }));
  EXPECT_EQ(readText(file), R"({"a":1,"b":2})");
}

TEST_F(PrefsTest, FlushWritesAtOnceAndReportsAFailedWrite) {
  base::ScopedFakeClock clock;
  auto prefs = Prefs::open(file);
  prefs->setBool("now", true);
  // The fake clock has not moved, so this write comes from the flush and not from the delay.
  base::runUntil(prefs->flush());
  EXPECT_EQ(prefs->writeCount(), 1u);
  EXPECT_EQ(readText(file), R"({"now":true})");

  // The store's folder turns into a plain file: the write fails, the value stays.
  auto broken = Prefs::open(dir / "plain" / "preferences.json");
  // The folder was missing at open, which gives an empty store. A regular file now takes the
  // folder's name, so nothing can be created below it.
  std::ofstream(dir / "plain") << "x";
  broken->setInt("kept", 7);
  EXPECT_THROW(base::runUntil(broken->flush()), PrefsIoError);
  EXPECT_TRUE(broken->hasPendingChanges());
  EXPECT_EQ(broken->getInt("kept"), 7);
  EXPECT_THROW(broken->flushSync(), PrefsIoError);
}

// Starts the child as "program mode file". The argument array must end in a null pointer, and the
// caller has to waitpid the returned process.
pid_t spawnChild(const std::string& mode, const fs::path& file) {
  std::string program = BL_PREFS_CHILD;
  std::vector<char*> argv{program.data(), const_cast<char*>(mode.c_str()), const_cast<char*>(file.c_str()), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  return pid;
}

bool tempBesideExists(const fs::path& file) {
  const std::string prefix = file.filename().string() + ".tmp-";
  std::error_code ec;
  // With the error code passed in, a folder that cannot be opened gives an empty loop instead of
  // an exception. The rfind at position 0 tests for a prefix.
  for (const auto& e : fs::directory_iterator(file.parent_path(), ec)) {
    if (e.path().filename().string().rfind(prefix, 0) == 0) return true;
  }
  return false;
}

TEST_F(PrefsTest, AWriterKilledMidWriteLeavesAWholeFile) {
  long lastRound = 0;
  // The counter hides the kill function in this scope, hence the leading :: on the call below. The
  // file stays between turns, so each child starts on what the last one left.
  for (int kill = 0; kill < 5; ++kill) {
    pid_t pid = spawnChild("loop", file);
    // Wait (polling, bounded) until a write is under way: its temporary file exists.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool midWrite = false;
    while (std::chrono::steady_clock::now() < deadline) {
      // The finished file must exist too: a kill during the very first write would leave nothing
      // to read back.
      if (fs::exists(file) && tempBesideExists(file)) {
        midWrite = true;
        break;
      }
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    // Once the child is reaped, nothing else writes to the file while it is read.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(midWrite) << "no write was seen under way";

    auto prefs = reopen();
    auto round = prefs->getInt("round");
    auto blob = prefs->getString("blob");
    ASSERT_TRUE(round && blob);
    EXPECT_GE(*round, 1);
    ASSERT_EQ(blob->size(), std::size_t{4 << 20});
    // Same formula as in the child: round 27 gives 27 % 26 = 1, the letter 'b'. A round number
    // stored beside another round's blob shows up here.
    const char letter = static_cast<char>('a' + *round % 26);
    EXPECT_EQ(blob->find_first_not_of(letter), std::string::npos) << "blob of another round";
    lastRound = *round;
  }
  EXPECT_GE(lastRound, 1);
}

TEST_F(PrefsTest, PendingChangesAreWrittenWhenTheProcessExits) {
  pid_t pid = spawnChild("exit", file);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The child set the value in its own memory, so it can only have come here through the file.
  EXPECT_EQ(Prefs::open(file)->getString("left.at.exit"), "kept");
}

}  // namespace
}  // namespace platform
