#pragma once
// Custom painting: a Canvas over Cairo with paths, arcs, lines, fills and strokes, gradients,
// clips, text and images; CustomPaint places a Painter in the tree.
//
//   class Ring : public ui::Painter {
//     void paint(ui::Canvas& c, ui::Size s) const override {
//       c.drawCircle(s.center(), s.width / 2 - 1, {.color = ring, .style = ui::PaintStyle::stroke, .strokeWidth = 2});
//     }
//     bool shouldRepaint(const ui::Painter& old) const override { ... }
//   };
//   ui::CustomPaint({.painter = std::make_shared<Ring>(), .size = {26, 26}})

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/decoration.h"
#include "ui/text.h"

namespace ui {

class Path {
 public:
  Path& moveTo(double x, double y);
  Path& lineTo(double x, double y);
  Path& quadTo(double cx, double cy, double x, double y);
  Path& cubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
  // A circular arc of `radius` from the current point to (x, y), as SVG's "A" command draws it.
  Path& arcToPoint(double x, double y, double radius, bool clockwise = true, bool largeArc = false);
  // An arc of the ellipse inscribed in rect, from startAngle sweeping sweepAngle (radians, clockwise).
  Path& addArc(const Rect& rect, double startAngle, double sweepAngle, bool moveFirst = true);
  Path& addRect(const Rect& r);
  Path& addRRect(const Rect& r, const Radius& radius);
  Path& addOval(const Rect& r);
  Path& close();
  bool evenOdd = false;

  // Replays the path into cr's current path.
  void addTo(cairo_t* cr) const;
  bool isEmpty() const { return _ops.empty(); }
  bool operator==(const Path&) const = default;

 private:
  enum class Op { move, line, quad, cubic, arcTo, arc, rect, rrect, oval, close };
  struct Item {
    Op op;
    std::vector<double> v;
    bool operator==(const Item&) const = default;
  };
  std::vector<Item> _ops;
};

enum class PaintStyle { fill, stroke };
enum class StrokeCap { butt, round, square };
enum class StrokeJoin { miter, round, bevel };

struct Paint {
  Color color = Color::black;
  PaintStyle style = PaintStyle::fill;
  double strokeWidth = 1;
  StrokeCap cap = StrokeCap::butt;
  StrokeJoin join = StrokeJoin::miter;
  // Dash lengths (on, off, ...); empty for a solid line.
  std::vector<double> dashes;
  double dashOffset = 0;
  // Replaces the colour when set; laid over `shaderRect` (the shape's box when empty).
  Gradient gradient;
  Rect shaderRect;
  bool antiAlias = true;
};

class Canvas {
 public:
  Canvas(cairo_t* cr, double devicePixelRatio) : _cr(cr), _dpr(devicePixelRatio) {}
  cairo_t* cr() const { return _cr; }
  double devicePixelRatio() const { return _dpr; }

  void save() { cairo_save(_cr); }
  void restore() { cairo_restore(_cr); }
  void translate(double dx, double dy) { cairo_translate(_cr, dx, dy); }
  void scale(double sx, double sy) { cairo_scale(_cr, sx, sy); }
  void rotate(double radians) { cairo_rotate(_cr, radians); }
  void clipRect(const Rect& r);
  void clipRRect(const Rect& r, const Radius& radius);
  void clipPath(const Path& p);

  void drawLine(Offset a, Offset b, const Paint& p);
  void drawRect(const Rect& r, const Paint& p);
  void drawRRect(const Rect& r, const Radius& radius, const Paint& p);
  void drawCircle(Offset center, double radius, const Paint& p);
  void drawOval(const Rect& r, const Paint& p);
  // An arc of the oval in rect; with useCenter the wedge is closed through the centre.
  void drawArc(const Rect& r, double startAngle, double sweepAngle, bool useCenter, const Paint& p);
  void drawPath(const Path& path, const Paint& p);
  void drawShadow(const Rect& r, const Radius& radius, const BoxShadow& s);
  // Text laid out for maxWidth, its top left at `at`.
  void drawText(const TextSpan& text, Offset at, const TextOptions& o = {}, double maxWidth = kInfinity);
  void drawParagraph(const Paragraph& paragraph, Offset at);
  // The glyph outlines of paragraph filled or stroked with p (striped, outlined numerals).
  void drawTextOutline(const Paragraph& paragraph, Offset at, const Paint& p);
  // Adds the glyph outlines to the current path (to clip by them).
  void addTextPath(const Paragraph& paragraph, Offset at);
  // An image surface drawn into dst (the whole image, or src of it).
  void drawImage(cairo_surface_t* image, const Rect& dst, std::optional<Rect> src = std::nullopt, double opacity = 1);
  void drawColor(Color c);
  // An SVG document drawn as vectors into viewport (scaled to fit, keeping its aspect). False when
  // the document does not parse. Parsed documents are kept (a few hundred), so icons parse once.
  bool drawSvg(const std::string& document, const Rect& viewport);

 private:
  void finish(const Paint& p, const Rect& bounds);
  cairo_t* _cr;
  double _dpr;
};

class Painter {
 public:
  virtual ~Painter() = default;
  virtual void paint(Canvas& canvas, Size size) const = 0;
  // Asked when a new painter replaces this one; false keeps the old picture.
  virtual bool shouldRepaint(const Painter& old) const { return true; }
  // Asked when shouldRepaint said true: the part of the box (local, antialiased edges included)
  // where this painter paints otherwise than old did, when that is only a part; none repaints it all.
  virtual std::optional<Rect> changedArea(const Painter& old, Size size) const { return std::nullopt; }
  // Where a hit at position counts; the whole box by default.
  virtual bool hitTest(Offset position, Size size) const { return true; }
  // The text a painter draws as a picture (numerals, a wordmark), read as that text.
  virtual std::string semanticsText() const { return {}; }
  // What the pixels depend on besides the size, for a painter that paints only inside its box
  // (a preview of a palette): its picture is rastered once per key and size and laid down from
  // kept pixels afterwards. Empty (the default): painted each time.
  virtual std::string keepKey() const { return {}; }
  // For a kept painter: its stand-in while its picture waits for the loop's idle turns, when the
  // frame has rastered kept pictures for its share already (true: painted, the picture follows a
  // frame or two later). False (the default): the picture is rastered in the frame that needs it.
  virtual bool paintPlaceholder(Canvas& canvas, Size size) const { return false; }
  // For a kept painter: the pictures that may take its place (a tile's look once it is picked or
  // dropped), each with its box relative to this one's. Once this picture is rastered, theirs are
  // rastered in idle turns at their boxes, so the frame of the swap lays down kept pixels.
  struct Variant {
    std::shared_ptr<const Painter> painter;
    Rect box;
  };
  virtual std::vector<Variant> keptVariants(Size size) const { return {}; }
};

struct CustomPaintOptions {
  std::shared_ptr<const Painter> painter;            // behind the child
  std::shared_ptr<const Painter> foregroundPainter;  // over the child
  // The size when there is no child.
  Size size;
  // How far the painters may paint outside the box (rings, glows), so repaints cover it.
  double overflow = 4;
};
Ref CustomPaint(CustomPaintOptions o, Ref child = nullptr);

}  // namespace ui
