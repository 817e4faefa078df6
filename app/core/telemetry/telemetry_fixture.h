#pragma once
// Tests: telemetry state reset around each test, folders of its own, the fake
// clock, and the loopback fake service as the service origin.

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "base/log/log.h"
#include "core/api/api_client.h"
#include "core/storage/app_storage.h"
#include "core/storage/prefs_repair.h"
#include "core/storage/test_folders.h"
#include "core/telemetry/api_failure_report.h"
#include "core/telemetry/error_box.h"
#include "core/telemetry/qoe_fault.h"
#include "core/telemetry/telemetry_flags.h"
#include "core/telemetry/trail.h"
#include "testing/fake_service/fake_service.h"

namespace bl::test {

class TelemetryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_setenv("BL_SERVICE_ORIGIN", svc.origin().c_str(), TRUE);
    resetAll();
    base::setLogSink([this](const std::string& line) { logs.push_back(line); });
  }
  void TearDown() override {
    // An upload still in flight ends on this test's clock.
    base::runUntil([] { return !ErrorBox::uploading(); }, 5000);
    // A spool write waiting out its spacing would never wake once this clock goes, and its
    // task would stay suspended past the end of the program.
    clock->advance(ErrorBox::kSpoolEveryMs);
    base::runUntil([] { return !ErrorBox::spooling(); }, 5000);
    base::setLogSink({});
    resetAll();
  }
  static void resetAll() {
    ErrorBox::resetForTest();
    ApiFailureReport::resetForTest();
    Trail::resetForTest();
    QoeFault::resetForTest();
    TelemetryFlags::resetForTest();
    PrefsRepair::resetForTest();
    AppStorage::resetForTest();
    ApiClient::resetForTest();
  }
  bool logged(std::string_view piece) const {
    for (const auto& l : logs) {
      if (l.find(piece) != std::string::npos) return true;
    }
    return false;
  }

  // Declared first: timers armed during a test are cancelled before it goes.
  base::ScopedFakeClock clock;
  TestFolders folders;
  fake::FakeService svc;
  std::vector<std::string> logs;
};

}  // namespace bl::test
