/*
 * Exercises the hold and claim recognizers through a detector's custom factory, in competition
 * with an ordinary tap. Picture logs taps, hold starts and hold ends in one list, so each test can
 * compare the whole outcome, including what must not happen.
 */
#include "ui/gestures/press_recognizers.h"

#include <gtest/gtest.h>

#include "ui/gestures/gesture_detector.h"
#include "ui/tester.h"
#include "ui/ui.h"

namespace {

using ui::Offset;

// A picture that holds for speed and taps, the way the player's picture does.
struct Picture {
  std::vector<std::string> log;
  ui::Ref view() {
    ui::GestureOptions o{.onTap = [this] { log.push_back("tap"); }, .behavior = ui::HitBehavior::opaque};
    o.custom = [this](ui::GestureArenaManager& arena) {
      // The callbacks capture the Picture itself, so it has to outlive the mounted tree; both
      // tests declare it before the tester.
      auto hold = std::make_unique<ui::HoldRecognizer>(&arena);
      hold->onStart = [this] { log.push_back("start"); };
      hold->onEnd = [this] { log.push_back("end"); };
      std::vector<std::unique_ptr<ui::GestureRecognizer>> out;
      out.push_back(std::move(hold));
      return out;
    };
    return ui::GestureDetector(std::move(o), ui::Sized({.width = 300, .height = 300}));
  }
};

TEST(HoldRecognizer, EngagesOnAStillHoldAndLeavesQuickPressesToTheTap) {
  // The slop test is strict, so 18 still holds and 19 ends it. afterMove is the log before the
  // lift: a hold ended by movement has logged "end" by then, and lifting adds nothing. A lift at
  // 300 ms comes before the hold engages, so the hold withdraws and the tap wins.
  struct Case {
    const char* name;
    std::int64_t holdMs;
    Offset move;
    int button;
    std::vector<std::string> afterMove, want;
  } cases[] = {
      {"held and lifted", 500, {0, 0}, 1, {"start"}, {"start", "end"}},
      {"lifted early is a tap", 300, {0, 0}, 1, {}, {"tap"}},
      {"moved 18 keeps holding", 500, {18, 0}, 1, {"start"}, {"start", "end"}},
      {"moved 19 ends it", 500, {19, 0}, 1, {"start", "end"}, {"start", "end"}},
      {"moved 19 before engaging gives no hold", 300, {19, 0}, 1, {}, {}},
      {"right button never holds", 600, {0, 0}, 3, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture p;
    ui::Tester t({.size = {300, 300}});
    t.mount(p.view());
    t.pointerDown({100, 100}, c.button);
    t.pump(c.holdMs);
    t.pointerMove({100 + c.move.x, 100 + c.move.y});
    t.pump();
    EXPECT_EQ(p.log, c.afterMove);
    t.pointerUp();
    EXPECT_EQ(p.log, c.want);
  }
}

TEST(PressClaimRecognizer, TakesThePressSoTheGesturesBeneathNeverSeeIt) {
  Picture p;
  int claimed = 0;
  ui::GestureOptions bar{.behavior = ui::HitBehavior::opaque};
  bar.custom = [&](ui::GestureArenaManager& arena) {
    auto claim = std::make_unique<ui::PressClaimRecognizer>(&arena);
    std::vector<std::unique_ptr<ui::GestureRecognizer>> out;
    out.push_back(std::move(claim));
    return out;
  };
  ui::Tester t({.size = {300, 300}});
  t.mount(ui::Stack({p.view(), ui::Positioned({.left = 0, .top = 0, .width = 100, .height = 40},
                                              ui::Listener({.onDown = [&](const ui::PointerDetails&) { ++claimed; }},
                                                           ui::GestureDetector(std::move(bar), nullptr)))}));
  t.pointerDown({50, 20});
  // Long enough for the picture's hold to engage, had the claim not removed it from the arena.
  t.pump(600);
  t.pointerUp();
  t.tapAt({50, 20}, 3);
  // Counts downs at the listener around the bar, one for each of the two presses.
  EXPECT_EQ(claimed, 2);
  EXPECT_TRUE(p.log.empty());
  // Outside the bar the picture still gets its tap.
  t.tapAt({200, 200});
  EXPECT_EQ(p.log, std::vector<std::string>{"tap"});
}

}  // namespace
