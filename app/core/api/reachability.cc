/*
 * Turns repeated reports into one change: a single shared flag notifies its listeners only when it
 * flips.
 */
#include "core/api/reachability.h"

namespace bl {

Reachability& Reachability::instance() {
  static Reachability r;
  return r;
}

void Reachability::unreachable() {
  if (_unreachable) return;
  _unreachable = true;
  notify();
}

void Reachability::reached() {
  if (!_unreachable) return;
  _unreachable = false;
  notify();
}

}  // namespace bl
