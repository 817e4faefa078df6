#pragma once
// Work that waits until the main loop has nothing more pressing to do: between frames in the
// window (the frame clock, input and replies all come first), and whenever a test runs the loop.
//
//   base::Subscription work = ui::IdleWork::post([this] { buildOneMore(); return stillMore(); });
//
// Steps of all posted work take turns; one turn of the loop runs steps until a slice of
// kSliceMs is spent, so a frame that falls due waits at most about one step.

#include <functional>

#include "base/async/task.h"
#include "base/observe/subscription.h"

namespace ui {

class IdleWork {
 public:
  static constexpr double kSliceMs = 3;
  // step does one piece of the work and says whether more is left; it is called in later turns
  // while it says so. Dropping the subscription ends the work (also from inside its own step).
  static base::Subscription post(std::function<bool()> step);
  // As post, for work that others wait for (the pieces of what is about to show): while any such
  // is left, its steps take the turns, and the rest's wait.
  static base::Subscription postFirst(std::function<bool()> step);
  // Work is waiting for a turn.
  static bool pending();
  // Completes at the loop's next idle turn: what follows it runs after the frame that is due.
  static base::Task<> turn();

  // Calls done once, when no work is left waiting for a turn (looked at every kSettleCheckMs),
  // or after mostChecks looks in any case: what idle turns build or paint ahead is then ready.
  // Dropping the subscription calls nothing.
  //   _showing = ui::IdleWork::whenSettled([this] { setState([&] { _shown = true; }); });
  static constexpr int kSettleCheckMs = 16, kSettleChecks = 20;
  static base::Subscription whenSettled(std::function<void()> done, int mostChecks = kSettleChecks);
};

}  // namespace ui
