// A delegate lays out children by id; a new delegate lays out again only when it asks.
#include "ui/custom_layout.h"

#include <gtest/gtest.h>

#include "ui/layout.h"
#include "ui/tester.h"

namespace {

int layouts = 0;

// "a" at the right edge, centred vertically; "b" as wide as what is left of "a".
class EdgeDelegate : public ui::MultiChildLayoutDelegate {
 public:
  explicit EdgeDelegate(bool relayout) : relayout(relayout) {}
  const bool relayout;
  void performLayout(ui::MultiChildLayoutContext& cx, ui::Size size) const override {
    ++layouts;
    const ui::Size a = cx.layoutChild("a", ui::Constraints::loose(size));
    cx.positionChild("a", {size.width - a.width, (size.height - a.height) / 2});
    if (!cx.hasChild("b")) return;
    const double w = size.width - a.width;
    cx.layoutChild("b", ui::Constraints::tightFor(w, std::nullopt).enforce(ui::Constraints::loose(size)));
    cx.positionChild("b", {0, 0});
  }
  bool shouldRelayout(const ui::MultiChildLayoutDelegate&) const override { return relayout; }
};

ui::Ref layout(bool relayout, bool withB = true) {
  std::vector<std::pair<std::string, ui::Ref>> kids = {{"a", ui::Keyed("a", ui::Sized({.width = 40, .height = 10}))}};
  if (withB) kids.push_back({"b", ui::Keyed("b", ui::Sized({.height = 20}))});
  return ui::Align({.alignment = ui::Alignment::topLeft},
                   ui::Sized({.width = 300, .height = 34},
                             ui::CustomMultiChildLayout(std::make_shared<EdgeDelegate>(relayout), std::move(kids))));
}

TEST(CustomLayout, PlacesChildrenByIdAndRelaysOutOnlyWhenAsked) {
  ui::Tester t({.size = {400, 100}});
  t.mount(layout(false));
  EXPECT_EQ(t.rect(ui::find::byKey("a")), (ui::Rect{260, 12, 40, 10}));
  EXPECT_EQ(t.rect(ui::find::byKey("b")), (ui::Rect{0, 0, 260, 20}));

  const int before = layouts;
  t.mount(layout(false));  // a new delegate that does not ask
  EXPECT_EQ(layouts, before);
  t.mount(layout(true));
  EXPECT_EQ(layouts, before + 1);

  t.mount(layout(false, false));  // without "b": the delegate skips it
  EXPECT_EQ(t.rect(ui::find::byKey("a")), (ui::Rect{260, 12, 40, 10}));
  EXPECT_FALSE(t.exists(ui::find::byKey("b")));
}

}  // namespace
