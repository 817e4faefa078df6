/*
 * Gives each circle test clean process-wide singletons. SetUp makes the folders before it resets
 * storage, sign-in, cache and unread state, and TearDown takes them apart in the reverse order.
 */
#pragma once
// Circle tests: the fake service, fresh folders and preferences, the fake
// clock, and a viewer signed in or out by the test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "features/auth/auth_service.h"
#include "features/auth/test_viewer.h"
#include "features/circle/data/circle_cache.h"
#include "features/circle/data/circle_unread.h"
#include "platform/prefs/prefs.h"

namespace bl {

class CircleTest : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    folders = std::make_unique<test::TestFolders>();
    AppStorage::resetForTest();
    AuthService::resetForTest();
    CircleCache::resetForTest();
    CircleUnread::resetForTest();
  }
  void TearDown() override {
    // Comes before the resets, while the singletons that a pending fetch may still reach are in
    // place.
    settleExchanges();
    CircleUnread::resetForTest();
    CircleCache::resetForTest();
    AuthService::resetForTest();
    AppStorage::resetForTest();
    folders.reset();
    ApiClientTest::TearDown();
  }

  static void signIn(const std::string& id) { test::signInViewer(id); }
  static void signOut() { test::signOutViewer(); }
  // Reads the raw text under the cache's key, going round CircleCache itself; none when there is
  // no store.
  static std::optional<std::string> stored() {
    auto prefs = AppStorage::prefs();
    return prefs ? prefs->getString(CircleCache::kKey) : std::nullopt;
  }

  base::ScopedFakeClock clock;
  std::unique_ptr<test::TestFolders> folders;
};

}  // namespace bl
