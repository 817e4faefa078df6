#include "base/async/worker.h"

#include <glib.h>

namespace base {

void postToLoop(std::function<void()> fn) {
  auto* box = new std::function<void()>(std::move(fn));
  // Always queued: g_main_context_invoke would run fn at once on the calling
  // thread whenever no thread holds the context at that moment.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      box, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

namespace {
// Static initialisers run on the main thread, which is the one that runs the loop.
const std::thread::id g_loopThread = std::this_thread::get_id();
}  // namespace

bool onLoopThread() { return std::this_thread::get_id() == g_loopThread; }

}  // namespace base
