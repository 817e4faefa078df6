#pragma once
// The gesture arena: recognizers that want the same pointer compete, and exactly one wins.
//
// A recognizer joins a pointer's arena on pointer down. The arena closes after the down event
// went to everyone; a lone member then wins at once. A member declares victory (accept) or
// defeat (reject); the last one standing wins. On pointer up an undecided arena is swept: the
// first member wins, unless someone holds the arena open (a double tap waiting for its second tap).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "ui/view_error.h"

namespace ui {

class GestureArenaMember {
 public:
  virtual ~GestureArenaMember() = default;
  virtual void acceptGesture(int pointer) = 0;
  virtual void rejectGesture(int pointer) = 0;
  base::AliveGuard memberAlive() const { return _alive.guard(); }
  // What it recognizes and where, to say what failed: "a tap on bl::PosterCard".
  virtual std::string gestureDescription() const { return "a gesture"; }

 private:
  base::AliveFlag _alive;
};

// Runs one of member's steps (or its callbacks); a failure is reported ("handling a tap on
// bl::PosterCard") and ends that step, while the arena goes on with the others.
template <typename F>
void runMemberContained(const GestureArenaMember& member, F&& fn) {
  const base::AliveGuard alive = member.memberAlive();
  runContained([&] { return "handling " + (alive ? member.gestureDescription() : std::string("a gesture")); },
               std::forward<F>(fn));
}

enum class GestureDisposition { accepted, rejected };

class GestureArenaManager;

// A member's ticket in one pointer's arena.
class GestureArenaEntry {
 public:
  GestureArenaEntry() = default;
  GestureArenaEntry(GestureArenaManager* m, int pointer, GestureArenaMember* member)
      : _manager(m), _pointer(pointer), _member(member) {}
  void resolve(GestureDisposition d);
  explicit operator bool() const { return _manager != nullptr; }

 private:
  GestureArenaManager* _manager = nullptr;
  int _pointer = 0;
  GestureArenaMember* _member = nullptr;
};

class GestureArenaManager {
 public:
  GestureArenaEntry add(int pointer, GestureArenaMember* member);
  void close(int pointer);
  void sweep(int pointer);
  void hold(int pointer);
  void release(int pointer);
  void resolve(int pointer, GestureArenaMember* member, GestureDisposition d);
  bool hasArena(int pointer) const { return _arenas.count(pointer) > 0; }

 private:
  struct Member {
    GestureArenaMember* member;
    base::AliveGuard alive;
  };
  struct Arena {
    std::vector<Member> members;
    bool open = true;
    bool held = false;
    bool pendingSweep = false;
    GestureArenaMember* eagerWinner = nullptr;
  };
  void tryToResolve(int pointer);
  void resolveInFavorOf(int pointer, GestureArenaMember* winner);
  std::map<int, Arena> _arenas;
};

}  // namespace ui
