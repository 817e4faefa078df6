#pragma once
// The frame of every titled rail of poster cards: the heading, then a
// skeleton, the cards or a short note. On the desktop the rail shows scroll
// arrows while the pointer is over it, pages by whole cards and asks its
// owner for more cards as the viewer nears its end.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "ui/scroll/scroll_controller.h"
#include "ui/view.h"

namespace bl {

inline constexpr double kRailPitch = 163.6;
inline constexpr double kRailPosterHeight = 225.28;
// The rail's height for cards with or without an extra text line.
inline double railHeightFor(bool extraLine) { return kRailPosterHeight + (extraLine ? 108 : 84); }
// How far one arrow press moves a rail whose viewport is that wide.
double railPageStep(double viewportWidth);

struct PosterRailSectionOptions {
  std::string title;
  std::optional<std::string> tagline;
  ui::Ref trailing;
  std::optional<double> trailingWidth;
  std::function<void()> onTap;
  int count = 0;
  std::function<ui::Ref(ui::Context&, int)> card;
  bool extraLine = false;
  std::optional<std::string> emptyNote;
  bool loading = false;
  std::function<base::Task<>()> loadMore;
  // A new key gives a new rail, scrolled to its start.
  std::string railKey;
};
ui::Ref PosterRailSection(PosterRailSectionOptions o);

// Six placeholder cards at the rail's pitch.
ui::Ref SkeletonRail(bool extraLine, int cards = 6);

class RailScroller : public ui::StatefulView {
 public:
  RailScroller(bool desktop, int count, std::function<ui::Ref(ui::Context&, int)> card,
               std::function<base::Task<>()> loadMore, ui::Key key = {}, std::string storageKey = {})
      : StatefulView(std::move(key)),
        desktop(desktop),
        count(count),
        card(std::move(card)),
        loadMore(std::move(loadMore)),
        storageKey(std::move(storageKey)) {}
  const bool desktop;
  const int count;
  const std::function<ui::Ref(ui::Context&, int)> card;
  const std::function<base::Task<>()> loadMore;
  // Where the rail keeps its place while it is off the page (none: it starts over).
  const std::string storageKey;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class RailScrollerState : public ui::State<RailScroller> {
 public:
  explicit RailScrollerState(const std::string& storageKey) : _controller({.storageKey = storageKey}) {}
  void initState() override;
  void didUpdateView(const RailScroller& old) override;
  ui::Ref build(ui::Context& cx) override;
  void scrollBy(int direction);
  bool canLeft() const { return _left; }
  bool canRight() const { return _right; }
  bool loadingMore() const { return _loading; }
  ui::ScrollController& controller() { return _controller; }

 private:
  void afterFrame();
  void onScroll();
  void maybeLoadMore();
  ui::Ref list();
  ui::ScrollController _controller;
  // The same list view across the state's own rebuilds (arrows, hover), so its cards stay as built.
  ui::Ref _list;
  bool _left = false, _right = false, _loading = false, _hovered = false;
  base::Subscription _scroll;
  base::AliveFlag _alive;
};

}  // namespace bl
