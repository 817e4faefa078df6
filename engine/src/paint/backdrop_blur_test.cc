#include <gtest/gtest.h>

#include "ui/pixel_diff.h"
#include "ui/stage.h"
#include "ui/tester.h"
#include "ui/ui.h"

namespace {

using ui::Color;

// A square whose colour a test changes.
class Dot : public ui::StatefulView {
 public:
  Dot(ui::Key k, double size) : StatefulView(std::move(k)), size(size) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  double size;
};
class DotState : public ui::State<Dot> {
 public:
  Color color{0xFF20C040};
  ui::Ref build(ui::Context&) override {
    return ui::Box({.width = view().size, .height = view().size, .decoration = {.color = color}});
  }
};
std::unique_ptr<ui::StateBase> Dot::createState() const { return std::make_unique<DotState>(); }

ui::testing::Surface copyOf(cairo_surface_t* s) {
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  ui::testing::Surface c = ui::testing::canvasOf(w, h, false);
  cairo_t* cr = cairo_create(c.get());
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return c;
}

// Stripes of colour behind everything, so any blur shows.
ui::Ref stripes() {
  ui::Refs row;
  const Color colors[] = {Color(0xFFE03030), Color(0xFF3050E0), Color(0xFFF0D020), Color(0xFF101010),
                          Color(0xFFFFFFFF)};
  for (int i = 0; i < 20; ++i) row.push_back(ui::Box({.width = 12, .decoration = {.color = colors[i % 5]}}));
  return ui::Row({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(row));
}

struct Case {
  const char* name;
  double dotLeft, dotTop;
  bool dotAbove;  // inside the panel, over the blur
  bool nested;    // a window-wide blur under the panel too
  double dpr;
};

// Changes under, beside and over backdrop blurs repaint only what the blur's reach takes from
// them, and the picture is the one a repaint from scratch gives.
TEST(BackdropBlur, APartialRepaintBlursAgainOnlyWhatTheChangeReachesAndMatchesAFullOne) {
  const Case cases[] = {
      {"under the middle", 96, 76, false, false, 1},
      {"beside the panel, within reach", 22, 76, false, false, 1},
      {"over the blur", 60, 40, true, false, 1},
      {"under two blurs", 96, 76, false, true, 1},
      {"at the window's edge, under a blur over it", 0, 150, false, true, 1},
      {"under the middle, dense pixels", 96, 76, false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::GlobalKey key;
    ui::Tester t({.size = {240, 160}, .devicePixelRatio = c.dpr});
    t.stage().setBackground(Color(0xFF000000));
    ui::Ref dot = ui::make<Dot>(key, 6);
    ui::Refs layers = {ui::PositionedFill(stripes())};
    if (!c.dotAbove) layers.push_back(ui::Positioned({.left = c.dotLeft, .top = c.dotTop}, dot));
    if (c.nested) {
      layers.push_back(ui::PositionedFill(ui::BackdropBlur(3, ui::Box({.decoration = {.color = Color(0x66000000)}}))));
    }
    ui::Ref inside =
        c.dotAbove ? ui::Stack({ui::Positioned({.left = c.dotLeft - 30, .top = c.dotTop - 20}, dot)}) : ui::Sized({});
    layers.push_back(ui::Positioned(
        {.left = 30, .top = 20, .width = 180, .height = 120},
        ui::BackdropBlur(5, ui::Box({.decoration = {.color = Color(0x40FFFFFF)}}, inside), ui::Radius(14))));
    t.mount(ui::Stack(std::move(layers)));
    auto* s = key.currentState<DotState>();
    const Color colors[] = {Color(0xFFE040E0), Color(0xFF00FFFF), Color(0xFF20C040)};
    for (const Color& color : colors) {
      s->setState([&] { s->color = color; });
      t.pump();
      // The dot's damage and twice the blur's reach (what it reads, what takes from that) at most.
      const double reach = 5 * 3 * c.dpr + 2, most = (6 * c.dpr + 2) + 4 * reach + 2 * (c.nested ? 9 * c.dpr + 2 : 0);
      EXPECT_LE(t.stage().stats().repainted.width, most);
      EXPECT_LE(t.stage().stats().repainted.height, most);
      ui::testing::Surface partial = copyOf(t.stage().surface());
      t.stage().setBackground(Color(0xFF000000));  // everything again, from scratch
      t.pump();
      EXPECT_EQ(ui::testing::largestDifference(partial.get(), t.stage().surface()), 0) << "after " << color.argb;
    }
  }
}

}  // namespace
