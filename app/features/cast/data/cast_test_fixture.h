#pragma once
// Cast tests: the fake service with the account's TVs, fresh folders and
// preferences, the fake clock (wall time moves with it), the notices heard and
// a controller on the live server.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/app_lifecycle.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "features/cast/data/cast_controller.h"

namespace bl {

class CastTest : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    folders = std::make_unique<test::TestFolders>();
    AppStorage::resetForTest();
    AppLifecycle::resetForTest();
    svc.on("GET", "/svc/api/premium/stream/markers").json({{"status", "none"}});
    // Titles have no poster unless a test gives one.
    svc.on("GET", "/svc/api/content/*").handle([](const fake::RecordedRequest& r) {
      return fake::jsonAnswer({{"id", std::stoll(r.path.substr(r.path.rfind('/') + 1))}});
    });
  }
  void TearDown() override {
    if (controller) controller->dispose();
    notices.reset();
    settleExchanges();
    controller.reset();
    CastController::resetForTest();
    AppLifecycle::resetForTest();
    AppStorage::resetForTest();
    folders.reset();
    ApiClientTest::TearDown();
  }

  CastController& make(CastTimings timings = {}) {
    controller = std::make_shared<CastController>(timings);
    notices = controller->notices().connect([this](const std::string& text) { heard.push_back(text); });
    return *controller;
  }

  // The device list the service answers from now on.
  void tvs(const base::Json& devices, bool available = true) {
    svc.on("GET", "/svc/api/cast/devices").json({{"available", available}, {"devices", devices}});
  }
  static base::Json device(const std::string& id, const std::string& name, bool online = true,
                           base::Json state = nullptr, bool borrowed = false) {
    base::Json d = {{"id", id}, {"name", name}, {"online", online}, {"borrowed", borrowed}};
    if (!state.is_null()) d["state"] = state;
    return d;
  }
  // Reads the list and connects the TV with that id.
  void connectTo(const std::string& id) {
    ASSERT_TRUE(base::runUntil(controller->refresh(true)));
    for (const CastDevice& d : controller->devices())
      if (d.id == id) controller->connect(d);
    ASSERT_TRUE(controller->tv());
  }
  // The bodies as sent, keys in their order.
  std::vector<std::string> commandBodies(const std::string& id = "den") {
    std::vector<std::string> out;
    for (const auto& r : svc.requests("POST", "/svc/api/cast/devices/" + id + "/command")) out.push_back(r.body);
    return out;
  }
  std::size_t deviceReads() { return svc.requests("GET", "/svc/api/cast/devices").size(); }
  std::optional<bool> known() {
    auto prefs = AppStorage::prefs();
    return prefs ? prefs->getBool(CastController::kKnownKey) : std::nullopt;
  }
  // Lets the loop run until no exchange with the service is under way (before the fake
  // clock jumps past the limits of exchanges still in flight).
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      exchangesEnd();
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
    }
  }
  // Moves the fake clock and lets what came due reach the service and back.
  void advance(std::int64_t ms) {
    clock->advance(ms);
    settle();
  }

  base::ScopedFakeClock clock;
  std::unique_ptr<test::TestFolders> folders;
  std::shared_ptr<CastController> controller;
  std::vector<std::string> heard;
  base::Subscription notices;
};

}  // namespace bl
