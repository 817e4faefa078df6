#pragma once
// Runs the default tickers (snack bars, routes) on a tester's frames, so that
// pumpAndSettle waits for their animations.

#include "ui/animation/ticker.h"
#include "ui/tester.h"

namespace bl {

class FramesForTest : public ui::FrameSource {
 public:
  explicit FramesForTest(ui::Tester& t) : _t(t) { ui::FrameSource::install(this); }
  ~FramesForTest() override { ui::FrameSource::install(nullptr); }
  std::uint64_t requestFrame(ui::FrameCallback fn) override {
    return _t.stage().scheduler().scheduleFrameCallback(std::move(fn));
  }
  void cancelFrame(std::uint64_t id) override { _t.stage().scheduler().cancelFrameCallback(id); }

 private:
  ui::Tester& _t;
};

}  // namespace bl
