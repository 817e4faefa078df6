#include "platform/video/video_threads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace platform::video {
namespace {

int g_exitBegan[2] = {-1, -1};

// The exit reaches this before it waits for the video threads (registered after them).
void tellExitBegan() {
  const char c = 'x';
  (void)!write(g_exitBegan[1], &c, 1);
}

// A thread whose last work only starts once the process is exiting still gets it done: the exit
// waits for it, so libraries are not torn down under it.
TEST(VideoThreadsDeathTest, TheExitWaitsForAThreadStillEnding) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string marker = ::testing::TempDir() + "/video-thread-ended";
  std::remove(marker.c_str());
  EXPECT_EXIT(
      {
        if (pipe(g_exitBegan) != 0) std::_Exit(2);
        detail::startThread([marker] {
          char c;
          if (read(g_exitBegan[0], &c, 1) != 1) return;
          std::ofstream(marker) << "ended";
        });
        std::atexit(tellExitBegan);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  std::ifstream in(marker);
  std::string said;
  in >> said;
  EXPECT_EQ(said, "ended");
  EXPECT_EQ(detail::threadsRunning(), 0);
}

}  // namespace
}  // namespace platform::video
