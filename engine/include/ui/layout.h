#pragma once
// Layout views, made by factory functions with option structs:
//
//   ui::Padding({.all = 12}, child)
//   ui::Row({a, ui::Gap(12), ui::Expanded(b)})
//   ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min}, {...})
//   ui::Stack({ui::Positioned({.left = 6, .bottom = 6}, badge), ...})

#include <cstdint>
#include <functional>

#include "ui/render_box.h"
#include "ui/view.h"

namespace ui {

enum class Axis { horizontal, vertical };
enum class MainAxisAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
enum class CrossAxisAlignment { start, end, center, stretch, baseline };
enum class MainAxisSize { min, max };

// Computed insets go through ui::Edges::from(insets).
Ref Padding(Edges edges, Ref child);

struct AlignOptions {
  Alignment alignment = Alignment::center;
  // The box is the child's size times these (else as big as allowed).
  std::optional<double> widthFactor, heightFactor;
};
Ref Align(AlignOptions o, Ref child);
Ref Center(Ref child);

struct SizedOptions {
  std::optional<double> width, height;
};
// A box of the given width and/or height (tight on the given axes).
Ref Sized(SizedOptions o, Ref child = nullptr);
// As big as the constraints allow.
Ref Expand(Ref child = nullptr);
Ref ConstrainedBox(Constraints extra, Ref child);
// Caps an unbounded axis (lists in rows and the like).
Ref LimitedBox(SizedOptions max, Ref child);

struct FractionOptions {
  std::optional<double> widthFactor, heightFactor;
  Alignment alignment = Alignment::center;
};
Ref FractionallySized(FractionOptions o, Ref child);
// width / height.
Ref AspectRatio(double ratio, Ref child);

struct FlexOptions {
  MainAxisAlignment mainAxis = MainAxisAlignment::start;
  CrossAxisAlignment crossAxis = CrossAxisAlignment::center;
  MainAxisSize mainAxisSize = MainAxisSize::max;
  // Space between consecutive children.
  double spacing = 0;
};
Ref Row(Refs children);
Ref Row(FlexOptions o, Refs children);
Ref Column(Refs children);
Ref Column(FlexOptions o, Refs children);
Ref Flex(Axis axis, FlexOptions o, Refs children);
// Takes its share of the free space, filling it.
Ref Expanded(Ref child, int flex = 1);
// Takes up to its share of the free space.
Ref Flexible(Ref child, int flex = 1, FlexFit fit = FlexFit::loose);
Ref Spacer(int flex = 1);
// Fixed space along the parent row or column (both axes elsewhere).
Ref Gap(double size);

enum class StackFit { loose, expand, passthrough };
struct StackOptions {
  Alignment alignment = Alignment::topLeft;
  StackFit fit = StackFit::loose;
  bool clip = true;
};
Ref Stack(Refs children);
Ref Stack(StackOptions o, Refs children);
struct PositionedOptions {
  std::optional<double> left, top, right, bottom, width, height;
};
Ref Positioned(PositionedOptions o, Ref child);
Ref PositionedFill(Ref child, double inset = 0);
// Shows only the child at index; all keep their state; as big as the biggest.
Ref IndexedStack(int index, Refs children, Alignment alignment = Alignment::topLeft);

enum class WrapAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
struct WrapOptions {
  Axis direction = Axis::horizontal;
  double spacing = 0;     // between children in a run
  double runSpacing = 0;  // between runs
  WrapAlignment alignment = WrapAlignment::start;
  WrapAlignment runAlignment = WrapAlignment::start;
  CrossAxisAlignment crossAxis = CrossAxisAlignment::start;
};
Ref Wrap(WrapOptions o, Refs children);

// The child is built during layout from the constraints it gets.
Ref LayoutBuilder(std::function<Ref(Context&, const Constraints&)> builder);

// The child is built `frames` frames after this view first appears, so a page that opens shows
// its first screen without first building what lies below it. Until then it takes no space.
struct DeferredOptions {
  int frames = 1;
};
Ref Deferred(DeferredOptions o, Ref child);

// Laid out but neither painted nor hit when offstage; takes no space.
Ref Offstage(bool offstage, Ref child);
struct VisibilityOptions {
  bool visible = true;
  // Keep the space (and state) while hidden.
  bool maintainSize = false;
};
Ref Visibility(VisibilityOptions o, Ref child);

// Fades its child in and out. Once hidden and faded out the child leaves the tree and standIn
// (as big as the child) takes its place, so something rarely shown costs nothing while hidden;
// it is built again when shown. While it fades out it takes no taps.
struct FadeBuiltOptions {
  bool shown = true;
  std::int64_t durationMs = 160;
  Ref standIn;  // none: nothing
};
Ref FadeBuilt(FadeBuiltOptions o, Ref child);

enum class BoxFit { fill, contain, cover, fitWidth, fitHeight, none, scaleDown };
struct FittedOptions {
  BoxFit fit = BoxFit::contain;
  Alignment alignment = Alignment::center;
};
Ref FittedBox(FittedOptions o, Ref child);
// The source rectangle and destination size of fitting `input` into `output`.
struct FittedSizes {
  Size source, destination;
};
FittedSizes applyBoxFit(BoxFit fit, Size input, Size output);

// Makes the child as tall as its tallest intrinsic height (equal-height rows).
Ref IntrinsicHeight(Ref child);
Ref IntrinsicWidth(Ref child);

struct TransformOptions {
  double scale = 1;
  std::optional<double> scaleX, scaleY;
  double rotation = 0;  // radians, clockwise
  Offset translate;
  // The point the scale and rotation turn about.
  Alignment alignment = Alignment::center;
};
Ref Transform(TransformOptions o, Ref child);

Ref Opacity(double opacity, Ref child);

// Absorbs pointer hits for its box (tests and input use it); the child paints as usual.
Ref HitBox(Ref child);
// Paints the child but lets pointer hits pass through to what lies behind.
Ref IgnorePointer(Ref child, bool ignoring = true);

}  // namespace ui
