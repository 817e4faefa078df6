#include "platform/video/video_threads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::video::detail {

namespace {

struct Started {
  std::thread thread;
  std::shared_ptr<bool> done;  // under the mutex
  std::function<bool()> ending;
};

// Never destroyed: a thread still running after the exit's wait may yet touch it.
struct Threads {
  std::mutex mutex;
  std::condition_variable ended;
  std::vector<Started> started;
  std::uint64_t endings = 0;  // bodies returned so far

  // Joins the threads whose body returned: they are only letting go of their own state.
  void joinEnded(std::unique_lock<std::mutex>& lock) {
    std::vector<std::thread> ending;
    std::erase_if(started, [&](Started& s) {
      if (!*s.done) return false;
      ending.push_back(std::move(s.thread));
      return true;
    });
    lock.unlock();
    for (std::thread& t : ending) t.join();
    lock.lock();
  }

  // Whether a running thread is on its way out; asked unlocked, as asking may let a libmpv
  // handle go, which starts a thread.
  bool anyEnding(std::unique_lock<std::mutex>& lock) {
    std::vector<std::function<bool()>> asks;
    for (const Started& s : started) {
      if (*s.done) continue;
      if (!s.ending) return true;
      asks.push_back(s.ending);
    }
    lock.unlock();
    bool any = false;
    for (const auto& ask : asks) any = any || ask();
    asks.clear();
    lock.lock();
    return any;
  }
};

Threads& threads() {
  static Threads* t = new Threads;
  return *t;
}

void waitAtExit() {
  Threads& t = threads();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kExitWaitMs);
  std::unique_lock lock(t.mutex);
  while (t.anyEnding(lock)) {
    const std::uint64_t seen = t.endings;
    if (!t.ended.wait_until(lock, until, [&] { return t.endings != seen; })) break;
  }
  t.joinEnded(lock);
  // The rest serve live players or are stuck in libmpv: they do not hold the exit up.
  for (Started& s : t.started) s.thread.detach();
  t.started.clear();
}

}  // namespace

void startThread(std::function<void()> body, std::function<bool()> ending) {
  static const bool registered = [] { return std::atexit(waitAtExit) == 0; }();
  (void)registered;
  Threads& t = threads();
  std::unique_lock lock(t.mutex);
  t.joinEnded(lock);
  auto done = std::make_shared<bool>(false);
  t.started.push_back({std::thread([&t, done, body = std::move(body)]() mutable {
                         body();
                         // What it holds goes before it counts as ended: letting go of a
                         // libmpv handle starts the thread that releases it.
                         body = nullptr;
                         std::lock_guard ended(t.mutex);
                         *done = true;
                         ++t.endings;
                         t.ended.notify_all();
                       }),
                       done, std::move(ending)});
}

int threadsRunning() {
  Threads& t = threads();
  std::lock_guard lock(t.mutex);
  return int(std::count_if(t.started.begin(), t.started.end(), [](const Started& s) { return !*s.done; }));
}

}  // namespace platform::video::detail
