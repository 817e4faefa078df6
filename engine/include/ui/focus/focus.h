#pragma once
// Keyboard focus: nodes in a tree of scopes, traversal by Tab and arrows, and a highlight mode
// that says whether focus rings should show (keyboard) or not (pointer).
//
//   ui::FocusNode node({.debugLabel = "search"});
//   ui::Focus({.node = &node, .autofocus = true}, field)
//   ui::FocusScope({.edge = ui::TraversalEdge::stop}, column)
//   node.requestFocus();  node.unfocus();  node.hasFocus();

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/observe/notifier.h"
#include "ui/embed/input_events.h"
#include "ui/view.h"

namespace ui {

class FocusManager;
class FocusScopeNode;
class Element;

enum class KeyResult { ignored, handled, skipRemaining };
enum class TraversalDirection { left, right, up, down };
// What directional traversal does at a scope's edge: stop there, or go on in the enclosing scope.
enum class TraversalEdge { leave, stop };
enum class FocusHighlightMode { pointer, keyboard };

using KeyHandler = std::function<KeyResult(const KeyEvent&)>;

struct FocusNodeOptions {
  std::string debugLabel;
  bool canRequestFocus = true;
  bool skipTraversal = false;
  // False: nothing below this node takes focus.
  bool descendantsAreFocusable = true;
  KeyHandler onKey;
};

class FocusNode {
 public:
  explicit FocusNode(FocusNodeOptions o = {});
  virtual ~FocusNode();
  FocusNode(const FocusNode&) = delete;
  FocusNode& operator=(const FocusNode&) = delete;

  std::string debugLabel;
  bool canRequestFocus = true;
  bool skipTraversal = false;
  bool descendantsAreFocusable = true;
  KeyHandler onKey;
  // Text fields mark their nodes, so others can ask whether typing goes to a field.
  bool isTextInput = false;
  // Sees the keys of the nodes below before they do (outermost first); handled stops them.
  KeyHandler onKeyPreview;

  bool hasPrimaryFocus() const;
  // This node or one below it has the primary focus.
  bool hasFocus() const;
  void requestFocus();
  // Gives the focus back to the nearest scope (which keeps no focused child).
  void unfocus();
  // Listeners hear when hasFocus changes.
  base::Notifier& focusChanges() { return _changes; }
  base::AliveGuard alive() const { return _alive.guard(); }

  virtual bool isScope() const { return false; }
  FocusNode* parent() const { return _parent; }
  const std::vector<FocusNode*>& children() const { return _children; }
  FocusScopeNode* nearestScope();
  FocusManager* manager() const { return _manager; }
  Element* element() const { return _element; }
  std::optional<Rect> rect() const;
  // Focusable now: attached, allowed, and no ancestor forbids its descendants.
  bool focusable() const;

  // ---- for the Focus view
  void attach(FocusManager* manager, FocusNode* parent, Element* element);
  void detach();

 private:
  friend class FocusManager;
  FocusManager* _manager = nullptr;
  FocusNode* _parent = nullptr;
  std::vector<FocusNode*> _children;
  Element* _element = nullptr;
  base::Notifier _changes;
  bool _hadFocus = false;
  base::AliveFlag _alive;
};

class FocusScopeNode : public FocusNode {
 public:
  explicit FocusScopeNode(FocusNodeOptions o = {}, TraversalEdge edge = TraversalEdge::leave)
      : FocusNode(std::move(o)), edge(edge) {}
  bool isScope() const override { return true; }
  TraversalEdge edge;
  // The node that had focus last inside this scope.
  FocusNode* focusedChild() const { return _focusedChild; }

 private:
  friend class FocusManager;
  friend class FocusNode;
  FocusNode* _focusedChild = nullptr;
};

class FocusManager {
 public:
  FocusManager();
  ~FocusManager();
  FocusScopeNode& rootScope() { return *_root; }
  FocusNode* primaryFocus() const { return _primary; }
  // Any change of the primary focus.
  base::Notifier& changes() { return _changes; }

  FocusHighlightMode highlightMode() const { return _mode; }
  void setHighlightMode(FocusHighlightMode m);
  base::Notifier& highlightChanges() { return _modeChanges; }

  // Whether the focused node is a text field's.
  bool textFieldHasFocus() const { return _primary && _primary->isTextInput; }

  bool dispatchKey(const KeyEvent& e);
  // Where keys start: the primary focus, or with nothing focused the deepest node of the first
  // branch of the tree (so app-wide key maps work before anything is focused).
  FocusNode* keyTarget();
  // Tab and Shift+Tab: the next or previous focusable node in tree order, wrapping around.
  bool nextFocus(bool forward = true);
  // Arrows: the nearest focusable node in that direction within the scope.
  bool focusInDirection(TraversalDirection d);

  // ---- for nodes
  void setPrimary(FocusNode* node);
  void nodeDetached(FocusNode* node);
  // The focusable nodes under scope, in tree order.
  std::vector<FocusNode*> traversalOrder(FocusNode& scope);
  // Element tree root for traversal of the root scope.
  Element* rootElement = nullptr;

 private:
  void notifyChanged(FocusNode* oldPrimary);
  std::unique_ptr<FocusScopeNode> _root;
  FocusNode* _primary = nullptr;
  base::Notifier _changes;
  base::Notifier _modeChanges;
  FocusHighlightMode _mode = FocusHighlightMode::pointer;
};

struct FocusOptions {
  // A node owned by the caller; otherwise the view makes its own.
  FocusNode* node = nullptr;
  bool autofocus = false;
  std::string debugLabel;
  std::optional<bool> canRequestFocus;
  std::optional<bool> skipTraversal;
  std::optional<bool> descendantsAreFocusable;
  KeyHandler onKey;
  std::function<void(bool)> onFocusChange;
  // Keys of the focused node below, before it sees them (a wrapper around a text field).
  KeyHandler onKeyPreview;
};
// Places a focus node in the tree at this point.
Ref Focus(FocusOptions o, Ref child);

struct FocusScopeOptions {
  FocusScopeNode* node = nullptr;
  bool autofocus = false;
  std::string debugLabel;
  TraversalEdge edge = TraversalEdge::leave;
  KeyHandler onKey;
};
// A scope: traversal stays inside it, and it remembers its last focused node.
Ref FocusScope(FocusScopeOptions o, Ref child);

// Nothing below takes focus.
Ref ExcludeFocus(Ref child, bool excluding = true);

// Where the primary focus stands below an element: its node, and the keys of the keyed elements
// from there down to it, outermost first (the element's own key left out). For a swap of
// subtrees: the focus follows into the one that comes (focusAtPlace).
struct FocusPlace {
  FocusNode* node = nullptr;
  base::AliveGuard alive;
  std::vector<Key> keys;
};
std::optional<FocusPlace> focusPlaceBelow(Element& top);
// The focus moves to the node below top at the place's keys, or else to the first node below top
// that Tab reaches; unless it went elsewhere since the place was taken.
void focusAtPlace(const FocusPlace& place, Element& top);

// The focus node nearest above cx (the root scope when none).
FocusNode& focusNodeOf(Context& cx);
FocusManager& focusManagerOf(Context& cx);

}  // namespace ui
