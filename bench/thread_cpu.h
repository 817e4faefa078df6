#pragma once
// A frame's work as this thread's CPU time, apart from what workers and other programs use.
#include <ctime>

namespace bench {

inline double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

}  // namespace bench
