/*
 * Decides, pointer by pointer, which competing gesture member gets it. Members join through add()
 * while an arena is open; close() starts the decision, which falls to the last member left, to a
 * claimant, or to sweep(). A path that picks a winner takes the arena out of _arenas before
 * calling back, so a nested call for that pointer finds nothing to decide twice.
 */
#include "ui/gestures/arena.h"

#include <algorithm>

namespace ui {

namespace {
void accept(GestureArenaMember& m, int pointer) {
  runMemberContained(m, [&] { m.acceptGesture(pointer); });
}
void reject(GestureArenaMember& m, int pointer) {
  runMemberContained(m, [&] { m.rejectGesture(pointer); });
}
}  // namespace

void GestureArenaEntry::resolve(GestureDisposition d) {
  if (_manager) _manager->resolve(_pointer, _member, d);
}

GestureArenaEntry GestureArenaManager::add(int pointer, GestureArenaMember* member) {
  Arena& a = _arenas[pointer];
  // The alive token sits beside the raw pointer so that a member destroyed in the meantime is
  // skipped without being dereferenced.
  a.members.push_back({member, member->memberAlive()});
  return GestureArenaEntry(this, pointer, member);
}

void GestureArenaManager::close(int pointer) {
  auto it = _arenas.find(pointer);
  if (it == _arenas.end()) return;
  it->second.open = false;
  tryToResolve(pointer);
}

void GestureArenaManager::sweep(int pointer) {
  auto it = _arenas.find(pointer);
  if (it == _arenas.end()) return;
  Arena& a = it->second;
  // A held arena outlives the sweep: the request is only noted, and release() carries it out.
  if (a.held) {
    a.pendingSweep = true;
    return;
  }
  std::vector<Member> members = std::move(a.members);
  _arenas.erase(it);
  bool first = true;
  for (auto& m : members) {
    if (!m.alive) continue;
    if (first) {
      first = false;
      accept(*m.member, pointer);
    } else {
      reject(*m.member, pointer);
    }
  }
}

void GestureArenaManager::hold(int pointer) {
  auto it = _arenas.find(pointer);
  if (it != _arenas.end()) it->second.held = true;
}

void GestureArenaManager::release(int pointer) {
  auto it = _arenas.find(pointer);
  if (it == _arenas.end()) return;
  it->second.held = false;
  if (it->second.pendingSweep) sweep(pointer);
}

void GestureArenaManager::resolve(int pointer, GestureArenaMember* member, GestureDisposition d) {
  auto it = _arenas.find(pointer);
  if (it == _arenas.end()) return;  // decided already
  Arena& a = it->second;
  if (d == GestureDisposition::rejected) {
    auto m = std::find_if(a.members.begin(), a.members.end(), [&](const Member& x) { return x.member == member; });
    if (m == a.members.end()) return;
    a.members.erase(m);
    reject(*member, pointer);
    if (!a.open) tryToResolve(pointer);
  } else if (a.open) {
    // Claims made while members are still joining wait for close(), and the first one stands: if A
    // claims and then B, A wins.
    if (!a.eagerWinner) a.eagerWinner = member;
  } else {
    resolveInFavorOf(pointer, member);
  }
}

void GestureArenaManager::tryToResolve(int pointer) {
  auto it = _arenas.find(pointer);
  if (it == _arenas.end()) return;
  Arena& a = it->second;
  std::erase_if(a.members, [](const Member& m) { return !m.alive; });
  // A lone member wins without having claimed anything.
  if (a.members.size() == 1) {
    GestureArenaMember* only = a.members.front().member;
    _arenas.erase(it);
    accept(*only, pointer);
  } else if (a.members.empty()) {
    _arenas.erase(it);
  } else if (a.eagerWinner) {
    resolveInFavorOf(pointer, a.eagerWinner);
  }
}

void GestureArenaManager::resolveInFavorOf(int pointer, GestureArenaMember* winner) {
  auto it = _arenas.find(pointer);
  if (it == _arenas.end()) return;
  std::vector<Member> members = std::move(it->second.members);
  _arenas.erase(it);
  for (auto& m : members) {
    // Losers hear first, so a tap's cancel callback runs before the winning long press starts.
    if (m.member != winner && m.alive) reject(*m.member, pointer);
  }
  accept(*winner, pointer);
}

}  // namespace ui
