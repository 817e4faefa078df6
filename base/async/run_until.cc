/*
 * Turns the default GLib main loop by hand, either until a condition holds or time runs out, or
 * until nothing is ready.
 */
#include "base/async/run_until.h"

#include <glib.h>

#include <cstdlib>

namespace base {

namespace {
std::int64_t timeScale() {
  static const std::int64_t scale = [] {
    const char* set = std::getenv("BL_TEST_TIME_SCALE");
    const long long n = set ? std::atoll(set) : 1;
    // Text that is no number reads as 0 and, like 101, falls back to 1.
    return n >= 1 && n <= 100 ? static_cast<std::int64_t>(n) : std::int64_t{1};
  }();
  return scale;
}
}  // namespace

bool runUntil(const std::function<bool()>& pred, std::int64_t timeoutMs) {
  // In microseconds: 200 ms at scale 3 gives 600,000.
  const gint64 deadline = g_get_monotonic_time() + timeoutMs * timeScale() * 1000;
  GMainContext* ctx = g_main_context_default();
  while (!pred()) {
    if (g_get_monotonic_time() >= deadline) return false;
    // Wake at least every 10 ms so the deadline is kept even when nothing happens.
    guint wake = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr);
    g_main_context_iteration(ctx, TRUE);
    // The wake source is already gone if it fired, so it is looked up before being destroyed.
    GSource* s = g_main_context_find_source_by_id(ctx, wake);
    if (s) g_source_destroy(s);
  }
  return true;
}

void drainLoop() {
  GMainContext* ctx = g_main_context_default();
  while (g_main_context_iteration(ctx, FALSE)) {
  }
}

}  // namespace base
