#pragma once
// The calling thread's CPU time in milliseconds: the work of a frame, not its wait.

#include <ctime>

namespace bench {

inline double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

}  // namespace bench
