#pragma once
// The window's lifecycle as the app sees it, and the desktop settings that reach the tree.
//
// The view widget reports the window: resumed while it is shown and has the focus, inactive
// while it is shown without it, hidden while it is iconified or not shown. Views hear the
// changes through a LifecycleListener (or stage.input().lifecycle()):
//
//   ui::LifecycleListener({.onResume = [&] { refresh(); }}, child)
//
// The desktop's reduced-motion and text-scale settings arrive as MediaData
// (disableAnimations, textScaleFactor) through ui::MediaQuery.

#include <functional>

#include "ui/media.h"
#include "ui/view.h"

namespace ui {

enum class AppLifecycle { resumed, inactive, hidden };

// "resumed", "inactive" or "hidden".
const char* lifecycleName(AppLifecycle state);

// The window's state from what GTK says of it: not shown or iconified is hidden.
AppLifecycle lifecycleFromWindow(bool shown, bool iconified, bool active);

// The desktop's settings, as the view widget reads them from GtkSettings.
struct DesktopSettings {
  bool enableAnimations = true;  // gtk-enable-animations
  int xftDpi = -1;               // gtk-xft-dpi: 1024 * dots per inch, -1 (or 0) for the default
  // The text scale these mean: the font resolution over the usual 96 dpi (1 when unset).
  double textScale() const;
  bool operator==(const DesktopSettings&) const = default;
};

struct LifecycleListenerOptions {
  // Every change, with the new state.
  std::function<void(AppLifecycle)> onChange;
  // The window came back to the front (from inactive or hidden).
  std::function<void()> onResume;
  std::function<void()> onInactive;
  std::function<void()> onHide;
  // Shown again after it was hidden (then onResume or onInactive follows).
  std::function<void()> onShow;
};
// media with the desktop's settings in it (disableAnimations, textScaleFactor).
MediaData withDesktopSettings(MediaData media, const DesktopSettings& settings);

// Hears the window's lifecycle while it is in the tree.
Ref LifecycleListener(LifecycleListenerOptions o, Ref child);

}  // namespace ui
