/*
 * Runs DownloadSheetListing against fake sources on a fake clock, so that the moment of each
 * answer is under the test's control. FakeSources counts its calls, which shows whether the other
 * kind was asked for. The tests cover the switch between the two kinds, the quality a film listing
 * opens on, and a listing destroyed while its fetch is pending.
 */
#include "features/content/data/download_sheet_listing.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/async/clock.h"

namespace bl {
namespace {

DownloadFile film(std::int64_t id, std::string quality, bool link = true) {
  DownloadFile f;
  f.id = id;
  f.fileName = "Some.Film.2023." + quality + ".WEB-DL.x264.mkv";
  f.resolutionLabel = std::move(quality);
  if (link) f.downloadUrl = "https://t.me/films/" + std::to_string(id);
  return f;
}

// Sources that answer after 10 ms on the fake clock and count their calls.
struct FakeSources {
  std::vector<DownloadFile> files;
  std::vector<DownloadSeason> seasons;
  bool filesFail = false;
  bool seasonsFail = false;
  int fileCalls = 0;
  int seasonCalls = 0;

  // The functions capture this, so the FakeSources object has to outlive the load.
  DownloadSheetSources sources() {
    return {
        .files = [this]() -> base::Task<std::vector<DownloadFile>> { return answerFiles(); },
        .seasons = [this]() -> base::Task<std::vector<DownloadSeason>> { return answerSeasons(); },
    };
  }
  base::Task<std::vector<DownloadFile>> answerFiles() {
    ++fileCalls;
    co_await base::delay(10);
    // Thrown after the delay, so the failure reaches the listing while it awaits the answer, not
    // from the call itself.
    if (filesFail) throw std::runtime_error("files");
    co_return files;
  }
  base::Task<std::vector<DownloadSeason>> answerSeasons() {
    ++seasonCalls;
    co_await base::delay(10);
    if (seasonsFail) throw std::runtime_error("seasons");
    co_return seasons;
  }
};

struct Outcome {
  bool isSeries;
  std::size_t files;
  std::size_t seasons;
};

TEST(DownloadSheetListing, EachKindTriesTheOtherOnceWhenEmpty) {
  const std::vector<DownloadSeason> oneSeason = {{.label = "Season 1", .url = "https://t.me/bot?start=s1"}};
  struct Case {
    const char* what;
    bool isSeries;
    std::vector<DownloadFile> files;
    std::vector<DownloadSeason> seasons;
    bool filesFail;
    Outcome outcome;
    int fileCalls, seasonCalls;
  };
  // The cases run under the Telegram way, where a film without a link counts as nothing. A failed
  // file list is the one film case that ends empty without a season call.
  const Case cases[] = {
      {"a film with links", false, {film(1, "720p")}, oneSeason, false, {false, 1, 0}, 1, 0},
      {"a film without links turns into its seasons",
       false,
       {film(1, "720p", false)},
       oneSeason,
       false,
       {true, 0, 1},
       1,
       1},
      {"a film with nothing anywhere", false, {}, {}, false, {false, 0, 0}, 1, 1},
      {"a failed file list is an empty listing", false, {}, oneSeason, true, {false, 0, 0}, 1, 0},
      {"a series with seasons", true, {film(1, "720p")}, oneSeason, false, {true, 0, 1}, 0, 1},
      {"a series without seasons turns into its files",
       true,
       {film(1, "720p"), film(2, "1080p", false)},
       {},
       false,
       {false, 1, 0},
       1,
       1},
      {"a series with nothing anywhere", true, {film(1, "720p", false)}, {}, false, {true, 0, 0}, 1, 1},
  };
  for (const auto& c : cases) {
    base::ScopedFakeClock clock;
    FakeSources fake{.files = c.files, .seasons = c.seasons, .filesFail = c.filesFail};
    DownloadSheetListing listing(c.isSeries, true);
    int changes = 0;
    auto sub = listing.listen([&] { ++changes; });
    auto loading = listing.load(fake.sources());
    EXPECT_TRUE(listing.loading()) << c.what;
    // Long enough for two fetches in a row: 10 ms for the first kind and 10 ms for the other.
    clock->advance(20);
    ASSERT_TRUE(loading.done()) << c.what;
    loading.result();
    EXPECT_FALSE(listing.loading()) << c.what;
    // One notification even when the other kind is tried: the first empty answer is not announced.
    EXPECT_EQ(changes, 1) << c.what;
    EXPECT_EQ(listing.isSeries(), c.outcome.isSeries) << c.what;
    // An absent list and an empty one both count as 0 here; loading() above tells them apart for
    // the kind shown.
    EXPECT_EQ(listing.files().value_or(std::vector<DownloadFile>{}).size(), c.outcome.files) << c.what;
    EXPECT_EQ(listing.seasons().value_or(std::vector<DownloadSeason>{}).size(), c.outcome.seasons) << c.what;
    EXPECT_EQ(fake.fileCalls, c.fileCalls) << c.what;
    EXPECT_EQ(fake.seasonCalls, c.seasonCalls) << c.what;
  }
}

TEST(DownloadSheetListing, AFilmListingOpensOnItsDefaultQuality) {
  base::ScopedFakeClock clock;
  FakeSources fake{.files = {film(1, "480p"), film(2, "720p"), film(3, "1080p")}};
  DownloadSheetListing listing(false, false);
  auto loading = listing.load(fake.sources());
  // The file list is not empty, so one fetch of 10 ms completes the load.
  clock->advance(10);
  EXPECT_EQ(listing.filters().chosenQuality(), "720p");
  EXPECT_EQ(listing.filters().filtered().size(), 1u);
}

TEST(DownloadSheetListing, AnAnswerAfterTheSheetHasGoneIsDropped) {
  base::ScopedFakeClock clock;
  FakeSources fake{.files = {film(1, "720p")}};
  // Declared outside the block, so the task outlives the listing that started it.
  base::Task<> loading;
  {
    DownloadSheetListing listing(false, true);
    loading = listing.load(fake.sources());
  }
  // The answer arrives after the destructor has set the shared flag to false, so the coroutine
  // returns without touching the listing.
  clock->advance(10);
  EXPECT_TRUE(loading.done());
  EXPECT_NO_THROW(loading.result());
}

}  // namespace
}  // namespace bl
