#pragma once
// Scrolling views: a scroll view around one child, a lazily built list and grid (only what is
// visible plus a cache extent is built), and a pager that snaps to pages. Drag, fling and wheel
// move them; notifications (start, update, end, overscroll) go up the tree.
//
//   ui::LazyList({.itemCount = 100000, .itemExtent = 56,
//                 .builder = [](ui::Context&, int i) { return Row(i); }})
//   ui::Pager({.itemCount = std::nullopt, .initialPage = 10000, .builder = page})
//   ui::ScrollNotificationListener([](const ui::ScrollNotification& n) { return false; }, list)

#include <functional>
#include <optional>
#include <string>

#include "ui/scroll/scroll_controller.h"
#include "ui/view.h"

namespace ui {

using ItemBuilder = std::function<Ref(Context&, int index)>;
using ItemKey = std::function<Key(int index)>;

struct ScrollViewOptions {
  ScrollController* controller = nullptr;  // else the view keeps its own
  ScrollAxis axis = ScrollAxis::vertical;
  ScrollPhysics physics;
  Insets padding;
  // Keeps the offset in the stage under this key (for the view's own controller).
  std::string storageKey;
  bool scrollbar = false;
  // As long as its content along the axis, up to the greatest length allowed, instead of always the greatest.
  bool shrinkWrap = false;
};
Ref ScrollView(ScrollViewOptions o, Ref child);

struct LazyListOptions {
  ScrollController* controller = nullptr;
  ScrollAxis axis = ScrollAxis::vertical;
  ScrollPhysics physics;
  std::string storageKey;
  // None: endless.
  std::optional<int> itemCount;
  // Fixed extent along the axis; else each item is measured (estimated until built).
  std::optional<double> itemExtent;
  // Each item as big as this share of the viewport (pagers).
  std::optional<double> viewportFraction;
  ItemBuilder builder;
  // Built beyond each edge of the viewport, in logical pixels.
  double cacheExtent = 250;
  // A list (not a grid) that has no placeholder: items this much further past the cache extent's
  // far end are built and laid out in the loop's idle turns, one a turn, so the frames that
  // scroll them into range find them built (items that cost much to build).
  double buildAheadExtent = 0;
  Insets padding;
  // Grids: a fixed column count, or as many columns as fit at most this wide.
  int crossAxisCount = 0;
  double maxCrossAxisExtent = 0;
  double mainAxisSpacing = 0;
  double crossAxisSpacing = 0;
  // Grid cells: cross extent / main extent (when itemExtent is not given).
  double childAspectRatio = 1;
  // Scrolls with the content, above the first item.
  Ref header;
  // Stays at the top of the viewport; the content scrolls beneath it.
  Ref pinnedHeader;
  // The item at the start when the list first shows (unless a kept offset says otherwise). With
  // measured items, the items before it are built once to measure them.
  int initialItem = 0;
  bool scrollbar = false;
  // Each item paints into its own layer, so scrolling moves layers instead of repainting.
  bool repaintBoundaries = true;
  // Stands in for items not built yet: items that come into range are then built within the
  // stage's per-frame budget, those in view first, the rest in the frames after (for items that
  // cost much to build). As big as the items will be.
  Ref placeholder;
  // Names each item. When the list changes, a built item keeps its element (and what lies below)
  // under its name wherever it moves; an index whose name changed is built as a new item (within
  // the placeholder's budget). A builder that answers the very same view for a kept item then
  // costs nothing to rebuild.
  ItemKey itemKey;
};
Ref LazyList(LazyListOptions o);
// A LazyList laid out in columns (crossAxisCount or maxCrossAxisExtent).
Ref LazyGrid(LazyListOptions o);

struct PagerOptions {
  ScrollController* controller = nullptr;
  ScrollAxis axis = ScrollAxis::horizontal;
  // None: endless (start it at a large initialPage to swipe both ways).
  std::optional<int> itemCount;
  int initialPage = 0;
  ItemBuilder builder;
  std::function<void(int page)> onPageChanged;
  std::string storageKey;
  // Pages past the far edge built and laid out in the loop's idle turns, one a turn (and painted
  // there too, out of view), so the frames of a swipe find them ready: pages that cost much to
  // build or paint. As many pages behind stay built.
  int buildAheadPages = 0;
};
Ref Pager(PagerOptions o);
// The page a pager's controller shows (rounded), and moving to one.
int pageOf(const ScrollController& c);
void animateToPage(ScrollController& c, int page, std::int64_t durationMs = 300);

// Hears the scroll notifications of the scrollables below; answering true stops them there.
Ref ScrollNotificationListener(std::function<bool(const ScrollNotification&)> onNotification, Ref child);

// The controller of the nearest scrollable above cx, or none.
ScrollController* scrollControllerOf(Context& cx);
// The controller of the first scrollable below cx (in tree order), or none.
ScrollController* scrollControllerBelow(Context& cx);
// When box is the wheel listener of a scrollable (what a hit test finds), its controller.
ScrollController* scrollControllerOfWheelListener(const RenderBox& box);
// Scrolls every scrollable above cx so that cx's box is in view (alignment 0 puts it at the
// start, 1 at the end; nothing moves when it is already in view and alignment is not given).
void ensureVisible(Context& cx, std::int64_t durationMs = 0, std::optional<double> alignment = std::nullopt);

}  // namespace ui
