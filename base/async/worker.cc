#include "base/async/worker.h"

#include <glib.h>

namespace base {

void postToLoop(std::function<void()> fn) {
  auto* box = new std::function<void()>(std::move(fn));
  g_main_context_invoke_full(
      g_main_context_default(), G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      box, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

namespace {
// Static initialisers run on the main thread, which is the one that runs the loop.
const std::thread::id g_loopThread = std::this_thread::get_id();
}  // namespace

bool onLoopThread() { return std::this_thread::get_id() == g_loopThread; }

}  // namespace base
