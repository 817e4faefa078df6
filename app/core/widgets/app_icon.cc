/*
 * Turns icon records into an SVG document and paints it. iconSvg resolves colour and stroke width
 * into the text, AppIconView::build hands that text to an IconPainter, and the painter scales it
 * to its box. Colour and stroke are thus part of the string, and comparing strings is enough to
 * decide on a repaint. TelegramGlyph takes the same path with a record of its own.
 */
#include "app_icon.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "core/theme/app_colors.h"
#include "ui/canvas.h"
#include "ui/decoration.h"

namespace bl {

namespace {

// "strokeWidth" -> "stroke-width".
std::string kebab(const std::string& name) {
  std::string out;
  for (char ch : name) {
    // The casts matter: the cctype functions are undefined for negative char values.
    if (std::isupper(static_cast<unsigned char>(ch))) {
      out += '-';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    } else {
      out += ch;
    }
  }
  return out;
}

std::string escape(const std::string& v) {
  std::string out;
  // One pass over the input, so the "&" of an entity just written is not escaped again. Single
  // quotes can stay because iconSvg puts attribute values in double quotes.
  for (char ch : v) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

std::string number(double v) {
  char buf[32];
  // Six significant digits without trailing zeros: 2.0 gives "2" and 128/255 gives "0.501961".
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

class IconPainter : public ui::Painter {
 public:
  explicit IconPainter(std::string svg) : svg(std::move(svg)) {}
  const std::string svg;
  void paint(ui::Canvas& canvas, ui::Size size) const override { canvas.drawSvg(svg, {0, 0, size.width, size.height}); }
  bool shouldRepaint(const ui::Painter& old) const override {
    // A painter of another type casts to null and forces a repaint.
    const auto* o = dynamic_cast<const IconPainter*>(&old);
    return !o || o->svg != svg;
  }
};

}  // namespace

std::string iconSvg(const IconData& icon, ui::Color color, std::optional<double> stroke) {
  // Exactly room for "#", six hex digits and the terminator.
  char rgb[8];
  std::snprintf(rgb, sizeof rgb, "#%02X%02X%02X", color.red(), color.green(), color.blue());
  // The hex colour carries no alpha, so it is written separately as stroke-opacity or
  // fill-opacity.
  const std::string opacity = number(color.alpha() / 255.0);
  std::string out =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none">)";
  for (const IconElement& e : icon) {
    out += "<" + e.name;
    bool hasStrokeWidth = false;
    for (const auto& [name, value] : e.attributes) {
      if (name == "key") continue;
      std::string v = value;
      if (name == "strokeWidth") {
        hasStrokeWidth = true;
        if (stroke) v = number(*stroke);
      }
      // Only "currentColor" is replaced; "none" or a fixed colour falls through and is written as
      // given.
      if ((name == "stroke" || name == "fill") && value == "currentColor") {
        out += " " + name + "=\"" + rgb + "\" " + name + "-opacity=\"" + opacity + "\"";
        continue;
      }
      out += " " + kebab(name) + "=\"" + escape(v) + "\"";
    }
    // An element without a width of its own still gets the requested one; it shows only if the
    // element is stroked.
    if (stroke && !hasStrokeWidth) out += " stroke-width=\"" + number(*stroke) + "\"";
    out += "/>";
  }
  out += "</svg>";
  return out;
}

ui::Ref AppIconView::build(ui::Context& cx) const {
  const ui::Color color = options.color ? *options.color : c(cx).text;
  ui::Ref drawn = ui::CustomPaint({.painter = std::make_shared<IconPainter>(iconSvg(icon, color, options.stroke)),
                                   .size = {options.size, options.size}});
  return options.wholePixels ? ui::RepaintBoundary(drawn) : drawn;
}

ui::Ref AppIcon(const IconData& icon, AppIconOptions o) { return ui::make<AppIconView>(icon, o); }

// By the even-odd rule the disc is painted, the plane inside it is crossed twice and left open,
// and the small fold inside the plane is crossed three times and painted again.
ui::Ref TelegramGlyph(double size, ui::Color color) {
  // A disc with a paper plane cut out of it, as one path (even-odd).
  static const IconData glyph = {
      {"path",
       {{"d",
         "M12 1.5A10.5 10.5 0 1 0 12 22.5A10.5 10.5 0 1 0 12 1.5Z"
         "M16.9 7.3L5.6 11.7C4.9 12 4.9 12.6 5.5 12.8L8.4 13.7L9.5 17.2C9.6 17.6 9.9 17.7 10.2 17.4L11.9 15.8"
         "L14.9 18C15.4 18.3 15.9 18.1 16 17.5L18 8.1C18.2 7.3 17.6 7 16.9 7.3ZM9.8 14L15.7 10.2L10.9 14.9L10.6 16.3Z"},
        {"fill", "currentColor"},
        {"fillRule", "evenodd"}}}};
  return AppIcon(glyph, {.size = size, .color = color});
}

}  // namespace bl
