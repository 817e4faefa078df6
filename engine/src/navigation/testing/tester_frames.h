#pragma once
// Tickers on a tester's frames, so that pumpAndSettle sees running animations.

#include "ui/animation/ticker.h"
#include "ui/tester.h"

namespace ui {

class TesterFrames : public FrameSource {
 public:
  explicit TesterFrames(Tester& t) : _t(t) { FrameSource::install(this); }
  ~TesterFrames() override { FrameSource::install(nullptr); }
  std::uint64_t requestFrame(FrameCallback fn) override {
    return _t.stage().scheduler().scheduleFrameCallback(std::move(fn));
  }
  void cancelFrame(std::uint64_t id) override { _t.stage().scheduler().cancelFrameCallback(id); }

 private:
  Tester& _t;
};

}  // namespace ui
