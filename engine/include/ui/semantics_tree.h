#pragma once
// The live semantics tree of a stage, for the accessibility bridge and the Tester.
//
//   ui::SemanticsTree& tree = stage.semantics();   // starts keeping it (a full walk)
//   auto sub = tree.updated().connect([](const ui::SemanticsUpdate& u) { ... });
//   tree.perform(id, ui::SemanticsAction::tap);
//   stage.stopSemantics();                          // nothing is kept or walked any more
//
// A node is made by the topmost box of a chain of single children whose descriptions it gathers,
// and keeps its id for as long as that box lives, so a listener keeps its place across frames.
// After a frame only the nodes above boxes that changed are gathered again. The node that holds
// the keyboard focus (the one around the focus manager's primary node) is marked focused.
//
// With deferOffscreen(true) (the bus bridge's choice), a subtree newly built out of sight inside
// a list waits: the list's node lacks it until an idle turn walks it, or settle() is called (a
// reader asking for the list's children). Rows built ahead of a scroll cost a frame nothing.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/observe/signal.h"
#include "base/observe/subscription.h"
#include "ui/semantics.h"

namespace ui {

class RenderBox;
class Stage;

using SemanticsId = std::uint64_t;

struct SemanticsNode {
  SemanticsId id = 0;
  SemanticsOptions data;
  Rect rect;             // window coordinates, logical pixels
  bool onScreen = true;  // within every clip above it
  SemanticsNode* parent = nullptr;
  std::vector<SemanticsNode*> children;  // reading order
  // What a reader calls it: its label, or its tooltip when it has none.
  const std::string& name() const { return data.label.empty() ? data.tooltip : data.label; }
  // The description: its hint, and its tooltip when the tooltip is not its name.
  std::string description() const;
  bool isRange() const { return data.current.has_value(); }

 private:
  friend class SemanticsTree;
  const RenderBox* box = nullptr;  // the topmost box it gathers; none once that box went
  int chainLength = 1;             // how many single children down its description reaches
  // Its children before the walk that formed it again (beforeWalk: that walk's number).
  std::vector<SemanticsNode*> before;
  std::uint64_t beforeWalk = 0;
};

enum class SemanticsAction { tap, longPress, increase, decrease, dismiss, focus, scrollForward, scrollBackward };

// What a live region tells: the lines that appeared in it (all of them when the region itself
// appeared), in reading order.
struct SemanticsAnnouncement {
  SemanticsId region = 0;
  SemanticsLive live = SemanticsLive::polite;
  std::string text;
};

struct SemanticsUpdate {
  std::vector<SemanticsId> added, changed, removed;
  std::vector<SemanticsId> childrenChanged;  // nodes whose list of children changed
  bool focusMoved = false;                   // another node (or none) holds the focus now
  std::vector<SemanticsAnnouncement> announcements;
  bool empty() const {
    return added.empty() && changed.empty() && removed.empty() && childrenChanged.empty() && !focusMoved &&
           announcements.empty();
  }
};

class SemanticsTree {
 public:
  explicit SemanticsTree(Stage& stage);
  ~SemanticsTree();
  SemanticsTree(const SemanticsTree&) = delete;
  SemanticsTree& operator=(const SemanticsTree&) = delete;

  // The window's node (none before the stage has a root).
  const SemanticsNode* root() const { return _root; }
  const SemanticsNode* node(SemanticsId id) const;
  // The node that holds the keyboard focus (0: none).
  SemanticsId focused() const { return _focused; }
  // Runs the node's action; false when the node is gone or has no such action.
  bool perform(SemanticsId id, SemanticsAction action);
  bool setText(SemanticsId id, const std::string& text);
  bool setSelection(SemanticsId id, int base, int extent);
  // After each frame that changed it.
  base::Signal<const SemanticsUpdate&>& updated() { return _updated; }
  // One line per node, indented: role, name, value, states (for tests and the gallery).
  std::string dump(const SemanticsNode* from = nullptr) const;
  // Walks dirty parts (the stage calls it after a frame); answers what changed.
  void update();
  // Boxes the tree walked over in the last update, and how long that took (for benchmarks and tests).
  int lastWalked() const { return _walked; }
  double lastWalkMs() const { return _walkMs; }
  // Lets the walk a frame owes wait for the loop's next idle turn, after the frame is on screen
  // (off at first): a reader hears of the change a turn later.
  void walkAfterFrames(bool on);
  bool walksAfterFrames() const { return _afterFrames; }
  // The stage after each frame: walks now, or in the next idle turn.
  void frameDone();
  // Walks now what the frames since the last walk changed, if that waits for an idle turn.
  void flush();
  // Lets new subtrees out of sight in a list wait for an idle turn (off at first).
  void deferOffscreen(bool on);
  // Some subtree under the node (0: anywhere) waits to be walked.
  bool waits(SemanticsId under = 0) const;
  // Walks the waiting subtrees under the node (0: all of them) now.
  void settle(SemanticsId under = 0);

  // ---- for the stage
  void markDirty(const RenderBox* box);
  void forget(const RenderBox* box);

 private:
  struct Pending;
  struct Walk;
  struct Scratch;
  void recollect(SemanticsNode* node, Walk& walk);
  void visit(RenderBox& box, const cairo_matrix_t& m, Rect clip, Pending pending, SemanticsNode* parent, Walk& walk);
  void visitBox(RenderBox& box, const cairo_matrix_t& m, Rect clip, Pending pending, SemanticsNode* parent, Walk& walk);
  bool keepUnder(const RenderBox& box, const cairo_matrix_t& m, const Rect& clip, SemanticsNode* parent, Walk& walk);
  bool letWait(const RenderBox& box, const cairo_matrix_t& m, const Rect& clip, const SemanticsNode& parent);
  void settleWhenIdle();
  SemanticsNode* form(Pending& pending, SemanticsNode* parent, Walk& walk);
  void finish(SemanticsNode& node, Walk& walk);
  void mergeInto(SemanticsNode& node, SemanticsNode& child, std::vector<std::string>& labels, Walk& walk);
  void drop(SemanticsNode& node, Walk& walk);
  void settleFocus(Walk& walk);
  void announceLive(SemanticsUpdate& update, bool firstWalk);
  SemanticsNode* nodeAbove(const RenderBox* box) const;
  SemanticsNode* find(SemanticsId id) const;
  // The node's description as its boxes give it now (their latest actions).
  SemanticsConfig describeNow(const SemanticsNode& node) const;

  Stage& _stage;
  SemanticsNode* _root = nullptr;
  std::unordered_map<SemanticsId, std::unique_ptr<SemanticsNode>> _nodes;
  std::unordered_map<const RenderBox*, SemanticsId> _idOfBox;
  // For a box that makes no node of its own: the nodes its subtree gave its parent node in the
  // last walk, so an unchanged subtree is moved along without walking its boxes again.
  std::unordered_map<const RenderBox*, std::vector<SemanticsId>> _under;
  std::unordered_set<const RenderBox*> _dirty;
  bool _all = true;
  bool _defers = false;
  // New subtrees out of sight whose walk waits, with the list node they belong under; and those
  // the walk under way must not let wait again.
  std::unordered_map<const RenderBox*, SemanticsId> _waiting;
  std::unordered_set<const RenderBox*> _walkNow;
  base::Subscription _idleWalk;
  bool _afterFrames = false;
  base::Subscription _owedWalk;  // the walk owed since the last frame, in the next idle turn
  double _walkMs = 0;
  SemanticsId _nextId = 1;
  std::uint64_t _walkNumber = 0;
  std::unique_ptr<Scratch> _scratch;  // the walks' tables, kept for their room
  // The live regions and the lines each read at the last walk (none while there are none).
  std::unordered_map<SemanticsId, std::vector<std::string>> _liveLines;
  int _walked = 0;
  SemanticsId _focused = 0;
  bool _focusMoved = true;
  base::Subscription _focusChanges;
  base::Signal<const SemanticsUpdate&> _updated;
};

}  // namespace ui
