#pragma once
// The viewer's marks on titles (watchlist, watched, liked). Stand-in until
// the title detail lands: the marks live in memory only, are never loaded
// from the service and are never sent to it.

#include <cstdint>
#include <set>
#include <utility>

#include "base/async/task.h"
#include "base/observe/notifier.h"

namespace bl {

enum class Interaction { watchlist, watched, liked };

class InteractionsStore : public base::Notifier {
 public:
  static InteractionsStore& instance() {
    static auto* store = new InteractionsStore();
    return *store;
  }

  base::Task<> load() { co_return; }
  bool has(Interaction kind, std::int64_t id) const { return _marks.contains({kind, id}); }
  // Flips the mark; marking watched also takes the title off the watchlist. Completes with the new state.
  base::Task<bool> toggle(Interaction kind, std::int64_t id) {
    const bool on = !_marks.erase({kind, id});
    if (on) _marks.insert({kind, id});
    if (on && kind == Interaction::watched) _marks.erase({Interaction::watchlist, id});
    notify();
    co_return on;
  }

 private:
  std::set<std::pair<Interaction, std::int64_t>> _marks;
};

}  // namespace bl
