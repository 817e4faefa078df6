#pragma once
// The viewer's mark changes that the last statistics read does not hold yet,
// so figures move at once: an optimistic change or its roll-back moves its
// kind's delta (and, for watched, the set of titles marked since the read); a
// confirmed or wholesale change asks for a new read. A read takes a snapshot
// that leaves out kinds with writes still in flight, and its answer settles
// only that snapshot, and only if no later read began.
//
//   if (deltas.onEvent(InteractionEvents::instance().last()) == MarkDeltas::Step::reload) {
//     auto snap = deltas.begin(InteractionsStore::instance().pendingWrites());
//     stats = co_await fetch();
//     if (deltas.settle(snap)) show(stats);
//   }

#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "features/content/data/interactions_store.h"

namespace bl {

class MarkDeltas {
 public:
  enum class Step { reload, adjusted };
  struct Snapshot {
    std::map<Interaction, int> deltas;
    std::set<std::int64_t> watched;
    std::int64_t generation = 0;
  };

  // A confirmed or wholesale change (none) asks for a read; any other moves the figures.
  Step onEvent(const std::optional<InteractionChange>& last);
  Snapshot begin(const std::map<Interaction, int>& writesInFlight);
  // False for an answer of an older read, which must be dropped.
  bool settle(const Snapshot& snapshot);
  // Forgets everything; a read under way no longer settles.
  void clear();

  int delta(Interaction kind) const;
  const std::map<Interaction, int>& deltas() const { return _deltas; }
  std::size_t freshWatched() const { return _watched.size(); }
  std::int64_t generation() const { return _generation; }

  // base + delta within 0 .. 2^31.
  static std::int64_t clamped(std::int64_t base, std::int64_t delta);

 private:
  std::map<Interaction, int> _deltas;
  std::set<std::int64_t> _watched;
  std::int64_t _generation = 0;
};

}  // namespace bl
