#pragma once
// A folder of the running test case's own under the session's home: the case runs alone
// and inside its program's one-process run, perhaps both at once, so the folder also
// names the process.
//
//   dir = testing_folders::caseFolder("prefs");   // ~/prefs/<Case>-<pid>

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testing_folders {

inline std::filesystem::path caseFolder(const std::string& area) {
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  return std::filesystem::path(g_get_home_dir()) / area / (name + "-" + std::to_string(getpid()));
}

}  // namespace testing_folders
