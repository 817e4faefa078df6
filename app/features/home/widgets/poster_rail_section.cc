/*
 * Builds a titled rail of poster cards and keeps its scroll state. PosterRailSection puts the
 * heading above a skeleton, a RailScroller or a note, and the scroller's state owns the
 * controller. Scroll events and count changes both end in onScroll, which works out which arrows
 * have somewhere to go and then considers loading more. The cached list is shared by successive
 * builds and is dropped when the view is updated.
 */
#include "features/home/widgets/poster_rail_section.h"

#include <algorithm>
#include <cmath>

#include "base/async/quietly.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_scroll_physics.h"
#include "core/widgets/desktop_layout.h"
#include "core/widgets/rail_arrows.h"
#include "core/widgets/skeleton.h"
#include "features/home/widgets/rail_controls.h"
#include "ui/animation/curves.h"
#include "ui/decoration.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/scroll/scrollable.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace bl {

// Keeps one card from the old page in sight as a landmark. A viewport of 1000 holds 6 whole
// pitches (1000 / 163.6 = 6.1), so the step is 5 pitches, or 818. A viewport of 300 holds only
// one, and the step stays at a single pitch rather than falling to zero.
double railPageStep(double viewportWidth) {
  const int n = static_cast<int>(std::floor(viewportWidth / kRailPitch));
  return n >= 2 ? (n - 1) * kRailPitch : kRailPitch;
}

// Each card and the gap after it add up to one pitch, so the skeletons stand where the real cards
// will. Six cards run to 16 + 6 * 163.6 = 997.6, which can be wider than the page, hence the clip.
ui::Ref SkeletonRail(bool extraLine, int cards) {
  ui::Refs row = {ui::Gap(16)};
  for (int i = 0; i < cards; ++i) {
    row.push_back(ui::make<SkeletonPosterCard>(kRailPitch - 10, extraLine));
    row.push_back(ui::Gap(10));
  }
  return ui::make<SkeletonShimmer>(ui::ClipRect(ui::Sized(
      {.height = railHeightFor(extraLine)}, ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, std::move(row)))));
}

ui::Ref PosterRailSection(PosterRailSectionOptions o) {
  return ui::Builder([o](ui::Context& cx) {
    ui::Refs col = {ui::make<RailHeading>(RailHeadingOptions{.title = o.title,
                                                             .tagline = o.tagline,
                                                             .onTap = o.onTap,
                                                             .trailing = o.trailing,
                                                             .trailingWidth = o.trailingWidth,
                                                             .chevron = true}),
                    ui::Gap(12)};
    // Loading wins over count: the skeleton shows even when there are cards to draw.
    if (o.loading) {
      col.push_back(SkeletonRail(o.extraLine));
    } else if (o.count > 0) {
      // Both keys come from railKey, so a new key replaces the state and its storage place
      // together. That matters because the state hands storageKey to its controller only once, on
      // construction.
      col.push_back(ui::Sized(
          {.height = railHeightFor(o.extraLine)},
          ui::make<RailScroller>(desktopLayout(cx), o.count, o.card, o.loadMore, ui::Key("scroller-" + o.railKey),
                                 o.railKey.empty() ? "" : "rail-" + o.railKey)));
    } else {
      col.push_back(ui::Padding({.horizontal = 16, .bottom = 16},
                                ui::Text(o.emptyNote.value_or(tr("Nothing here yet.")),
                                         {.style = AppTypography::body(14, {.color = c(cx).mutedText})})));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
  });
}

std::unique_ptr<ui::StateBase> RailScroller::createState() const {
  return std::make_unique<RailScrollerState>(storageKey);
}

void RailScrollerState::initState() {
  _scroll = _controller.listen([this] { onScroll(); });
  afterFrame();
}

void RailScrollerState::didUpdateView(const RailScroller& old) {
  // The cached list holds the old view's card function and count, so it has to go even when the
  // count is unchanged.
  _list = nullptr;
  if (old.count != view().count) afterFrame();
}

// A new count changes the scroll extent only after layout, so the check waits for the frame's end.
// The guard covers a state destroyed in the meantime.
void RailScrollerState::afterFrame() {
  context().stage().scheduler().addPostFrameCallback([this, alive = _alive.guard()] {
    if (alive) onScroll();
  });
}

void RailScrollerState::onScroll() {
  // Returning here when not on the desktop also skips maybeLoadMore, so loadMore is called in the
  // desktop layout only.
  if (!view().desktop || !mounted() || !_controller.hasDimensions()) return;
  const double offset = _controller.offset(), max = _controller.maxExtent();
  const bool left = offset > 4, right = max - offset > 4;
  // This runs for each scroll event, so it rebuilds only when an arrow changes. The margin of 4
  // treats an offset of 3 as still being at the start.
  if (left != _left || right != _right)
    setState([&] {
      _left = left;
      _right = right;
    });
  maybeLoadMore();
}

void RailScrollerState::maybeLoadMore() {
  if (!view().loadMore || _loading) return;
  const double max = _controller.maxExtent();
  // With an extent of 1000, loading starts at offset 800. An extent of 0 means the cards don't
  // fill the rail and can't be scrolled, so more are asked for at once.
  if (max > 0 && _controller.offset() < 0.8 * max) return;
  _loading = true;
  // The task holds its own copy of loadMore, since the view may be replaced while it waits.
  // _loading bars a second request until this one ends, and alive is checked before the member is
  // touched.
  base::spawn(base::launch([this, alive = _alive.guard(), more = view().loadMore]() -> base::Task<> {
    co_await base::quietly(more());
    if (alive) _loading = false;
  }));
}

void RailScrollerState::scrollBy(int direction) {
  if (!_controller.hasDimensions()) return;
  // From offset 100, a left step of 818 would land at -718; the clamp makes it 0.
  const double target = std::clamp(_controller.offset() + direction * railPageStep(_controller.viewportExtent()), 0.0,
                                   _controller.maxExtent());
  _controller.animateTo(target, 300, ui::Curves::easeOutCubic);
}

ui::Ref RailScrollerState::list() {
  if (_list) return _list;
  const RailScroller& v = view();
  auto card = v.card;
  _list = ui::LazyList({.controller = &_controller,
                        .axis = ui::ScrollAxis::horizontal,
                        .physics = AppScrollPhysics::bouncing(),
                        .itemCount = v.count,
                        .itemExtent = kRailPitch,
                        .builder =
                            [card](ui::Context& cx, int i) {
                              // The slot is a full pitch wide; aligning a card 10 narrower inside
                              // it leaves the gap between cards.
                              return ui::Align({.alignment = ui::Alignment::topLeft},
                                               ui::Sized({.width = kRailPitch - 10}, card(cx, i)));
                            },
                        .padding = ui::Insets::symmetric(16, 0),
                        // Cards come a few a frame as the rail comes into view or moves along.
                        .placeholder = ui::Builder([](ui::Context& cx) {
                          return ui::Align({.alignment = ui::Alignment::topLeft},
                                           ui::Box({.width = kRailPitch - 10,
                                                    .height = kRailPosterHeight,
                                                    .decoration = {.color = c(cx).card, .radius = 14}}));
                        })});
  return _list;
}

ui::Ref RailScrollerState::build(ui::Context&) {
  const RailScroller& v = view();
  ui::Ref list = this->list();
  if (!v.desktop) return list;
  ui::Refs layers = {ui::PositionedFill(list)};
  if (_hovered) {
    // A side with nowhere to go gets an empty callback, but its arrow view is still added while
    // the pointer is over the rail.
    std::function<void()> left, right;
    if (_left) left = [this] { scrollBy(-1); };
    if (_right) right = [this] { scrollBy(1); };
    layers.push_back(ui::PositionedFill(
        ui::make<RailArrow>(AppIcons::chevronLeft, ui::Alignment::centerLeft, left, tr("Scroll left"))));
    layers.push_back(ui::PositionedFill(
        ui::make<RailArrow>(AppIcons::chevronRight, ui::Alignment::centerRight, right, tr("Scroll right"))));
  }
  return ui::MouseRegion({.onEnter = [this](const ui::PointerDetails&) { setState([&] { _hovered = true; }); },
                          .onExit = [this](const ui::PointerDetails&) { setState([&] { _hovered = false; }); },
                          .opaque = false},
                         ui::Stack({.fit = ui::StackFit::expand}, std::move(layers)));
}

}  // namespace bl
