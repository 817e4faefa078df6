#pragma once
// The headless tester: a view in a virtual window on the fake clock.
//
//   ui::Tester t({.size = {1200, 800}});
//   t.mount(ui::make<MyScreen>());
//   t.pump(300);                                   // 300 ms later, one frame
//   EXPECT_TRUE(t.exists(ui::find::text("Saved")));
//   ui::Rect r = t.rect(ui::find::byKey("card-3"));
//   auto& s = t.state<MyScreenState>(ui::find::byType<MyScreen>());
//   t.paintPng("/tmp/screen.png");
//
// A view that fails while a Tester lives (a build, layout, paint or input handler that throws)
// fails the running test, unless the test says it expects that:
//
//   ui::ExpectViewErrors expected;
//   t.tap(ui::find::text("Broken"));
//   EXPECT_TRUE(expected.heard("boom"));

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/async/clock.h"
#include "ui/element.h"
#include "ui/lifecycle.h"
#include "ui/semantics_tree.h"
#include "ui/stage.h"
#include "ui/view_error.h"

namespace ui {

// Readable values in test failures.
void PrintTo(const Rect& r, std::ostream* os);
void PrintTo(const Size& s, std::ostream* os);
void PrintTo(const Offset& o, std::ostream* os);
void PrintTo(const Color& c, std::ostream* os);

class Finder {
 public:
  using Search = std::function<std::vector<Element*>(Element& root)>;
  Finder(std::string description, std::function<bool(const Element&)> match)
      : description(std::move(description)), _match(std::move(match)) {}
  // A finder that searches the tree its own way (descendant of, ...).
  Finder(std::string description, Search search) : description(std::move(description)), _search(std::move(search)) {}
  std::string description;
  // Every matching element under root, in tree order.
  std::vector<Element*> evaluate(Element& root) const;
  bool matches(const Element& e) const { return _match && _match(e); }

 private:
  std::function<bool(const Element&)> _match;
  Search _search;
};

namespace find {
// Text views showing exactly s (or containing it).
Finder text(std::string s);
Finder textContaining(std::string s);
Finder byKey(Key key);
Finder byType(const std::type_info& type, std::string name);
template <typename V>
Finder byType() {
  return byType(typeid(V), typeid(V).name());
}
Finder byPredicate(std::string description, std::function<bool(const Element&)> match);
// Elements matching `matching` below an element matching `of`.
Finder descendant(Finder of, Finder matching);
}  // namespace find

// While one lives, failing views are what the test expects: Testers let them pass, and it keeps
// what it heard (viewErrorText, in order).
class ExpectViewErrors {
 public:
  ExpectViewErrors();
  ~ExpectViewErrors();
  ExpectViewErrors(const ExpectViewErrors&) = delete;
  ExpectViewErrors& operator=(const ExpectViewErrors&) = delete;
  const std::vector<std::string>& texts() const { return _texts; }
  // One of the texts contains part.
  bool heard(const std::string& part) const;

 private:
  friend class Tester;
  std::vector<std::string> _texts;
  ExpectViewErrors* _outer;
};

// What a screen reader would find: a node by its name (label, or tooltip without one) and role.
struct SemanticsQuery {
  std::string name;
  std::optional<SemanticsRole> role;
  bool containing = false;  // the name contains `name`
};

class Tester {
 public:
  // How a Tester fails the running test on a view failure nobody expected; the test programs' main
  // gives it the test framework's failure (without one the failure is logged). Answers the one before.
  using FailureReporter = std::function<void(const std::string&)>;
  static FailureReporter setFailureReporter(FailureReporter report);

  struct Options {
    Size size{800, 600};
    double devicePixelRatio = 1;
    double textScale = 1;
  };
  Tester() : Tester(Options{}) {}
  explicit Tester(Options o);
  ~Tester();

  void setWindow(Size size, double devicePixelRatio = 1);
  void setMedia(const MediaData& media);
  // The desktop's reduced-motion and text-scale settings, as the view widget passes them on.
  void setDesktopSettings(const DesktopSettings& settings);
  // The window is shown with the focus (resumed), without it (inactive), or iconified (hidden).
  void setLifecycle(AppLifecycle state);
  // Mounts view as the root and paints the first frame.
  void mount(Ref view);
  // Moves the fake clock on by ms (timers due fire in order), then runs a frame if one is wanted.
  void pump(std::int64_t ms = 0);
  // Pumps stepMs frames until none is wanted; returns how many ran. Throws after timeoutMs.
  // Tickers without a provider of their own (route transitions) run on these frames too.
  int pumpAndSettle(std::int64_t stepMs = 16, std::int64_t timeoutMs = 10 * 60 * 1000);
  // Runs the loop and a frame of stepMs at a time until done holds (answers and timers come in
  // between); false when maxRealMs of real time went by first.
  bool pumpUntil(const std::function<bool()>& done, std::int64_t stepMs = 16, std::int64_t maxRealMs = 5000);

  std::vector<Element*> all(const Finder& f);
  // The one element f finds; throws when it finds none or several.
  Element& one(const Finder& f);
  bool exists(const Finder& f) { return !all(f).empty(); }
  std::size_t count(const Finder& f) { return all(f).size(); }
  // The found element's rectangle in window coordinates (logical pixels).
  Rect rect(const Finder& f);
  template <typename S>
  S& state(const Finder& f) {
    Element& e = one(f);
    auto* se = dynamic_cast<StatefulElement*>(&e);
    S* s = se ? dynamic_cast<S*>(se->state()) : nullptr;
    if (!s) throw std::logic_error("ui::Tester::state: " + f.description + " has no state of that type");
    return *s;
  }
  // The element tree, one line per element: view name, key, text and rectangle (for failing tests).
  std::string dumpTree();
  // Writes the current frame (device pixels) as PNG.
  bool paintPng(const std::string& path);
  // A pixel of the current frame, at device coordinates, as 0xAARRGGBB (unpremultiplied).
  Color pixel(int x, int y);

  // ---- input, at window positions in logical pixels; each call pumps a frame afterwards.
  Offset center(const Finder& f);
  void pointerDown(Offset at, int button = 1, PointerDevice device = PointerDevice::mouse, int pointer = 0);
  void pointerMove(Offset to, int pointer = 0);
  void pointerUp(int pointer = 0);
  void pointerCancel(int pointer = 0);
  // Down and up at the centre of what f finds (or at a point).
  void tap(const Finder& f, int button = 1, PointerDevice device = PointerDevice::mouse);
  void tapAt(Offset at, int button = 1, PointerDevice device = PointerDevice::mouse);
  // Down, held for holdMs on the fake clock, then up.
  void longPress(const Finder& f, std::int64_t holdMs = 600, PointerDevice device = PointerDevice::touch);
  // Down at f's centre, moves by `by` in `steps` moves of stepMs each, then up.
  void drag(const Finder& f, Offset by, PointerDevice device = PointerDevice::touch, int steps = 10,
            std::int64_t stepMs = 16);
  void dragFrom(Offset start, Offset by, PointerDevice device = PointerDevice::touch, int steps = 10,
                std::int64_t stepMs = 16);
  // The mouse moves to `at` without a button (hover).
  void hover(Offset at);
  // The mouse leaves the window.
  void hoverOut();
  // Wheel steps (a touchpad gives fractions) at a position; positive scrolls down and right.
  void scroll(Offset at, Offset steps, PointerDevice device = PointerDevice::mouse);
  // Presses (and releases) a key by its GDK name: "Tab", "Escape", "a", "F5", "Left", "comma".
  bool sendKey(const std::string& key, Modifiers modifiers = {});
  bool sendKeyDown(const std::string& key, Modifiers modifiers = {}, bool repeat = false);
  bool sendKeyUp(const std::string& key, Modifiers modifiers = {});
  // Taps the text field f, then replaces its text as an input method would commit it.
  void enterText(const Finder& f, const std::string& text);
  // Sends input-method text: a composition being typed, or a commit.
  void imPreedit(const std::string& text, int cursor = -1);
  void imCommit(const std::string& text);

  // ---- semantics: the tree is kept from the first of these calls on
  SemanticsTree& semantics() { return _stage.semantics(); }
  std::vector<const SemanticsNode*> semanticsAll(const SemanticsQuery& q);
  // The one node q finds; throws when it finds none or several.
  const SemanticsNode& semanticsOne(const SemanticsQuery& q);
  bool semanticsExists(const SemanticsQuery& q) { return !semanticsAll(q).empty(); }
  // Runs the action of the node q finds, as a reader would, and pumps a frame; false when it has none.
  bool perform(const SemanticsQuery& q, SemanticsAction action);
  std::string dumpSemantics() {
    semantics().settle();  // as a reader asking for every list's rows
    return semantics().dump();
  }

  Stage& stage() { return _stage; }
  base::FakeClock& clock() { return *_clock; }
  std::int64_t now() const { return _clock->nowMs(); }

 private:
  friend class ExpectViewErrors;
  static void watchViewErrors();
  static void viewFailed(const ViewError& e);
  std::optional<base::ScopedFakeClock> _ownClock;
  base::FakeClock* _clock = nullptr;
  Stage _stage;
  std::map<int, Offset> _pointers;
  std::map<int, unsigned> _buttons;
  std::map<int, PointerDevice> _devices;
};

}  // namespace ui
