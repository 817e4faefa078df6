#pragma once
// Awaiting a GIO asynchronous call from a base::Task:
//
//   platform::GRef<GAsyncResult> r = co_await platform::GioCall([&](GAsyncReadyCallback cb, gpointer data) {
//     g_input_stream_read_async(stream, buf, n, G_PRIORITY_DEFAULT, cancellable, cb, data);
//   });
//   g_autoptr(GError) error = nullptr;
//   gssize got = g_input_stream_read_finish(stream, r.get(), &error);
//
// The callback runs on the main loop; the task resumes there with the result.
// The start function may capture by reference (the awaiting task outlives the
// call); see the README for the co_await shapes GCC 12 gets wrong.

#include <gio/gio.h>

#include <coroutine>
#include <functional>

#include "platform/glib/gobject_ref.h"

namespace platform {

// Not an aggregate on purpose: GCC 12 destroys braced aggregate temporaries in a
// co_await expression twice; a constructor call is handled right.
class GioCall {
 public:
  using Start = std::function<void(GAsyncReadyCallback, gpointer)>;
  explicit GioCall(Start start) : _start(std::move(start)) {}

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    _handle = h;
    _start(&GioCall::done, this);
  }
  GRef<GAsyncResult> await_resume() noexcept { return std::move(_result); }

 private:
  static void done(GObject*, GAsyncResult* result, gpointer self) {
    auto* call = static_cast<GioCall*>(self);
    call->_result = GRef<GAsyncResult>::share(result);
    call->_handle.resume();
  }

  Start _start;
  GRef<GAsyncResult> _result;
  std::coroutine_handle<> _handle;
};

}  // namespace platform
