/*
 * Runs the cache sweep on a real folder and checks which files survive and what manifest is
 * written back. The fixture resets the shared store before and after each test and fixes the
 * clock, so that an entry's age is an exact difference from kWall. Tests lay down files and
 * manifest text by hand, run the store, then look at the folder, the manifest or the loaded
 * entries.
 */
#include "features/player/data/resume_cache_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/storage/test_folders.h"

namespace bl {
namespace {

namespace fs = std::filesystem;
constexpr std::int64_t kWall = 1'750'000'000'000;
constexpr std::int64_t MiB = 1 << 20;

class ResumeCacheStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResumeCacheStore::resetForTest();
    dir = folders.root / "support" / ResumeCacheStore::kFolder;
    fs::create_directories(dir);
  }
  void TearDown() override { ResumeCacheStore::resetForTest(); }

  static void put(const fs::path& file, const std::string& text = "x") { std::ofstream(file) << text; }
  static std::string read(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Drives the task to its end, so the checks that follow see the finished folder.
  void sweep() { base::runUntil(ResumeCacheStore::instance().sweep()); }
  // Lists direct children only, folders included; what lies inside a sub-folder needs its own
  // check.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
  }

  base::ScopedFakeClock clock{kWall};
  test::TestFolders folders;
  fs::path dir;
};

// Serves as input and as expected value, so a kept entry has to come back field for field.
base::Json entryJson(const std::string& key, std::int64_t touched,
                     std::vector<std::pair<std::string, std::int64_t>> runs) {
  base::Json list = base::Json::array();
  for (auto& [name, length] : runs)
    list.push_back({{"kind", "head"}, {"start", 0}, {"length", length}, {"fileName", name}});
  return {
      {"fileKey", key}, {"totalBytes", 1000 * MiB}, {"runs", list}, {"createdAtMs", touched}, {"touchedAtMs", touched}};
}

TEST_F(ResumeCacheStoreTest, SweepKeepsTheNewestWithinLimitsAndTouchesNothingOutside) {
  const fs::path outside = folders.root / "outside.bin";
  put(outside, "keep me");
  // A link inside the folder with its target outside: removing the link must leave the target's
  // text intact.
  fs::create_symlink(outside, dir / "link.bin");
  for (const char* f : {"a.bin", "b.bin", "c.bin", "d.bin", "stray.bin", "manifest.json.tmp"}) put(dir / f);
  fs::create_directories(dir / "sub");
  put(dir / "sub" / "inner.bin");

  base::Json entries = base::Json::array();
  // The first two entries add up to 200 MiB and stay; the third would bring the sum to 300 MiB.
  entries.push_back(entryJson("1:1", kWall - 1000, {{"a.bin", 100 * MiB}}));
  entries.push_back(entryJson("1:2", kWall - 2000, {{"b.bin", 100 * MiB}}));
  entries.push_back(entryJson("1:3", kWall - 3000, {{"c.bin", 100 * MiB}}));            // over the budget: oldest goes
  entries.push_back(entryJson("1:4", kWall - 6LL * 24 * 3600 * 1000, {{"d.bin", 1}}));  // stale
  // Three ways to name a file outside the folder: a parent path, an absolute path and a link. All
  // are stamped kWall and one byte long, so neither age nor size explains why they are dropped.
  entries.push_back(entryJson("2:1", kWall, {{"../outside.bin", 1}}));
  entries.push_back(entryJson("2:2", kWall, {{outside.string(), 1}}));
  entries.push_back(entryJson("2:3", kWall, {{"link.bin", 1}}));
  entries.push_back("not an entry");
  put(dir / "manifest.json", base::dumpJson({{"version", 1}, {"entries", entries}}));

  sweep();

  // The stray and temporary files go because no kept entry names them, while the sub-folder stays.
  EXPECT_EQ(names(), (std::set<std::string>{"a.bin", "b.bin", "manifest.json", "sub"}));
  EXPECT_EQ(read(outside), "keep me");
  EXPECT_TRUE(fs::exists(dir / "sub" / "inner.bin"));
  base::Json written = base::parseJsonOrThrow(read(dir / "manifest.json"));
  EXPECT_EQ(written["version"], 1);
  ASSERT_EQ(written["entries"].size(), 2u);
  EXPECT_EQ(written["entries"][0], entryJson("1:1", kWall - 1000, {{"a.bin", 100 * MiB}}));
  EXPECT_EQ(written["entries"][1]["fileKey"], "1:2");
  ASSERT_EQ(ResumeCacheStore::instance().entries().size(), 2u);

  // Days later the kept entries are stale too.
  clock->advance(0);
  // Six days after kWall, the entries touched 1 s and 2 s before it are just over six days old.
  base::ScopedFakeClock later{kWall + 6LL * 24 * 3600 * 1000};
  sweep();
  EXPECT_EQ(names(), (std::set<std::string>{"manifest.json", "sub"}));
  EXPECT_EQ(read(dir / "manifest.json"), R"({"version":1,"entries":[]})");
}

TEST_F(ResumeCacheStoreTest, ADamagedManifestReadsAsEmpty) {
  for (const char* text : {"[1,2,3]", "{\"version\":1}", "{not json", "{\"entries\":{}}"}) {
    // Forgets the previous round's entries, so each text is really read.
    ResumeCacheStore::resetForTest();
    put(dir / "manifest.json", text);
    put(dir / "run.bin");
    base::runUntil(ResumeCacheStore::instance().warm());
    EXPECT_TRUE(ResumeCacheStore::instance().entries().empty()) << text;
    sweep();
    EXPECT_EQ(names(), (std::set<std::string>{"manifest.json"})) << text;
    EXPECT_EQ(read(dir / "manifest.json"), R"({"version":1,"entries":[]})") << text;
  }
}

TEST_F(ResumeCacheStoreTest, NoManifestAndNoFolderAreQuiet) {
  put(dir / "left.bin");
  sweep();
  EXPECT_EQ(names(), (std::set<std::string>{"manifest.json"}));

  ResumeCacheStore::resetForTest();
  fs::remove_all(folders.root / "support");
  // With a plain file at the parent path the store's folder cannot be created, and the sweep still
  // has to finish without throwing.
  put(folders.root / "support");  // a file where the folder should be
  sweep();
  EXPECT_TRUE(ResumeCacheStore::instance().entries().empty());
}

}  // namespace
}  // namespace bl
