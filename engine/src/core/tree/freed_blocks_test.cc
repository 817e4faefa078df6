// A large part of the tree let go leaves its small blocks merged by the allocator before the next
// page's first frame: at the loop's idle turn after the frame or the idle turn it went in, or after
// the stage went.
#include "freed_blocks.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <string>

#include "base/async/run_until.h"
#include "ui/idle_work.h"
#include "ui/layout.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace ui {
namespace {

Ref rows(int n) {
  Refs items;
  for (int i = 0; i < n; ++i) items.push_back(Padding({.all = 1}, Text("row " + std::to_string(i))));
  return Column(std::move(items));
}

// Bytes in blocks the allocator keeps unmerged: what the next large allocation would merge.
std::size_t unmerged() { return mallinfo2().fsmblks; }

// Under AddressSanitizer blocks come from its own allocator, which glibc's figures do not see.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kGlibcHeap = false;
#else
constexpr bool kGlibcHeap = true;
#endif

// Starts from a merge, so that elements earlier tests of the same process let go count for nothing.
void startFromAMerge() {
  {
    Stage stage;
    stage.setWindow({400, 300});
    stage.setRoot(rows(400));
    stage.frame(0);
  }
  base::drainLoop();
}

TEST(FreedBlocks, APageLetGoIsMergedAtTheNextIdleTurnAndAFewElementsAreNot) {
  struct Case {
    const char* name;
    int elements;
    bool merged;
  };
  for (const Case& c : {Case{"a page of rows", 400, true}, Case{"a few rows", 20, false}}) {
    SCOPED_TRACE(c.name);
    startFromAMerge();
    Stage stage;
    stage.setWindow({400, 300});
    stage.setRoot(rows(c.elements));
    stage.frame(0);
    const int before = detail::freedBlockMerges();
    stage.setRoot(Nothing());
    stage.frame(16);
    // Not inside the frame: it waits for the loop to have nothing more pressing.
    EXPECT_EQ(detail::freedBlockMerges(), before);
    const std::size_t left = unmerged();
    base::drainLoop();
    EXPECT_EQ(detail::freedBlockMerges(), before + (c.merged ? 1 : 0));
    if (c.merged && kGlibcHeap) {
      EXPECT_GT(left, 0u);
      EXPECT_LT(unmerged(), left / 4);
    }
  }
}

// As a list lets go the rows the wheel left behind: in an idle turn, with no frame after it yet.
TEST(FreedBlocks, APageLetGoInAnIdleTurnIsMergedInALaterOneBeforeAnyFrame) {
  startFromAMerge();
  Stage stage;
  stage.setWindow({400, 300});
  stage.setRoot(rows(400));
  stage.frame(0);
  base::drainLoop();
  const int before = detail::freedBlockMerges();
  std::size_t left = 0;
  base::Subscription drop = IdleWork::post([&] {
    stage.setRoot(Nothing());
    left = unmerged();
    return false;
  });
  base::drainLoop();
  EXPECT_EQ(detail::freedBlockMerges(), before + 1);
  if (kGlibcHeap) {
    EXPECT_GT(left, 0u);
    EXPECT_LT(unmerged(), left / 4);
  }
}

TEST(FreedBlocks, AStageTornDownIsMergedAtTheNextIdleTurn) {
  startFromAMerge();
  auto stage = std::make_unique<Stage>();
  stage->setWindow({400, 300});
  stage->setRoot(rows(400));
  stage->frame(0);
  const int before = detail::freedBlockMerges();
  stage.reset();
  const std::size_t left = unmerged();
  base::drainLoop();
  EXPECT_EQ(detail::freedBlockMerges(), before + 1);
  if (kGlibcHeap) {
    EXPECT_LT(unmerged(), left / 4);
  }
}

}  // namespace
}  // namespace ui
