/*
 * Holds the process-wide uncaught handler under a mutex and each thread's chain of entered locals
 * scopes. Entering saves the current scope and leaving restores it, so scopes must nest. Outside
 * any scope, the thread's root map applies.
 */
#include "base/async/task.h"

#include <mutex>
#include <utility>

#include "base/log/log.h"

namespace base {

namespace {
std::mutex g_handlerMutex;
UncaughtHandler& handler() {
  static UncaughtHandler h;
  return h;
}

thread_local LocalsScope* t_current = nullptr;
thread_local std::shared_ptr<const LocalMap> t_root;
}  // namespace

UncaughtHandler setUncaughtHandler(UncaughtHandler h) {
  std::lock_guard lock(g_handlerMutex);
  return std::exchange(handler(), std::move(h));
}

void reportUncaught(std::exception_ptr error) {
  UncaughtHandler h;
  {
    // Copied out so that the handler runs unlocked and may itself call setUncaughtHandler.
    std::lock_guard lock(g_handlerMutex);
    h = handler();
  }
  if (h) {
    h(error);
    return;
  }
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    debugLog("async", std::string("uncaught: ") + e.what());
  } catch (...) {
    debugLog("async", "uncaught: unknown error");
  }
}

// Shares the starter's map; set() swaps maps rather than editing one, so the two then diverge.
LocalsScope::LocalsScope() : locals(detail::currentLocals()) {}

void LocalsScope::enter() {
  _prev = t_current;
  t_current = this;
  _entered = true;
}

void LocalsScope::leave() {
  if (!_entered) return;
  t_current = _prev;
  _prev = nullptr;
  _entered = false;
}

namespace detail {
std::shared_ptr<const LocalMap>& currentLocals() { return t_current ? t_current->locals : t_root; }
}  // namespace detail

}  // namespace base
