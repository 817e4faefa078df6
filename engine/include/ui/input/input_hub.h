#pragma once
// One stage's input: pointer events go through hit testing to the boxes under the pointer (and
// their gesture arena), hover to mouse regions, keys through the focus tree.
//
//   stage.dispatchPointer(event);        // from the view widget or the Tester
//   stage.dispatchKey(key);
//   stage.input().imCommit("ሰላም");      // typed text for the focused text field
//   stage.input().cursor()               // the cursor the window should show
//   stage.input().pointerDowns()         // every pointer down anywhere in the window

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/observe/signal.h"
#include "base/observe/value.h"
#include "ui/embed/input_events.h"
#include "ui/gestures/arena.h"
#include "ui/input/pointer.h"
#include "ui/input/text_input.h"
#include "ui/lifecycle.h"

namespace ui {

class Stage;
class FocusManager;
class RenderMouseRegion;

class InputHub {
 public:
  explicit InputHub(Stage& stage);
  ~InputHub();

  // A device event. `pointer` tells touch points apart (0 for the mouse).
  void handlePointer(const PointerEvent& e, int devicePointer = 0);
  // Ends a pointer's press without an up (a grab was lost, the window went away).
  void cancelPointer(int devicePointer = 0);
  // Keys go to the focused node and up through its ancestors; true when one took the key (or its
  // handler failed: the key ends there).
  bool handleKey(const KeyEvent& e);
  // Input-method text for the text input client, if there is one: a composition being typed (cursor
  // in bytes), a commit, or a whole new text (tests).
  void imPreedit(const std::string& text, int cursor);
  void imCommit(const std::string& text);
  void replaceText(const std::string& text);

  GestureArenaManager& arena() { return _arena; }
  FocusManager& focus() { return *_focus; }
  base::Value<MouseCursor>& cursor() { return _cursor; }
  base::Signal<const PointerDetails&>& pointerDowns() { return _downs; }
  base::Value<AppLifecycle>& lifecycle() { return _lifecycle; }
  // Scroll offsets kept by key across rebuilds and remounts.
  std::map<std::string, double>& pageStorage() { return _pageStorage; }
  // The last position of the mouse, when it is inside the window.
  std::optional<Offset> mousePosition() const { return _mouse; }
  // The text field that takes typed text now (the focused one), or none.
  TextInputClient* textInputClient() const { return _textClient; }
  void setTextInputClient(TextInputClient* c);
  void clearTextInputClient(TextInputClient* c);
  base::Signal<>& textInputClientChanged() { return _textClientChanged; }
  // True while a window input method feeds text: fields then take text from commits, not keys.
  bool inputMethodAttached = false;

  // Re-evaluates hover at the last mouse position (after layout moved things under it).
  void refreshHover();
  // Content a wheel slides under a still pointer is hovered once the wheel has rested this long:
  // each card and rail it passes would otherwise be entered and left a frame apart, building and
  // painting its hover for nothing.
  static constexpr std::int64_t kHoverAfterWheelMs = 100;
  // The cursor of what lies under a still mouse now; the stage asks after each frame that
  // rebuilt or laid out something, so a region that changes its cursor (hidden over idle
  // video) or moves away under the pointer shows at once.
  void refreshCursor();

 private:
  struct Target {
    PointerTarget* target;
    RenderBox* box;
    base::AliveGuard alive;
  };
  struct Pressed {
    int id;
    std::vector<Target> targets;
    Offset last;
    unsigned buttons;
    PointerDevice device;
  };
  PointerDetails detailsOf(const PointerEvent& e, PointerPhase phase, int id, Offset delta) const;
  // Answers the target that took a scroll, when given its resolver.
  const Target* deliver(std::vector<Target>& targets, PointerDetails d,
                        const PointerSignalResolver* resolver = nullptr);
  void withTextClient(const char* what, const std::function<void(TextInputClient&)>& fn);
  std::vector<Target> targetsAt(Offset position, HitTestResult* path = nullptr);
  void updateHover(const PointerEvent* e, bool leaving);
  static MouseCursor cursorOf(const HitTestResult& path);

  Stage& _stage;
  GestureArenaManager _arena;
  std::unique_ptr<FocusManager> _focus;
  std::map<int, Pressed> _pressed;  // by device pointer
  int _nextId = 1;
  struct Hovered {
    RenderMouseRegion* region;
    base::AliveGuard alive;
  };
  std::vector<Hovered> _hovered;
  std::optional<Offset> _mouse;
  PointerDevice _mouseDevice = PointerDevice::mouse;
  base::Value<MouseCursor> _cursor{MouseCursor::basic};
  base::Signal<const PointerDetails&> _downs;
  base::Value<AppLifecycle> _lifecycle{AppLifecycle::resumed};
  std::map<std::string, double> _pageStorage;
  TextInputClient* _textClient = nullptr;
  base::Signal<> _textClientChanged;
  base::Timer _wheelRest;
};

}  // namespace ui
