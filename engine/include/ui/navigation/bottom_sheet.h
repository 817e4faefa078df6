#pragma once
// Bottom-sheet routes: a sheet that rises from the bottom edge over a
// barrier, at most a share of the window tall and above an on-screen
// keyboard. Dragged down, it follows the pointer; let go past its threshold
// (or flung down) it closes answering none, otherwise it springs back.
//
// The drag entry points are what the sheet's drag handle and body call from
// their vertical drag gestures.

#include <optional>

#include "ui/navigation/popup.h"

namespace ui {

struct BottomSheetOptions {
  RouteSettings settings;
  std::function<Ref(Context&)> builder;
  TransitionDurations durations = {.forwardMs = 250, .reverseMs = 200};
  Color barrierColor = Color(0x8A000000);
  bool barrierDismissible = true;
  std::string barrierLabel;
  // Height cap, as a share of the window's height above the keyboard.
  double maxHeightFraction = 0.9;
  std::optional<double> maxWidth;
  bool showDragHandle = false;
  bool enableDrag = true;
  // Closes when let go with less than this share of the sheet showing.
  double closeThreshold = 0.5;
  // Closes when let go moving down at least this fast (logical pixels per second).
  double flingVelocity = 700;
};

class BottomSheetRoute : public ModalRoute {
 public:
  explicit BottomSheetRoute(BottomSheetOptions o);

  Ref buildPage(Context& cx) override;
  Ref buildTransition(Context& cx, const Animation<double>& animation, const Animation<double>& secondary,
                      Ref page) override;

  // A vertical drag on the sheet moved by dy (positive is down).
  void dragUpdate(double dy);
  // The drag ended moving at velocityY; answers whether the sheet is closing.
  bool dragEnd(double velocityY);
  // The sheet's height at the last layout.
  double sheetHeight() const;

 private:
  BottomSheetOptions _sheet;
  GlobalKey _sheetKey;
};

std::shared_ptr<BottomSheetRoute> bottomSheetRoute(BottomSheetOptions o);

}  // namespace ui
