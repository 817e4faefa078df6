#pragma once
// Hands work from GStreamer's threads to the GLib main loop, where every
// callback of the room runs. A posted call is dropped once its owner is gone.

#include <atomic>
#include <functional>
#include <memory>

#include <glib.h>

namespace blrtc {

class LoopGate {
 public:
  LoopGate() : _alive(std::make_shared<std::atomic<bool>>(true)) {}
  ~LoopGate() { close(); }
  void close() { _alive->store(false); }

  void post(std::function<void()> fn) const {
    struct Call {
      std::shared_ptr<std::atomic<bool>> alive;
      std::function<void()> fn;
      // Published by the posting thread, taken by the loop's: the hand-over GLib makes under its
      // own lock is not seen by the race checker, this pair is (and says so in the language).
      std::atomic<bool> published{false};
    };
    auto* call = new Call{_alive, std::move(fn)};
    call->published.store(true, std::memory_order_release);
    // Always later, never inside the caller, even on the loop's own thread.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          auto* c = static_cast<Call*>(data);
          c->published.load(std::memory_order_acquire);
          if (c->alive->load()) c->fn();
          return G_SOURCE_REMOVE;
        },
        call, [](gpointer data) { delete static_cast<Call*>(data); });
    g_source_attach(source, nullptr);
    g_source_unref(source);
  }

 private:
  std::shared_ptr<std::atomic<bool>> _alive;
};

}  // namespace blrtc
