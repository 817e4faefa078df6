#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "../compose/layer_pool.h"
#include "../compose/sliding_surface.h"
#include "ui/scroll/scrollable.h"
#include "ui/tester.h"
#include "ui/ui.h"

namespace {

// A counter whose state remembers its label and counts builds.
class Counter : public ui::StatefulView {
 public:
  Counter(std::string label, ui::Key key = {}) : ui::StatefulView(std::move(key)), label(std::move(label)) {}
  std::string label;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class CounterState : public ui::State<Counter> {
 public:
  int value = 0;
  int builds = 0;
  std::string createdAs;
  std::vector<std::string>* disposed = nullptr;
  std::string lastOldLabel;
  void initState() override { createdAs = view().label; }
  void didUpdateView(const Counter& old) override { lastOldLabel = old.label; }
  void dispose() override {
    if (disposed) disposed->push_back(createdAs);
  }
  ui::Ref build(ui::Context&) override {
    ++builds;
    return ui::Sized({.width = 10, .height = 10}, ui::Text(view().label + ":" + std::to_string(value)));
  }
};

std::unique_ptr<ui::StateBase> Counter::createState() const { return std::make_unique<CounterState>(); }

ui::Ref counters(const std::vector<std::string>& labels, bool keyed) {
  ui::Refs kids;
  for (const auto& l : labels) kids.push_back(ui::make<Counter>(l, keyed ? ui::Key(l) : ui::Key()));
  return ui::Column(kids);
}

CounterState& stateOf(ui::Tester& t, const std::string& label) { return t.state<CounterState>(ui::find::byKey(label)); }

TEST(Tree, KeyedChildrenKeepTheirStateWhenMoved) {
  std::vector<std::string> disposed;
  ui::Tester t;
  t.mount(counters({"a", "b", "c"}, true));
  stateOf(t, "a").value = 1;
  stateOf(t, "b").value = 2;
  stateOf(t, "c").value = 3;
  for (auto l : {"a", "b", "c"}) stateOf(t, l).disposed = &disposed;

  t.mount(counters({"c", "a"}, true));
  EXPECT_EQ(stateOf(t, "c").value, 3);
  EXPECT_EQ(stateOf(t, "a").value, 1);
  EXPECT_EQ(disposed, std::vector<std::string>{"b"});
  // The moved children are laid out in their new order.
  EXPECT_LT(t.rect(ui::find::byKey("c")).y, t.rect(ui::find::byKey("a")).y);
  disposed.clear();
}

TEST(Tree, UnkeyedChildrenContinueByPosition) {
  ui::Tester t;
  t.mount(counters({"a", "b"}, false));
  auto els = t.all(ui::find::byType<Counter>());
  ASSERT_EQ(els.size(), 2u);
  auto* first = static_cast<CounterState*>(static_cast<ui::StatefulElement*>(els[0])->state());
  first->value = 7;
  t.mount(counters({"x", "y"}, false));
  auto after = t.all(ui::find::byType<Counter>());
  auto* s = static_cast<CounterState*>(static_cast<ui::StatefulElement*>(after[0])->state());
  EXPECT_EQ(s, first);
  EXPECT_EQ(s->value, 7);
  EXPECT_EQ(s->lastOldLabel, "a");
  EXPECT_TRUE(t.exists(ui::find::text("x:7")));
}

TEST(Tree, SetStateRebuildsOnceAtTheNextFrame) {
  ui::Tester t;
  t.mount(counters({"a"}, true));
  auto& s = stateOf(t, "a");
  const int builds = s.builds;
  s.setState([&] { s.value = 5; });
  s.setState([&] { s.value = 6; });
  EXPECT_TRUE(t.stage().needsFrame());
  EXPECT_EQ(s.builds, builds);  // nothing happens before the frame
  t.pump();
  EXPECT_EQ(s.builds, builds + 1);
  EXPECT_TRUE(t.exists(ui::find::text("a:6")));
  EXPECT_FALSE(t.stage().needsFrame());
}

// ---- inherited views

class Theme : public ui::InheritedView {
 public:
  Theme(int value, int unrelated, ui::Ref child)
      : InheritedView(std::move(child)), value(value), unrelated(unrelated) {}
  int value, unrelated;
  bool updateShouldNotify(const InheritedView& old) const override {
    return static_cast<const Theme&>(old).value != value;
  }
};

std::map<std::string, int> g_builds;

class Reader : public ui::StatelessView {
 public:
  explicit Reader(std::string name, bool depends) : _name(std::move(name)), _depends(depends) {}
  ui::Ref build(ui::Context& cx) const override {
    g_builds[_name]++;
    int v = _depends ? cx.dependOn<Theme>()->value : 0;
    return ui::Text(_name + "=" + std::to_string(v));
  }

 private:
  std::string _name;
  bool _depends;
};

// Holds a child built once, so only inherited notifications can reach it.
class Holder : public ui::StatefulView {
 public:
  explicit Holder(ui::Ref child) : child(std::move(child)) {}
  ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
};
class HolderState : public ui::State<Holder> {
 public:
  int value = 1, unrelated = 1;
  ui::Ref build(ui::Context&) override { return ui::make<Theme>(value, unrelated, view().child); }
};
std::unique_ptr<ui::StateBase> Holder::createState() const { return std::make_unique<HolderState>(); }

TEST(Tree, InheritedChangeRebuildsOnlyDependants) {
  g_builds.clear();
  ui::Tester t;
  t.mount(ui::make<Holder>(ui::Column({ui::make<Reader>("dep", true), ui::make<Reader>("other", false),
                                       ui::Padding({.all = 2}, ui::make<Reader>("deep", true))})));
  EXPECT_EQ(g_builds["dep"], 1);
  auto& h = t.state<HolderState>(ui::find::byType<Holder>());

  h.setState([&] { h.value = 2; });
  t.pump();
  EXPECT_EQ(g_builds["dep"], 2);
  EXPECT_EQ(g_builds["deep"], 2);
  EXPECT_EQ(g_builds["other"], 1);
  EXPECT_TRUE(t.exists(ui::find::text("deep=2")));

  // A change the inherited view calls irrelevant rebuilds nobody below.
  h.setState([&] { h.unrelated = 9; });
  t.pump();
  EXPECT_EQ(g_builds["dep"], 2);
  EXPECT_EQ(g_builds["deep"], 2);
}

class Other : public ui::InheritedView {
 public:
  explicit Other(ui::Ref child) : InheritedView(std::move(child)) {}
  bool updateShouldNotify(const InheritedView&) const override { return false; }
};

TEST(Tree, TheNearestInheritedViewOfItsTypeAnswersPastOthersAndPlainViews) {
  g_builds.clear();
  ui::Tester t;
  auto theme = [](int v, ui::Ref child) { return ui::make<Theme>(v, 0, std::move(child)); };
  // Readers under an outer theme of 1, one of them under an inner theme of `inner`.
  auto tree = [&](int inner) {
    return theme(
        1, ui::Column({
               ui::make<Reader>("outer", true),
               ui::make<Other>(ui::Padding(
                   {.all = 1}, theme(inner, ui::make<Other>(ui::Padding({.all = 1}, ui::make<Reader>("inner", true)))))),
               ui::Padding({.all = 1}, ui::make<Other>(ui::make<Reader>("beside", true))),
           }));
  };
  t.mount(tree(2));
  EXPECT_TRUE(t.exists(ui::find::text("outer=1")));
  EXPECT_TRUE(t.exists(ui::find::text("inner=2")));
  EXPECT_TRUE(t.exists(ui::find::text("beside=1")));
  // A new inner view of the same shape: the inner reader depends on the inner one only.
  t.mount(tree(3));
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("inner=3")));
  EXPECT_TRUE(t.exists(ui::find::text("beside=1")));
}

// ---- build order

std::vector<std::string> g_order;

class Node : public ui::StatefulView {
 public:
  Node(std::string name, ui::Ref child, ui::Key key)
      : StatefulView(std::move(key)), name(std::move(name)), child(std::move(child)) {}
  std::string name;
  ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
};
class NodeState : public ui::State<Node> {
 public:
  ui::Ref build(ui::Context&) override {
    g_order.push_back(view().name);
    return view().child ? view().child : ui::Nothing();
  }
};
std::unique_ptr<ui::StateBase> Node::createState() const { return std::make_unique<NodeState>(); }

TEST(Tree, DirtyElementsBuildOncePerFrameInDepthOrder) {
  ui::GlobalKey outer, inner;
  ui::Tester t;
  // The inner node's child is the same view every time, so the outer rebuild does not rebuild it;
  // only its own dirtiness does, after its parent.
  t.mount(ui::make<Node>("outer", ui::make<Node>("inner", nullptr, inner), outer));
  g_order.clear();
  inner.currentState<NodeState>()->setState();
  outer.currentState<NodeState>()->setState();
  inner.currentState<NodeState>()->setState();
  t.pump();
  EXPECT_EQ(g_order, (std::vector<std::string>{"outer", "inner"}));
}

TEST(Tree, GlobalKeyReachesStateAndRect) {
  ui::GlobalKey key;
  ui::Tester t({.size = {300, 200}});
  t.mount(ui::Padding({.left = 20, .top = 30},
                      ui::Align({.alignment = ui::Alignment::topLeft}, ui::make<Counter>("g", key))));
  ASSERT_NE(key.currentState<CounterState>(), nullptr);
  EXPECT_EQ(key.currentState<CounterState>()->createdAs, "g");
  EXPECT_EQ(key.rect(), (ui::Rect{20, 30, 10, 10}));
  t.mount(ui::Nothing());
  EXPECT_EQ(key.currentState<CounterState>(), nullptr);
  EXPECT_FALSE(key.rect());
}

// ---- frames

TEST(Stage, FrameCallbacksRunWithTheFakeClockTime) {
  ui::Tester t;
  t.mount(ui::Nothing());
  std::vector<std::int64_t> times;
  std::function<void(std::int64_t)> tick = [&](std::int64_t now) {
    times.push_back(now);
    if (times.size() < 3) t.stage().scheduler().scheduleFrameCallback(tick);
  };
  const std::int64_t start = t.now();
  t.stage().scheduler().scheduleFrameCallback(tick);
  int wanted = 0;
  auto sub = t.stage().frameWanted().connect([&] { ++wanted; });
  EXPECT_TRUE(t.stage().needsFrame());
  EXPECT_EQ(t.pumpAndSettle(16), 2);
  EXPECT_EQ(times, (std::vector<std::int64_t>{start, start + 16, start + 32}));
  EXPECT_FALSE(t.stage().needsFrame());
  EXPECT_EQ(wanted, 2);  // after each frame that left a callback behind

  // A change made after a frame (post-frame callback) asks for the next one.
  t.stage().scheduler().addPostFrameCallback([&] { t.stage().setBackground(ui::Color::white); });
  t.stage().setBackground(ui::Color::black);
  t.pump();
  EXPECT_TRUE(t.stage().needsFrame());
  t.pump();
  EXPECT_FALSE(t.stage().needsFrame());
  EXPECT_EQ(t.pixel(0, 0), ui::Color::white);
}

class Swatch : public ui::StatefulView {
 public:
  explicit Swatch(ui::Key key) : StatefulView(std::move(key)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};
class SwatchState : public ui::State<Swatch> {
 public:
  ui::Color color = ui::Color(0xFF3366CC);
  ui::Ref build(ui::Context&) override {
    return ui::Box({.width = 40, .height = 30, .decoration = {.color = color, .radius = 6}});
  }
};
std::unique_ptr<ui::StateBase> Swatch::createState() const { return std::make_unique<SwatchState>(); }

TEST(Stage, OneChangedBoxRepaintsOnlyItsRegion) {
  ui::Tester t({.size = {400, 300}, .devicePixelRatio = 2});
  std::vector<ui::GlobalKey> keys(12);
  ui::Refs cells;
  for (auto& k : keys) cells.push_back(ui::make<Swatch>(k));
  t.mount(ui::Wrap({.spacing = 10, .runSpacing = 10}, cells));
  EXPECT_EQ(t.stage().lastFrame().damage, (ui::Rect{0, 0, 800, 600}));

  auto* s = keys[5].currentState<SwatchState>();
  s->setState([&] { s->color = ui::Color(0xFFCC3333); });
  t.pump();
  const ui::Rect box = keys[5].rect().value();
  const ui::Rect damage = t.stage().lastFrame().damage;
  // Device pixels: the card (2x) and a pixel of antialiasing around it, nothing more.
  EXPECT_LE(damage.width, box.width * 2 + 4);
  EXPECT_LE(damage.height, box.height * 2 + 4);
  EXPECT_LE(damage.x, box.x * 2);
  EXPECT_LE(damage.y, box.y * 2);
  EXPECT_LT(t.stage().lastFrame().painted, 6);
  EXPECT_EQ(t.pixel(int(box.center().x * 2), int(box.center().y * 2)), ui::Color(0xFFCC3333));
  // Its neighbour was left alone and still shows.
  const ui::Rect other = keys[4].rect().value();
  EXPECT_EQ(t.pixel(int(other.center().x * 2), int(other.center().y * 2)), ui::Color(0xFF3366CC));
}

}  // namespace

namespace {

TEST(Tester, FindersAndHitTesting) {
  ui::Tester t({.size = {300, 200}});
  t.mount(ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::start},
      {ui::Keyed("first", ui::Row({ui::Text("1"), ui::Text("2")})),
       ui::Keyed("second",
                 ui::Row({ui::Text("2"), ui::Keyed("hit", ui::HitBox(ui::Sized({.width = 50, .height = 50})))})),
       ui::Builder(
           [](ui::Context& cx) { return ui::Text(ui::MediaQuery::of(cx).size.width > 200 ? "wide" : "narrow"); })}));
  EXPECT_EQ(t.count(ui::find::text("2")), 2u);
  EXPECT_EQ(t.count(ui::find::descendant(ui::find::byKey("second"), ui::find::text("2"))), 1u);
  EXPECT_EQ(t.count(ui::find::descendant(ui::find::byKey("first"), ui::find::textContaining(""))), 2u);
  EXPECT_TRUE(t.exists(ui::find::text("wide")));
  EXPECT_NE(t.dumpTree().find("key='second'"), std::string::npos);
  EXPECT_THROW(t.one(ui::find::text("2")), std::logic_error);
  EXPECT_THROW(t.rect(ui::find::text("missing")), std::logic_error);

  // Deepest first: the hit box, then its ancestors up to the root.
  const ui::Rect box = t.rect(ui::find::byKey("hit"));
  auto hit = t.stage().hitTest({box.x + 40, box.y + 25});
  ASSERT_GE(hit.path.size(), 3u);
  EXPECT_EQ(hit.path.back().target, t.stage().rootBox());
  EXPECT_EQ(hit.path.front().target, t.one(ui::find::byKey("hit")).renderBox());
  EXPECT_EQ(hit.path.front().local, (ui::Offset{40, 25}));
  EXPECT_EQ(t.stage().hitTest({box.x + 60, box.y + 25}).path.size(), 1u);  // only the root
}

}  // namespace

namespace {

TEST(Stage, CompositingTheDamageKeepsAWindowInStep) {
  ui::Tester t({.size = {200, 100}, .devicePixelRatio = 1.5});
  std::vector<ui::GlobalKey> keys(6);
  ui::Refs cells;
  for (auto& k : keys) cells.push_back(ui::make<Swatch>(k));
  t.mount(ui::Wrap({.spacing = 4, .runSpacing = 4}, cells));
  // The window keeps its own pixels and takes only what each frame damaged.
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 150);
  cairo_t* cr = cairo_create(window);
  t.stage().composite(cr, t.stage().damage());
  for (int i : {2, 4, 2}) {
    auto* s = keys[i].currentState<SwatchState>();
    s->setState([&] { s->color = ui::Color(s->color.argb ^ 0x00FFFF00); });
    t.pump();
    cairo_region_t* copy = cairo_region_copy(t.stage().damage());
    cairo_rectangle_int_t ext;
    cairo_region_get_extents(copy, &ext);
    EXPECT_LT(ext.width * ext.height, 300 * 150 / 4);
    t.stage().composite(cr, copy);
    cairo_region_destroy(copy);
  }
  cairo_surface_flush(window);
  cairo_surface_t* stage = t.stage().surface();
  cairo_surface_flush(stage);
  const int stride = cairo_image_surface_get_stride(stage), windowStride = cairo_image_surface_get_stride(window);
  for (int y = 0; y < 150; ++y) {
    ASSERT_EQ(std::memcmp(cairo_image_surface_get_data(stage) + y * stride,
                          cairo_image_surface_get_data(window) + y * windowStride, 300 * 4),
              0)
        << "row " << y;
  }
  cairo_destroy(cr);
  cairo_surface_destroy(window);
}

}  // namespace

namespace {

// Random edits of a keyed list whose items change kind (stateful, text, expanded, padded):
// after every frame the screen shows the list in order and keyed counters kept their state.
TEST(Tree, RandomEditsKeepOrderAndState) {
  std::srand(7);
  ui::Tester t({.size = {400, 4000}});
  std::vector<int> ids;
  int next = 0;
  std::map<int, int> kind;
  auto view = [&] {
    ui::Refs kids;
    for (int id : ids) {
      const std::string label = std::to_string(id);
      ui::Ref item;
      switch (kind[id]) {
        case 0:
          item = ui::make<Counter>(label, ui::Key(id));
          break;
        case 1:
          item = ui::Keyed(id, ui::Text(label + ":0"));
          break;
        case 2:
          item = ui::Keyed(id, ui::Padding({.all = 1}, ui::Text(label + ":0")));
          break;
        default:
          item = ui::Keyed(id, ui::Row({ui::Expanded(ui::Text(label + ":0"))}));
          break;
      }
      kids.push_back(item);
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, kids);
  };
  for (int round = 0; round < 200; ++round) {
    const int op = std::rand() % 4;
    if (op == 0 || ids.size() < 3) {
      ids.insert(ids.begin() + (ids.empty() ? 0 : std::rand() % (ids.size() + 1)), next);
      kind[next] = std::rand() % 4;
      ++next;
    } else if (op == 1) {
      ids.erase(ids.begin() + std::rand() % ids.size());
    } else if (op == 2) {
      std::swap(ids[std::rand() % ids.size()], ids[std::rand() % ids.size()]);
    } else {
      kind[ids[std::rand() % ids.size()]] = std::rand() % 4;
    }
    t.mount(view());
    double lastY = -1;
    for (int id : ids) {
      const std::string text = std::to_string(id) + ":0";
      ASSERT_EQ(t.count(ui::find::text(text)), 1u) << "round " << round << " id " << id;
      const double y = t.rect(ui::find::text(text)).y;
      ASSERT_GT(y, lastY) << "round " << round;
      lastY = y;
    }
  }
}

}  // namespace

namespace {

// A tile that can move, grow, fade, turn and recolour.
struct TileLook {
  double left = 0, top = 0, size = 20, opacity = 1, turn = 0;
  std::uint32_t color = 0xFF3366CC;
  bool shadow = false;
};
class Tile : public ui::StatefulView {
 public:
  explicit Tile(ui::Key k) : StatefulView(std::move(k)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};
class TileState : public ui::State<Tile> {
 public:
  TileLook look;
  ui::Ref build(ui::Context&) override {
    std::vector<ui::BoxShadow> shadows;
    if (look.shadow) shadows.push_back({.color = ui::Color(0x80000000), .offset = {0, 4}, .blur = 8});
    return ui::Padding(
        {.left = look.left, .top = look.top},
        ui::Align({.alignment = ui::Alignment::topLeft},
                  ui::Opacity(look.opacity, ui::Transform({.rotation = look.turn},
                                                          ui::Box({.width = look.size,
                                                                   .height = look.size,
                                                                   .decoration = {.color = ui::Color(look.color),
                                                                                  .radius = 4,
                                                                                  .shadows = shadows}})))));
  }
};
std::unique_ptr<ui::StateBase> Tile::createState() const { return std::make_unique<TileState>(); }

std::vector<std::uint8_t> pixelsOf(cairo_surface_t* s) {
  cairo_surface_flush(s);
  const auto* d = cairo_image_surface_get_data(s);
  return {d, d + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s)};
}

// A card of a few boxes and lines, faded as a whole.
ui::Ref fadedCard(double opacity) {
  ui::Refs lines;
  for (int i = 0; i < 6; ++i) {
    lines.push_back(ui::Box({.height = 14,
                             .margin = ui::Insets::all(3),
                             .decoration = {.color = ui::Color(0xff000000 | unsigned(i * 0x203040)), .radius = 3}}));
  }
  return ui::Align({.alignment = ui::Alignment::topLeft},
                   ui::Opacity(opacity, ui::Box({.width = 120,
                                                 .padding = ui::Insets::all(6),
                                                 .decoration = {.color = ui::Color(0xff2060a0), .radius = 8}},
                                                ui::Column(lines))));
}

TEST(Stage, AFadeLaysTheSamePixelsDownAgainAndMatchesAFreshPaint) {
  struct Step {
    double opacity;
    bool repaintsContent;  // the card's boxes are painted again
  };
  const std::vector<Step> steps = {{0.3, true}, {0.6, false}, {0.45, false}, {1, true},
                                   {0.5, true}, {0, false},   {0.8, true},   {0.2, false}};
  for (double dpr : {1.0, 2.0}) {
    ui::Stage live;
    live.setBackground(ui::Color::white);
    live.setWindow({200, 160}, dpr);
    live.setRoot(fadedCard(1));
    live.frame(0);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("dpr " + std::to_string(dpr) + " opacity " + std::to_string(steps[i].opacity));
      live.setRoot(fadedCard(steps[i].opacity));
      live.frame(std::int64_t(i + 1) * 16);
      if (steps[i].repaintsContent) {
        EXPECT_GT(live.lastFrame().painted, 8);
      } else {
        EXPECT_LT(live.lastFrame().painted, 8);
      }
      ui::Stage fresh;
      fresh.setBackground(ui::Color::white);
      fresh.setWindow({200, 160}, dpr);
      fresh.setRoot(fadedCard(steps[i].opacity));
      fresh.frame(0);
      ASSERT_EQ(pixelsOf(live.surface()), pixelsOf(fresh.surface()));
    }
  }
}

TEST(Stage, DamageOnlyFramesMatchFullRepaints) {
  std::srand(11);
  ui::Tester t({.size = {160, 120}, .devicePixelRatio = 1.5});
  t.stage().setBackground(ui::Color::white);
  std::vector<ui::GlobalKey> keys(8);
  ui::Refs tiles;
  for (auto& k : keys)
    tiles.push_back(ui::Positioned({.left = 0, .top = 0, .right = 0, .bottom = 0}, ui::make<Tile>(k)));
  t.mount(ui::Stack(tiles));
  for (int round = 0; round < 120; ++round) {
    auto* s = keys[std::rand() % keys.size()].currentState<TileState>();
    const int op = std::rand() % 6;
    s->setState([&] {
      switch (op) {
        case 0:
          s->look.left = std::rand() % 140, s->look.top = std::rand() % 100;
          break;
        case 1:
          s->look.size = 5 + std::rand() % 40;
          break;
        case 2:
          s->look.opacity = (std::rand() % 5) / 4.0;
          break;
        case 3:
          s->look.turn = (std::rand() % 8) * 0.4;
          break;
        case 4:
          s->look.color = 0xFF000000u | std::uint32_t(std::rand() & 0xFFFFFF);
          break;
        default:
          s->look.shadow = !s->look.shadow;
          break;
      }
    });
    t.pump();
    auto partial = pixelsOf(t.stage().surface());
    t.stage().setBackground(ui::Color::white);
    t.pump();
    // Cairo's antialiasing of slanted edges differs by a few levels under a clip; stale or
    // missing paint differs by far more.
    auto full = pixelsOf(t.stage().surface());
    int worst = 0;
    for (std::size_t i = 0; i < full.size(); ++i) worst = std::max(worst, std::abs(int(partial[i]) - int(full[i])));
    ASSERT_LE(worst, 16) << "round " << round << " op " << op;
  }
}

// Boxes deep in scrolled content, whose pixels the scroll moved rather than repainted, damage
// where those pixels went when they later shrink.
TEST(Stage, BoxesInsideMovedContentDamageWhereTheirPixelsWent) {
  ui::ScrollController c;  // outlives the tester, whose views hold it
  ui::Tester t({.size = {200, 300}});
  t.stage().setBackground(ui::Color::white);
  std::vector<ui::GlobalKey> keys(24);
  ui::Refs rows;
  for (auto& k : keys) rows.push_back(ui::Sized({.height = 50}, ui::Padding({.all = 4}, ui::make<Tile>(k))));
  t.mount(ui::Box({.decoration = {.color = ui::Color::white}}, ui::ScrollView({.controller = &c}, ui::Column(rows))));
  const double offsets[] = {30, 70, 130, 131, 200, 260, 180, 90};
  int shifted = 0;
  for (std::size_t f = 0; f < std::size(offsets); ++f) {
    SCOPED_TRACE("offset " + std::to_string(offsets[f]));
    // Two moves of the pixels, then a tile on screen shrinks where it is.
    c.jumpTo(offsets[f] - 10);
    t.pump();
    shifted += t.stage().lastFrame().shifted;
    c.jumpTo(offsets[f]);
    t.pump();
    shifted += t.stage().lastFrame().shifted;
    auto* s = keys[4 + f].currentState<TileState>();
    s->setState([&] { s->look.size = 4; });
    t.pump();
    const auto partial = pixelsOf(t.stage().surface());
    t.stage().setBackground(ui::Color::white);  // everything again, from scratch
    t.pump();
    ASSERT_TRUE(partial == pixelsOf(t.stage().surface()));
  }
  EXPECT_GE(shifted, 12);
}

// Rows of a lazy list are layers; on fractional places they land on whole pixels, and a
// whole-pixel scroll moves their pixels as they land, repainting only what came in, with the
// pixels a fresh paint gives.
TEST(Stage, LayersOnFractionalPlacesMoveWithTheScroll) {
  ui::ScrollController c;  // outlives the tester, whose views hold it
  ui::Tester t({.size = {200, 300}});
  t.stage().setBackground(ui::Color::white);
  t.mount(ui::Box({.decoration = {.color = ui::Color::white}},
                  ui::LazyList({.controller = &c, .itemCount = 40, .itemExtent = 50.37,
                                .builder = [](ui::Context&, int i) {
                                  const std::uint32_t rgb = std::uint32_t(i + 1) * 0x2468ACu & 0xFFFFFFu;
                                  return ui::Padding({.all = 3}, ui::ColoredBox(ui::Color(0xFF000000u | rgb)));
                                }})));
  t.pump();
  double was = 0;
  for (double offset : {30.0, 70.0, 130.0, 131.0, 200.0, 260.0, 180.0, 90.0}) {
    SCOPED_TRACE("offset " + std::to_string(offset));
    c.jumpTo(offset);
    t.pump();
    const ui::FrameStats& s = t.stage().lastFrame();
    EXPECT_TRUE(s.shifted);
    EXPECT_LE(s.repainted.height, std::abs(offset - was) + 2) << "more than what came in was repainted";
    was = offset;
    const auto partial = pixelsOf(t.stage().surface());
    t.stage().setBackground(ui::Color::white);  // everything again, from scratch
    t.pump();
    ASSERT_TRUE(partial == pixelsOf(t.stage().surface()));
  }
}

// A column paints nothing of its own: rows added below the fold repaint nothing, and rows
// inserted, removed or added anywhere leave the pixels a paint from scratch gives.
TEST(Stage, AColumnsNewRowsDamageOnlyWhereTheyAndTheRowsTheyMoveLie) {
  ui::ScrollController c;  // outlives the tester, whose views hold it
  ui::Tester t({.size = {200, 300}});
  t.stage().setBackground(ui::Color::white);
  auto mount = [&](const std::vector<int>& ids) {
    ui::Refs rows;
    for (int id : ids) {
      const std::uint32_t rgb = std::uint32_t(id) * 0x2468ACu & 0xFFFFFFu;
      rows.push_back(ui::Keyed(ui::Key(std::to_string(id)),
                               ui::Sized({.height = 40}, ui::Padding({.all = 3}, ui::ColoredBox(ui::Color(0xFF000000u | rgb))))));
    }
    t.mount(ui::Box({.decoration = {.color = ui::Color::white}}, ui::ScrollView({.controller = &c}, ui::Column(rows))));
    t.pump();
  };
  auto samePixelsAsAFreshPaint = [&] {
    const auto partial = pixelsOf(t.stage().surface());
    t.stage().setBackground(ui::Color::white);  // everything again, from scratch
    t.pump();
    return partial == pixelsOf(t.stage().surface());
  };
  std::vector<int> ids;
  mount(ids);  // an empty column, painted as nothing
  for (int i = 1; i <= 10; ++i) ids.push_back(i);
  mount(ids);
  ASSERT_TRUE(samePixelsAsAFreshPaint());
  for (int i = 11; i <= 16; ++i) ids.push_back(i);
  mount(ids);
  EXPECT_EQ(t.stage().lastFrame().repainted.height, 0) << "rows below the fold repainted the screen";

  ids.insert(ids.begin(), 99);  // a new first row lands where the old first was
  mount(ids);
  ASSERT_TRUE(samePixelsAsAFreshPaint());
  // A box of one child whose child is replaced by another kind, at the same place.
  for (bool padded : {true, false, true}) {
    ui::Ref tile = ui::ColoredBox(ui::Color(padded ? 0xFF2255AAu : 0xFFAA5522u));
    t.mount(ui::Box({.decoration = {.color = ui::Color::white}},
                    ui::Sized({.width = 80, .height = 80}, padded ? ui::Padding({.all = 0}, tile) : tile)));
    t.pump();
    EXPECT_EQ(t.pixel(40, 40), ui::Color(padded ? 0xFF2255AAu : 0xFFAA5522u));
  }
  mount(ids);

  std::srand(5);
  for (int round = 0; round < 40; ++round) {
    const int op = std::rand() % 3;
    const std::size_t at = std::size_t(std::rand()) % (ids.size() + 1);
    if (op == 0) ids.insert(ids.begin() + std::ptrdiff_t(at), 100 + round);
    if (op == 1 && at < ids.size()) ids.erase(ids.begin() + std::ptrdiff_t(at));
    if (op == 2) ids.push_back(200 + round);
    c.jumpTo(double(std::rand() % 200));
    mount(ids);
    ASSERT_TRUE(samePixelsAsAFreshPaint()) << "round " << round << " op " << op;
  }
}

// A screen built in a LayoutBuilder rebuilds it on every change; the builder paints nothing of its
// own, so only what moved or changed under it is damaged, and a new order of its children is.
class Layered : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};
class LayeredState : public ui::State<Layered> {
 public:
  std::uint32_t green = 0xFF33AA33;
  bool redOnTop = false;
  ui::Ref build(ui::Context&) override {
    return ui::LayoutBuilder([this](ui::Context&, const ui::Constraints&) {
      ui::Ref red =
          ui::Positioned({.left = 100, .top = 100, .width = 40, .height = 40}, ui::ColoredBox(ui::Color(0xFFCC3333)));
      ui::Ref blue =
          ui::Positioned({.left = 120, .top = 120, .width = 40, .height = 40}, ui::ColoredBox(ui::Color(0xFF3366CC)));
      ui::Ref moving =
          ui::Positioned({.left = 10, .top = 10, .width = 20, .height = 20}, ui::ColoredBox(ui::Color(green)));
      return ui::Stack({.fit = ui::StackFit::expand},
                       redOnTop ? ui::Refs{blue, red, moving} : ui::Refs{red, blue, moving});
    });
  }
};
std::unique_ptr<ui::StateBase> Layered::createState() const { return std::make_unique<LayeredState>(); }

TEST(Stage, ARebuiltLayoutBuilderDamagesOnlyWhatChangedUnderIt) {
  ui::Tester t({.size = {400, 300}});
  t.stage().setBackground(ui::Color::white);
  t.mount(ui::make<Layered>());
  auto& s = t.state<LayeredState>(ui::find::byType<Layered>());
  s.setState([&] { s.green = 0xFF22CC22; });
  t.pump();
  const ui::Rect damage = t.stage().lastFrame().damage;
  EXPECT_LE(damage.width, 30);  // the small box, not the whole window
  EXPECT_LE(damage.height, 30);
  EXPECT_EQ(t.pixel(20, 20), ui::Color(0xFF22CC22));

  s.setState([&] { s.redOnTop = true; });
  t.pump();
  EXPECT_EQ(t.pixel(130, 130), ui::Color(0xFFCC3333));  // the overlap shows the new order
  auto partial = pixelsOf(t.stage().surface());
  t.stage().setBackground(ui::Color::white);
  t.pump();
  EXPECT_EQ(partial, pixelsOf(t.stage().surface()));
}

bool allClear(cairo_surface_t* s) {
  cairo_surface_flush(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  const std::size_t n = std::size_t(cairo_image_surface_get_stride(s)) * std::size_t(cairo_image_surface_get_height(s));
  for (std::size_t i = 0; i < n; ++i) {
    if (d[i]) return false;
  }
  return true;
}

TEST(LayerPool, ASizeAskedForAgainHasOneReadyAheadAndGivenLayersAreTakenAgain) {
  ui::detail::LayerPool pool;
  bool clear = false;
  cairo_surface_t* a = pool.take(300, 200, &clear);
  EXPECT_TRUE(clear && allClear(a)) << "one made fresh is clear";
  pool.waitForSpare();
  EXPECT_EQ(pool.freeCount(), 0u) << "a size seen once gets nothing ahead";

  cairo_surface_t* b = pool.take(300, 200);
  pool.waitForSpare();
  ASSERT_EQ(pool.freeCount(), 1u);
  cairo_surface_t* c = pool.take(300, 200, &clear);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_TRUE(clear && allClear(c)) << "one made ahead is clear";
  EXPECT_EQ(cairo_image_surface_get_width(c), 300);
  pool.waitForSpare();
  EXPECT_EQ(pool.freeCount(), 1u) << "the one taken is made again";

  // Given back, a layer is the next one of its size taken, with what was left in it; one still
  // held elsewhere is not kept.
  pool.give(a);
  EXPECT_EQ(pool.take(300, 200, &clear), a);
  EXPECT_FALSE(clear);
  cairo_surface_reference(b);
  const std::size_t before = pool.freeCount();
  pool.give(b);
  EXPECT_EQ(pool.freeCount(), before);
  cairo_surface_destroy(b);
  pool.give(a);
  pool.give(c);
}

// A layer made fresh is painted without being cleared first; one taken again from the pool is
// cleared of what another box left in it.
TEST(LayerPool, OnlyALayerTakenAgainIsClearedBeforeItIsPainted) {
  // A size no other test paints, so the pool of this process holds none of it yet.
  auto layer = [](ui::Color c) {
    return ui::Align({.alignment = ui::Alignment::topLeft},
                     ui::RepaintBoundary(ui::Box({.width = 37, .height = 29, .decoration = {.color = c}})));
  };
  const ui::Color kHalf(0x802060C0);
  ui::Tester t({.size = {120, 80}});
  t.stage().setBackground(ui::Color::white);
  t.mount(layer(ui::Color(0xFFCC3333)));
  EXPECT_EQ(t.stage().lastFrame().layersCleared, 0);
  t.mount(ui::Nothing());
  t.mount(layer(kHalf));
  EXPECT_EQ(t.stage().lastFrame().layersCleared, 1);
  ui::Tester fresh({.size = {120, 80}});
  fresh.stage().setBackground(ui::Color::white);
  fresh.mount(layer(kHalf));
  EXPECT_EQ(t.pixel(15, 15), fresh.pixel(15, 15)) << "nothing of the layer's last owner shows";
}

// A panel that grows is a layer of a new size: it takes the pixels of a free layer that hold it (in
// memory already), cleared, rather than fresh ones; not those of one far larger, nor of a smaller.
TEST(LayerPool, ALayerOfANewSizeTakesThePixelsOfAFreeOneThatHoldIt) {
  ui::detail::LayerPool pool;
  cairo_surface_t* panel = pool.take(1888, 72);
  cairo_t* cr = cairo_create(panel);
  cairo_set_source_rgba(cr, 0.2, 0.4, 0.6, 0.8);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(panel);
  const unsigned char* pixels = cairo_image_surface_get_data(panel);
  pool.give(panel);

  cairo_surface_t* small = pool.take(40, 30);
  EXPECT_NE(cairo_image_surface_get_data(small), pixels) << "a small layer leaves the large one's pixels";
  bool clear = false;
  cairo_surface_t* grown = pool.take(1888, 118, &clear);
  EXPECT_EQ(cairo_image_surface_get_data(grown), pixels);
  EXPECT_EQ(cairo_image_surface_get_height(grown), 118);
  EXPECT_TRUE(clear && allClear(grown));
  EXPECT_EQ(pool.freeCount(), 0u);
  cairo_surface_t* more = pool.take(1888, 300);
  EXPECT_NE(cairo_image_surface_get_data(more), pixels);
  for (cairo_surface_t* s : {small, grown, more}) pool.give(s);
}

// A free layer keeps all its buffer's room in memory (a bigger layer may have filled it): the
// pool's bound counts that room, not the pixels of the layer it holds now.
TEST(LayerPool, TheFreeLayersKeptCountTheirWholeBuffersAgainstThePoolsBound) {
  ui::detail::LayerPool pool;
  std::vector<cairo_surface_t*> taken;
  // 1000x600 is 2.4 MB of pixels in a buffer of 4 MB: 48 MB keep 12 of them, not 20.
  for (int i = 0; i < 20; ++i) taken.push_back(pool.take(1000, 600));
  pool.waitForSpare();
  for (cairo_surface_t* s : taken) pool.give(s);
  EXPECT_LE(pool.freeCount(), 12u);
  EXPECT_GE(pool.freeCount(), 1u);
}

TEST(LayerPool, APoolGoneWhileALayerIsMadeAheadLosesNothing) {
  auto pool = std::make_unique<ui::detail::LayerPool>();
  cairo_surface_t* a = pool->take(640, 480);
  cairo_surface_t* b = pool->take(640, 480);  // starts one ahead
  pool.reset();
  EXPECT_EQ(cairo_surface_status(a), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(a);
  cairo_surface_destroy(b);
}

}  // namespace

namespace {

// Each row of s filled with a value of its own; row y of `rows` is the value it should hold.
void fillRows(cairo_surface_t* s, const std::vector<std::uint32_t>& rows) {
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), stride = cairo_image_surface_get_stride(s);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) + long(y) * stride);
    std::fill(row, row + w, rows[y]);
  }
  cairo_surface_mark_dirty(s);
}

// The value of each row, or 0 for a row whose pixels differ.
std::vector<std::uint32_t> rowsOf(cairo_surface_t* s) {
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  std::vector<std::uint32_t> out;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + long(y) * stride);
    out.push_back(std::all_of(row, row + w, [&](std::uint32_t p) { return p == row[0]; }) ? row[0] : 0);
  }
  return out;
}

}  // namespace

TEST(SlidingSurface, ABandSlidesByItsRowsAndTheRowsAroundItStayAcrossManyTurnsOfTheRing) {
  constexpr int kW = 37, kH = 50;
  ui::detail::SlidingSurface surface(kW, kH);
  struct Step {
    int dy, top, height;
  };
  // The whole height, a band under a fixed bar or over one, one between two, and moves past the
  // ring's size.
  const std::vector<Step> steps = {{-7, 0, kH}, {3, 0, kH},   {-10, 6, 40}, {9, 6, 40},   {-1, 5, 30},
                                   {-31, 0, kH}, {45, 2, 48}, {-49, 0, kH}, {-12, 20, 30}, {8, 20, 30},
                                   {11, 0, 35},  {-6, 0, 35}, {30, 0, 28},  {-27, 24, 26}};
  std::uint32_t next = 1;
  std::vector<std::uint32_t> want(kH);
  for (auto& v : want) v = 0xff000000u | next++;
  fillRows(surface.surface(), want);
  for (int turn = 0; turn < 30; ++turn) {
    for (const Step& st : steps) {
      SCOPED_TRACE("turn " + std::to_string(turn) + " dy " + std::to_string(st.dy));
      ASSERT_TRUE(surface.slideRows(st.dy, st.top, st.height));
      std::vector<std::uint32_t> moved = want;
      for (int y = st.top; y < st.top + st.height; ++y) {
        const int from = y - st.dy;
        // Rows that came in are painted by the caller: here, afresh.
        moved[std::size_t(y)] =
            from >= st.top && from < st.top + st.height ? want[std::size_t(from)] : 0xff000000u | next++;
      }
      for (int y = 0; y < kH; ++y) {
        const int from = y - st.dy;
        if (y >= st.top && y < st.top + st.height && !(from >= st.top && from < st.top + st.height)) {
          cairo_surface_t* s = surface.surface();
          auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                       long(y) * cairo_image_surface_get_stride(s));
          std::fill(row, row + kW, moved[std::size_t(y)]);
        }
      }
      cairo_surface_mark_dirty(surface.surface());
      want = moved;
      ASSERT_EQ(rowsOf(surface.surface()), want);
    }
  }
  // A band smaller than what stays around it is left to the caller.
  EXPECT_FALSE(surface.slideRows(4, 10, 20));
  EXPECT_EQ(rowsOf(surface.surface()), want);
}

namespace {

long minorFaults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt;
}

}  // namespace

// Painting a window's worth of rows, then sliding the content a whole turn of the ring with the
// rows that come in painted, touches no page for the first time: that cost stays out of the frames.
// So it is with a bar over the band: the rows that stay are moved through memory kept for them.
TEST(SlidingSurface, SlidingAcrossTheWholeRingFaultsInNoPages) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's shadow of the rows written faults in on first touch: the count says nothing.
  GTEST_SKIP();
#endif
  constexpr int kW = 1920, kH = 1080, kStep = 40;
  for (const int bar : {0, 58}) {
    SCOPED_TRACE("bar " + std::to_string(bar));
    ui::detail::SlidingSurface surface(kW, kH);
    auto paintRows = [&](int top, int height) {
      cairo_surface_t* s = surface.surface();
      for (int y = top; y < top + height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                     long(y) * cairo_image_surface_get_stride(s));
        std::fill(row, row + kW, 0xff000000u | std::uint32_t(y));
      }
      cairo_surface_mark_dirty(s);
    };
    paintRows(0, kH);
    // The first slide under a bar makes room for the bar's rows once.
    ASSERT_TRUE(surface.slideRows(-kStep, bar, kH - bar));
    const long before = minorFaults();
    for (int moved = 0; moved < 2 * kH; moved += kStep) {
      ASSERT_TRUE(surface.slideRows(-kStep, bar, kH - bar));
      paintRows(kH - kStep, kStep);
    }
    // A few for the test's own allocations; a window's pages are about two thousand, a bar's a hundred.
    EXPECT_LT(minorFaults() - before, 64);
  }
}
