#pragma once
// The keyboard vocabulary both player screens share on the desktop: the
// intents, the key map, the binding of intents to a screen's callbacks, the
// help table of the shortcuts panel, the hold that keeps keys on the player,
// the target of chained relative seeks, wheel movement as volume steps, and
// the link through which keys reach the on-screen controls.
//
//   ui::Shortcuts(desktopPlayerShortcuts(),
//       ui::Actions(desktopPlayerActions({.isFullscreen = ..., .close = ...}), player))
//   auto release = holdDesktopPlayerKeys(cx, keys, {.beside = &searchField});

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/focus/focus.h"
#include "ui/focus/shortcuts.h"

namespace bl {

struct PlayPauseIntent : ui::Intent {};
struct SeekByIntent : ui::Intent {
  explicit SeekByIntent(int s) : seconds(s) {}
  int seconds;
};
struct VolumeByIntent : ui::Intent {
  explicit VolumeByIntent(double s) : step(s) {}
  double step;
};
struct SeekToFractionIntent : ui::Intent {
  explicit SeekToFractionIntent(double f) : fraction(f) {}
  double fraction;
};
struct MuteToggleIntent : ui::Intent {};
struct FullscreenToggleIntent : ui::Intent {};
struct ExitFullscreenIntent : ui::Intent {};
struct CycleSubtitleIntent : ui::Intent {};
struct CycleAudioIntent : ui::Intent {};
struct ShortcutsHelpIntent : ui::Intent {};
struct ClosePlayerIntent : ui::Intent {};

// Built once; the same map for both screens.
const ui::ShortcutMap& desktopPlayerShortcuts();

struct DesktopPlayerCallbacks {
  std::function<bool()> isFullscreen;
  std::function<void()> close;
  std::function<void()> cycleAudio;
  std::function<void()> cycleSubtitle;
  std::function<void()> exitFullscreen;
  std::function<void()> toggleFullscreen;
  std::function<void()> toggleMute;
  std::function<void()> playPause;
  std::function<void(int seconds)> seekBy;
  std::function<void(double fraction)> seekToFraction;
  std::function<void()> showHelp;
  std::function<void(double step)> volumeBy;
};

// One action per intent. Leaving full screen is enabled only in full screen,
// so outside it Escape reaches the app's own back command and closes the player.
std::vector<ui::ActionRef> desktopPlayerActions(DesktopPlayerCallbacks cb);

struct ShortcutHelpRow {
  std::string keys;
  std::string action;
};
struct ShortcutHelpSection {
  std::string title;
  std::vector<ShortcutHelpRow> rows;
};
// Shown as it is (not translated).
const std::vector<ShortcutHelpSection>& desktopShortcutHelp();

struct HoldKeysOptions {
  // A node that may keep focus while the player's key node does not (a field on the same route).
  ui::FocusNode* beside = nullptr;
};
// Gives the focus back to keyNode after the frame in which something else took
// it, while the window is in front and keyNode's route is the current one.
// Answers the release.
std::function<void()> holdDesktopPlayerKeys(ui::Context& cx, ui::FocusNode& keyNode, HoldKeysOptions o = {});

// Relative seeks chain on the pending target; the answer stays within 0..duration.
std::int64_t chainedSeekTarget(std::optional<std::int64_t> pendingMs, std::int64_t positionMs, int seconds,
                               std::int64_t durationMs);

// Wheel notches and trackpad movement as volume steps (positive is up).
class ScrollVolumeSteps {
 public:
  // dy: the vertical scroll delta in pixels, positive downwards.
  int add(double dy);

 private:
  double _remainder = 0;
};

// How keys and window commands reach the on-screen controls, which attach when
// they appear. Every call does nothing while no controls are attached.
class DesktopControlsLink {
 public:
  struct Hooks {
    std::function<bool()> locked;
    std::function<void()> toggleMute;
    std::function<void(double step)> volumeBy;
    std::function<void()> wake;
  };
  void attach(const void* controls, Hooks hooks);
  // Ignored unless controls are the attached ones.
  void detach(const void* controls);
  bool attached() const { return _controls != nullptr; }

  void wake() const;
  void volumeBy(double step) const;
  void toggleMute() const;
  bool locked() const;

 private:
  const void* _controls = nullptr;
  Hooks _hooks;
};

}  // namespace bl
