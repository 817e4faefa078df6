#pragma once
// The playback data layer's test surroundings for one test: a real preferences
// store on a fresh file, the loopback fake service as the service (through
// BL_SERVICE_ORIGIN, so api() reaches it) and an English locale.

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/edition.h"
#include "features/player/data/playback_env.h"

namespace bl::testing {

using Query = std::vector<std::pair<std::string, std::string>>;

struct ScopedEnv {
  // Each test process has folders of its own (GLib reads these once).
  std::filesystem::path folder = makeFolder();
  std::shared_ptr<PrefsStore> store = PrefsStore::open((folder / "preferences.json").string());
  PrefsStore& prefs = *store;
  fake::FakeService svc;
  bool storeAvailable = true;
  base::Subscriptions fills;

  ScopedEnv() {
    useFakeService(folder, svc);
    resetPlaybackEnv();
    AppEdition::amharic = false;
    auto& env = playbackEnv();
    fills += env.prefs.fill(
        [this]() -> base::Task<std::shared_ptr<PrefsStore>> { co_return storeAvailable ? store : nullptr; });
    fills += env.localeLanguage.fill([] { return std::string("en"); });
  }
  ~ScopedEnv() {
    resetPlaybackEnv();
    ApiClient::resetForTest();
    AppEdition::amharic = false;
    PrefsStore::closeAll();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // The requests of one route of the service's API ("/api/..." without "/svc").
  std::vector<fake::RecordedRequest> calls(std::string_view method, std::string_view path) const {
    return svc.requests(method, "/svc" + std::string(path));
  }
  // Runs the loop until n requests of that route reached the service.
  bool reached(std::string_view method, std::string_view path, std::size_t n = 1) const {
    return base::runUntil([&] { return calls(method, path).size() >= n; }, 5000);
  }

  static std::filesystem::path makeFolder() {
    auto dir = std::filesystem::temp_directory_path() / ("bl-playback-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
  }
};

// Runs task to its end while the service client backs off between its three
// tries on the fake clock (400 ms, then 800 ms): each wait passes once armed.
template <typename T>
T runWithRetries(base::ScopedFakeClock& clock, base::Task<T> task) {
  for (std::int64_t wait : {400, 800}) {
    base::runUntil([&] { return task.done() || clock->nextDueIn() == wait; }, 5000);
    if (task.done()) break;
    clock->advance(wait);
  }
  return base::runUntil(task);
}

}  // namespace bl::testing
