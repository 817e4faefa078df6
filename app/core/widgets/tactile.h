#pragma once
// The press wrapper of every tappable control: a touch press shrinks the child
// (to 0.955 unless given) over 130 ms, a mouse press dims it to 78 %, a
// secondary click or long press has its own callback, and on the desktop
// layout it takes keyboard focus (Enter or Space taps) with a painted ring
// (ui::FocusRing: 3 outside its bounds, or inside a clip that would cut it).
//
//   bl::Tactile({.onTap = [&] { open(); }, .scale = 0.9}, button)
//   bl::Tactile({.onTap = play, .onSecondaryTapUp = [&](ui::Offset at) { menuAt(at); }}, card)
//   ui::make<bl::NoTactileFocus>(playerControls)

#include <functional>
#include <memory>
#include <optional>

#include "base/observe/subscription.h"
#include "ui/animation/animated_state.h"
#include "ui/focus/focus.h"
#include "ui/semantics.h"
#include "ui/view.h"

namespace bl {

struct TactileOptions {
  // Primary tap or click; also keyboard activation.
  std::function<void()> onTap;
  // Long press; also the secondary click when onSecondaryTapUp is absent.
  std::function<void()> onLongPress;
  // Secondary (right) click, released, at its window position.
  std::function<void(ui::Offset)> onSecondaryTapUp;
  // The scale of a touch press.
  double scale = 0.955;
  // True: always focusable; false: never; absent: only in the desktop layout, not under NoTactileFocus.
  std::optional<bool> focusable;
  // Takes the keyboard focus when first shown (when focusable).
  bool autofocus = false;
  // False: the control shows keyboard focus its own way (told through onRingChange).
  bool paintRing = true;
  std::function<void(bool)> onRingChange;
  // The mouse coming over the control (true) and leaving it (false).
  std::function<void(bool)> onHover;
  // What a screen reader hears: the name (else the tooltip around it, else its texts), the role
  // and, for toggles and tabs, the state.
  std::string semanticLabel;
  ui::SemanticsRole semanticRole = ui::SemanticsRole::button;
  std::optional<bool> toggled, selected;
};

class TactileView : public ui::StatefulView {
 public:
  TactileView(TactileOptions o, ui::Ref child, ui::Key key = {})
      : StatefulView(std::move(key)), options(std::move(o)), child(std::move(child)) {}
  const TactileOptions options;
  const ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
};

ui::Ref Tactile(TactileOptions o, ui::Ref child, ui::Key key = {});

// Keyboard focus off for the Tactiles below (screens that handle the keyboard
// themselves): ui::make<bl::NoTactileFocus>(controls).
class NoTactileFocus : public ui::InheritedView {
 public:
  explicit NoTactileFocus(ui::Ref child) : InheritedView(std::move(child)) {}
  // True when one stands above cx.
  static bool of(ui::Context& cx) { return cx.find<NoTactileFocus>() != nullptr; }
  bool updateShouldNotify(const InheritedView&) const override { return false; }
};

class TactileState : public ui::AnimatedState<TactileView> {
 public:
  void initState() override;
  void didChangeDependencies() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  bool pressed() const { return _pressed; }
  bool pressedByMouse() const { return _byMouse; }
  bool ringShown() const { return _ring; }
  // The scale and opacity the press asks for now.
  double targetScale() const;
  double opacity() const;
  ui::FocusNode* focusNode() const { return _node.get(); }

 private:
  bool interactive() const;
  void setPressed(bool pressed, bool byMouse);
  void updateRing();
  void watchFocus(bool focusable);

  bool _pressed = false;
  bool _byMouse = false;
  bool _ring = false;
  bool _focusable = false;
  std::unique_ptr<ui::FocusNode> _node;
  ui::FocusManager* _manager = nullptr;
  base::Subscription _focusChanges, _highlightChanges, _mouseDowns;
};

}  // namespace bl
