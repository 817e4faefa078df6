#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <exception>

#include "base/async/task.h"
#include "base/async/worker.h"
#include "base/observe/slot.h"
#include "ui/tester.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  ::testing::InitGoogleTest(&argc, argv);
  // A task failure nobody awaited is a bug in the test or the code under test.
  base::setUncaughtHandler([](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      ADD_FAILURE() << "uncaught task failure: " << ex.what();
    } catch (...) {
      ADD_FAILURE() << "uncaught task failure";
    }
  });
  // So is a view that fails under a ui::Tester, unless the test expects it (ui::ExpectViewErrors).
  ui::Tester::setFailureReporter([](const std::string& failure) { ADD_FAILURE() << failure; });
  // And so is a second fill of a slot whose first fill is still alive, unless it says it overrides.
  base::SlotBase::setSecondFillHandler([](const std::string& report) { ADD_FAILURE() << report; });
  const int failed = RUN_ALL_TESTS();
  // A test may end while a worker it started still runs (a text warm-up): the exit's handlers
  // must not free what it uses.
  base::waitForWorkers(std::chrono::seconds(10));
  return failed;
}
