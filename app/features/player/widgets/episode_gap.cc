/*
 * Puts a black page on the navigator and takes it away in one of three ways: the viewer pops it,
 * an opaque page above it finishes coming in, or lift() is called. Only a pop runs didPop and so
 * marks the gap as closed by the viewer; the other two go through removeRoute. The gap owns the
 * route while the route's callback holds the gap weakly, so neither keeps the other alive in a
 * cycle. The gap must already be held by a shared_ptr when cover() runs, or the callback finds
 * nothing to mark.
 */
#include "features/player/widgets/episode_gap.h"

#include <functional>

#include "base/async/task.h"
#include "base/async/worker.h"
#include "core/i18n/tr.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/player/widgets/loading_ring.h"
#include "ui/decoration.h"
#include "ui/focus/focus.h"
#include "ui/layout.h"
#include "ui/media.h"

namespace bl {

namespace {

using namespace AppIcons::detail;
const IconData kBackArrow = {path("M19 12H5"), path("M11 6L5 12L11 18")};

// The button and Escape share one way out, maybePop, so both end in the route's didPop. Autofocus
// lets Escape arrive without a click first, and key releases are left unhandled so one press pops
// once.
class GapPage : public ui::StatelessView {
 public:
  ui::Ref build(ui::Context& cx) const override {
    auto back = [&cx] { ui::Navigator::of(cx).maybePop(); };
    auto onKey = [back](const ui::KeyEvent& e) {
      if (!e.down || e.key != "Escape") return ui::KeyResult::ignored;
      back();
      return ui::KeyResult::handled;
    };
    // Without media data the insets are zero and the button sits 6 from the edges; with a top
    // inset of 24 it sits at 30.
    const ui::MediaData* media = ui::MediaQuery::maybeOf(cx);
    const ui::Insets safe = media ? media->padding : ui::Insets{};
    ui::Ref button = Tactile({.onTap = back, .scale = 0.86, .semanticLabel = tr("Back")},
                             ui::Box({.width = 44, .height = 44},
                                     ui::Center(AppIcon(kBackArrow, {.size = 24, .color = ui::Color(0xFFFFFFFF)}))),
                             ui::Key("gap-back"));
    return ui::Focus(
        {.autofocus = true, .debugLabel = "episode gap", .onKey = onKey},
        ui::Box({.decoration = {.color = ui::Color(0xFF000000)}},
                ui::Stack({.fit = ui::StackFit::expand},
                          {ui::Center(LoadingRing({.size = 80, .label = tr("Opening video")})),
                           ui::Positioned({.left = safe.left + 6, .top = safe.top + 6}, button)})));
  }
};

// A page route with no transition that tells its gap when the viewer pops it, and
// leaves by itself once an opaque page pushed right on top has fully come in.
class GapRoute : public ui::PageRoute {
 public:
  explicit GapRoute(std::function<void()> onViewerClosed)
      : ui::PageRoute({.settings = {.name = "EpisodeGap"},
                       .builder = [](ui::Context&) { return EpisodeGapPage(); },
                       .durations = {.forwardMs = 0, .reverseMs = 0},
                       .transition = ui::PageTransition::none}),
        _onViewerClosed(std::move(onViewerClosed)) {}

 protected:
  // The flag is set before the base class handles the pop, so it can already be read by then.
  void didPop(const std::any& result) override {
    stopWatching();
    if (_onViewerClosed) _onViewerClosed();
    ui::PageRoute::didPop(result);
  }
  // Null, a see-through route such as a dialog, and the page already being watched change nothing.
  // For a new page the listener goes on first and the state is checked right after, so a
  // transition that ended earlier is not missed.
  void didChangeNext(ui::Route* next) override {
    ui::PageRoute::didChangeNext(next);
    auto* page = dynamic_cast<ui::ViewRoute*>(next);
    if (!page || !page->opaque() || page == _watched) return;
    stopWatching();
    _watched = page;
    std::weak_ptr<ui::Route> weakNext = page->shared_from_this();
    _watch = page->listenStatus([this, weakNext](ui::AnimationStatus) { nextMoved(weakNext); });
    nextMoved(weakNext);  // pushed without a transition: already in
  }
  void disposeRoute() override {
    stopWatching();
    ui::PageRoute::disposeRoute();
  }

 private:
  // An expired route locks to null and fails the cast, which gives false. Being active is required
  // too, since a page that has been removed may still have a completed animation.
  static bool fullyIn(const std::shared_ptr<ui::Route>& next) {
    auto* page = dynamic_cast<ui::ViewRoute*>(next.get());
    return page && page->isActive() && page->animation() &&
           page->animation()->status() == ui::AnimationStatus::completed;
  }
  // The conditions are tested again inside the posted task, because either page may have gone in
  // the meantime. Both are held weakly, so the waiting task does not prolong their lives.
  void nextMoved(const std::weak_ptr<ui::Route>& weakNext) {
    if (!fullyIn(weakNext.lock())) return;
    std::weak_ptr<ui::Route> self = shared_from_this();
    // A turn later, so the navigator has finished the change that moved it.
    base::postToLoop([self, weakNext] {
      auto me = std::static_pointer_cast<GapRoute>(self.lock());
      if (!me || !me->isActive() || !fullyIn(weakNext.lock())) return;
      me->stopWatching();
      if (me->navigator()) me->navigator()->removeRoute(*me);
    });
  }
  void stopWatching() {
    _watch = {};
    _watched = nullptr;
  }

  std::function<void()> _onViewerClosed;
  // Used only to compare identity, never dereferenced; the weak pointer in the listener is what
  // reaches the page.
  ui::ViewRoute* _watched = nullptr;
  base::Subscription _watch;
};

}  // namespace

ui::Ref EpisodeGapPage() { return ui::make<GapPage>(); }

// The route is kept after it leaves, so a second call does nothing even after lift(); another
// cover needs a new EpisodeGap.
void EpisodeGap::cover() {
  if (_route) return;
  std::weak_ptr<EpisodeGap> weak = weak_from_this();
  _route = std::make_shared<GapRoute>([weak] {
    if (auto gap = weak.lock()) gap->_closedByViewer = true;
  });
  base::spawn(_navigator->push(_route));
}

// Does nothing before cover(), or once the viewer or the next page has already taken the cover
// away, so the hand-off may call it on any path.
void EpisodeGap::lift() {
  if (_route && _route->isActive() && _route->navigator()) _route->navigator()->removeRoute(*_route);
}

}  // namespace bl
