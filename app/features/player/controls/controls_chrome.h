#pragma once
// When the player controls show and hide: they show on a wake (any button, a
// mouse move, a key through the link) and hide 3.2 s after the last one, but
// stay up while playback is paused or something holds them (a scrub drag, a
// slide seek, a pointer on the volume bar), unless they are locked. Locked
// controls hide on time, paused or not.
//
//   ControlsChrome chrome({.playing = [&] { return source.playing(); },
//                          .held = [&] { return scrubbing || slide || barHeld; }});
//   chrome.wake();   chrome.visible();   chrome.shown()  // visible, unlocked, no slide

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/async/clock.h"
#include "base/observe/notifier.h"
#include "base/observe/subscription.h"
#include "base/observe/value.h"
#include "ui/embed/input_events.h"
#include "ui/geometry.h"

namespace bl {

class ControlsChrome {
 public:
  static constexpr std::int64_t kHideMs = 3200;

  struct Options {
    std::function<bool()> playing;
    // Something keeps the controls up (a drag in progress, a pointer held on a bar).
    std::function<bool()> held;
    // A slide seek in progress: the chrome counts as hidden while it lasts.
    std::function<bool()> sliding;
    // The screen's own lock, when it has one; otherwise the controls keep theirs.
    base::Value<bool>* lock = nullptr;
    // Hears the chrome report: shown, unlocked and no slide; first heard on the first change.
    std::function<void(bool)> onChromeChanged;
  };
  explicit ControlsChrome(Options o);

  bool visible() const { return _visible; }
  bool locked() const { return _lock->get(); }
  void setLocked(bool locked);
  // Hover over the controls hides the mouse pointer while this is false.
  bool pointerShown() const { return _visible; }

  void wake();
  // Playback started or resumed: the hide starts counting again, nothing shows.
  void playingStarted() { _scheduleHide(); }
  // A slide seek began or ended: the chrome report follows.
  void slidingChanged() { _report(); }
  // A mouse move over the controls area; the same position twice is not a move.
  void hover(ui::Offset at);
  // A tap on the picture (where no control is) and on the scrim around the controls.
  void tapPicture(ui::PointerDevice kind);
  void tapScrim(ui::PointerDevice kind);

  // Rebuild the controls on every change; the chrome report follows each.
  base::Notifier& changes() { return _changes; }

 private:
  void _scheduleHide();
  void _hideFired();
  void _setVisible(bool v);
  void _report();

  Options _o;
  std::unique_ptr<base::Value<bool>> _ownLock;
  base::Value<bool>* _lock;
  base::Subscription _lockSub;
  bool _visible = true;
  bool _chromeShown = true;
  std::optional<ui::Offset> _lastHover;
  base::Timer _hideTimer;
  base::Notifier _changes;
};

}  // namespace bl
