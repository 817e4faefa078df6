/*
 * Routes desktop input to a player screen's callbacks: a key is matched in the shortcut map,
 * becomes an intent, and the action bound to that intent type calls the callback the screen
 * supplied. Beside that path stand two pieces of arithmetic, one for relative seeks and one that
 * turns scroll deltas into volume steps. The key hold watches focus changes and, after the frame,
 * hands focus back to the player's node so that the shortcuts keep being heard. The link forwards
 * commands to whichever controls attached last and stays silent without them.
 */
#include "features/player/controls/desktop_input.h"

#include <cmath>
#include <memory>

#include "ui/element.h"
#include "ui/input/input_hub.h"
#include "ui/navigation/navigator.h"
#include "ui/stage.h"

namespace bl {

namespace {

using ui::Activator;
using ui::intent;

ui::ShortcutMap buildShortcuts() {
  const ui::Modifiers none{};
  const ui::Modifiers shift{.shift = true};
  const ui::Modifiers ctrl{.control = true};
  const ui::Modifiers alt{.alt = true};
  // The last argument says whether auto-repeat counts: a held Right keeps seeking, while a held
  // Space must toggle just once or playback would flicker between play and pause.
  auto once = [](std::string key, ui::Modifiers m) { return Activator::of(std::move(key), m, false); };
  auto held = [](std::string key, ui::Modifiers m) { return Activator::of(std::move(key), m, true); };
  ui::ShortcutMap map = {
      {once("space", none), intent<PlayPauseIntent>()},
      {once("k", none), intent<PlayPauseIntent>()},
      {held("Right", none), intent<SeekByIntent>(10)},
      {held("Left", none), intent<SeekByIntent>(-10)},
      {held("l", none), intent<SeekByIntent>(10)},
      {held("j", none), intent<SeekByIntent>(-10)},
      {held("Right", shift), intent<SeekByIntent>(3)},
      {held("Left", shift), intent<SeekByIntent>(-3)},
      {held("Right", ctrl), intent<SeekByIntent>(60)},
      {held("Left", ctrl), intent<SeekByIntent>(-60)},
      {held("Up", none), intent<VolumeByIntent>(0.05)},
      {held("Down", none), intent<VolumeByIntent>(-0.05)},
      {held("Up", ctrl), intent<VolumeByIntent>(0.05)},
      {held("Down", ctrl), intent<VolumeByIntent>(-0.05)},
      {once("m", none), intent<MuteToggleIntent>()},
      {once("f", none), intent<FullscreenToggleIntent>()},
      {once("Return", alt), intent<FullscreenToggleIntent>()},
      {once("Escape", none), intent<ExitFullscreenIntent>()},
      {once("w", ctrl), intent<ClosePlayerIntent>()},
      {once("Home", none), intent<SeekToFractionIntent>(0.0)},
      {once("End", none), intent<SeekToFractionIntent>(1.0)},
      {once("v", none), intent<CycleSubtitleIntent>()},
      {once("b", none), intent<CycleAudioIntent>()},
      {Activator::typed("?"), intent<ShortcutsHelpIntent>()},
  };
  // Digit 7 gives 7 / 10.0 = 0.7 of the film; the floating divisor matters, since 7 / 10 in
  // integers would be 0.
  for (int d = 0; d <= 9; ++d) map.push_back({once(std::to_string(d), none), intent<SeekToFractionIntent>(d / 10.0)});
  return map;
}

// Adapts a callback without arguments to an action for I. An empty std::function throws when
// called, hence the test before the call; a screen may leave callbacks out.
template <typename I>
ui::ActionRef run(std::function<void()> fn) {
  return ui::action<I>([fn = std::move(fn)](const I&) {
    if (fn) fn();
  });
}

}  // namespace

const ui::ShortcutMap& desktopPlayerShortcuts() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const ui::ShortcutMap map = buildShortcuts();
  return map;
}

std::vector<ui::ActionRef> desktopPlayerActions(DesktopPlayerCallbacks cb) {
  auto isFullscreen = cb.isFullscreen;
  return {
      run<PlayPauseIntent>(cb.playPause),
      ui::action<SeekByIntent>([f = cb.seekBy](const SeekByIntent& i) {
        if (f) f(i.seconds);
      }),
      ui::action<VolumeByIntent>([f = cb.volumeBy](const VolumeByIntent& i) {
        if (f) f(i.step);
      }),
      ui::action<SeekToFractionIntent>([f = cb.seekToFraction](const SeekToFractionIntent& i) {
        if (f) f(i.fraction);
      }),
      run<MuteToggleIntent>(cb.toggleMute),
      run<FullscreenToggleIntent>(cb.toggleFullscreen),
      ui::action<ExitFullscreenIntent>(
          [f = cb.exitFullscreen](const ExitFullscreenIntent&) {
            // The second function given to this action is its enabled test. Without an
            // isFullscreen callback it answers false, so Escape is then left for other handlers,
            // as it is outside full screen.
            if (f) f();
          },
          [isFullscreen](const ExitFullscreenIntent&) { return isFullscreen && isFullscreen(); }),
      run<CycleSubtitleIntent>(cb.cycleSubtitle),
      run<CycleAudioIntent>(cb.cycleAudio),
      run<ShortcutsHelpIntent>(cb.showHelp),
      run<ClosePlayerIntent>(cb.close),
  };
}

const std::vector<ShortcutHelpSection>& desktopShortcutHelp() {
  static const std::vector<ShortcutHelpSection> help = {
      {"Transport",
       {{"Space  \u00b7  K", "Play / pause"},
        {"\u2190  \u2192", "Back / forward 10 s"},
        {"J  \u00b7  L", "Back / forward 10 s"},
        {"Shift + \u2190  \u2192", "Back / forward 3 s"},
        {"Ctrl + \u2190  \u2192", "Back / forward 1 min"},
        {"0 \u2013 9", "Jump to 0 % \u2013 90 %"},
        {"Home  \u00b7  End", "Start / end of film"}}},
      {"Sound", {{"\u2191  \u2193", "Volume up / down"}, {"Ctrl + \u2191  \u2193", "Volume up / down"}, {"M", "Mute"}}},
      {"View",
       {{"F  \u00b7  Alt + Enter", "Full screen"},
        {"Esc", "Leave full screen, then close"},
        {"Ctrl + W", "Close the film"}}},
      {"Tracks", {{"V", "Next subtitle track"}, {"B", "Next audio track"}}},
      {"Mouse", {{"Double-click", "Full screen"}, {"Wheel", "Volume"}, {"Move", "Show the controls"}}},
  };
  return help;
}

namespace {

// The state behind one hold. The release closure owns it, while the listener and the frame
// callback keep weak pointers, so neither prolongs its life. The nodes belong to the caller, and
// the guards tell whether they still exist.
struct KeyHold {
  ui::FocusNode& keyNode;
  ui::FocusNode* beside;
  ui::Stage& stage;
  base::AliveGuard keyAlive;
  base::AliveGuard besideAlive;
  base::Subscription changes;
  bool scheduled = false;
  bool released = false;

  // The guard is asked before hasFocus, because the pointer may outlive its node.
  static bool focused(ui::FocusNode* n, const base::AliveGuard& alive) { return n && alive && n->hasFocus(); }

  void onChange(const std::shared_ptr<KeyHold>& self) {
    // One check per frame is enough, however many focus changes arrive; scheduled stays true until
    // check clears it.
    if (scheduled || !keyAlive || keyNode.hasFocus()) return;
    scheduled = true;
    std::weak_ptr<KeyHold> weak = self;
    // Waiting until the frame has ended lets focus settle first, so a node that takes it only in
    // passing is not fought over.
    stage.scheduler().addPostFrameCallback([weak] {
      if (auto h = weak.lock()) h->check();
    });
    // The empty callback asks for a frame, so that the check also comes when nothing on screen is
    // changing.
    stage.scheduler().scheduleFrameCallback([](std::int64_t) {});
  }

  void check() {
    scheduled = false;
    // Everything is tested again here, as the hold may have been released or the node removed
    // since the check was scheduled.
    if (released || !keyAlive || !keyNode.manager() || !keyNode.element()) return;
    if (keyNode.hasFocus() || focused(beside, besideAlive)) return;
    if (stage.input().lifecycle().get() != ui::AppLifecycle::resumed) return;
    // A node outside any route counts as being on the current one.
    const ui::ViewRoute* route = ui::ViewRoute::of(*keyNode.element());
    if (route && !route->isCurrent()) return;
    keyNode.requestFocus();
  }
};

}  // namespace

std::function<void()> holdDesktopPlayerKeys(ui::Context& cx, ui::FocusNode& keyNode, HoldKeysOptions o) {
  auto hold = std::make_shared<KeyHold>(KeyHold{.keyNode = keyNode,
                                                .beside = o.beside,
                                                .stage = cx.stage(),
                                                .keyAlive = keyNode.alive(),
                                                .besideAlive = o.beside ? o.beside->alive() : base::AliveGuard{}});
  std::weak_ptr<KeyHold> weak = hold;
  hold->changes = ui::focusManagerOf(cx).changes().listen([weak] {
    if (auto h = weak.lock()) h->onChange(h);
  });
  // Sets the flag as well as dropping the subscription, because a check already scheduled would
  // otherwise still take the focus.
  return [hold] {
    hold->released = true;
    hold->changes.reset();
  };
}

std::int64_t chainedSeekTarget(std::optional<std::int64_t> pendingMs, std::int64_t positionMs, int seconds,
                               std::int64_t durationMs) {
  // Widened before multiplying so the milliseconds cannot overflow an int. With 95 000 pending,
  // +10 s gives 105 000, which a film of 100 000 cuts to 100 000.
  const std::int64_t target = pendingMs.value_or(positionMs) + std::int64_t(seconds) * 1000;
  if (target < 0) return 0;
  if (target > durationMs) return durationMs;
  return target;
}

int ScrollVolumeSteps::add(double dy) {
  if (dy == 0) return 0;
  // A change of direction drops what was gathered the other way, so the new movement does not have
  // to undo it first.
  if (_remainder != 0 && std::signbit(_remainder) != std::signbit(dy)) _remainder = 0;
  // A large delta is one step whatever its size: 120 gives -1, not -2. Smaller ones gather below
  // until they reach 50.
  if (std::abs(dy) >= 30) {
    _remainder = 0;
    return dy > 0 ? -1 : 1;
  }
  _remainder += dy;
  // trunc rounds towards zero, so both directions behave alike. Five deltas of -10 reach -50,
  // whole is -1, the remainder returns to 0 and the answer is +1, as scrolling up raises the
  // volume.
  const double whole = std::trunc(_remainder / 50);
  _remainder -= whole * 50;
  return -int(whole);
}

void DesktopControlsLink::attach(const void* controls, Hooks hooks) {
  _controls = controls;
  _hooks = std::move(hooks);
}

void DesktopControlsLink::detach(const void* controls) {
  // When new controls attach before the old ones detach, the late detach must not cut off the new
  // ones.
  if (controls != _controls) return;
  _controls = nullptr;
  _hooks = {};
}

void DesktopControlsLink::wake() const {
  if (_controls && _hooks.wake) _hooks.wake();
}

void DesktopControlsLink::volumeBy(double step) const {
  if (_controls && _hooks.volumeBy) _hooks.volumeBy(step);
}

void DesktopControlsLink::toggleMute() const {
  if (_controls && _hooks.toggleMute) _hooks.toggleMute();
}

bool DesktopControlsLink::locked() const { return _controls && _hooks.locked && _hooks.locked(); }

}  // namespace bl
