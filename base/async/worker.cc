#include "base/async/worker.h"

#include <glib.h>

#include <condition_variable>
#include <mutex>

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

std::mutex g_workersLock;
std::condition_variable g_workersChanged;
int g_workers = 0;
}  // namespace

bool onLoopThread() { return std::this_thread::get_id() == g_loopThread; }

bool waitForWorkers(std::chrono::milliseconds max) {
  std::unique_lock lock(g_workersLock);
  return g_workersChanged.wait_for(lock, max, [] { return g_workers == 0; });
}

void detail::workerStarted() {
  std::lock_guard lock(g_workersLock);
  ++g_workers;
}

void detail::workerEnded() {
  {
    std::lock_guard lock(g_workersLock);
    --g_workers;
  }
  g_workersChanged.notify_all();
}

}  // namespace base
