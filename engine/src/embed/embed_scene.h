#pragma once
// What the view widget drives each frame: the root pipeline behind a small
// seam, so the widget's own duties (loading the logic, frame clock, input,
// first frame) do not depend on how a frame is made.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/embed/input_events.h"
#include "ui/lifecycle.h"
#include "ui/view.h"

namespace ui {

class Stage;

class EmbedScene {
 public:
  virtual ~EmbedScene() = default;
  // The logic's root view; until one is set the scene has no content.
  virtual void showRoot(Ref view) = 0;
  // What shows where the logic paints nothing (0xAARRGGBB).
  virtual void setBackground(std::uint32_t argb) { (void)argb; }
  virtual void resize(double width, double height, double pixelRatio) = 0;
  virtual bool needsFrame() const = 0;
  virtual void frame(std::int64_t nowMs) = 0;
  // Paints the last frame into cr, in logical pixels; answers whether the
  // logic's content was drawn (false while there is no root view).
  virtual bool composite(cairo_t* cr) = 0;
  // Whether the last frame holds the logic's content, ready to composite.
  virtual bool hasContent() const { return false; }
  // What the last frame changed, in logical pixels (the caller destroys
  // it); nullptr for everything.
  virtual cairo_region_t* damageLogical() const { return nullptr; }
  // Input for the tree: pointer events, and keys (true when something took the key).
  virtual void pointer(const PointerEvent& e) { (void)e; }
  virtual bool key(const KeyEvent& e) {
    (void)e;
    return false;
  }
  // The window's state and the desktop's settings, for the tree.
  virtual void setLifecycle(AppLifecycle state) { (void)state; }
  virtual void setDesktopSettings(const DesktopSettings& settings) { (void)settings; }
  // The stage behind it, for the logic; nullptr when there is none.
  virtual Stage* stage() = 0;

  // Set by the view: called when the scene wants a frame.
  std::function<void()> onFrameWanted;
};

// The scene over the engine's Stage.
std::unique_ptr<EmbedScene> makeStageScene();

// What views created from now on use; an empty factory restores the stage.
// For tests of the widget's own duties.
using SceneFactory = std::function<std::unique_ptr<EmbedScene>()>;
void setSceneFactoryForTesting(SceneFactory factory);
std::unique_ptr<EmbedScene> makeScene();

}  // namespace ui
