/*
 * Turns window facts into a lifecycle state, overlays desktop settings on media data, and provides
 * a view that reports lifecycle changes to handlers. The view's state subscribes to the stage's
 * lifecycle value in initState and unsubscribes in dispose. Changes reach the handlers only; the
 * child is passed through as it is.
 */
#include "ui/lifecycle.h"

#include "ui/element.h"
#include "ui/input/input_hub.h"
#include "ui/stage.h"

namespace ui {

const char* lifecycleName(AppLifecycle state) {
  switch (state) {
    case AppLifecycle::resumed:
      return "resumed";
    case AppLifecycle::inactive:
      return "inactive";
    case AppLifecycle::hidden:
      return "hidden";
  }
  return "resumed";
}

AppLifecycle lifecycleFromWindow(bool shown, bool iconified, bool active) {
  // Hidden wins over active: a window that is shown and active but iconified still gives hidden.
  if (!shown || iconified) return AppLifecycle::hidden;
  return active ? AppLifecycle::resumed : AppLifecycle::inactive;
}

// The setting counts 1024ths of a dot per inch and 96 dpi is scale 1, so 144 * 1024 gives 1.5.
// Zero or less falls back to 1.
double DesktopSettings::textScale() const { return xftDpi > 0 ? xftDpi / (96.0 * 1024.0) : 1.0; }

MediaData withDesktopSettings(MediaData media, const DesktopSettings& settings) {
  media.disableAnimations = !settings.enableAnimations;
  media.textScaleFactor = settings.textScale();
  return media;
}

namespace {

class LifecycleListenerView final : public StatefulView {
 public:
  LifecycleListenerView(LifecycleListenerOptions o, Ref child) : options(std::move(o)), child(std::move(child)) {}
  const LifecycleListenerOptions options;
  const Ref child;
  std::unique_ptr<StateBase> createState() const override;
};

class LifecycleListenerState final : public State<LifecycleListenerView> {
 public:
  void initState() override {
    base::Value<AppLifecycle>& value = context().stage().input().lifecycle();
    // Recorded before subscribing, so the starting state is not announced, only later differences
    // from it.
    _last = value.get();
    _sub = value.listen([this, &value] { changed(value.get()); });
  }
  void dispose() override { _sub.reset(); }
  Ref build(Context&) override { return view().child; }

 private:
  void changed(AppLifecycle next) {
    // Stored before any handler runs, so a change raised inside a handler is compared with this
    // state.
    const AppLifecycle before = std::exchange(_last, next);
    if (before == next) return;
    // Copied: a handler may rebuild the tree and replace this view.
    const LifecycleListenerOptions o = view().options;
    if (o.onChange) o.onChange(next);
    // Leaving hidden adds a notice in the middle: hidden to resumed runs onChange, onShow,
    // onResume.
    if (before == AppLifecycle::hidden && o.onShow) o.onShow();
    switch (next) {
      case AppLifecycle::resumed:
        if (o.onResume) o.onResume();
        break;
      case AppLifecycle::inactive:
        if (o.onInactive) o.onInactive();
        break;
      case AppLifecycle::hidden:
        if (o.onHide) o.onHide();
        break;
    }
  }
  AppLifecycle _last = AppLifecycle::resumed;
  base::Subscription _sub;
};

std::unique_ptr<StateBase> LifecycleListenerView::createState() const {
  return std::make_unique<LifecycleListenerState>();
}

}  // namespace

Ref LifecycleListener(LifecycleListenerOptions o, Ref child) {
  return make<LifecycleListenerView>(std::move(o), std::move(child));
}

}  // namespace ui
