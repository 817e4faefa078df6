#include "features/collection/data/structure_choice.h"

#include <exception>
#include <memory>

#include "base/async/event.h"
#include "base/async/worker.h"
#include "core/storage/app_storage.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

struct State {
  std::optional<bool> choice;
  std::shared_ptr<base::Event> read;
  // Bumped by every reset, so a reading begun before one changes nothing.
  int generation = 0;
};

State& state() {
  static State s;
  return s;
}

// Lets the start-up turn finish before the store is opened.
struct NextTurn {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    base::postToLoop([h] { h.resume(); });
  }
  void await_resume() const noexcept {}
};

base::Task<> readChoice(std::shared_ptr<base::Event> done, int generation) {
  co_await NextTurn{};
  if (generation == state().generation && !state().choice) {
    try {
      if (auto prefs = AppStorage::prefs()) state().choice = prefs->getBool(StructureChoice::kKey);
    } catch (const std::exception&) {
      // A value that is not a flag: no choice yet.
    }
  }
  done->set();
}

// The store writes its file in the background; a refusal here is dropped and
// the choice still holds for this run.
void writeChoice(bool list) {
  try {
    if (auto prefs = AppStorage::prefs()) prefs->setBool(StructureChoice::kKey, list);
  } catch (const std::exception&) {
  }
}

}  // namespace

base::Task<> StructureChoice::restore() {
  if (!state().read) {
    state().read = std::make_shared<base::Event>();
    base::spawn(readChoice(state().read, state().generation));
  }
  auto done = state().read;
  co_await done->wait();
}

std::optional<bool> StructureChoice::listView() { return state().choice; }

void StructureChoice::remember(bool list) {
  state().choice = list;
  writeChoice(list);
}

void StructureChoice::resetForTest() {
  state().choice.reset();
  state().read.reset();
  ++state().generation;
}

}  // namespace bl
