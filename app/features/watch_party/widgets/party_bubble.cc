/*
 * Shows one chat message as a card that drifts up, fades and reports how it went away. Three
 * controllers drive it: _life for the time on screen, _enter for the arrival and _leave for the
 * close button. Pressing, hovering and dragging stop _life, and resume starts it again once none
 * of them holds it. It ends through onDone when _life runs out, or through onDismiss with "x" or
 * "swipe"; the state never removes itself, so its owner has to act on these calls.
 */
#include "features/watch_party/widgets/party_bubble.h"

#include <cmath>

#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/watch_party/widgets/party_face.h"
#include "platform/images/network_image.h"
#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/curves.h"
#include "ui/animation/reduced_motion.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/image/image_view.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/semantics.h"
#include "ui/text.h"
#include "ui/tooltip/tooltip.h"

namespace bl::party {

namespace {

constexpr ui::Color kInk(0xFF111111);
constexpr ui::Color kBlack(0xFF000000);

// An image that does not start with "http" counts as none, and the letter from the name stands in
// for it.
ui::Ref bubbleFace(const std::optional<std::string>& image, const std::string& name) {
  ui::Ref inner =
      image && image->rfind("http", 0) == 0
          ? ui::Image(platform::networkImage(*image), {.width = 40, .height = 40, .fit = ui::BoxFit::cover})
          : ui::Center(ui::Text(faceLetter(name), {.style = AppTypography::body(15, {.color = kInk, .weight = 700})}));
  return ui::Box({.width = 40,
                  .height = 40,
                  .decoration = {.color = kBlack.withOpacity(0.15), .shape = ui::Shape::circle},
                  .clip = true},
                 inner);
}

class PartyBubbleState : public ui::AnimatedState<PartyBubble> {
 public:
  void initState() override {
    _life = ui::AnimationController::make({.durationMs = PartyBubble::kLifeMs, .vsync = vsync()});
    _enter = ui::AnimationController::make({.durationMs = 220, .vsync = vsync()});
    _leave = ui::AnimationController::make({.durationMs = 160, .vsync = vsync()});
    // Each tick of any of the three rebuilds, as build reads all their values; mounted is checked
    // because setState needs a live view.
    for (const auto& c : {_life, _enter, _leave}) {
      _subs.push_back(c->listen([this] {
        if (mounted()) setState();
      }));
    }
    _subs.push_back(_life->listenStatus([this](ui::AnimationStatus s) {
      if (s == ui::AnimationStatus::completed && view().options.onDone) view().options.onDone();
    }));
    // The owner hears of the close button only after the 160 ms exit has played, so the card is
    // not cut off halfway.
    _subs.push_back(_leave->listenStatus([this](ui::AnimationStatus s) {
      if (s == ui::AnimationStatus::completed && view().options.onDismiss) view().options.onDismiss("x");
    }));
    _life->forward();
    _enter->forward();
  }
  void dispose() override {
    // The listeners go first, so that stopping the controllers cannot call back into a state being
    // torn down.
    _subs.clear();
    for (const auto& c : {_life, _enter, _leave}) c->stop();
  }

  ui::Ref build(ui::Context& cx) override {
    const PartyBubbleOptions& o = view().options;
    // Reduced motion drops the rise and the entrance, but the card still fades at the end of its
    // life and still follows a drag.
    const bool still = ui::reducedMotion() || ui::MediaQuery::of(cx).disableAnimations;
    const double life = _life->value(), leave = _leave->value();
    const double e = still ? 1 : ui::Curves::easeOut(_enter->value());
    // Full until 70% of the life, then down to 0 at its end: at 0.85 it is 0.15 / 0.3 = 0.5.
    // Without motion the fade starts at 80%.
    const double lifeFade = still ? (life < 0.8 ? 1 : (1 - life) / 0.2) : (life < 0.7 ? 1 : (1 - life) / 0.3);
    // Fades with the distance dragged either way: 80 gives 0.5, and from 128 on it stays at 0.2 so
    // the card can still be seen.
    const double dragFade = _dx == 0 ? 1 : std::max(0.2, 1 - std::abs(_dx) / 160);
    // Starts 24 below its place, which the entrance takes back to 0, while the life lifts it by up
    // to o.rise.
    const double dy = still ? 0 : -life * o.rise + (1 - e) * 24;
    const double opacity = std::clamp(lifeFade * e * dragFade * (1 - leave), 0.0, 1.0);
    // The card is built once and keeps its pixels in a layer: each frame only moves and fades it.
    if (!_card) _card = ui::RepaintBoundary(card(o));
    return ui::Transform({.translate = {_dx + leave * 20, dy}}, ui::Opacity(opacity, _card));
  }
  // Drops the kept card only when something drawn in it changed. Callbacks need no check, as the
  // card's handlers read them from the current view when they run, and rise is read in build on
  // every frame.
  void didUpdateView(const PartyBubble& old) override {
    const PartyBubbleOptions &a = old.options, &b = view().options;
    if (a.name != b.name || a.image != b.image || a.text != b.text || a.color != b.color || a.wide != b.wide)
      _card = nullptr;
  }

 private:
  void open() const {
    if (view().options.onOpen) view().options.onOpen();
  }
  ui::Ref card(const PartyBubbleOptions& o) {
    ui::Ref words = ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
        {ui::Text(o.name, {.style = AppTypography::body(14, {.color = kBlack.withOpacity(0.6), .weight = 600}),
                           .maxLines = 1,
                           .overflow = ui::TextOverflow::ellipsis}),
         ui::Text(o.text, {.style = AppTypography::body(o.wide ? 19 : 17, {.color = kInk, .height = 1.375}),
                           .maxLines = 3,
                           .overflow = ui::TextOverflow::ellipsis})});
    ui::Ref opener = ui::Semantics({.label = o.name + ": " + o.text + ". Open the chat",
                                    .role = ui::SemanticsRole::button,
                                    .actions = {.tap = [this] { open(); }}},
                                   ui::ExcludeSemantics(ui::GestureDetector(
                                       {.onTap = [this] { open(); }, .behavior = ui::HitBehavior::opaque},
                                       ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                                               {bubbleFace(o.image, o.name), ui::Gap(12), ui::Flexible(words)}))));
    ui::Ref close = ui::Tooltip(
        {.message = "Dismiss"},
        Tactile({.onTap = [this] { closeNow(); }, .semanticLabel = "Dismiss"},
                ui::Box({.width = 40, .height = 40, .alignment = ui::Alignment::center},
                        AppIcon(AppIcons::close, {.size = 18, .stroke = 2, .color = kBlack.withOpacity(0.5)})),
                ui::Key("bubble-dismiss")));
    ui::Ref box =
        ui::Box({.margin = {.top = 10},
                 .padding = {.left = 12, .top = 12, .right = 6, .bottom = 12},
                 .decoration = {.color = o.color,
                                .radius = ui::Radius(24),
                                .shadows = {{.color = kBlack.withOpacity(0.25), .offset = {0, 12}, .blur = 24}}}},
                ui::Row({.mainAxisSize = ui::MainAxisSize::min}, {ui::Flexible(opener), close}));
    box = ui::GestureDetector({.onHorizontalDragStart = [this](const ui::DragStartDetails&) { dragging(true); },
                               .onHorizontalDragUpdate = [this](const ui::DragUpdateDetails& d) { dragBy(d.delta.x); },
                               .onHorizontalDragEnd = [this](const ui::DragEndDetails&) { dragEnd(); },
                               .onHorizontalDragCancel = [this] { dragEnd(); }},
                              box);
    box = ui::MouseRegion({.onEnter = [this](const ui::PointerDetails&) { hover(true); },
                           .onExit = [this](const ui::PointerDetails&) { hover(false); },
                           .opaque = false},
                          box);
    // Outermost, so a press anywhere on the card holds the life, the close button included.
    return ui::Listener({.onDown = [this](const ui::PointerDetails&) { press(true); },
                         .onUp = [this](const ui::PointerDetails&) { press(false); },
                         .onCancel = [this](const ui::PointerDetails&) { press(false); }},
                        box);
  }

  // Each hold has its own flag, so that lifting the finger while the mouse is still over the card
  // does not restart the life.
  void press(bool down) {
    _pressed = down;
    down ? _life->stop() : resume();
  }
  void hover(bool in) {
    _hovered = in;
    in ? _life->stop() : resume();
  }
  void dragging(bool on) {
    _dragging = on;
    if (on) _life->stop();
  }
  void dragBy(double dx) {
    setState([&] { _dx += dx; });
  }
  // Also runs when a drag is cancelled, so a cancelled drag past the limit dismisses as well.
  void dragEnd() {
    _dragging = false;
    // Past kSwipe in either direction the offset is kept, so the card does not jump back before
    // the owner removes it. Up to and including the limit it returns to 0 and its life goes on.
    if (std::abs(_dx) > PartyBubble::kSwipe) {
      if (view().options.onDismiss) view().options.onDismiss("swipe");
      return;
    }
    setState([&] { _dx = 0; });
    resume();
  }
  void resume() {
    // The checks on _leave cover a pointer that lifts or moves off after the close button was
    // used: restarting the life then could call onDone on top of onDismiss.
    if (_pressed || _hovered || _dragging || _leave->isRunning() || _leave->value() > 0) return;
    if (_life->value() < 1) _life->forward();
  }
  // The life stops first, so it cannot run out during the exit and report a second ending.
  void closeNow() {
    _life->stop();
    _leave->forward();
  }

  ui::AnimationControllerRef _life, _enter, _leave;
  // Null means it must be built at the next frame.
  ui::Ref _card;
  std::vector<base::Subscription> _subs;
  bool _pressed = false, _hovered = false, _dragging = false;
  // Sideways offset of the current drag, added up from the deltas; negative is to the left.
  double _dx = 0;
};

}  // namespace

std::unique_ptr<ui::StateBase> PartyBubble::createState() const { return std::make_unique<PartyBubbleState>(); }

}  // namespace bl::party
