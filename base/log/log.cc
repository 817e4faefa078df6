/*
 * Each line is built before the mutex is taken; the mutex guards the sink and keeps lines one at a
 * time.
 */
#include "base/log/log.h"

#include <cstdio>
#include <mutex>

namespace base {

namespace {
std::mutex g_mutex;
LogSink& sink() {
  static LogSink s;
  return s;
}
}  // namespace

void setLogSink(LogSink s) {
  std::lock_guard lock(g_mutex);
  sink() = std::move(s);
}

void debugLog(std::string_view area, std::string_view message) {
  std::string line;
  line.reserve(area.size() + message.size() + 3);
  line += '[';
  line += area;
  line += "] ";
  line += message;
  std::lock_guard lock(g_mutex);
  if (sink()) {
    // The lock is still held here, so a sink must not log or replace itself.
    sink()(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace base
