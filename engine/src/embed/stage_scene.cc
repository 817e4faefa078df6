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
  ~StageScene() override {
    FrameSource::uninstall(&_stage.scheduler());
    if (_window) cairo_surface_destroy(_window);
    cairo_region_destroy(_unshown);
  }

  void showRoot(Ref view) override {
    _hasRoot = view != nullptr;
    _stage.setRoot(std::move(view));
  }
  void setBackground(std::uint32_t argb) override { _stage.setBackground(Color(argb)); }
  void resize(double width, double height, double pixelRatio) override {
    _stage.setWindow({width, height}, pixelRatio);
  }
  bool needsFrame() const override { return _stage.needsFrame(); }
  void frame(std::int64_t nowMs) override {
    _stage.frame(nowMs);
    if (const cairo_region_t* d = _stage.damage()) cairo_region_union(_unshown, d);
  }

  bool composite(cairo_t* cr) override {
    if (!_hasRoot || !_stage.hasSurface()) return false;
    showInWindowImage(cr);
    // The stage paints in device pixels; GTK's cairo context is in logical ones.
    const double ratio = _stage.devicePixelRatio();
    cairo_save(cr);
    cairo_scale(cr, 1 / ratio, 1 / ratio);
    cairo_set_source_surface(cr, _window, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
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
  // The frames' changes go into an image made like the window's surface (in memory the X server
  // shares, where it can): the stage lays its video plane straight into it, and the window takes
  // it from there without another copy on this side.
  void showInWindowImage(cairo_t* cr) {
    // The stage's size, not its surface's (asking for that would lay the plane into it).
    const int w = _stage.pixelBounds().width, h = _stage.pixelBounds().height;
    bool all = false;
    if (!_window || cairo_image_surface_get_width(_window) != w || cairo_image_surface_get_height(_window) != h) {
      if (_window) cairo_surface_destroy(_window);
      _window = cairo_surface_create_similar_image(cairo_get_target(cr), CAIRO_FORMAT_ARGB32, w, h);
      all = true;
    }
    cairo_t* wcr = cairo_create(_window);
    _stage.composite(wcr, all ? nullptr : _unshown);
    cairo_destroy(wcr);
    cairo_region_destroy(_unshown);
    _unshown = cairo_region_create();
  }

  Stage _stage;
  base::Subscription _wanted;
  bool _hasRoot = false;
  cairo_surface_t* _window = nullptr;
  cairo_region_t* _unshown = cairo_region_create();  // changed since the window image was last brought up to date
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
