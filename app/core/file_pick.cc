/*
 * Holds the app-wide picker lock as an open flag, a turn number and a safety timer; the turn ties
 * a close or an expiry to the picker that took the lock.
 */
#include "core/file_pick.h"

#include "core/telemetry/error_box.h"

namespace bl {

namespace {

struct State {
  bool open = false;
  std::uint64_t turn = 0;
  base::Timer safety;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

bool FilePick::isOpen() { return state().open; }

std::uint64_t FilePick::open() {
  State& s = state();
  s.open = true;
  std::uint64_t turn = ++s.turn;
  s.safety = base::Timer::once(kSafetyMs, [turn] {
    State& st = state();
    if (!st.open || st.turn != turn) return;
    st.open = false;
    ErrorBox::record("file_pick_lock_expired: a chooser did not answer within 10 minutes", "file_pick");
  });
  return turn;
}

void FilePick::close(std::uint64_t turn) {
  State& s = state();
  // A picker answering after its lock expired must not close a newer picker's turn.
  if (s.turn != turn) return;
  s.safety.cancel();
  s.open = false;
}

void FilePick::resetForTest() {
  // The turn count runs on, so a picker left over from an earlier test cannot close a new one.
  State& s = state();
  s.safety.cancel();
  s.open = false;
}

}  // namespace bl
