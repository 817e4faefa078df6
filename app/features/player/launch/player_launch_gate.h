#pragma once
// One player launch at a time. A launch runs from the viewer's Play press to
// the moment its player screen shows; a second press meanwhile is refused, and
// a launch that another one took the gate from stops at its next check.
//
//   bool ran = co_await PlayerLaunchGate::run([&]() -> base::Task<> { ... }, [alive] { return bool(alive); });
//   ...
//   if (!PlayerLaunchGate::opened()) co_return;   // right before pushing the player route
//
// Code deep inside a launch finds the launch's own hold through a task-local
// value, so nested runs (the player opener inside the stream launch) pass.
//
// PlayerLifetime: calls on a libmpv player that may race with its disposal;
// a "has been disposed" failure is dropped quietly.

#include <cstdint>
#include <exception>
#include <functional>

#include "base/async/task.h"

namespace platform::video {
class Player;
}

namespace bl {

class PlayerLaunchGate {
 public:
  using Body = std::function<base::Task<>()>;
  using Alive = std::function<bool()>;

  // A hold younger than this counts as opening.
  static constexpr std::int64_t kOpeningMs = 30'000;

  // Runs the task as a gated launch; false when it did not run. A failure of
  // the task reaches the caller after the gate was freed.
  static base::Task<bool> run(Body task, Alive alive, bool takeOver = false);
  // A launch holds the gate, its view is there and it took the gate under 30 s ago.
  static bool busy();
  // May this launch show its player screen now? The holder's call frees the gate.
  static bool opened();
  // A launch that freed (or lost) the gate asks to hold it again.
  static bool reclaim();
  // Whether the calling code runs inside a launch.
  static bool inLaunch();

  static void resetForTest();
};

// True for the player component's own error whose message says "has been disposed".
bool isDisposedPlayerError(std::exception_ptr error);

class PlayerLifetime {
 public:
  // True when the action completed; false when it failed because the player
  // was disposed; any other failure reaches the caller.
  static base::Task<bool> runSafely(std::function<base::Task<>()> action);
  static base::Task<bool> seekSafely(platform::video::Player& player, std::int64_t positionMs);
};

}  // namespace bl
