/*
 * Keeps a count per mark kind and a set of freshly watched titles on top of the last read's
 * figures. onEvent moves them, begin copies them under a new generation, and settle takes that
 * copy back out unless a newer begin or a clear came between.
 */
#include "features/me/data/mark_deltas.h"

#include <algorithm>

namespace bl {

MarkDeltas::Step MarkDeltas::onEvent(const std::optional<InteractionChange>& last) {
  if (!last || last->settled) return Step::reload;
  const int step = last->active ? 1 : -1;
  // Zero entries are erased, so a mark and its roll-back (+1, then -1) leave nothing pending.
  if ((_deltas[last->interaction] += step) == 0) _deltas.erase(last->interaction);
  if (last->interaction == Interaction::watched) {
    if (last->active) _watched.insert(last->contentId);
    else _watched.erase(last->contentId);
  }
  return Step::adjusted;
}

MarkDeltas::Snapshot MarkDeltas::begin(const std::map<Interaction, int>& writesInFlight) {
  Snapshot s;
  s.generation = ++_generation;
  for (const auto& [kind, d] : _deltas) {
    auto it = writesInFlight.find(kind);
    if (it == writesInFlight.end() || it->second == 0) s.deltas[kind] = d;
  }
  s.watched = _watched;
  return s;
}

bool MarkDeltas::settle(const Snapshot& s) {
  if (s.generation != _generation) return false;
  // Subtracting instead of clearing keeps changes made since begin: 2 now minus 1 in the snapshot
  // leaves 1.
  for (const auto& [kind, d] : s.deltas)
    if ((_deltas[kind] -= d) == 0) _deltas.erase(kind);
  for (std::int64_t id : s.watched) _watched.erase(id);
  return true;
}

void MarkDeltas::clear() {
  _deltas.clear();
  _watched.clear();
  ++_generation;
}

int MarkDeltas::delta(Interaction kind) const {
  auto it = _deltas.find(kind);
  return it == _deltas.end() ? 0 : it->second;
}

std::int64_t MarkDeltas::clamped(std::int64_t base, std::int64_t delta) {
  return std::clamp<std::int64_t>(base + delta, 0, std::int64_t(1) << 31);
}

}  // namespace bl
