/*
 * Small value types that layout, hit testing and painting can compute with, nearly all of it
 * usable in constant expressions. Points and sizes combine into rectangles, Edges resolves to
 * Insets that shrink a rectangle, and Alignment turns spare room into an Offset. Operations return
 * new values, except Offset's +=, and nothing is shared between objects. Inputs are mostly taken
 * as they come: negative sizes can be stored, and the isEmpty tests count them as empty. Equality
 * compares the stored numbers exactly, with no tolerance for rounding.
 */
#pragma once
// Plain geometry and colour values of the UI layer, in logical pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace ui {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Offset {
  double x = 0, y = 0;
  constexpr Offset operator+(Offset o) const { return {x + o.x, y + o.y}; }
  constexpr Offset operator-(Offset o) const { return {x - o.x, y - o.y}; }
  constexpr Offset operator-() const { return {-x, -y}; }
  constexpr Offset operator*(double k) const { return {x * k, y * k}; }
  constexpr Offset& operator+=(Offset o) { return x += o.x, y += o.y, *this; }
  // Not constexpr like its neighbours, because std::hypot cannot be used in constant expressions
  // before C++26.
  double distance() const { return std::hypot(x, y); }
  constexpr bool operator==(const Offset&) const = default;
};

struct Size {
  double width = 0, height = 0;
  constexpr bool operator==(const Size&) const = default;
  constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
  constexpr double shortestSide() const { return std::min(width, height); }
  constexpr Size operator*(double k) const { return {width * k, height * k}; }
  constexpr Offset center() const { return {width / 2, height / 2}; }
};

// Stored as origin and size; the right and bottom edges are computed, so changing x alone moves
// the whole rectangle rather than its left edge.
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;

  // The edges are not put in order: l = 10 with r = 4 gives a width of -6, which isEmpty reports.
  static constexpr Rect fromLTRB(double l, double t, double r, double b) { return {l, t, r - l, b - t}; }
  static constexpr Rect fromOffsetSize(Offset o, Size s) { return {o.x, o.y, s.width, s.height}; }
  constexpr double left() const { return x; }
  constexpr double top() const { return y; }
  constexpr double right() const { return x + width; }
  constexpr double bottom() const { return y + height; }
  constexpr Offset topLeft() const { return {x, y}; }
  constexpr Offset center() const { return {x + width / 2, y + height / 2}; }
  constexpr Size size() const { return {width, height}; }
  constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
  // The left and top edges are inside, the right and bottom ones outside, so a point at x = 10
  // between boxes spanning 0..10 and 10..20 belongs to the second alone.
  constexpr bool contains(Offset p) const { return p.x >= x && p.x < right() && p.y >= y && p.y < bottom(); }
  // Sharing just an edge is no overlap, and an empty rectangle overlaps nothing, even when it lies
  // within the other.
  constexpr bool overlaps(const Rect& o) const {
    return !isEmpty() && !o.isEmpty() && x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
  }
  constexpr Rect translate(Offset o) const { return {x + o.x, y + o.y, width, height}; }
  // A negative d shrinks without a floor: width 4 with d = -3 becomes -2.
  constexpr Rect inflate(double d) const { return {x - d, y - d, width + 2 * d, height + 2 * d}; }
  constexpr Rect intersect(const Rect& o) const {
    double l = std::max(x, o.x), t = std::max(y, o.y), r = std::min(right(), o.right()),
           b = std::min(bottom(), o.bottom());
    // Without a common area the position is dropped too: the result is the zero rectangle at the
    // origin, also when the two merely touch.
    return r > l && b > t ? fromLTRB(l, t, r, b) : Rect{};
  }
  // The union; an empty side is ignored.
  constexpr Rect expandToInclude(const Rect& o) const {
    // Skipping empty sides lets a union start from Rect{} without pulling the origin into it.
    if (o.isEmpty()) return *this;
    if (isEmpty()) return o;
    return fromLTRB(std::min(x, o.x), std::min(y, o.y), std::max(right(), o.right()), std::max(bottom(), o.bottom()));
  }
  constexpr bool operator==(const Rect&) const = default;
};

// Distances on the four sides.
struct Insets {
  double left = 0, top = 0, right = 0, bottom = 0;
  static constexpr Insets all(double v) { return {v, v, v, v}; }
  static constexpr Insets symmetric(double horizontal, double vertical) {
    return {horizontal, vertical, horizontal, vertical};
  }
  constexpr double horizontal() const { return left + right; }
  constexpr double vertical() const { return top + bottom; }
  constexpr Insets operator+(const Insets& o) const {
    return {left + o.left, top + o.top, right + o.right, bottom + o.bottom};
  }
  constexpr Rect deflate(const Rect& r) const {
    // The origin moves by the full left and top even when the size bottoms out: width 10 with left
    // 8 and right 6 gives x + 8 and width 0.
    return {r.x + left, r.y + top, std::max(0.0, r.width - horizontal()), std::max(0.0, r.height - vertical())};
  }
  constexpr bool operator==(const Insets&) const = default;
};

// Insets written by name: `{.all = 12}`, `{.horizontal = 16, .vertical = 8}`, `{.left = 4}`.
// A side's own value wins over its axis, which wins over `all`.
struct Edges {
  std::optional<double> all, horizontal, vertical, left, top, right, bottom;
  // `{.all = 12, .horizontal = 16, .left = 4}` gives left 4, top 12, right 16, bottom 12. An
  // explicit 0 counts as set, so it also overrides the broader value.
  constexpr Insets insets() const {
    const double a = all.value_or(0);
    const double h = horizontal.value_or(a), v = vertical.value_or(a);
    return {left.value_or(h), top.value_or(v), right.value_or(h), bottom.value_or(v)};
  }
  constexpr operator Insets() const { return insets(); }
  static constexpr Edges from(const Insets& i) {
    return {.left = i.left, .top = i.top, .right = i.right, .bottom = i.bottom};
  }
};

// Corner radii, clockwise from the top left. A number converts to four equal corners.
struct Radius {
  double topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
  constexpr Radius() = default;
  constexpr Radius(double all) : topLeft(all), topRight(all), bottomRight(all), bottomLeft(all) {}
  constexpr Radius(double tl, double tr, double br, double bl)
      : topLeft(tl), topRight(tr), bottomRight(br), bottomLeft(bl) {}
  static constexpr Radius top(double r) { return {r, r, 0, 0}; }
  static constexpr Radius bottom(double r) { return {0, 0, r, r}; }
  static constexpr Radius left(double r) { return {r, 0, 0, r}; }
  static constexpr Radius right(double r) { return {0, r, r, 0}; }
  constexpr bool isZero() const { return topLeft <= 0 && topRight <= 0 && bottomRight <= 0 && bottomLeft <= 0; }
  // Each corner is floored at 0 separately. Growing by 3 rounds a square corner to 3; shrinking by
  // 4 turns a radius of 3 into 0.
  constexpr Radius inflate(double d) const {
    auto f = [d](double v) { return std::max(0.0, v + d); };
    return {f(topLeft), f(topRight), f(bottomRight), f(bottomLeft)};
  }
  constexpr bool operator==(const Radius&) const = default;
};

// A point in a box: x and y run from -1 (left, top) to 1 (right, bottom).
struct Alignment {
  double x = 0, y = 0;
  // Where a child of `child` size sits in a box of `box` size.
  constexpr Offset inscribe(Size box, Size child) const {
    // x + 1 over 2 is the share of the spare room placed before the child: box 100 and child 40
    // give 0, 30 or 60 for x = -1, 0, 1. A larger child gets a negative offset when centred (140
    // in 100: -20). The box must be finite, since infinity times 0 is NaN.
    return {(box.width - child.width) * (x + 1) / 2, (box.height - child.height) * (y + 1) / 2};
  }
  constexpr Offset within(Size box) const { return {box.width * (x + 1) / 2, box.height * (y + 1) / 2}; }
  constexpr bool operator==(const Alignment&) const = default;

  // Declared here but defined after the class, because a constexpr member of type Alignment needs
  // the type to be complete.
  static const Alignment topLeft, topCenter, topRight, centerLeft, center, centerRight, bottomLeft, bottomCenter,
      bottomRight;
};
inline constexpr Alignment Alignment::topLeft{-1, -1}, Alignment::topCenter{0, -1}, Alignment::topRight{1, -1},
    Alignment::centerLeft{-1, 0}, Alignment::center{0, 0}, Alignment::centerRight{1, 0}, Alignment::bottomLeft{-1, 1},
    Alignment::bottomCenter{0, 1}, Alignment::bottomRight{1, 1};

// A colour as 0xAARRGGBB.
struct Color {
  std::uint32_t argb = 0;
  constexpr Color() = default;
  constexpr explicit Color(std::uint32_t v) : argb(v) {}
  static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return Color(0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b);
  }
  constexpr std::uint8_t alpha() const { return argb >> 24; }
  constexpr std::uint8_t red() const { return (argb >> 16) & 0xFF; }
  constexpr std::uint8_t green() const { return (argb >> 8) & 0xFF; }
  constexpr std::uint8_t blue() const { return argb & 0xFF; }
  constexpr double opacity() const { return alpha() / 255.0; }
  // Looks at alpha alone, so 0x00FFFFFF is transparent yet does not equal Color::transparent.
  constexpr bool isTransparent() const { return alpha() == 0; }
  // The cast keeps the shift unsigned; 255 shifted by 24 would not fit a signed int.
  constexpr Color withAlpha(std::uint8_t a) const { return Color((argb & 0x00FFFFFFu) | (std::uint32_t(a) << 24)); }
  // Replaces the alpha with `opacity` (0..1), as `line.withOpacity(0.7)` reads.
  constexpr Color withOpacity(double opacity) const {
    double o = std::clamp(opacity, 0.0, 1.0);
    // Adding 0.5 rounds to nearest before the cast truncates: 0.5 gives 127.5 + 0.5 = 128.
    return withAlpha(static_cast<std::uint8_t>(o * 255 + 0.5));
  }
  // Straight interpolation of each channel.
  static constexpr Color lerp(Color a, Color b, double t) {
    // The clamp allows t outside 0..1: 100 to 255 at t = 1.2 would reach 286, which would spill
    // into the next channel's bits.
    auto ch = [t](int x, int y) { return static_cast<std::uint32_t>(std::clamp(x + (y - x) * t + 0.5, 0.0, 255.0)); };
    return Color((ch(a.alpha(), b.alpha()) << 24) | (ch(a.red(), b.red()) << 16) | (ch(a.green(), b.green()) << 8) |
                 ch(a.blue(), b.blue()));
  }
  constexpr bool operator==(const Color&) const = default;

  static const Color transparent, black, white;
};
// Since transparent is black with alpha 0, a lerp from it to white passes through grey: 0x80808080
// at t = 0.5.
inline constexpr Color Color::transparent{0x00000000}, Color::black{0xFF000000}, Color::white{0xFFFFFFFF};

}  // namespace ui
