#pragma once
// The live state of PlayerControls, shared by the files that build its parts:
// the frame and gestures (player_controls.cc), the bars and buttons
// (controls_bars.cc) and the scrub area (scrub_area.cc).

#include <memory>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/observe/subscription.h"
#include "features/player/controls/controls_chrome.h"
#include "features/player/controls/desktop_input.h"
#include "features/player/controls/player_controls.h"
#include "features/player/controls/player_volume.h"
#include "features/player/controls/seek_runs.h"
#include "features/player/controls_source.h"
#include "features/player/widgets/speed_dial.h"
#include "ui/animation/transitions.h"
#include "ui/embed/input_events.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/semantics.h"
#include "ui/view.h"

namespace bl {

struct AppColors;

class PlayerControlsState final : public ui::State<PlayerControls> {
 public:
  void initState() override;
  void didUpdateView(const PlayerControls& old) override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  const PlayerControlsOptions& o() const { return view().options; }
  ControlsSource& src() { return *_src; }
  ControlsChrome& chrome() { return *_chrome; }
  PlayerVolume& volume() { return *_volume; }
  SeekRuns& runs() { return *_runs; }

  void wake();
  // Wakes, then runs the callback (every button but Back).
  std::function<void()> waking(const std::function<void()>& fn);

  // ---- bars (controls_bars.cc)
  ui::Ref overlay(const AppColors& c, ui::Size size);
  ui::Ref lockedOverlay();
  ui::Ref bufferingRing(ui::Size size);
  ui::Ref clockRowAt(bool scrubbing);
  // The position, buffer, scrub drag or hover moved: what shows them rebuilds alone.
  ui::Listenable clockTicks();

  // ---- scrub area (scrub_area.cc)
  ui::Ref scrubArea(const AppColors& c);
  ui::SemanticsOptions scrubSemantics(std::int64_t duration);
  // The time under the dragged thumb.
  std::optional<std::int64_t> scrubTarget() const;
  void moveScrub(double value);
  void scrubEnded(double value, std::int64_t durationMs);

  // ---- gestures and the level column (controls_gestures.cc)
  // The drags of a layer: vertical for the volume, horizontal to slide-seek.
  void addDrags(ui::GestureOptions& g, ui::Size area);
  // The overlay's volume column beside the picture (nothing in a strip).
  ui::Ref levelColumn(ui::Size area);
  // The level readout over everything, when the overlay's own column does not show it.
  ui::Ref dragMeter();
  ui::Ref holdBadge();
  std::optional<std::int64_t> slideTarget() const { return _slideTarget; }
  std::optional<std::int64_t> slideFrom() const { return _slideFrom; }

  std::optional<double> _scrubValue;
  std::optional<double> _hoverFraction;
  bool _holding = false;
  bool _volumeBarHeld = false;

 private:
  ui::Ref frame(const AppColors& c, ui::Size size);
  ui::Ref pictureLayer(ui::Ref child, ui::Size area);
  ui::Ref seekFlash();
  ui::Ref fitFlash();
  ui::Ref seekPill();
  void attachLink(DesktopControlsLink* link);
  void flashFit();
  void wheel(double dy);
  void noteDragOrigin(const ui::DragStartDetails& d);
  void onDrag(const ui::DragUpdateDetails& d, ui::Size area);
  void slideStart(const ui::DragStartDetails& d);
  void slideUpdate(const ui::DragUpdateDetails& d, ui::Size area);
  void slideEnd();
  void slideCancel();
  void showGesture(double level);
  void wakeLevels();
  ui::Ref fadeLevels(ui::Ref column);
  bool readoutIsDuplicate() const;

  std::shared_ptr<ControlsSource> _src;
  std::unique_ptr<ControlsChrome> _chrome;
  std::unique_ptr<PlayerVolume> _volume;
  std::unique_ptr<SeekRuns> _runs;
  std::optional<SpeedHold> _speedHold;
  ScrollVolumeSteps _wheelSteps;
  ui::PointerDevice _pointerKind = ui::PointerDevice::mouse;
  std::optional<double> _doubleTapX;
  double _width = 0;
  std::optional<std::string> _fitFlash;
  bool _fitFlashFading = false;
  base::Timer _fitFlashTimer;
  bool _dragFromTop = false;
  std::optional<std::int64_t> _slideFrom;
  double _slideStartX = 0;
  std::optional<std::int64_t> _slideTarget;
  std::optional<double> _gestureValue;  // the level readout showing
  base::Timer _gestureTimer;
  bool _levelsAwake = false;
  base::Timer _levelsTimer;
  bool _disposing = false;
  base::Notifier _clockTicks;
  base::Subscriptions _subs;
  base::AliveFlag _alive;
};

}  // namespace bl
