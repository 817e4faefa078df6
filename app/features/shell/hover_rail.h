#pragma once
// The desktop sidebar's host beside the page. Pinned, it is simply the full
// sidebar; otherwise the page starts after a 62-wide rail of icons that widens
// to the full sidebar over the page while the mouse rests on it or keyboard
// focus is inside it, with a scrim darkening the page's edge.

#include <functional>
#include <memory>

#include "base/async/clock.h"
#include "base/observe/subscription.h"
#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/focus/focus.h"
#include "ui/input/pointer.h"
#include "ui/view.h"

namespace bl {

struct HoverRailOptions {
  bool pinned = false;
  // No sidebar at all: the page takes the whole width (the narrow layout).
  bool hidden = false;
  double collapsedWidth = 62;
  double expandedWidth = 240;
  // Builds the sidebar, in its collapsed form when asked.
  std::function<ui::Ref(ui::Context&, bool collapsed)> sidebarBuilder;
  ui::Ref page;
};

class HoverRail : public ui::StatefulView {
 public:
  HoverRail(HoverRailOptions o, ui::Key key) : StatefulView(std::move(key)), options(std::move(o)) {}
  const HoverRailOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class HoverRailState : public ui::AnimatedState<HoverRail> {
 public:
  static constexpr std::int64_t kOpenRestMs = 60;
  static constexpr std::int64_t kOpenDeadlineMs = 140;
  static constexpr std::int64_t kCloseMs = 160;
  static constexpr double kScrimWidth = 720;

  // Open over the page (not pinned, opened by the mouse or by focus).
  bool isOpenOverPage() const;
  // Closes the rail when it is open over the page; false (and nothing changes) otherwise.
  bool dismiss();
  // Takes focus away from a control inside the rail.
  void releaseFocus();
  // 0 closed, 1 open.
  double openness() const { return _open ? _open->value() : 0; }

  void initState() override;
  void didUpdateView(const HoverRail& old) override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

 private:
  void enter(const ui::PointerDetails& d);
  void hover(const ui::PointerDetails& d);
  void exit(const ui::PointerDetails& d);
  void openForHover();
  void onFocusMoved();
  void sync();
  void cancelTimers();
  ui::Ref panel(ui::Context& cx);

  ui::AnimationControllerRef _open;
  ui::AnimationRef<double> _words;
  ui::FocusNode _focus{
      ui::FocusNodeOptions{.debugLabel = "HoverRail", .canRequestFocus = false, .skipTraversal = true}};
  base::Timer _openTimer, _closeTimer;
  base::Subscription _status, _focusChanges;
  ui::FocusManager* _manager = nullptr;
  bool _inside = false;
  bool _hoverOpen = false;
  bool _focusOpen = false;
  bool _suppressed = false;
};

// One text of the sidebar: inside a hover rail it fades in and slides into
// place as the rail opens; elsewhere the plain text.
ui::Ref RailLabel(ui::Ref text);

}  // namespace bl
