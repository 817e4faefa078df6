#pragma once
// Decorated boxes, clips and colour effects.
//
//   ui::Box({.padding = ui::Insets::all(12),
//            .decoration = {.color = c.sheet, .radius = 16,
//                           .border = ui::Border::all(c.line.withOpacity(0.7), 1),
//                           .shadows = {{.color = ui::Color(0x59000000), .offset = {0, 10}, .blur = 28}}}},
//           child)

#include <cairo.h>

#include <functional>
#include <memory>
#include <vector>

#include "ui/layout.h"

namespace ui {

enum class Shape { rectangle, circle };

struct BorderSide {
  Color color = Color::black;
  double width = 0;
  bool operator==(const BorderSide&) const = default;
};

struct Border {
  BorderSide left, top, right, bottom;
  static Border all(Color color, double width = 1) {
    BorderSide s{color, width};
    return {s, s, s, s};
  }
  static Border symmetric(BorderSide horizontal, BorderSide vertical) {
    return {vertical, horizontal, vertical, horizontal};
  }
  bool isNone() const { return left.width <= 0 && top.width <= 0 && right.width <= 0 && bottom.width <= 0; }
  bool isUniform() const { return left == top && top == right && right == bottom; }
  Insets widths() const { return {left.width, top.width, right.width, bottom.width}; }
  bool operator==(const Border&) const = default;
};

struct BoxShadow {
  Color color = Color(0x33000000);
  Offset offset;
  double blur = 0;
  double spread = 0;
  bool operator==(const BoxShadow&) const = default;
};

struct Gradient {
  enum class Kind { none, linear, radial };
  Kind kind = Kind::none;
  std::vector<Color> colors;
  // Positions 0..1 of the colours; evenly spread when empty.
  std::vector<double> stops;
  Alignment begin = Alignment::centerLeft, end = Alignment::centerRight;
  // Radial: centre and radius as a fraction of the shorter side.
  Alignment center = Alignment::center;
  double radius = 0.5;

  static Gradient linear(std::vector<Color> colors, Alignment begin = Alignment::centerLeft,
                         Alignment end = Alignment::centerRight, std::vector<double> stops = {}) {
    return {Kind::linear, std::move(colors), std::move(stops), begin, end};
  }
  static Gradient radial(std::vector<Color> colors, Alignment center = Alignment::center, double radius = 0.5,
                         std::vector<double> stops = {}) {
    Gradient g{Kind::radial, std::move(colors), std::move(stops)};
    g.center = center;
    g.radius = radius;
    return g;
  }
  bool isNone() const { return kind == Kind::none || colors.empty(); }
  // A cairo pattern for rect (caller destroys it).
  cairo_pattern_t* pattern(const Rect& rect) const;
  bool operator==(const Gradient&) const = default;
};

// A picture painted into the decorated box (images implement it).
class DecorationImage {
 public:
  virtual ~DecorationImage() = default;
  // Paints into rect; cr is already clipped to the box's shape.
  virtual void paint(cairo_t* cr, const Rect& rect) const = 0;
};

struct Decoration {
  Color color = Color::transparent;
  Gradient gradient;
  Radius radius;
  Shape shape = Shape::rectangle;
  Border border;
  std::vector<BoxShadow> shadows;
  std::shared_ptr<const DecorationImage> image;
  bool operator==(const Decoration&) const = default;
  bool isEmpty() const {
    return color.isTransparent() && gradient.isNone() && border.isNone() && shadows.empty() && !image;
  }
};

Ref DecoratedBox(Decoration decoration, Ref child = nullptr);
Ref ColoredBox(Color color, Ref child = nullptr);

// The container of most screens: size, constraints, margin, decoration, padding, alignment.
struct BoxOptions {
  std::optional<double> width, height;
  std::optional<Constraints> constraints;
  Insets margin;
  Insets padding;
  Decoration decoration;
  std::optional<Alignment> alignment;
  // Clips the child to the decoration's shape; the border then goes over the child, which would
  // otherwise hide it.
  bool clip = false;
};
Ref Box(BoxOptions o, Ref child = nullptr);

// ---- clips
Ref ClipRect(Ref child);
Ref ClipRRect(Radius radius, Ref child);
Ref ClipOval(Ref child);
class Path;
// The path is made for the box's size.
Ref ClipPath(std::function<Path(Size)> clipper, Ref child);

// ---- colour effects
struct ColorFilterOptions {
  // 1 keeps colours, 0 is greyscale.
  double saturation = 1;
  // A 4x5 row-major matrix over (r, g, b, a, 1) in 0..255 space; replaces saturation when given.
  std::optional<std::array<double, 20>> matrix;
  bool operator==(const ColorFilterOptions&) const = default;
};
Ref ColorFiltered(ColorFilterOptions o, Ref child);
// Blurs what is painted behind the box (frosted panels), then paints the child over it.
// roomToGrow: the blur keeps what lies behind all the room its constraints give it below and to
// the right, so a box that grows within that room finds the part it grew into blurred already.
// tint: a colour laid over the blur inside the shape, kept with it (laid once, not every frame).
Ref BackdropBlur(double sigma, Ref child, Radius radius = {}, bool roomToGrow = false,
                 Color tint = Color::transparent);
// Paints the subtree into a cached layer, so its changes stay apart from the rest.
Ref RepaintBoundary(Ref child);

// ---- painting helpers shared with the canvas
void roundedRectPath(cairo_t* cr, const Rect& r, const Radius& radius);
void setSourceColor(cairo_t* cr, Color c);
// Paints the shadow of a rounded rectangle (blurred and spread as given). `covered` is an area
// (same coordinates) that an opaque paint will cover right after; the shadow may leave it out.
void paintBoxShadow(cairo_t* cr, const Rect& rect, const Radius& radius, const BoxShadow& shadow,
                    double devicePixelRatio, const Rect& covered = {});
// Gaussian-like blur of an A8 or ARGB32 image surface in place (three box passes).
void blurSurface(cairo_surface_t* surface, double sigmaPixels);
void paintDecoration(cairo_t* cr, const Rect& rect, const Decoration& d, double devicePixelRatio);

}  // namespace ui
