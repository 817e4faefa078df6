#pragma once
// Line icons drawn from SVG element records on a 24-unit canvas, in a size and
// a colour (the palette's `text` unless given); a given stroke width replaces
// every element's own.
//
//   bl::AppIcon(bl::AppIcons::info, {.size = 16, .stroke = 2, .color = tint})
//
// An icon is a list of elements, each an element name ("path", "circle",
// "rect", ...) and its attributes in lower camel case ("d", "cx", "strokeWidth",
// "strokeLinecap", ...); "currentColor" takes the icon's colour.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/geometry.h"
#include "ui/view.h"

namespace bl {

struct IconElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  bool operator==(const IconElement&) const = default;
};
using IconData = std::vector<IconElement>;

struct AppIconOptions {
  double size = 24;
  std::optional<double> stroke;
  std::optional<ui::Color> color;
  // Drawn on whole device pixels in a layer of its own: an icon warmed ahead (ui::warmUpSvg) is
  // found rastered wherever its box lands, and a repaint around it lays the layer down again.
  bool wholePixels = false;
};

class AppIconView : public ui::StatelessView {
 public:
  AppIconView(IconData icon, AppIconOptions o) : icon(std::move(icon)), options(o) {}
  const IconData icon;
  const AppIconOptions options;
  ui::Ref build(ui::Context& cx) const override;
};

ui::Ref AppIcon(const IconData& icon, AppIconOptions o = {});

// The SVG document the records make, for a colour and optional stroke width (what AppIcon draws).
std::string iconSvg(const IconData& icon, ui::Color color, std::optional<double> stroke = std::nullopt);

// Telegram's mark (a paper plane in a disc), tinted: every painted pixel takes the colour.
ui::Ref TelegramGlyph(double size = 20, ui::Color color = ui::Color::white);

}  // namespace bl
