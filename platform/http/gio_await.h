#pragma once
// Awaiting a GIO asynchronous call from a base::Task:
//
//   GAsyncResult* r = co_await platform::GioCall([&](GAsyncReadyCallback cb, gpointer data) {
//     g_input_stream_read_async(stream, buf, n, G_PRIORITY_DEFAULT, cancellable, cb, data);
//   });
//   ... g_input_stream_read_finish(stream, r, &error); g_object_unref(r);
//
// The callback runs on the main loop; the task resumes there with the result (a new reference).

#include <gio/gio.h>

#include <coroutine>
#include <functional>

namespace platform {

// Not an aggregate on purpose: GCC 12 destroys braced aggregate temporaries in a
// co_await expression twice; a constructor call is handled right.
struct GioCall {
  explicit GioCall(std::function<void(GAsyncReadyCallback, gpointer)> s) : start(std::move(s)) {}
  std::function<void(GAsyncReadyCallback, gpointer)> start;
  GAsyncResult* result = nullptr;
  std::coroutine_handle<> handle;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    handle = h;
    start(&GioCall::done, this);
  }
  GAsyncResult* await_resume() noexcept { return result; }

  static void done(GObject*, GAsyncResult* res, gpointer self) {
    auto* call = static_cast<GioCall*>(self);
    call->result = G_ASYNC_RESULT(g_object_ref(res));
    call->handle.resume();
  }
};

}  // namespace platform
