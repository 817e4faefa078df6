#include "embed_scene.h"

#include <algorithm>
#include <cmath>

#include "ui/animation/reduced_motion.h"
#include "ui/animation/ticker.h"
#include "ui/input/input_hub.h"
#include "ui/stage.h"

namespace ui {
namespace {

class StageScene : public EmbedScene {
 public:
  StageScene() {
    _wanted = _stage.frameWanted().connect([this] {
      if (onFrameWanted) onFrameWanted();
    });
    // Tickers follow the stage's frames, which follow the widget's frame clock.
    FrameSource::install(&_stage.scheduler());
  }
  ~StageScene() override { FrameSource::uninstall(&_stage.scheduler()); }

  void showRoot(Ref view) override {
    _hasRoot = view != nullptr;
    _stage.setRoot(std::move(view));
  }
  void setBackground(std::uint32_t argb) override { _stage.setBackground(Color(argb)); }
  void resize(double width, double height, double pixelRatio) override {
    _stage.setWindow({width, height}, pixelRatio);
  }
  bool needsFrame() const override { return _stage.needsFrame(); }
  void frame(std::int64_t nowMs) override { _stage.frame(nowMs); }

  bool composite(cairo_t* cr) override {
    if (!_hasRoot || !_stage.hasSurface()) return false;
    // The stage paints in device pixels; GTK's cairo context is in logical ones.
    const double ratio = _stage.devicePixelRatio();
    cairo_save(cr);
    cairo_scale(cr, 1 / ratio, 1 / ratio);
    _stage.composite(cr, nullptr);
    cairo_restore(cr);
    return true;
  }

  bool hasContent() const override { return _hasRoot && _stage.hasSurface(); }

  cairo_region_t* damageLogical() const override {
    const cairo_region_t* d = _stage.damage();
    if (!d) return nullptr;
    const double ratio = _stage.devicePixelRatio();
    cairo_region_t* out = cairo_region_create();
    for (int i = 0, n = cairo_region_num_rectangles(d); i < n; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(d, i, &r);
      const int x0 = static_cast<int>(std::floor(r.x / ratio)), y0 = static_cast<int>(std::floor(r.y / ratio));
      const int x1 = static_cast<int>(std::ceil((r.x + r.width) / ratio));
      const int y1 = static_cast<int>(std::ceil((r.y + r.height) / ratio));
      cairo_rectangle_int_t l{x0, y0, x1 - x0, y1 - y0};
      cairo_region_union_rectangle(out, &l);
    }
    return out;
  }

  void pointer(const PointerEvent& e) override {
    if (_hasRoot) _stage.dispatchPointer(e);
  }
  bool key(const KeyEvent& e) override { return _hasRoot && _stage.dispatchKey(e); }

  void setLifecycle(AppLifecycle state) override { _stage.input().lifecycle().set(state); }
  void setDesktopSettings(const DesktopSettings& settings) override {
    _stage.setMedia(withDesktopSettings(_stage.media(), settings));
    // The animations of the shared controls read the process-wide switch.
    setReducedMotion(!settings.enableAnimations);
  }

  Stage* stage() override { return &_stage; }

 private:
  Stage _stage;
  base::Subscription _wanted;
  bool _hasRoot = false;
};

SceneFactory& factory() {
  static SceneFactory f;
  return f;
}

}  // namespace

std::unique_ptr<EmbedScene> makeStageScene() { return std::make_unique<StageScene>(); }

void setSceneFactoryForTesting(SceneFactory f) { factory() = std::move(f); }

std::unique_ptr<EmbedScene> makeScene() { return factory() ? factory()() : makeStageScene(); }

}  // namespace ui
