/*
 * Formats and matches playback speeds, paints the small dial for a speed, and keeps the state of a
 * press that speeds playback up. The dial is a stateless view that picks colours from the theme
 * and leaves the drawing to its painter.
 */
#include "features/player/widgets/speed_dial.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "ui/canvas.h"

namespace bl {

std::string speedLabel(double speed) {
  if (speed == 1.0) return tr("Normal");
  // to_string writes six decimals, so trailing zeros are cut: 1.250000 becomes 1.25, while
  // 2.000000 becomes "2." and gets one zero back.
  std::string text = std::to_string(speed);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text += '0';
  return text + "x";
}

// The ladder's steps are 0.25 apart, so no more than one row can match a rate.
bool speedSelected(double speed, double rate) { return std::fabs(speed - rate) < 0.01; }

namespace {

class SpeedDialPainter final : public ui::Painter {
 public:
  SpeedDialPainter(double speed, ui::Color arc, ui::Color needle) : speed(speed), arc(arc), needle(needle) {}
  const double speed;
  const ui::Color arc, needle;

  void paint(ui::Canvas& canvas, ui::Size size) const override {
    const ui::Offset c{size.width / 2, size.height * 0.68};
    const double r = size.width * 0.42;
    const ui::Paint stroke{.color = arc, .style = ui::PaintStyle::stroke, .strokeWidth = 1.7};
    canvas.drawArc({c.x - r, c.y - r, 2 * r, 2 * r}, std::numbers::pi, std::numbers::pi, false, stroke);
    // Maps 0.5 to 0 and 2.0 to 1; speeds outside stop at the ends. 1.25 gives 0.5, a needle
    // pointing straight up.
    const double place = std::clamp((speed - 0.5) / 1.5, 0.0, 1.0);
    const double angle = std::numbers::pi * (1 - place);
    // The sine is subtracted because y grows downwards on the canvas.
    const ui::Offset tip{c.x + std::cos(angle) * r * 0.8, c.y - std::sin(angle) * r * 0.8};
    canvas.drawLine(c, tip, {.color = needle, .style = ui::PaintStyle::stroke, .strokeWidth = 2.2});
    canvas.drawCircle(c, 1.9, {.color = arc});
  }
  bool shouldRepaint(const ui::Painter& old) const override {
    const auto& o = static_cast<const SpeedDialPainter&>(old);
    return o.speed != speed || o.arc != arc || o.needle != needle;
  }
};

class SpeedDialView final : public ui::StatelessView {
 public:
  SpeedDialView(double speed, bool selected) : speed(speed), selected(selected) {}
  const double speed;
  const bool selected;
  ui::Ref build(ui::Context& cx) const override {
    const AppColors& p = c(cx);
    return ui::CustomPaint(
        {.painter = std::make_shared<SpeedDialPainter>(speed, p.mutedText, selected ? p.brand : p.mutedText),
         .size = {24, 24}});
  }
};

}  // namespace

ui::Ref SpeedDial(double speed, bool selected) { return ui::make<SpeedDialView>(speed, selected); }

void SpeedHold::held(bool down, double currentRate) {
  // A repeated press is ignored; otherwise the doubled rate would be stored as the one to return
  // to.
  if (down && !_heldRate) {
    _heldRate = currentRate;
    _setRate(2.0);
  } else if (!down && _heldRate) {
    // Emptied before the setter runs, so a further release finds nothing to restore.
    const double back = *std::exchange(_heldRate, std::nullopt);
    _setRate(back);
  }
}

}  // namespace bl
