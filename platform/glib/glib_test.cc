/*
 * Checks that GRef keeps reference counts exact and that GioCall brings a GIO result back to a
 * coroutine. Both tests register GLib weak pointers, which GLib sets to null when the object goes,
 * to see that the last reference was dropped. The second test sends a number through a GTask on a
 * worker thread and awaits it on the loop that base::runUntil runs.
 */
#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "platform/glib/gio_call.h"
#include "platform/glib/gobject_ref.h"

namespace platform {
namespace {

guint refs(gpointer object) { return G_OBJECT(object)->ref_count; }

TEST(GRef, OwnsOneReference) {
  GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  g_object_add_weak_pointer(object, reinterpret_cast<gpointer*>(&object));
  {
    auto owner = GRef<GObject>::adopt(object);
    {
      auto second = GRef<GObject>::share(object);
      EXPECT_EQ(refs(object), 2u);
      GRef<GObject> moved = std::move(second);
      EXPECT_FALSE(second);
      EXPECT_EQ(refs(object), 2u);
    }
    EXPECT_EQ(refs(object), 1u);
    GObject* raw = owner.release();
    EXPECT_FALSE(owner);
    // release() left the count as it was, so adopting the raw pointer again keeps it at one.
    owner = GRef<GObject>::adopt(raw);
    EXPECT_EQ(refs(object), 1u);
  }
  EXPECT_EQ(object, nullptr);  // finalized with its last owner
}

// A GTask that answers `value` from a worker thread.
void startAnswer(gint64 value, GAsyncReadyCallback cb, gpointer data) {
  GTask* task = g_task_new(nullptr, nullptr, cb, data);
  g_task_set_task_data(task, GINT_TO_POINTER(static_cast<gint>(value)), nullptr);
  g_task_run_in_thread(task, [](GTask* t, gpointer, gpointer taskData, GCancellable*) {
    g_task_return_int(t, GPOINTER_TO_INT(taskData));
  });
  // The running task holds a reference of its own, so this drops just the creator's.
  g_object_unref(task);
}

base::Task<gint64> answer(gint64 value, GTask** seen) {
  GRef<GAsyncResult> result =
      co_await GioCall([&](GAsyncReadyCallback cb, gpointer data) { startAnswer(value, cb, data); });
  *seen = G_TASK(result.get());
  // seen points at the test's variable, which outlives this coroutine's frame, so GLib can still
  // null it later.
  g_object_add_weak_pointer(G_OBJECT(*seen), reinterpret_cast<gpointer*>(seen));
  g_autoptr(GError) error = nullptr;
  gint64 got = g_task_propagate_int(G_TASK(result.get()), &error);
  co_return error ? -1 : got;
}

TEST(GioCall, ResumesOnTheLoopWithTheResult) {
  GTask* seen = nullptr;
  EXPECT_EQ(base::runUntil(answer(42, &seen)), 42);
  // The result's reference went with the task's owner; GIO dropped its own.
  EXPECT_TRUE(base::runUntil([&] { return seen == nullptr; }));
}

}  // namespace
}  // namespace platform
