/*
 * Keeps one hold in process-wide state and compares it with the hold that each launch carries in a
 * task-local value. run creates the hold, opened frees the gate when the screen may show, and
 * reclaim takes it again for a launch that still needs it. A launch whose hold was replaced is
 * marked superseded and refused at its next check. The lifetime helpers turn a disposed player's
 * error into a false result.
 */
#include "features/player/launch/player_launch_gate.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/async/clock.h"
#include "base/async/task_local.h"
#include "core/mac_window.h"
#include "platform/video/player.h"

namespace bl {

namespace {

struct Hold {
  PlayerLaunchGate::Alive alive;
  bool superseded = false;
};

using HoldRef = std::shared_ptr<Hold>;

// The current launch's hold, inherited by every task the launch starts.
base::TaskLocal<HoldRef> zoneKey;

struct GateState {
  HoldRef held;
  std::optional<std::int64_t> heldAt;
};

GateState& gate() {
  static GateState s;
  return s;
}

void clearGate() {
  gate().held.reset();
  gate().heldAt.reset();
}

void take(const HoldRef& hold) {
  GateState& g = gate();
  // Taking the gate again with the same hold only restarts its time; a different holder is marked
  // superseded for good.
  if (g.held && g.held != hold) g.held->superseded = true;
  g.held = hold;
  g.heldAt = base::clock().nowMs();
}

HoldRef currentHold() { return zoneKey.get().value_or(nullptr); }

}  // namespace

bool PlayerLaunchGate::busy() {
  const GateState& g = gate();
  if (!g.held || !g.heldAt) return false;
  if (!g.held->alive || !g.held->alive()) return false;
  // The limit keeps a stuck launch from blocking others: a hold taken at 100000 is busy at 129999
  // and no longer at 130000.
  return base::clock().nowMs() - *g.heldAt < kOpeningMs;
}

base::Task<bool> PlayerLaunchGate::run(Body task, Alive alive, bool takeOver) {
  if (AppClosing::now()) co_return false;
  HoldRef mine = currentHold();
  if (!mine || takeOver) {
    if (!takeOver && busy()) co_return false;
    auto hold = std::make_shared<Hold>(Hold{std::move(alive)});
    take(hold);
    // This task's own locals: the launch's tasks inherit them, the caller keeps its own.
    zoneKey.set(hold);
    std::exception_ptr failure;
    try {
      auto body = task();
      co_await body;
    } catch (...) {
      failure = std::current_exception();
    }
    // The launch may have freed the gate in opened(), and another may hold it by now, so only its
    // own hold is cleared.
    if (gate().held == hold) clearGate();
    if (failure) std::rethrow_exception(failure);
    co_return true;
  }
  if (mine->superseded) co_return false;
  // A nested run makes no hold of its own and passes while the gate is its launch's, free or
  // stale.
  if (!busy() || gate().held == mine) {
    auto body = task();
    co_await body;
    co_return true;
  }
  co_return false;
}

bool PlayerLaunchGate::opened() {
  if (AppClosing::now()) return false;
  HoldRef mine = currentHold();
  if (!mine) return true;
  if (mine->superseded) return false;
  // A launch that already freed the gate comes through here when it reopens its screen.
  if (gate().held != mine) return !busy();
  clearGate();
  return true;
}

bool PlayerLaunchGate::reclaim() {
  if (AppClosing::now()) return false;
  HoldRef mine = currentHold();
  if (!mine) return true;
  if (mine->superseded) return false;
  if (gate().held == mine) return true;
  if (busy()) return false;
  take(mine);
  return true;
}

bool PlayerLaunchGate::inLaunch() { return currentHold() != nullptr; }

void PlayerLaunchGate::resetForTest() { clearGate(); }

bool isDisposedPlayerError(std::exception_ptr error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const platform::video::PlayerError& e) {
    return std::string(e.what()).find("has been disposed") != std::string::npos;
  } catch (...) {
    return false;
  }
}

base::Task<bool> PlayerLifetime::runSafely(std::function<base::Task<>()> action) {
  try {
    auto call = action();
    co_await call;
  } catch (...) {
    if (isDisposedPlayerError(std::current_exception())) co_return false;
    throw;
  }
  co_return true;
}

base::Task<bool> PlayerLifetime::seekSafely(platform::video::Player& player, std::int64_t positionMs) {
  // The lambda keeps a reference, so the Player object must outlive the await; only the disposed
  // error is absorbed.
  auto call = runSafely([&player, positionMs]() { return player.seek(positionMs); });
  co_return co_await call;
}

}  // namespace bl
