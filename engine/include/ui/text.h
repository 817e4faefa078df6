#pragma once
// Text with Pango: styles, rich spans, wrapping, max lines with ellipsis or a fade, alignment,
// text scale, and measuring.
//
//   ui::Text("That didn't save", {.style = {.family = "Lufga", .size = 13.5, .weight = 600},
//                                 .maxLines = 1, .overflow = ui::TextOverflow::ellipsis})
//   ui::measureText({.text = s, .style = st}, {.maxLines = 2}, 200).lineCount

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/render_box.h"
#include "ui/view.h"

typedef struct _PangoLayout PangoLayout;

namespace ui {

enum class TextDecoration { none, underline, lineThrough, overline };
enum class TextAlign { start, end, left, right, center, justify };
// What shows where text does not fit: cut at the box, an ellipsis, or the end of the line fading
// into transparency (a one-line text runs on past the box under the fade; with more lines the
// last line allowed fades at its end).
enum class TextOverflow { clip, ellipsis, fade };

struct TextShadow {
  Color color = Color(0x80000000);
  Offset offset;
  double blur = 0;
  bool operator==(const TextShadow&) const = default;
};

// Every field is optional: unset fields inherit from the enclosing style.
struct TextStyle {
  std::optional<std::string> family;
  // Families tried after `family` for characters it lacks (Ethiopic, emoji).
  std::optional<std::vector<std::string>> fallback;
  std::optional<double> size;
  std::optional<int> weight;  // 100..900
  std::optional<bool> italic;
  std::optional<Color> color;
  std::optional<double> letterSpacing;
  // Line height as a multiple of the font size.
  std::optional<double> height;
  std::optional<TextDecoration> decoration;
  std::optional<Color> decorationColor;
  std::optional<std::vector<TextShadow>> shadows;
  // OpenType features such as "tnum" (tabular figures).
  std::optional<std::vector<std::string>> fontFeatures;

  // This style with `over`'s set fields on top.
  TextStyle merge(const TextStyle& over) const;
  bool operator==(const TextStyle&) const = default;
};

// The style text gets when nothing says otherwise.
TextStyle defaultTextStyle();

struct TextSpan {
  std::string text;
  TextStyle style;
  std::vector<TextSpan> children;
  std::string plainText() const;
  bool operator==(const TextSpan&) const = default;
};

struct TextOptions {
  TextStyle style;
  std::optional<int> maxLines;
  TextAlign align = TextAlign::start;
  bool softWrap = true;
  TextOverflow overflow = TextOverflow::clip;
  // Multiplies font sizes; the window's text scale when unset.
  std::optional<double> textScale;
  bool operator==(const TextOptions&) const = default;
};

// A laid-out piece of text (Pango layout) for one width.
class Paragraph {
 public:
  // span's style is complete (merged with the defaults by the caller, or here when fields are unset).
  Paragraph(const TextSpan& span, const TextOptions& o, double textScale = 1);
  ~Paragraph();
  Paragraph(const Paragraph&) = delete;
  Paragraph& operator=(const Paragraph&) = delete;

  void layout(double maxWidth);
  Size size() const { return _size; }
  int lineCount() const { return _lines; }
  // True when max lines (or the width, without wrapping) cut the text; with a fade, when it fades.
  bool didExceedMaxLines() const { return _exceeded; }
  double firstBaseline() const { return _baseline; }
  double minIntrinsicWidth();
  double maxIntrinsicWidth();
  void paint(cairo_t* cr, Offset at) const;
  PangoLayout* pangoLayout() const { return _layout; }
  // Glyphs that no face could show (0 when the text shapes fully).
  int unknownGlyphs() const;
  // The family names Pango actually used.
  std::vector<std::string> usedFamilies() const;

 private:
  double naturalWidth(int wrapWidthPango);
  void findFade(double maxWidth, int lines);
  void paintText(cairo_t* cr, Offset at) const;
  PangoLayout* _layout;
  TextOptions _o;
  std::string _plain;
  std::vector<TextShadow> _shadows;
  double _width = -1;
  Size _size;
  int _lines = 0;
  bool _exceeded = false;
  double _baseline = 0;
  double _clipHeight = -1;
  // The fade's band: opaque at x _fadeFrom, clear at _fadeTo (leftwards for right-to-left
  // text), from y _fadeTop down; none while _fadeFrom == _fadeTo. _shift moves a right-to-left
  // line run on past the box so that its start shows.
  double _fadeFrom = 0, _fadeTo = 0, _fadeTop = 0, _shift = 0;
  double _fadeLength = 0;
};

struct TextMetrics {
  Size size;
  int lineCount = 0;
  bool didExceedMaxLines = false;
  double firstBaseline = 0;
};
// Measures text for a width (also where a screen asks whether text overflows).
TextMetrics measureText(const TextSpan& span, const TextOptions& o = {}, double maxWidth = kInfinity);

Ref Text(std::string text, TextOptions o = {});
Ref RichText(TextSpan span, TextOptions o = {});
// Sets the style inherited by the Text views below.
Ref DefaultTextStyle(TextStyle style, Ref child);

// Registers assets/fonts of the bundle once per process (the stage calls it).
void ensureFonts();
// Starts loading the system's font configuration, the bundle's faces and this
// thread's Pango font map on a worker, so that the first text of the first
// frame finds them ready (ensureFonts, on the thread that draws text, takes
// them over); safe to call at any time, a no-op once fonts are set up. Call it
// on the main thread: the Pango classes the worker needs are set up there first.
void preloadFontConfig();

}  // namespace ui
