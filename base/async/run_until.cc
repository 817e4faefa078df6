#include "base/async/run_until.h"

#include <glib.h>

namespace base {

bool runUntil(const std::function<bool()>& pred, std::int64_t timeoutMs) {
  const gint64 deadline = g_get_monotonic_time() + timeoutMs * 1000;
  GMainContext* ctx = g_main_context_default();
  while (!pred()) {
    if (g_get_monotonic_time() >= deadline) return false;
    // Wake at least every 10 ms so the deadline is kept even when nothing happens.
    guint wake = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr);
    g_main_context_iteration(ctx, TRUE);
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
