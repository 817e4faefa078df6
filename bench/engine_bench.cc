// Frame costs of the UI layer: a full repaint of a 1280x720 grid of image cards, relaying out a
// 500-row column, and a frame in which one card changes (only its region is repainted).
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/async/clock.h"
#include "ui/tester.h"
#include "ui/ui.h"

namespace {

// A poster-like picture: a gradient image made once and shared by every card.
class Poster : public ui::DecorationImage {
 public:
  // Draws the gradient once, so painting a card costs an image draw and not a gradient. 124 is the
  // card's width of 140 less 8 of padding on each side, and 120 is the height of the picture's
  // box.
  Poster() {
    _s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 124, 120);  // decoded at the width shown
    cairo_t* cr = cairo_create(_s);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 124, 120);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.9, 0.6, 0.2);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.1, 0.2, 0.5);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    // Ends the drawing context but not the surface, which paint() goes on using.
    cairo_destroy(cr);
  }
  ~Poster() override { cairo_surface_destroy(_s); }
  void paint(cairo_t* cr, const ui::Rect& r) const override { ui::Canvas(cr, 1).drawImage(_s, r); }

 private:
  // Owned here and freed by the destructor. The cards hold the Poster through a shared_ptr, so the
  // surface lasts as long as the last of them.
  cairo_surface_t* _s;
};

class Card : public ui::StatefulView {
 public:
  Card(int index, std::shared_ptr<const Poster> poster, ui::Key key)
      : StatefulView(std::move(key)), index(index), poster(std::move(poster)) {}
  int index;
  std::shared_ptr<const Poster> poster;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class CardState : public ui::State<Card> {
 public:
  // Changes the border's colour and no size, so a flip asks for a rebuild and a repaint without
  // moving the neighbouring cards.
  bool selected = false;
  ui::Ref build(ui::Context&) override {
    const ui::Color line = selected ? ui::Color(0xFFE8A13A) : ui::Color(0xFF2E2A26);
    return ui::Box(
        {.width = 140,
         .padding = ui::Insets::all(8),
         .decoration = {.color = ui::Color(0xFF161513),
                        .radius = 14,
                        .border = ui::Border::all(line, 1),
                        .shadows = {{.color = ui::Color(0x59000000), .offset = {0, 6}, .blur = 16}}}},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                   {ui::Box({.height = 120, .decoration = {.radius = 10, .image = view().poster}}), ui::Gap(6),
                    ui::Text("Title number " + std::to_string(view().index) + " with a long name",
                             {.style = {.size = 13, .weight = 600, .color = ui::Color(0xFFF5F2EA)},
                              .maxLines = 1,
                              .overflow = ui::TextOverflow::ellipsis}),
                    ui::Text("2024 · 8.1", {.style = {.size = 11, .color = ui::Color(0xFFB8AFA4)}})}));
  }
};
// Defined down here because make_unique needs the complete CardState, which in turn needs Card.
std::unique_ptr<ui::StateBase> Card::createState() const { return std::make_unique<CardState>(); }

// The scene both card benchmarks start from. The constructor runs the first frame, so building,
// laying out and first painting the cards stay out of the timings. The clock is declared before
// the stage and so outlives it.
struct Grid {
  base::ScopedFakeClock clock;
  ui::Stage stage;
  std::vector<ui::GlobalKey> keys{60};
  Grid() {
    auto poster = std::make_shared<const Poster>();
    ui::Refs cards;
    // The width inside the padding is 1280 - 32 = 1248, which fits eight cards of 140 with gaps of
    // 12 (1204). Sixty cards make eight rows, and with each at least 136 high the last ones lie
    // below the 720 window. Each card gets its own key so that a benchmark can reach its state.
    for (int i = 0; i < 60; ++i) cards.push_back(ui::make<Card>(i, poster, keys[i]));
    stage.setWindow({1280, 720}, 1);
    stage.setRoot(ui::ColoredBox(ui::Color(0xFF0E0E0D),
                                 ui::Padding({.all = 16}, ui::Wrap({.spacing = 12, .runSpacing = 12}, cards))));
    stage.frame(clock->nowMs());
  }
};

void BM_PaintFullFrame1280x720(benchmark::State& state) {
  Grid g;
  for (auto _ : state) {
    g.stage.setBackground(ui::Color(0xFF000000));  // damages the whole window
    g.stage.frame(g.clock->nowMs());
  }
  state.counters["painted"] = g.stage.lastFrame().painted;
  state.SetLabel("per frame, 60 cards");
}
BENCHMARK(BM_PaintFullFrame1280x720)->Unit(benchmark::kMillisecond);

void BM_OneCardChanges(benchmark::State& state) {
  Grid g;
  bool on = false;
  double area = 0;
  for (auto _ : state) {
    // Card 17 is the second in the third row, well inside the window, so its change is really
    // painted.
    auto* s = g.keys[17].currentState<CardState>();
    // Flipped each time, because setting the same value again would leave nothing to repaint.
    on = !on;
    s->setState([&] { s->selected = on; });
    g.stage.frame(g.clock->nowMs());
    const ui::Rect d = g.stage.lastFrame().damage;
    area = d.width * d.height;
  }
  // The last frame's damaged area over the window's 921,600 pixels: a region of 200 x 220 would
  // give about 0.05. A value near 1 would mean that a change to one card repaints everything.
  state.counters["damage_share_of_window"] = area / (1280.0 * 720.0);
  state.SetLabel("per frame, one card repainted");
}
BENCHMARK(BM_OneCardChanges)->Unit(benchmark::kMillisecond);

// A row without text, so the benchmark measures layout and not text shaping. _i % 3 makes the
// heights 16, 17 or 18, and the Expanded part takes the width that is left, so it depends on the
// window.
class Line : public ui::StatelessView {
 public:
  Line(int i, double width) : _i(i), _w(width) {}
  ui::Ref build(ui::Context&) const override {
    return ui::Padding({.horizontal = 8, .vertical = 2},
                       ui::Row({ui::Sized({.width = _w, .height = 16}), ui::Gap(8),
                                ui::Expanded(ui::Sized({.height = 16 + double(_i % 3)}))}));
  }

 private:
  int _i;
  double _w;
};

void BM_RelayoutColumn500(benchmark::State& state) {
  base::ScopedFakeClock clock;
  ui::Stage stage;
  ui::Refs rows;
  for (int i = 0; i < 500; ++i) rows.push_back(ui::make<Line>(i, 20 + i % 7));
  // With 2 of padding above and below, a row is at most 22 high, so 500 rows need no more than
  // 11,000 and fit in 12,000.
  stage.setWindow({800, 12000}, 1);
  stage.setRoot(ui::Column(rows));
  stage.frame(clock->nowMs());
  double width = 800;
  for (auto _ : state) {
    // Switches between 800 and 801, since an unchanged width would give the layout nothing to do.
    width = width == 800 ? 801 : 800;  // every row gets new constraints
    stage.setWindow({width, 12000}, 1);
    stage.frame(clock->nowMs());
  }
  state.counters["laid_out"] = stage.lastFrame().laidOut;
  state.SetLabel("per frame, 500 rows");
}
BENCHMARK(BM_RelayoutColumn500)->Unit(benchmark::kMillisecond);

// What a screen test pays: mounting a screen of a few hundred views, then a pump.
void BM_TesterMountAndPump300Views(benchmark::State& state) {
  for (auto _ : state) {
    // Made and destroyed inside the timed loop, because a screen test pays for both.
    ui::Tester t({.size = {1200, 800}});
    ui::Refs rows;
    for (int i = 0; i < 60; ++i) {
      rows.push_back(ui::Padding(
          {.vertical = 4},
          ui::Row({ui::Box({.width = 24, .height = 24, .decoration = {.color = ui::Color(0xFF333333), .radius = 6}}),
                   ui::Gap(8), ui::Expanded(ui::Text("Row " + std::to_string(i), {.maxLines = 1}))})));
    }
    t.mount(ui::Column(rows));
    t.pump(16);
    // Uses the frame's result, so the compiler cannot drop it as unneeded.
    benchmark::DoNotOptimize(t.stage().lastFrame().painted);
  }
  state.SetLabel("per test, ~300 views");
}
BENCHMARK(BM_TesterMountAndPump300Views)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
