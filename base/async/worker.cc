#include "base/async/worker.h"

#include <glib.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace base {

namespace {
// Calls handed to the loop wait in a queue of ours, drained by one source that lives as long as
// the process: no GLib memory is made on one thread and freed on another, and the hand-over is
// ordered by a lock the thread checker sees (GLib's own locks are futexes it does not see).
std::mutex& postedLock() {
  static auto* m = new std::mutex();
  return *m;
}
std::deque<std::function<void()>>& postedCalls() {
  static auto* q = new std::deque<std::function<void()>>();
  return *q;
}

gboolean postedReady(GSource*, gint* timeout) {
  if (timeout) *timeout = -1;
  std::lock_guard lock(postedLock());
  return !postedCalls().empty();
}
gboolean postedDue(GSource* source) { return postedReady(source, nullptr); }
gboolean postedDispatch(GSource*, GSourceFunc, gpointer) {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(postedLock());
    batch.swap(postedCalls());
  }
  // Calls posted meanwhile wait for the next turn, as a new source's would.
  for (auto& fn : batch) fn();
  return G_SOURCE_CONTINUE;
}

GSourceFuncs kPostedFuncs = {postedReady, postedDue, postedDispatch, nullptr, nullptr, nullptr};

void attachPostedSource() {
  static std::once_flag once;
  std::call_once(once, [] {
    GSource* source = g_source_new(&kPostedFuncs, sizeof(GSource));
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    // A loop run inside a posted call (a wait that pumps the loop) still gets the calls posted
    // meanwhile, as it did when each call was a source of its own.
    g_source_set_can_recurse(source, TRUE);
    g_source_attach(source, g_main_context_default());
  });
}
}  // namespace

void postToLoop(std::function<void()> fn) {
  // Always queued: g_main_context_invoke would run fn at once on the calling
  // thread whenever no thread holds the context at that moment.
  attachPostedSource();
  {
    std::lock_guard lock(postedLock());
    postedCalls().push_back(std::move(fn));
  }
  g_main_context_wakeup(g_main_context_default());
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
