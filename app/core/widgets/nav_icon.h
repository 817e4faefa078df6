#pragma once
// The painted navigation marks (dock, sidebar, library buttons, browse entry),
// drawn from a few strokes in a 24-unit box so the stroke width can change per
// use. The painter knows nothing of selection: callers pick colour and stroke.
//
//   bl::NavIcon(bl::NavMark::home, {.size = 24, .stroke = selected ? 2.4 : 2.0, .color = p.ring})

#include "ui/canvas.h"
#include "ui/view.h"

namespace bl {

enum class NavMark { home, browse, collection, circles, account, download, search, games };

struct NavIconOptions {
  double size = 24;
  // In units of the 24-unit box: it scales with the size.
  double stroke = 2;
  ui::Color color = ui::Color::white;
};

ui::Ref NavIcon(NavMark mark, NavIconOptions o = {});

// The painter behind NavIcon.
class NavIconPainter : public ui::Painter {
 public:
  NavIconPainter(NavMark mark, double stroke, ui::Color color) : mark(mark), stroke(stroke), color(color) {}
  const NavMark mark;
  const double stroke;
  const ui::Color color;
  void paint(ui::Canvas& canvas, ui::Size size) const override;
  bool shouldRepaint(const ui::Painter& old) const override;
};

}  // namespace bl
