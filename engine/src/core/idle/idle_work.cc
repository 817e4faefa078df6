/*
 * Posted steps run in short slices from one GLib idle source on the default main context. Posting
 * appends an entry and starts the source if none is running; runSlice rotates through the entries
 * until the time or the work runs out, and dropping a subscription erases its entry by id. The
 * queue has no lock, so posting, dropping and running belong on one thread.
 */
#include "ui/idle_work.h"

#include <glib.h>

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <utility>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "ui/view_error.h"

namespace ui {

namespace {

struct Entry {
  std::uint64_t id;
  // Shared, so the copy runSlice holds keeps the function alive when the step drops its own post.
  std::shared_ptr<std::function<bool()>> step;
};

struct Queue {
  // Work others wait for takes its turns before the rest's.
  std::list<Entry> first, entries;
  std::uint64_t next = 1;
  guint source = 0;
};

Queue& queue() {
  static Queue* q = new Queue;
  return *q;
}

// An id no longer listed is ignored: a subscription may be dropped after its step has finished.
void remove(std::uint64_t id) {
  for (auto* list : {&queue().first, &queue().entries}) {
    for (auto it = list->begin(); it != list->end(); ++it) {
      if (it->id == id) {
        list->erase(it);
        return;
      }
    }
  }
}

bool anyWork(const Queue& q) { return !q.first.empty() || !q.entries.empty(); }

gboolean runSlice(gpointer) {
  Queue& q = queue();
  const auto started = std::chrono::steady_clock::now();
  auto spent = [&] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started); };
  while (anyWork(q) && spent().count() < IdleWork::kSliceMs) {
    // Round robin: the step goes to the back before it runs, so it may post or drop work itself.
    std::list<Entry>& from = q.first.empty() ? q.entries : q.first;
    Entry e = from.front();
    from.pop_front();
    from.push_back(e);
    bool more = false;
    runContained("running idle work", [&] { more = (*e.step)(); });
    if (!more) remove(e.id);
  }
  if (anyWork(q)) return G_SOURCE_CONTINUE;
  // Cleared so that the next post starts a new source, as this one ends here.
  q.source = 0;
  return G_SOURCE_REMOVE;
}

base::Subscription postTo(std::list<Entry> Queue::*list, std::function<bool()> step) {
  Queue& q = queue();
  const std::uint64_t id = q.next++;
  (q.*list).push_back({id, std::make_shared<std::function<bool()>>(std::move(step))});
  if (!q.source) q.source = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, runSlice, nullptr, nullptr);
  return base::Subscription([id] { remove(id); });
}
}  // namespace

base::Subscription IdleWork::post(std::function<bool()> step) { return postTo(&Queue::entries, std::move(step)); }
base::Subscription IdleWork::postFirst(std::function<bool()> step) { return postTo(&Queue::first, std::move(step)); }

bool IdleWork::pending() { return anyWork(queue()); }

base::Task<> IdleWork::turn() {
  base::Event reached;
  base::Subscription waiting = post([reached]() mutable {
    reached.set();
    return false;
  });
  co_await reached.wait();
}

// The timer holds the wait weakly and the subscription owns it, so the two form no cycle. The
// first look comes one interval after the call, even with nothing pending; with mostChecks 5 and
// endless work, looks 1 to 4 return and the fifth calls done.
base::Subscription IdleWork::whenSettled(std::function<void()> done, int mostChecks) {
  struct Wait {
    base::Timer timer;
    int checks = 0;
    std::function<void()> done;
  };
  auto wait = std::make_shared<Wait>();
  wait->done = std::move(done);
  std::weak_ptr<Wait> weak = wait;
  wait->timer = base::Timer::periodic(kSettleCheckMs, [weak, mostChecks] {
    auto w = weak.lock();
    if (!w || (++w->checks < mostChecks && pending())) return;
    w->timer.cancel();
    // Moved out first: done may drop the subscription, or ask for another wait.
    auto done = std::exchange(w->done, nullptr);
    if (done) done();
  });
  return base::Subscription([wait] { wait->timer.cancel(); });
}

}  // namespace ui
