#pragma once
// GestureDetector: recognizers for the callbacks given, competing in the arena with every other
// detector under the pointer.
//
//   ui::GestureDetector({.onTap = [&] { open(); },
//                        .onSecondaryTapUp = [&](const ui::TapDetails& t) { menuAt(t.global); },
//                        .onVerticalDragUpdate = [&](const ui::DragUpdateDetails& d) { ... }},
//                       card)

#include <functional>

#include "ui/gestures/recognizers.h"
#include "ui/input/pointer.h"
#include "ui/view.h"

namespace ui {

struct GestureOptions {
  std::function<void(const TapDetails&)> onTapDown, onTapUp;
  std::function<void()> onTap, onTapCancel;
  std::function<void(const TapDetails&)> onSecondaryTapDown, onSecondaryTapUp;
  std::function<void()> onSecondaryTap, onSecondaryTapCancel;
  std::function<void(const TapDetails&)> onTertiaryTapUp;
  std::function<void(const TapDetails&)> onDoubleTapDown;
  std::function<void()> onDoubleTap, onDoubleTapCancel;
  std::function<void(const TapDetails&)> onLongPressStart, onLongPressEnd;
  std::function<void()> onLongPress, onLongPressUp, onLongPressCancel;
  std::function<void(const DragStartDetails&)> onHorizontalDragDown, onHorizontalDragStart;
  std::function<void(const DragUpdateDetails&)> onHorizontalDragUpdate;
  std::function<void(const DragEndDetails&)> onHorizontalDragEnd;
  std::function<void()> onHorizontalDragCancel;
  std::function<void(const DragStartDetails&)> onVerticalDragDown, onVerticalDragStart;
  std::function<void(const DragUpdateDetails&)> onVerticalDragUpdate;
  std::function<void(const DragEndDetails&)> onVerticalDragEnd;
  std::function<void()> onVerticalDragCancel;
  std::function<void(const DragStartDetails&)> onPanDown, onPanStart;
  std::function<void(const DragUpdateDetails&)> onPanUpdate;
  std::function<void(const DragEndDetails&)> onPanEnd;
  std::function<void()> onPanCancel;
  // Makes recognizers of the caller's own (kept for the detector's life; the arena is the stage's).
  std::function<std::vector<std::unique_ptr<GestureRecognizer>>(GestureArenaManager&)> custom;
  HitBehavior behavior = HitBehavior::deferToChild;
};

Ref GestureDetector(GestureOptions o, Ref child);

}  // namespace ui
