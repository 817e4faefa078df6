/*
 * Draws the controls laid over the picture in the small floating window and makes that window
 * movable and resizable. The state picks one source, either the one handed in or its own around
 * the player, and position and playing events from it rebuild the view. Buttons and sliders act on
 * that source or on the caller's callbacks, while a drag on the scrub bar is held locally until
 * its seek has finished. Hovering fades the controls in. The finished stack is then wrapped in
 * grips, which hand drags over to the window system.
 */
#include "features/player/controls/pip_controls.h"

#include <algorithm>
#include <cmath>

#include "core/i18n/tr.h"
#include "core/mac_window.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "features/player/controls/desktop_input.h"
#include "features/player/controls/seek_runs.h"
#include "features/player/controls_source.h"
#include "features/player/widgets/player_glyphs.h"
#include "platform/video/player.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/tooltip/tooltip.h"

namespace bl {

namespace {

constexpr ui::Color kWhite = ui::Color::white;

// An icon button whose label is shown as a tooltip, the only text it has. The filled form, used
// for play and pause, is larger and has a dark disc. Opaque hit testing makes the whole square
// clickable, including the transparent part around the glyph.
ui::Ref pipButton(const IconData& glyph, const std::string& label, std::string key, std::function<void()> onTap,
                  bool filled = false) {
  const double side = filled ? 52 : 44;
  ui::Ref disc = ui::Box({.width = side,
                          .height = side,
                          .decoration = {.color = filled ? ui::Color::black.withOpacity(0.45) : ui::Color::transparent,
                                         .shape = ui::Shape::circle}},
                         ui::Center(AppIcon(glyph, {.size = filled ? 24.0 : 20.0, .stroke = 2, .color = kWhite})));
  return ui::Keyed(
      key, ui::Tooltip({.message = label},
                       ui::MouseRegion({.cursor = ui::MouseCursor::click},
                                       ui::GestureDetector(
                                           {.onTap = std::move(onTap), .behavior = ui::HitBehavior::opaque}, disc))));
}

// A pill with icon and text; trailing puts the icon after the text, so that the arrow points
// outwards on either side. The outer box is 44 high, but the detector wraps the pill alone, so the
// space above and below it does not take taps.
ui::Ref edgeButton(const IconData& glyph, const std::string& text, std::string key, std::function<void()> onTap,
                   bool trailing) {
  ui::Ref icon = AppIcon(glyph, {.size = 20, .stroke = 2, .color = kWhite});
  ui::Ref label = ui::Text(text, {.style = AppTypography::body(12, {.color = kWhite, .weight = 600})});
  ui::Refs parts = trailing ? ui::Refs{label, ui::Gap(6), icon} : ui::Refs{icon, ui::Gap(6), label};
  ui::Ref pill = ui::Box({.padding = ui::Insets::symmetric(10, 6),
                          .decoration = {.color = ui::Color::black.withOpacity(0.45), .radius = ui::Radius(100)}},
                         ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(parts)));
  return ui::Keyed(
      key, ui::Sized({.height = 44}, ui::Center(ui::GestureDetector(
                                         {.onTap = std::move(onTap), .behavior = ui::HitBehavior::opaque}, pill))));
}

// Builds the speaker glyph for a volume in percent: 0.5 gets the cross, 30 one curve and 45 or
// more two.
IconData speaker(double percent) {
  IconData icon = {
      {"path", {{"d", "M4 9.5H7.5L12 5.5V18.5L7.5 14.5H4Z"}, {"stroke", "currentColor"}, {"fill", "none"}}}};
  auto line = [](const char* d) {
    return IconElement{"path", {{"d", d}, {"stroke", "currentColor"}, {"fill", "none"}, {"strokeLinecap", "round"}}};
  };
  // Compared with 1 rather than 0 because the slider yields fractions, and a value just above zero
  // should still look muted.
  if (percent < 1) {
    icon.push_back(line("M16 10L20 14M20 10L16 14"));
  } else {
    icon.push_back(line("M15.5 9.5C16.4 10.9 16.4 13.1 15.5 14.5"));
    if (percent >= 45) icon.push_back(line("M18.3 7C20.3 9.9 20.3 14.1 18.3 17"));
  }
  return icon;
}

class PipState final : public ui::State<PipControls> {
 public:
  void initState() override {
    if (view().options.native) {
      // An aliasing pointer with an empty owner: it points at the caller's source but never
      // deletes it, so that source must outlive this state. In the other branch the state owns the
      // source, and options.player must not be null.
      _src = std::shared_ptr<ControlsSource>(std::shared_ptr<void>(), view().options.native);
    } else {
      _src = std::make_shared<MpvControlsSource>(*view().options.player);
    }
    // The boost keeps a factor and this view a percentage, so a level of 0.5 becomes 50. It is
    // read once here; later changes made elsewhere do not move this slider.
    _volume = _src->boost().level * 100;
    // Both streams only trigger a rebuild; build then reads position and playing from the source
    // itself, so the values carried by the events are not needed.
    auto rebuild = [this] {
      if (mounted()) setState();
    };
    _subs += _src->positionStream().connect([rebuild](std::int64_t) { rebuild(); });
    _subs += _src->playingStream().connect([rebuild](bool) { rebuild(); });
  }
  // The stream callbacks capture this, so they must be disconnected before the state goes away.
  void dispose() override { _subs.clear(); }
  ui::Ref build(ui::Context& cx) override;

 private:
  const PipControlsOptions& o() const { return view().options; }
  // Seeks relative to the reported position, with no pending target: from 5 000 ms, ten seconds
  // back gives 0.
  void seekBy(int seconds) {
    const std::int64_t d = _src->duration();
    // With no known duration the clamp would turn every target into 0 and throw the viewer back to
    // the start.
    if (d <= 0) return;
    base::spawn(ignore(_src->seekSafely(chainedSeekTarget(std::nullopt, _src->position(), seconds, d))));
  }
  // Waits for the seek and drops both its answer and any exception, so that a failed seek ends
  // here and does not reach the code awaiting it.
  static base::Task<> ignore(base::Task<bool> t) {
    try {
      co_await t;
    } catch (...) {
    }
  }
  // The caller's handler comes first. The fallback goes through player, so whoever supplies only a
  // native source has to supply onPlayPause too.
  void playOrPause() {
    if (o().onPlayPause) {
      o().onPlayPause();
    } else {
      base::spawn(quietly(o().player));
    }
  }
  // Static and handed the pointer, so the coroutine does not touch this state, which may be gone
  // before the player answers.
  static base::Task<> quietly(platform::video::Player* p) {
    try {
      co_await p->playOrPause();
    } catch (...) {
    }
  }
  void setVolume(double percent) {
    // The slider and glyph follow at once, without waiting for the boost to apply the level.
    setState([&] { _volume = percent; });
    base::spawn(setLevel(&_src->boost(), percent / 100));
  }
  // A failure is swallowed and the slider stays where the user put it.
  static base::Task<> setLevel(AudioBoost* boost, double level) {
    try {
      co_await boost->setLevel(level);
    } catch (...) {
    }
  }
  ui::Ref clock(const std::string& text, bool bright) {
    return ui::Text(
        text, {.style = AppTypography::body(12, {.color = bright ? kWhite : kWhite.withOpacity(0.72), .weight = 600})});
  }
  ui::Ref scrubRow(const AppColors& c);
  ui::Ref volumeRow(const AppColors& c);

  std::shared_ptr<ControlsSource> _src;
  bool _hovered = false;
  double _volume = 100;
  // A fraction from 0 to 1, set from the first movement of a drag until its seek has returned.
  // While it is set, it replaces the source's position on the bar and the clock.
  std::optional<double> _scrubValue;
  base::Subscriptions _subs;
};

ui::Ref PipState::scrubRow(const AppColors& c) {
  const std::int64_t d = _src->duration();
  const bool dragging = _scrubValue.has_value();
  // The drag wins over the position, and an unknown duration gives 0 instead of a division by
  // zero. At 30 000 of 120 000 ms the thumb stands at 0.25.
  const double v = dragging ? *_scrubValue : d > 0 ? double(_src->position()) / double(d) : 0.0;
  ui::SliderOptions s{.value = std::clamp(v, 0.0, 1.0),
                      .trackHeight = dragging ? 5.0 : 3.0,
                      .thumbRadius = dragging ? 8.0 : 5.0,
                      .activeColor = c.ring};
  // The buffered part is left out until there is a duration to measure it against.
  if (d > 0) s.secondary = std::clamp(double(_src->buffer()) / double(d), 0.0, 1.0);
  // Dragging only moves the thumb and the clock; the source is asked to seek once, on release.
  s.onChanged = [this](double f) { setState([&] { _scrubValue = f; }); };
  // Letting go at 0.25 of 120 000 ms seeks to 30 000. The duration is the one from the build that
  // made this slider.
  s.onChangeEnd = [this, d](double f) {
    base::spawn(base::launch([this, target = std::llround(f * double(d))]() -> base::Task<> {
      // The drag value is cleared only after the seek returns, or the thumb would jump back to the
      // old position meanwhile. Since ignore drops failures, it is also cleared when the seek
      // fails.
      co_await ignore(_src->seekSafely(target));
      // The window may have closed during the wait, and setState is only for a mounted view.
      if (mounted()) setState([&] { _scrubValue.reset(); });
    }));
  };
  const std::int64_t shown = dragging ? std::llround(*_scrubValue * double(d)) : _src->position();
  return ui::Sized({.height = 44}, ui::Row({clock(formatClock(shown), false), ui::Gap(8),
                                            ui::Expanded(ui::Keyed("pip-scrub", ui::Slider(std::move(s)))), ui::Gap(8),
                                            clock(formatClock(d), true)}));
}

ui::Ref PipState::volumeRow(const AppColors& c) {
  // Clamped because the boost may start above 100 percent: 150 is drawn as a full bar, and the
  // first drag then brings the level into 0 to 100.
  ui::SliderOptions s{.value = std::clamp(_volume, 0.0, 100.0) / 100, .thumbRadius = 5, .activeColor = c.ring};
  s.onChanged = [this](double f) { setVolume(f * 100); };
  return ui::Sized({.height = 44},
                   ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                           {AppIcon(speaker(_volume), {.size = 20, .stroke = 2, .color = kWhite}), ui::Gap(6),
                            ui::Sized({.width = 96}, ui::Keyed("pip-volume", ui::Slider(std::move(s))))}));
}

ui::Ref PipState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  return ui::LayoutBuilder([this, &c](ui::Context&, const ui::Constraints& k) {
    const double w = k.maxWidth, h = k.maxHeight;
    // The episode buttons need height as well as width. A window of 420 by 200 shows the label but
    // not these buttons.
    const bool roomy = w >= 400 && h >= 240;
    // Darkens the top and bottom behind the controls and leaves the middle clear. It ignores the
    // pointer, as it covers the whole window and would otherwise block the drag surface beneath.
    ui::Refs layers{ui::PositionedFill(ui::IgnorePointer(
        ui::DecoratedBox({.gradient = ui::Gradient::linear({ui::Color::black.withOpacity(0.55), ui::Color::transparent,
                                                            ui::Color::transparent, ui::Color::black.withOpacity(0.62)},
                                                           ui::Alignment::topCenter, ui::Alignment::bottomCenter,
                                                           {0, 0.3, 0.62, 1})})))};
    if (o().label && w >= 400) {
      // Spans the full width between the buttons and the volume, so it too lets the pointer
      // through.
      layers.push_back(ui::Positioned(
          {.left = 10, .top = 10, .right = 10, .height = 44},
          ui::IgnorePointer(ui::Center(ui::Text(
              *o().label, {.style = AppTypography::body(12, {.color = kWhite.withOpacity(0.7), .weight = 600})})))));
    }
    layers.push_back(ui::Positioned(
        {.left = 10, .top = 10},
        ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                {pipButton(AppIcons::close, tr("Close player"), "pip-close", o().onClose),
                 pipButton(PlayerGlyphs::enterFullscreen, tr("Back to full size"), "pip-expand", o().onExpand)})));
    layers.push_back(ui::Positioned({.top = 10, .right = 10}, volumeRow(c)));
    const bool playing = _src->playing();
    layers.push_back(ui::PositionedFill(ui::Center(ui::Row(
        {.mainAxisSize = ui::MainAxisSize::min},
        {pipButton(PlayerGlyphs::seekBack, tr("Back 10 seconds"), "pip-back", [this] { seekBy(-10); }),
         pipButton(
             playing ? PlayerGlyphs::pause : PlayerGlyphs::play, playing ? tr("Pause") : tr("Play"), "pip-play",
             [this] { playOrPause(); }, true),
         pipButton(PlayerGlyphs::seekForward, tr("Forward 10 seconds"), "pip-forward", [this] { seekBy(10); })}))));
    // 54 from the bottom leaves a gap of 10 above the scrub row, which is 44 high.
    if (roomy && o().onPrevEpisode) {
      layers.push_back(ui::Positioned({.left = 10, .bottom = 54}, edgeButton(AppIcons::chevronLeft, tr("Prev. Ep"),
                                                                             "pip-prev", o().onPrevEpisode, false)));
    }
    if (roomy && o().onNextEpisode) {
      layers.push_back(ui::Positioned({.right = 10, .bottom = 54}, edgeButton(AppIcons::chevronRight, tr("Next Ep"),
                                                                              "pip-next", o().onNextEpisode, true)));
    }
    layers.push_back(ui::Positioned({.left = 10, .right = 10, .bottom = 0}, scrubRow(c)));
    // Clicks are cut off as soon as the pointer leaves, while the fade still runs, so controls
    // that are vanishing cannot be hit. They stay in the tree, which keeps their state and lets
    // them fade back in.
    ui::Ref controls = ui::IgnorePointer(
        ui::AnimatedOpacity(_hovered ? 1 : 0, {.durationMs = 160},
                            ui::Keyed("pip-controls", ui::Stack({.fit = ui::StackFit::expand}, std::move(layers)))),
        !_hovered);
    // The hover region encloses the grips as well, so moving to the window's edge does not hide
    // the controls.
    return ui::MouseRegion({.onEnter = [this](const ui::PointerDetails&) { setState([&] { _hovered = true; }); },
                            .onExit = [this](const ui::PointerDetails&) { setState([&] { _hovered = false; }); },
                            .opaque = false},
                           PipWindowGrips(controls));
  });
}

ui::MouseCursor resizeCursor(WindowEdge edge) {
  switch (edge) {
    case WindowEdge::left:
    case WindowEdge::right:
      return ui::MouseCursor::resizeLeftRight;
    case WindowEdge::top:
    case WindowEdge::bottom:
      return ui::MouseCursor::resizeUpDown;
    case WindowEdge::topLeft:
    case WindowEdge::bottomRight:
      return ui::MouseCursor::resizeUpLeft;
    // The remaining two corners, top right and bottom left, lie on the same diagonal and share a
    // cursor.
    default:
      return ui::MouseCursor::resizeUpRight;
  }
}

// An invisible area that starts a resize from the given edge. Only the start of the drag is
// handled; from there MacWindow takes over.
ui::Ref resizeGrip(WindowEdge edge) {
  return ui::MouseRegion(
      {.cursor = resizeCursor(edge)},
      ui::GestureDetector(
          {.onPanStart = [edge](const ui::DragStartDetails&) { base::spawn(MacWindow::dragResize(edge)); },
           .behavior = ui::HitBehavior::opaque},
          ui::Expand()));
}

std::unique_ptr<ui::StateBase> createPipState() { return std::make_unique<PipState>(); }

}  // namespace

std::unique_ptr<ui::StateBase> PipControls::createState() const { return createPipState(); }

ui::Ref PipControlsView(PipControlsOptions o) { return ui::make<PipControls>(std::move(o)); }

// Stacks the window grips around the controls, and the order decides who gets a press. The move
// surface lies lowest, so it receives what the controls let through. The edge strips lie above the
// controls and win where they overlap.
ui::Ref PipWindowGrips(ui::Ref controls) {
  // Edge strips are 6 thick and corner squares 16 wide. At (3, 3) the left strip, the top strip
  // and the corner all match, and the corner wins because it comes later in the stack.
  constexpr double e = 6, k = 16;
  using E = WindowEdge;
  ui::Ref move =
      ui::GestureDetector({.onPanStart = [](const ui::DragStartDetails&) { base::spawn(MacWindow::dragMove()); },
                           .behavior = ui::HitBehavior::opaque},
                          ui::Expand());
  return ui::Stack({.fit = ui::StackFit::expand},
                   {ui::PositionedFill(move, e), ui::PositionedFill(std::move(controls)),
                    ui::Positioned({.left = 0, .top = 0, .bottom = 0, .width = e}, resizeGrip(E::left)),
                    ui::Positioned({.top = 0, .right = 0, .bottom = 0, .width = e}, resizeGrip(E::right)),
                    ui::Positioned({.left = 0, .top = 0, .right = 0, .height = e}, resizeGrip(E::top)),
                    ui::Positioned({.left = 0, .right = 0, .bottom = 0, .height = e}, resizeGrip(E::bottom)),
                    ui::Positioned({.left = 0, .top = 0, .width = k, .height = k}, resizeGrip(E::topLeft)),
                    ui::Positioned({.top = 0, .right = 0, .width = k, .height = k}, resizeGrip(E::topRight)),
                    ui::Positioned({.left = 0, .bottom = 0, .width = k, .height = k}, resizeGrip(E::bottomLeft)),
                    ui::Positioned({.right = 0, .bottom = 0, .width = k, .height = k}, resizeGrip(E::bottomRight))});
}

}  // namespace bl
