/*
 * Gives each test new storage folders, newly built singletons and progress routes on the fake
 * service, and lets the sync's background work end before taking them down. Tests reach the
 * singletons through short accessors and call settle() before asserting on anything a drain or
 * refresh may still change.
 */
#pragma once
// Watch-progress tests: the fake service, a fresh preferences store, the fake
// clock and fresh stores; the viewer is set directly on the sign-in state.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "features/auth/auth_service.h"
#include "features/home/data/continue_watching.h"
#include "features/home/data/playback_progress_sync.h"
#include "features/home/data/watched_episodes.h"
#include "platform/prefs/prefs.h"
#include "testing/fake_service/progress_routes.h"

namespace bl {

class WatchProgressTest : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    folders = std::make_unique<test::TestFolders>();
    AppStorage::resetForTest();
    resetStores();
    progress = std::make_unique<fake::ProgressRoutes>(svc);
  }
  void TearDown() override {
    // A drain or refresh still running would work on stores that are about to be destroyed, so it
    // gets a bounded time to end. The result is ignored, so the teardown goes on even when the
    // wait runs out.
    base::runUntil([&] { return !sync().draining() && !sync().refreshing(); }, 5000);
    resetStores();
    folders.reset();
    ApiClientTest::TearDown();
  }
  static void resetStores() {
    PlaybackProgressSync::resetForTest();
    ContinueWatching::resetForTest();
    WatchedEpisodes::resetForTest();
    AuthService::resetForTest();
  }

  static ContinueWatching& cw() { return ContinueWatching::instance(); }
  static WatchedEpisodes& watched() { return WatchedEpisodes::instance(); }
  static PlaybackProgressSync& sync() { return PlaybackProgressSync::instance(); }
  std::shared_ptr<platform::Prefs> prefs() { return AppStorage::prefs(); }
  std::int64_t wallNow() { return clock->wallMs(); }

  static void signIn(const std::string& id) {
    AuthUser user;
    user.id = id;
    AuthService::instance().setUser(std::make_shared<const AuthUser>(user));
  }
  // Waits until no drain or refresh runs and the loop has nothing ready.
  void settle() {
    ASSERT_TRUE(base::runUntil([&] { return !sync().draining() && !sync().refreshing(); }, 5000));
    base::drainLoop();
    // Work run by drainLoop can start another drain or refresh, so idleness is checked again.
    ASSERT_TRUE(base::runUntil([&] { return !sync().draining() && !sync().refreshing(); }, 5000));
  }
  // Runs the loop until the recording task is done, so a test can assert on the next line.
  void record(RecordArgs args) { base::runUntil(cw().record(std::move(args))); }

  base::ScopedFakeClock clock;
  std::unique_ptr<test::TestFolders> folders;
  std::unique_ptr<fake::ProgressRoutes> progress;
};

}  // namespace bl
