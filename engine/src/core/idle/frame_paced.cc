#include "ui/frame_paced.h"

#include <memory>

#include "ui/stage.h"

namespace ui {

namespace {

// Those asked for since the stage's last frame, counted for the stage that asked last.
struct Asked {
  const Stage* stage = nullptr;
  int count = 0;
  std::shared_ptr<bool> counting;  // cleared after the frame that follows the first ask
};

Asked& asked() {
  static Asked a;
  return a;
}

void runAfterFrames(Stage& stage, int frames, std::shared_ptr<std::function<void()>> step) {
  stage.scheduler().scheduleFrameCallback([&stage, frames, step = std::move(step)](std::int64_t) {
    if (!*step) return;
    if (frames > 0) {
      runAfterFrames(stage, frames - 1, step);
      return;
    }
    auto fn = std::exchange(*step, {});
    fn();
  });
}

}  // namespace

base::Subscription FramePaced::take(Stage& stage, std::function<void()> step) {
  Asked& a = asked();
  if (a.stage != &stage || !a.counting || !*a.counting) {
    a = {&stage, 0, std::make_shared<bool>(true)};
    // Counting ends after the stage's next frame, or with the stage if it goes first.
    struct End {
      std::shared_ptr<bool> counting;
      ~End() {
        if (counting) *counting = false;
      }
    };
    auto end = std::make_shared<End>();
    end->counting = a.counting;
    stage.scheduler().addPostFrameCallback([end] {});
  }
  const int wait = a.count++ / kPerFrame;
  auto shared = std::make_shared<std::function<void()>>(std::move(step));
  runAfterFrames(stage, wait, shared);
  return base::Subscription([shared] { *shared = {}; });
}

}  // namespace ui
