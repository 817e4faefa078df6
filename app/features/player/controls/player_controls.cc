/*
 * Builds the controls as a stack of layers over the picture and turns taps, double taps, holds and
 * the wheel into playback, volume and visibility changes. initState wraps the engine in one
 * ControlsSource, which the chrome, the volume and the seek runs share, and their change notices
 * lead back to a rebuild. Position and buffer events take a separate, lighter path through
 * _clockTicks. Everything that can call back into the state is detached or cancelled in dispose.
 */
#include "features/player/controls/player_controls.h"

#include <cmath>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/player/controls/controls_state.h"
#include "ui/animation/implicit.h"
#include "ui/animation/reduced_motion.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/gestures/press_recognizers.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

// Time at full opacity. The fade of kFadeMs follows, so the badge is gone after about 1100 ms.
constexpr std::int64_t kFitFlashMs = 900;
constexpr std::int64_t kFadeMs = 200;

ui::Ref flashBox(ui::Insets padding, double radius, ui::Ref child) {
  return ui::Box(
      {.padding = padding, .decoration = {.color = ui::Color::black.withOpacity(0.62), .radius = ui::Radius(radius)}},
      std::move(child));
}

}  // namespace

std::optional<std::int64_t> playbackEndsAt(std::int64_t nowWallMs, std::int64_t positionMs, std::int64_t durationMs,
                                           double rate) {
  // Written as !(rate > 0) so that NaN is refused along with zero and negative rates before the
  // division below.
  if (durationMs <= 0 || !(rate > 0)) return std::nullopt;
  const std::int64_t rest = durationMs - positionMs;
  // This counts media time, not wall time: 60,000 ms left at rate 2 still gives an answer, though
  // it plays in 30 s. A position past the end makes rest negative and also returns here.
  if (rest < 60'000) return std::nullopt;
  const std::int64_t end = nowWallMs + std::llround(rest / rate);
  // Rounds down to the minute. With now 630,000, 90,000 ms left and rate 1.5, end is 690,000 and
  // the result 660,000.
  return end - end % 60'000;
}

std::unique_ptr<ui::StateBase> PlayerControls::createState() const { return std::make_unique<PlayerControlsState>(); }

ui::Ref PlayerControlsView(PlayerControlsOptions o) { return ui::make<PlayerControls>(std::move(o)); }

void PlayerControlsState::initState() {
  // An engine given by the screen is borrowed, never owned.
  if (o().video) {
    // Aliasing an empty owner gives a pointer without a reference count, so dropping _src deletes
    // nothing. The screen has to keep the engine alive for as long as this state uses it.
    _src = std::shared_ptr<ControlsSource>(std::shared_ptr<void>(), o().video);
  } else {
    // The player is dereferenced here, so the options must carry one whenever video is null.
    _src = std::make_shared<MpvControlsSource>(*o().player);
  }
  _chrome = std::make_unique<ControlsChrome>(ControlsChrome::Options{
      .playing = [this] { return _src->playing(); },
      .held = [this] { return _scrubValue.has_value() || _volumeBarHeld; },
      .sliding = [this] { return _slideTarget.has_value(); },
      .lock = o().lock,
      .onChromeChanged =
          [this](bool shown) {
            if (o().onChromeChanged) o().onChromeChanged(shown);
          },
  });
  _volume = std::make_unique<PlayerVolume>(_src->boost(), SystemVolumePort::desktop());
  _runs = std::make_unique<SeekRuns>(*_src, SeekRuns::Hooks{.onSeeked =
                                                                [this](std::int64_t at) {
                                                                  if (o().onSeeked) o().onSeeked(at);
                                                                },
                                                            .wake = [this] { wake(); }});
  // The mounted check keeps a late notice from calling setState on a state that has left the tree.
  auto rebuild = [this] {
    if (mounted()) setState();
  };
  _subs += _chrome->changes().listen(rebuild);
  _subs += _volume->changes().listen(rebuild);
  _subs += _runs->changes().listen(rebuild);
  // Position and buffer events come often. They only notify _clockTicks, so the parts listening
  // there rebuild without the whole frame.
  _subs += _src->positionStream().connect([this](std::int64_t) { _clockTicks.notify(); });
  _subs += _src->bufferStream().connect([this](std::int64_t) { _clockTicks.notify(); });
  _subs += _src->durationStream().connect([rebuild](std::int64_t) { rebuild(); });
  _subs += _src->bufferingStream().connect([rebuild](bool) { rebuild(); });
  _subs += _src->playingStream().connect([this, rebuild](bool playing) {
    // The chrome hears of the start first, so the rebuild below already uses its new visibility.
    if (playing) _chrome->playingStarted();
    rebuild();
  });
  _subs += ClockPreference::showTotal().listen(rebuild);
  // setVolume calls this, while fromBar and changes from the system do not, so dragging the bar
  // does not bring up the level display as well.
  _volume->onShown = [this](double level) {
    if (mounted()) showGesture(level);
  };
  _volume->start();
  base::spawn(ClockPreference::load());
  if (o().onHoldSpeed) _speedHold.emplace([this](double) {});
  attachLink(o().link);
}

void PlayerControlsState::attachLink(DesktopControlsLink* link) {
  if (!link) return;
  // The functions capture this state, so the link must be detached with the same key before the
  // state goes away.
  link->attach(this, {.locked = [this] { return _chrome->locked(); },
                      .toggleMute = [this] { _volume->toggleMute(); },
                      .volumeBy = [this](double step) { _volume->volumeBy(step); },
                      .wake = [this] { wake(); }});
}

// A replaced link is detached before the new one is attached; an unchanged link is left alone. The
// fit badge flashes only when the label changes, so the label present at mount does not flash.
void PlayerControlsState::didUpdateView(const PlayerControls& old) {
  if (old.options.link != o().link) {
    if (old.options.link) old.options.link->detach(this);
    attachLink(o().link);
  }
  if (old.options.fitLabel != o().fitLabel) flashFit();
}

void PlayerControlsState::dispose() {
  // Set before anything else, so that a hold recognizer ending during teardown neither calls
  // setState nor reports the release a second time. The release is reported on the next line
  // instead.
  _disposing = true;
  if (_holding && o().onHoldSpeed) o().onHoldSpeed(false);
  if (o().link) o().link->detach(this);
  _subs.clear();
  _fitFlashTimer.cancel();
  _levelsTimer.cancel();
  _gestureTimer.cancel();
}

void PlayerControlsState::wake() { _chrome->wake(); }

// Wraps a button's callback so that pressing it also wakes the controls. The callback is copied,
// and an empty one still wakes them.
std::function<void()> PlayerControlsState::waking(const std::function<void()>& fn) {
  return [this, fn] {
    wake();
    if (fn) fn();
  };
}

void PlayerControlsState::flashFit() {
  // A second change within the flash time starts the full time again and undoes a fade already
  // under way.
  _fitFlashTimer.cancel();
  setState([&] {
    _fitFlash = o().fitLabel;
    _fitFlashFading = false;
  });
  _fitFlashTimer = base::Timer::once(kFitFlashMs, [this] {
    if (!mounted()) return;
    // Without motion the badge is removed at once. Otherwise it stays in the tree until the fade's
    // onEnd in fitFlash clears it.
    if (ui::reducedMotion()) {
      setState([&] { _fitFlash.reset(); });
    } else {
      setState([&] { _fitFlashFading = true; });
    }
  });
}

void PlayerControlsState::wheel(double dy) {
  if (_chrome->locked()) return;
  // Scroll distance is gathered until it makes whole steps, so a small movement may change nothing
  // yet. Two steps at level 0.50 ask for 0.60, and setVolume bounds the result.
  const int steps = _wheelSteps.add(dy);
  if (steps != 0) _volume->volumeBy(0.05 * steps);
}

ui::Ref PlayerControlsState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  return ui::LayoutBuilder([this, &c](ui::Context&, const ui::Constraints& k) {
    const ui::Size size{k.maxWidth, k.maxHeight};
    // Kept for the double tap, which needs the width later to tell the left half from the right.
    _width = size.width;
    // Both sides must be under their limit: 459x319 hides the controls, 459x320 still shows them.
    if (o().hideWhenSmall && size.width < 460 && size.height < 320) return ui::Nothing();
    return frame(c, size);
  });
}

// Taps, double taps and the hold of the picture and the scrim. A double tap
// is a seek by touch and full screen by mouse; a single click shows nothing.
ui::Ref PlayerControlsState::pictureLayer(ui::Ref child, ui::Size area) {
  // Read at build time, so the set of gestures changes only with the next rebuild.
  const bool locked = _chrome->locked();
  ui::GestureOptions g{.behavior = ui::HitBehavior::opaque};
  addDrags(g, area);
  // onTap carries no details, so the device is remembered from the press that precedes it.
  g.onTapDown = [this](const ui::TapDetails& d) { _pointerKind = d.device; };
  g.onTap = [this] { _chrome->tapPicture(_pointerKind); };
  if (!locked) {
    g.onDoubleTapDown = [this](const ui::TapDetails& d) {
      _pointerKind = d.device;
      _doubleTapX = d.local.x;
    };
    g.onDoubleTap = [this] {
      if (_pointerKind != ui::PointerDevice::touch) {
        if (o().onToggleFullscreen) o().onToggleFullscreen();
        return;
      }
      if (!_doubleTapX) return;
      // On a width of 800, x 399 goes back ten seconds and x 400 goes forward.
      const int seconds = *_doubleTapX < _width / 2 ? -10 : 10;
      if (_chrome->visible()) {
        _runs->fromButton(seconds);
      } else {
        _runs->tapSeek(seconds);
      }
    };
  }
  if (!locked && o().onHoldSpeed) {
    g.custom = [this](ui::GestureArenaManager& arena) {
      auto hold = std::make_unique<ui::HoldRecognizer>(&arena);
      hold->onStart = [this] {
        setState([&] { _holding = true; });
        o().onHoldSpeed(true);
      };
      hold->onEnd = [this] {
        if (_disposing) return;
        setState([&] { _holding = false; });
        o().onHoldSpeed(false);
      };
      std::vector<std::unique_ptr<ui::GestureRecognizer>> out;
      out.push_back(std::move(hold));
      return out;
    };
  }
  return ui::GestureDetector(std::move(g), std::move(child));
}

ui::Ref PlayerControlsState::frame(const AppColors& c, ui::Size size) {
  // A slide hides the controls for its duration, so that only the pill with the target time is in
  // the way.
  const bool shown = _chrome->visible() && !_slideTarget;
  ui::Ref controls = _chrome->locked() ? lockedOverlay() : overlay(c, size);
  // Later layers lie on top, so the controls get a tap before the picture does. They stay in the
  // tree while faded out, and without IgnorePointer an invisible button would swallow taps meant
  // for the picture.
  ui::Refs layers{
      ui::PositionedFill(pictureLayer(ui::Expand(), size)),
      ui::PositionedFill(ui::IgnorePointer(
          ui::AnimatedOpacity(shown ? 1 : 0, {.durationMs = kFadeMs}, ui::Keyed("player-controls", controls)), !shown)),
      ui::PositionedFill(bufferingRing(size)),
  };
  // This layer listens to the clock ticks itself, so the pill follows playback without rebuilding
  // the frame.
  layers.push_back(ui::PositionedFill(
      ui::AnimatedBuilder(clockTicks(), [this](ui::Context&, const ui::Ref&) { return seekPill(); })));
  if (_runs->flashSeconds() != 0) layers.push_back(ui::PositionedFill(seekFlash()));
  if (_fitFlash) layers.push_back(ui::PositionedFill(fitFlash()));
  if (_holding) layers.push_back(ui::PositionedFill(holdBadge()));
  layers.push_back(ui::PositionedFill(dragMeter()));
  ui::Ref stack = ui::Stack({.fit = ui::StackFit::expand}, std::move(layers));
  stack = ui::Listener({.behavior = ui::HitBehavior::translucent,
                        .onScroll =
                            [this](const ui::PointerDetails& d) {
                              ui::PointerSignalResolver* resolver = ui::RenderPointerListener::resolver();
                              if (_chrome->locked() || !resolver) return;
                              const double dy = d.scrollDelta.y;
                              resolver->registerHandler([this, dy] { wheel(dy); });
                            }},
                       stack);
  return ui::MouseRegion({.cursor = shown ? ui::MouseCursor::defer : ui::MouseCursor::none,
                          .onHover = [this](const ui::PointerDetails& d) { _chrome->hover(d.position); },
                          .opaque = false,
                          .behavior = ui::HitBehavior::translucent},
                         stack);
}

// The time a scrub drag or a slide points at, and how far that is from where playback is.
ui::Ref PlayerControlsState::seekPill() {
  // A scrub drag wins over a slide when both have a target.
  std::optional<std::int64_t> target = scrubTarget();
  std::int64_t from = _src->position();
  if (!target && _slideTarget) {
    target = _slideTarget;
    // A slide is measured from where it began, since playback may move on meanwhile. From 60,000
    // to a target of 90,000 it reads as 30 s, even once playback has reached 65,000.
    from = _slideFrom.value_or(from);
  }
  if (!target) return ui::Nothing();
  return ui::IgnorePointer(ui::Center(ui::Keyed(
      "player-seek-pill",
      flashBox({20, 12, 20, 12}, 16,
               ui::Column({.mainAxisSize = ui::MainAxisSize::min},
                          {ui::Text(formatClock(*target),
                                    {.style = AppTypography::body(26, {.color = ui::Color::white, .weight = 600})}),
                           ui::Gap(4),
                           ui::Text(signedDelta(*target - from),
                                    {.style = AppTypography::body(
                                         14, {.color = ui::Color::white.withOpacity(0.7), .weight = 600})})})))));
}

ui::Ref PlayerControlsState::seekFlash() {
  const double x = _runs->flashAlignX();
  return ui::IgnorePointer(
      ui::Align({.alignment = ui::Alignment{x, 0}},
                flashBox({18, 10, 18, 10}, 16,
                         ui::Text(_runs->flashText(),
                                  {.style = AppTypography::body(15, {.color = ui::Color::white, .weight = 600})}))));
}

ui::Ref PlayerControlsState::fitFlash() {
  ui::Refs lines{ui::Text(*_fitFlash, {.style = AppTypography::head(
                                           26, {.color = ui::Color::white, .letterSpacing = -0.3, .weight = 600})})};
  if (o().fitDetail) {
    lines.push_back(ui::Gap(4));
    lines.push_back(ui::Text(*o().fitDetail, {.style = AppTypography::body(
                                                  13, {.color = ui::Color::white.withOpacity(0.7), .weight = 500})}));
  }
  ui::Ref badge = ui::Box({.padding = {26, 14, 26, 14},
                           .decoration = {.color = ui::Color::black.withOpacity(0.78),
                                          .radius = ui::Radius(18),
                                          .border = ui::Border::all(ui::Color::white.withOpacity(0.15), 1)}},
                          ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(lines)));
  // The flag is checked because a new flash can interrupt the fade. The animation then ends back
  // at full opacity, and its end must not remove the new label.
  auto onEnd = [this] {
    if (mounted() && _fitFlashFading) setState([&] { _fitFlash.reset(); });
  };
  return ui::IgnorePointer(ui::Center(
      ui::AnimatedOpacity(_fitFlashFading ? 0 : 1, {.durationMs = kFadeMs, .onEnd = onEnd}, std::move(badge))));
}

}  // namespace bl
