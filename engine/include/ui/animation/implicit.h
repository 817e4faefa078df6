#pragma once
// Implicit animations: give a new target and the view glides there from
// wherever it stands. With reduced motion on they jump (unless told otherwise).
//
//   ui::AnimatedOpacity(visible ? 1 : 0, {.durationMs = 160}, child)
//   ui::AnimatedScale(hovered ? 1.04 : 1, {.durationMs = 160, .curve = ui::Curves::easeOutCubic}, image)
//   ui::AnimatedContainer({.decoration = {.color = fill, .radius = 999}}, {.durationMs = 160}, label)
//   ui::AnimatedSize({.durationMs = 220, .alignment = ui::Alignment::topCenter}, body)
//   ui::AnimatedSwitcher({.durationMs = 220}, ui::Keyed(face, page))

#include <cstdint>
#include <functional>

#include "ui/animation/animation.h"
#include "ui/animation/curves.h"
#include "ui/animation/transitions.h"
#include "ui/decoration.h"

namespace ui {

struct AnimatedOptions {
  std::int64_t durationMs = 200;
  Curve curve = Curves::linear;
  // Runs when a glide reaches its target.
  std::function<void()> onEnd;
  // With the process's reduced-motion switch on, changes take no time.
  bool honourReducedMotion = true;
};

Ref AnimatedOpacity(double opacity, AnimatedOptions o, Ref child);
Ref AnimatedScale(double scale, AnimatedOptions o, Ref child, Alignment alignment = Alignment::center);
// Turns about its centre; 0.5 is half a turn, clockwise.
Ref AnimatedRotation(double turns, AnimatedOptions o, Ref child);
Ref AnimatedAlign(Alignment alignment, AnimatedOptions o, Ref child);
Ref AnimatedPadding(Insets padding, AnimatedOptions o, Ref child);
// A Box whose size, margin, padding, alignment and decoration glide (constraints and clip switch at once).
Ref AnimatedContainer(BoxOptions box, AnimatedOptions o, Ref child = nullptr);

struct AnimatedSizeOptions {
  std::int64_t durationMs = 200;
  Curve curve = Curves::linear;
  // Where the child sits while the box is larger or smaller than it (clipped).
  Alignment alignment = Alignment::center;
  bool honourReducedMotion = true;
  // For a large child that mostly stands still while the box glides (a dialog's card): from the
  // glide's second frame its child lies in a layer painted between frames (from the first, when
  // the change was laid out between frames: Stage::layOutAhead), and the size stays an
  // even number of device pixels from its target, so the child (at any alignment) and a box
  // centred on this one move by whole pixels: the glide lays the layer down again instead of
  // painting the child, and repaints only what changes inside. At rest the child paints in place.
  bool glideInLayer = false;
};
// Follows its child's size over time.
Ref AnimatedSize(AnimatedSizeOptions o, Ref child);

enum class CrossFadeState { showFirst, showSecond };
struct CrossFadeOptions {
  std::int64_t durationMs = 200;
  std::optional<std::int64_t> reverseDurationMs;
  Curve firstCurve = Curves::linear;
  Curve secondCurve = Curves::linear;
  Curve sizeCurve = Curves::linear;
  Alignment alignment = Alignment::topCenter;
  bool honourReducedMotion = true;
};
// Fades between two children while the size follows the one shown.
Ref AnimatedCrossFade(Ref first, Ref second, CrossFadeState state, CrossFadeOptions o = {});

// Builds the view of one child from its animation (0 gone, 1 shown).
using SwitcherTransition = std::function<Ref(Ref child, AnimationRef<double> animation)>;
// Lays the current child (last) over the outgoing ones.
using SwitcherLayout = std::function<Ref(Ref current, Refs previous)>;
struct SwitcherOptions {
  std::int64_t durationMs = 200;
  std::optional<std::int64_t> reverseDurationMs;
  Curve switchInCurve = Curves::linear;
  Curve switchOutCurve = Curves::linear;
  SwitcherTransition transition;  // a fade when empty
  SwitcherLayout layout;          // a centred stack when empty
  bool honourReducedMotion = true;
  // The incoming child's InTurn pieces (ui/built_in_turns.h) are built over frames while it waits
  // unseen, its layer painted ahead; the old child stays as it was. Built, the new one is laid out
  // between frames, so what that changes around it is painted ahead too, and both fades begin with
  // the next frame. Each child is a repaint boundary.
  bool buildInTurns = false;
};
// When the child changes identity (its type or key), the old one animates out
// while the new one animates in. A child of the same identity just updates.
Ref AnimatedSwitcher(SwitcherOptions o, Ref child);

}  // namespace ui
