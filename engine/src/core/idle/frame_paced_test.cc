#include "ui/frame_paced.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/tester.h"
#include "ui/ui.h"

namespace ui {
namespace {

TEST(FramePaced, WorkAskedForAtOnceRunsAFewAFrameAndDroppedWorkNever) {
  Tester t({.size = {100, 100}});
  t.mount(Sized({.width = 10, .height = 10}));
  t.pump();
  constexpr int n = 2 * FramePaced::kPerFrame + 2;
  int ran = 0;
  std::vector<base::Subscription> turns;
  for (int i = 0; i < n; ++i) turns.push_back(FramePaced::take(t.stage(), [&] { ++ran; }));
  turns[n - 1].reset();
  EXPECT_EQ(ran, 0);  // nothing before a frame
  t.pump(16);
  EXPECT_EQ(ran, FramePaced::kPerFrame);
  t.pump(16);
  EXPECT_EQ(ran, 2 * FramePaced::kPerFrame);
  // Asked for after those frames: a new batch, in the next frame beside the last of the old one.
  turns.push_back(FramePaced::take(t.stage(), [&] { ran += 100; }));
  t.pump(16);
  EXPECT_EQ(ran, 2 * FramePaced::kPerFrame + 1 + 100);
  t.pumpAndSettle();
  EXPECT_EQ(ran, 2 * FramePaced::kPerFrame + 1 + 100);
}

}  // namespace
}  // namespace ui
