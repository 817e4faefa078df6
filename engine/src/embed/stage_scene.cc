#include "embed_scene.h"

namespace ui {
namespace {

// Until the root pipeline is wired in, the view shows its background only.
class EmptyScene : public EmbedScene {
 public:
  void resize(double, double, double) override {}
  bool needsFrame() const override { return false; }
  void frame(std::int64_t) override {}
  bool composite(cairo_t*) override { return false; }
  Stage* stage() override { return nullptr; }
};

}  // namespace

std::unique_ptr<EmbedScene> makeStageScene() { return std::make_unique<EmptyScene>(); }

namespace {
SceneFactory& factory() {
  static SceneFactory f;
  return f;
}
}  // namespace

void setSceneFactoryForTesting(SceneFactory f) { factory() = std::move(f); }

std::unique_ptr<EmbedScene> makeScene() { return factory() ? factory()() : makeStageScene(); }

}  // namespace ui
