/*
 * Gives each test its own disk folders, asset root and fake clock on top of the fake service of
 * ApiClientTest. SetUp clears the process-wide state and points the asset root at a folder holding
 * kTestPlan; TearDown resets it and restores the former root, so the next test doesn't inherit a
 * viewer or a plan. Tests call the static helpers to place files or switch viewers.
 */
#pragma once
// Home tests: the fake service (its site root serves the line-up), fresh
// folders and preferences, a built-in line-up of the test's own, the fake clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/telemetry/telemetry_flags.h"
#include "features/auth/auth_service.h"
#include "features/home/data/home_plan.h"
#include "platform/prefs/prefs.h"
#include "ui/image/image_provider.h"

namespace bl {

inline const char* kTestPlan = R"({"hero":{"source":{"kind":"trending"},"count":3},"tabs":{"all":[]}})";

class HomeDataTest : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    folders = std::make_unique<test::TestFolders>();
    AppStorage::resetForTest();
    TelemetryFlags::resetForTest();
    resetHomePlanForTest();
    AuthService::resetForTest();
    // Read before setAssetRoot replaces it, since TearDown puts this value back.
    savedRoot = ui::assetRoot();
    assets = folders->root / "assets";
    std::filesystem::create_directories(assets);
    writeFile(assets / "home_plan.json", kTestPlan);
    ui::setAssetRoot(assets.string());
  }
  void TearDown() override {
    base::runUntil([] { return true; }, 10);
    ui::setAssetRoot(savedRoot);
    resetHomePlanForTest();
    TelemetryFlags::resetForTest();
    AuthService::resetForTest();
    folders.reset();
    ApiClientTest::TearDown();
  }

  // Creates the parent folders first; the temporary stream closes at the end of its statement, so
  // the text can be read back at once.
  static void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // A file that can't be opened gives nullopt, while an empty one gives an empty string, so tests
  // can tell the two apart.
  static std::optional<std::string> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path savedPath() const { return folders->root / "support" / "home" / "home_plan.json"; }

  static void signIn(const std::string& id, const std::string& name = "", const std::string& username = "") {
    AuthUser user;
    user.id = id;
    user.name = name;
    // An empty username stays unset, which skips the username comparison in firstNameOf.
    if (!username.empty()) user.username = username;
    AuthService::instance().setUser(std::make_shared<const AuthUser>(user));
  }
  static void signOut() { AuthService::instance().setUser(nullptr); }

  base::ScopedFakeClock clock;
  std::unique_ptr<test::TestFolders> folders;
  std::filesystem::path assets;
  std::string savedRoot;
};

}  // namespace bl
