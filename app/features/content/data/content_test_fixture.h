#pragma once
// Title page data tests: the fake service, the fake clock, a fresh sign-in
// state and a fresh marks store; the viewer is set directly.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "features/auth/auth_service.h"
#include "features/auth/test_viewer.h"
#include "features/content/data/interactions_store.h"

namespace bl {

class ContentDataTest : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    resetStores();
  }
  void TearDown() override {
    base::drainLoop();
    resetStores();
    ApiClientTest::TearDown();
  }
  static void resetStores() {
    InteractionsStore::resetForTest();
    InteractionEvents::resetForTest();
    AuthService::resetForTest();
  }
  static void signIn(const std::string& id) { test::signInViewer(id); }
  static void signOut() { test::signOutViewer(); }

  base::ScopedFakeClock clock;
};

}  // namespace bl
