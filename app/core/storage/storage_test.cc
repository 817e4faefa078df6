/*
 * Runs preferences repair, the timed backup, folder lookup and the install source tag against real
 * files in a temporary folder. The fixture's folders object answers the platform's folder
 * requests, so the code under test resolves its paths below that root, where spit plants bytes and
 * slurp reads them back. Results are judged by the files left behind, the recorded errors and the
 * captured log lines. Repair state, recorded errors and the log sink outlive a single test, so the
 * fixture resets them around each one.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "base/async/worker.h"
#include "base/log/log.h"
#include "core/install_tags.h"
#include "core/storage/app_storage.h"
#include "core/storage/prefs_repair.h"
#include "core/storage/test_folders.h"
#include "core/telemetry/error_box.h"
#include "platform/folders/folders.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

// Reads the raw bytes. A file that cannot be opened also reads as an empty string, so absence has
// to be checked with fs::exists.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces any earlier content and creates the missing parent folders. The stream is a temporary,
// so it is closed, and its bytes are readable, by the end of the statement.
void spit(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Each test gets its own folders under the temporary HOME that the test session made.
class StorageTest : public ::testing::Test {
 protected:
  // The folders member is constructed before this runs, so the resets already see the temporary
  // folders.
  void SetUp() override {
    ErrorBox::clearRecorded();
    AppStorage::resetForTest();
    PrefsRepair::resetForTest();
    // The sink captures this, so TearDown has to replace it before the fixture is destroyed.
    base::setLogSink([this](const std::string& line) { logs.push_back(line); });
  }
  void TearDown() override {
    base::setLogSink({});
    PrefsRepair::resetForTest();
  }
  fs::path file() const { return folders.prefsFile(); }
  fs::path side(const char* suffix) const { return fs::path(file().string() + suffix); }
  std::vector<ErrorBox::Record> records() const { return ErrorBox::recorded(); }

  // Destroyed after TearDown, so the folders still exist while the backup timers are being reset.
  test::TestFolders folders;
  std::vector<std::string> logs;
};

// Plants a preferences file and a backup for each row, runs one pass and derives the expected side
// effects from the wanted outcome.
TEST_F(StorageTest, RepairTable) {
  const std::string good = R"({"bl:a":1})";
  const std::string goodBak = R"({"bl:from":"backup"})";
  struct Case {
    const char* name;
    // None means that no file is planted; an empty string plants a file of zero bytes, which is a
    // different case.
    std::optional<std::string> prefs;
    std::optional<std::string> bak;
    PrefsRepairOutcome want;
  };
  // An absent file counts as sound, while a present but empty one needs repair. The backup of 600
  // nested lists is balanced JSON and still has to be refused, so depth alone makes a text
  // unsound.
  const Case cases[] = {
      {"first start", std::nullopt, std::nullopt, PrefsRepairOutcome::sound},
      {"sound file", good, goodBak, PrefsRepairOutcome::sound},
      {"blanks, sound backup", " \n\t ", goodBak, PrefsRepairOutcome::restored},
      {"blanks, no backup", " \n\t ", std::nullopt, PrefsRepairOutcome::startedEmpty},
      {"empty file", "", goodBak, PrefsRepairOutcome::restored},
      {"json list", "[1,2,3]", std::nullopt, PrefsRepairOutcome::startedEmpty},
      {"json scalar", "42", goodBak, PrefsRepairOutcome::restored},
      {"cut short", R"({"bl:a":)", goodBak, PrefsRepairOutcome::restored},
      {"not utf-8", "{\"k\":\"\xff\xfe\"}", goodBak, PrefsRepairOutcome::restored},
      {"damaged backup too", "[]", "{\"half", PrefsRepairOutcome::startedEmpty},
      {"backup is a list", "", "[]", PrefsRepairOutcome::startedEmpty},
      {"nested too deep", R"({"a":)" + std::string(50'000, '[') + "}", goodBak, PrefsRepairOutcome::restored},
      {"deep backup", "[]", R"({"a":)" + std::string(600, '[') + std::string(600, ']') + "}",
       PrefsRepairOutcome::startedEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // Removes what the previous row left, such as its ".damaged" file, which would otherwise break
    // the checks of a sound row.
    fs::remove_all(folders.root / "support", ec);
    ErrorBox::clearRecorded();
    if (c.prefs) spit(file(), *c.prefs);
    if (c.bak) spit(side(".bak"), *c.bak);

    // Calls mend() and not run(), because run() would answer the first row's result for all the
    // later rows.
    EXPECT_EQ(PrefsRepair::mend(), c.want);

    bool repaired = c.want == PrefsRepairOutcome::restored || c.want == PrefsRepairOutcome::startedEmpty;
    if (repaired) {
      // An ASSERT, because the next lines index the first record and must not run on an empty
      // list.
      ASSERT_EQ(records().size(), 1u);
      EXPECT_EQ(records()[0].error, "storage_repaired/prefs: " + std::string(outcomeName(c.want)));
      EXPECT_EQ(records()[0].context, "storage");
      EXPECT_EQ(records()[0].severity, 13);
      // The damaged bytes are kept unchanged. A row that wants a repair must therefore plant
      // preferences, or this reads an empty optional.
      EXPECT_EQ(slurp(side(".damaged")), *c.prefs);
    } else {
      EXPECT_TRUE(records().empty());
      EXPECT_FALSE(fs::exists(side(".damaged")));
    }
    if (c.want == PrefsRepairOutcome::restored) {
      EXPECT_EQ(slurp(file()), *c.bak);
    }
    if (c.want == PrefsRepairOutcome::startedEmpty) {
      // Starting empty means that no file is left, not that an empty one is written.
      EXPECT_FALSE(fs::exists(file()));
    }
    if (c.bak) {
      EXPECT_EQ(slurp(side(".bak")), *c.bak);  // the backup is never touched
    }
  }
}

// With ".damaged" blocked, the first damage lands in ".damaged.1" and the second in ".damaged.2",
// each keeping its own bytes.
TEST_F(StorageTest, ADamagedFileIsSetAsideUnderAFreeNameWhenTheUsualOneIsTaken) {
  spit(side(".damaged") / "occupied", "x");  // a folder in the way of the rename
  spit(file(), "[1]");
  EXPECT_EQ(PrefsRepair::mend(), PrefsRepairOutcome::startedEmpty);
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(slurp(side(".damaged.1")), "[1]");
  // The next damage takes the next free name; nothing set aside is lost.
  spit(file(), "[2]");
  EXPECT_EQ(PrefsRepair::mend(), PrefsRepairOutcome::startedEmpty);
  EXPECT_EQ(slurp(side(".damaged.1")), "[1]");
  EXPECT_EQ(slurp(side(".damaged.2")), "[2]");
  EXPECT_EQ(slurp(side(".damaged") / "occupied"), "x");
}

TEST_F(StorageTest, AFileThatCannotBeSetAsideIsKeptAndTheStoreIsUnavailable) {
  // A folder where the file should be cannot be renamed over a folder or a file,
  // whoever runs the test: every name it could take is occupied.
  spit(file() / "inside", "x");
  spit(side(".damaged") / "occupied", "x");
  // Fills the numbers 1 to 100, so the test depends on repair trying no higher number.
  for (int n = 1; n <= 100; ++n) spit(side((".damaged." + std::to_string(n)).c_str()), "x");
  // A pass that cannot move the file aside answers notNeeded: it leaves a log line but no repair
  // record.
  EXPECT_EQ(PrefsRepair::mend(), PrefsRepairOutcome::notNeeded);
  EXPECT_EQ(slurp(file() / "inside"), "x");
  EXPECT_TRUE(records().empty());
  EXPECT_TRUE(
      std::any_of(logs.begin(), logs.end(), [](auto& l) { return l.rfind("[storage] prefs repair: ", 0) == 0; }));

  EXPECT_EQ(AppStorage::prefs(), nullptr);
  EXPECT_EQ(AppStorage::prefs(), nullptr);
  int refusals = 0;
  // Each record whose text begins with the prefix adds 1. The two refused openings above must
  // yield one record, while the log gets a line for each of them.
  for (const auto& r : records()) refusals += r.error.rfind("storage_refused/prefs: ", 0) == 0;
  EXPECT_EQ(refusals, 1);
  EXPECT_GE(std::count_if(logs.begin(), logs.end(), [](auto& l) { return l.rfind("[storage] prefs: ", 0) == 0; }), 2);
}

// Follows the start-up order: repair first, then opening the store, which must find nothing more
// to repair.
TEST_F(StorageTest, PreferencesNestedTooDeepAreRepairedOnceAndTheStoreOpens) {
  spit(file(), R"({"a":)" + std::string(50'000, '[') + "}");
  auto run = PrefsRepair::run();
  EXPECT_EQ(base::runUntil(run), PrefsRepairOutcome::startedEmpty);
  auto prefs = AppStorage::prefs();
  ASSERT_NE(prefs, nullptr);
  EXPECT_TRUE(prefs->keys().empty());
  prefs->setString("bl:k", "v");
  // The single record comes from the repair; opening the store and writing to it add none.
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(records()[0].error, "storage_repaired/prefs: startedEmpty");
  EXPECT_NE(std::find(logs.begin(), logs.end(),
                      "[storage] preferences unreadable, set aside as " + side(".damaged").string() +
                          ": no sound backup, starting empty"),
            logs.end())
      << testing::PrintToString(logs);
  // A repeated run answers the remembered outcome and files no second record.
  auto again = PrefsRepair::run();
  EXPECT_EQ(base::runUntil(again), PrefsRepairOutcome::startedEmpty);
  EXPECT_EQ(records().size(), 1u);
}

TEST_F(StorageTest, RunRepairsOnceAndThePrefsOpenRestored) {
  spit(file(), "   ");
  spit(side(".bak"), R"({"bl:theme":"dark"})");
  auto first = PrefsRepair::run();
  // The task is expected to be finished when run() returns, without turning the loop, so its
  // result can be read directly.
  ASSERT_TRUE(first.done());
  EXPECT_EQ(first.result(), PrefsRepairOutcome::restored);
  spit(file(), "[]");  // damaged again: run answers the first result without repairing
  auto second = PrefsRepair::run();
  EXPECT_EQ(second.result(), PrefsRepairOutcome::restored);
  EXPECT_EQ(records().size(), 1u);

  // Opening the store meets the damage and repairs it itself.
  auto prefs = AppStorage::prefs();
  ASSERT_NE(prefs, nullptr);
  // The first repair left the backup in place, so it can restore the theme a second time.
  EXPECT_EQ(prefs->getString("bl:theme"), "dark");
  // One record comes from run() and one from opening the store.
  EXPECT_EQ(records().size(), 2u);
}

// Steps a fake clock to one millisecond before each due time and then onto it, which pins both the
// delay and the period.
TEST_F(StorageTest, BackupAt20SecondsThenEvery10Minutes) {
  base::ScopedFakeClock clock;
  spit(file(), R"({"v":1})");
  PrefsRepair::keepBackup();
  PrefsRepair::keepBackup();  // once per process
  clock->advance(19'999);
  // Lets a timer that fired too early do its work, so that the check below would notice it.
  base::drainLoop();
  EXPECT_FALSE(fs::exists(side(".bak")));
  clock->advance(1);
  // Waits for the file, because the backup is written on a worker and is not there as soon as the
  // clock moves.
  ASSERT_TRUE(base::runUntil([&] { return fs::exists(side(".bak")); }));
  EXPECT_EQ(slurp(side(".bak")), R"({"v":1})");

  spit(file(), R"({"v":2})");
  // The first backup was due at 20,000, so this reaches 619,999 and the next step reaches the
  // second due time of 620,000.
  clock->advance(599'999);
  base::drainLoop();
  EXPECT_EQ(slurp(side(".bak")), R"({"v":1})");
  clock->advance(1);
  // Waits on the content, since the backup file already exists from the first round.
  ASSERT_TRUE(base::runUntil([&] { return slurp(side(".bak")) == R"({"v":2})"; }));

  // A damaged file is never copied over the last good backup.
  spit(file(), R"({"v":)");
  clock->advance(600'000);
  EXPECT_FALSE(PrefsRepair::backUpSync(file()));
  // The timed backup ran on a worker: once it is back, it has had its say.
  ASSERT_TRUE(base::waitForWorkers(std::chrono::seconds(10)));
  base::drainLoop();
  EXPECT_EQ(slurp(side(".bak")), R"({"v":2})");
  EXPECT_FALSE(fs::exists(side(".bak.tmp")));
  // One pending timer shows that the second keepBackup() call did not start a second series.
  EXPECT_EQ(clock->pendingTimers(), 1u);
  PrefsRepair::resetForTest();  // the timers go before their clock
}

TEST_F(StorageTest, Folders) {
  auto support = AppStorage::support();
  ASSERT_TRUE(support);
  EXPECT_TRUE(fs::is_directory(*support));
  auto sub = AppStorage::supportDir("error_box");
  ASSERT_TRUE(sub);
  EXPECT_EQ(*sub, folders.root / "support" / "error_box");
  EXPECT_TRUE(fs::is_directory(*sub));
  EXPECT_TRUE(AppStorage::downloads());

  // Having no downloads folder is a normal answer and leaves no record, unlike the refusal tested
  // next.
  folders.haveDownloads = false;
  EXPECT_FALSE(AppStorage::downloads());
  EXPECT_TRUE(records().empty());

  folders.refuseDownloads = true;
  EXPECT_FALSE(AppStorage::downloads());
  EXPECT_FALSE(AppStorage::downloads());
  // The refusal is recorded once although it happened twice; the log below holds both.
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(records()[0].error, "storage_refused/root/downloads: portal said no");
  EXPECT_EQ(records()[0].severity, 17);
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "[storage] root/downloads: portal said no"), 2);
}

TEST_F(StorageTest, EnsureCreatesFoldersOrAnswersNone) {
  auto nested = folders.root / "a" / "b" / "c";
  auto made = base::runUntil(AppStorage::ensure(nested));
  EXPECT_EQ(made, nested);
  EXPECT_TRUE(fs::is_directory(nested));

  spit(folders.root / "plain", "a file");
  // A folder cannot be created below a plain file, so this fails whatever the user's rights are.
  EXPECT_FALSE(AppStorage::ensureSync(folders.root / "plain" / "sub"));
  EXPECT_FALSE(base::runUntil(AppStorage::ensure(folders.root / "plain" / "other")));
  // The two refusals concern different folders but share the "directory" label, so a single record
  // is expected.
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(records()[0].error.rfind("storage_refused/directory: ", 0), 0u);

  AppStorage::noteRefusal("subtitle write failed");
  EXPECT_EQ(records().back().error, "storage_refused/subtitle_file: subtitle write failed");
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

// Checks which tag wins and what stays in the store: a valid built-in tag replaces the stored one,
// an invalid built-in tag gives way to it, and an invalid stored text yields no tag but is left as
// it was.
TEST_F(StorageTest, InstallSourceTag) {
  struct Case {
    const char* builtIn;
    std::optional<std::string> stored;
    std::optional<std::string> tag;
    std::optional<std::string> storedAfter;
  };
  const Case cases[] = {
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"", "web-2", "web-2", "web-2"},
      {"", "Web", std::nullopt, "Web"},  // a capital letter: not a tag
      {"", "-web", std::nullopt, "-web"},
      {"", std::string(33, 'a'), std::nullopt, std::string(33, 'a')},
      {"linux-deb", std::nullopt, "linux-deb", "linux-deb"},
      {"linux-deb", "web", "linux-deb", "linux-deb"},
      {"Bad Tag", "web", "web", "web"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.builtIn) + " / " + c.stored.value_or("none"));
    // The store is closed before its file is removed, so that the next opening starts from the
    // missing file and not from values already held in memory.
    platform::Prefs::closeAll();
    std::error_code ec;
    fs::remove(file(), ec);
    AppSource::resetForTest();
    auto prefs = AppStorage::prefs();
    ASSERT_NE(prefs, nullptr);
    if (c.stored) prefs->setString("am:source", *c.stored);
    auto t = AppSource::load(c.builtIn);
    ASSERT_TRUE(t.done());
    EXPECT_EQ(AppSource::tag(), c.tag);
    EXPECT_EQ(prefs->getString("am:source"), c.storedAfter);
  }
  // Nothing in this test stores a device key, so the load is expected to finish at once with none.
  auto key = DeviceKey::load();
  ASSERT_TRUE(key.done());
  EXPECT_EQ(key.result(), std::nullopt);
}

}  // namespace
}  // namespace bl
