#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/async/clock.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/implicit_tween.h"
#include "ui/animation/reduced_motion.h"
#include "ui/animation/simulation.h"
#include "ui/animation/tween.h"

namespace ui {
namespace {

// Frames on demand, at the fake clock's time.
class AnimationTest : public ::testing::Test {
 protected:
  AnimationTest() { FrameSource::install(&frames); }
  ~AnimationTest() override { FrameSource::install(nullptr); }

  // Advances the clock and shows one frame at the new time.
  void pump(std::int64_t ms) {
    clock->advance(ms);
    frames.frame();
  }

  base::ScopedFakeClock clock;
  ManualFrameSource frames;
};

TEST(Curves, NamedCurvesHaveTheirShapes) {
  struct Case {
    const char* name;
    const Curve& curve;
    double t;
    double expected;
  };
  // Expected values worked out from each curve's definition (Bezier control points or formula).
  const std::vector<Case> cases = {
      {"linear", Curves::linear, 0.3, 0.3},
      {"easeOutCubic", Curves::easeOutCubic, 0.5, 0.87509},
      {"ease", Curves::ease, 0.5, 0.80240},
      {"fastOutSlowIn", Curves::fastOutSlowIn, 0.5, 0.77556},
      {"easeInOut", Curves::easeInOut, 0.25, 0.12916},
      {"decelerate", Curves::decelerate, 0.5, 0.75},
      {"emphasized at its join", Curves::emphasized, 0.166666, 0.4},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.curve(c.t), c.expected, 2e-4) << c.name;

  const std::vector<const Curve*> all = {&Curves::ease,
                                         &Curves::easeIn,
                                         &Curves::easeOut,
                                         &Curves::easeInOut,
                                         &Curves::easeInCubic,
                                         &Curves::easeOutCubic,
                                         &Curves::easeInOutCubic,
                                         &Curves::fastOutSlowIn,
                                         &Curves::decelerate,
                                         &Curves::emphasized,
                                         &Curves::emphasizedDecelerate,
                                         &Curves::emphasizedAccelerate,
                                         &Curves::easeOutBack,
                                         &Curves::easeInBack};
  for (const Curve* c : all) {
    EXPECT_EQ((*c)(0.0), 0.0);
    EXPECT_EQ((*c)(1.0), 1.0);
    EXPECT_EQ((*c)(-3.0), 0.0);  // clamped
    EXPECT_EQ((*c)(7.0), 1.0);
    // No jump anywhere (the emphasized curve is two pieces).
    for (double t = 0; t < 1.0; t += 0.01) EXPECT_LT(std::fabs((*c)(t + 0.01) - (*c)(t)), 0.2) << t;
  }
  // The CSS ease-in-out is symmetric; flipping an ease-in gives an ease-out shape.
  EXPECT_NEAR(Curves::easeInOut(0.3) + Curves::easeInOut(0.7), 1.0, 1e-6);
  EXPECT_NEAR(Curves::easeInCubic.flipped()(0.4), 1 - Curves::easeInCubic(0.6), 1e-12);
  EXPECT_GT(Curves::easeOutBack(0.7), 1.0);  // overshoots in between
}

TEST(Curves, IntervalAndThreshold) {
  Curve c = Interval(0.2, 0.6, Curves::linear);
  EXPECT_EQ(c(0.1), 0.0);
  EXPECT_NEAR(c(0.4), 0.5, 1e-12);
  EXPECT_EQ(c(0.8), 1.0);
  EXPECT_EQ(Threshold(0.5)(0.49), 0.0);
  EXPECT_EQ(Threshold(0.5)(0.5), 1.0);
}

TEST_F(AnimationTest, EaseOutCubicFadeHasTheCurveValueHalfWay) {
  auto controller = AnimationController::make({.durationMs = 220});
  auto fade = curved(controller, Curves::easeOutCubic);
  std::vector<AnimationStatus> statuses;
  int ticks = 0;
  auto s1 = controller->listenStatus([&](AnimationStatus s) { statuses.push_back(s); });
  auto s2 = fade->listen([&] { ++ticks; });

  controller->forward();
  EXPECT_EQ(controller->status(), AnimationStatus::forward);
  pump(110);
  EXPECT_NEAR(controller->value(), 0.5, 1e-9);
  EXPECT_NEAR(fade->value(), 0.87509, 1e-4);
  EXPECT_GT(controller->velocity(), 0);
  pump(109);
  EXPECT_LT(fade->value(), 1.0);
  EXPECT_TRUE(controller->isRunning());
  pump(1);
  EXPECT_EQ(fade->value(), 1.0);
  EXPECT_EQ(controller->status(), AnimationStatus::completed);
  EXPECT_FALSE(controller->isRunning());
  EXPECT_FALSE(frames.hasPending());  // a settled controller asks for no frames
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(statuses, (std::vector<AnimationStatus>{AnimationStatus::forward, AnimationStatus::completed}));
}

TEST_F(AnimationTest, ReverseAnimateToAndJumps) {
  auto c = AnimationController::make({.durationMs = 400, .reverseDurationMs = 100, .value = 1.0});
  EXPECT_EQ(c->status(), AnimationStatus::completed);
  c->reverse();
  EXPECT_EQ(c->status(), AnimationStatus::reverse);
  pump(50);
  EXPECT_NEAR(c->value(), 0.5, 1e-9);  // the reverse duration applies
  pump(50);
  EXPECT_EQ(c->status(), AnimationStatus::dismissed);

  // Without a duration, animateTo covers its share of the range: 0 -> 0.25 in 100 ms.
  c->animateTo(0.25);
  pump(50);
  EXPECT_NEAR(c->value(), 0.125, 1e-9);
  pump(50);
  EXPECT_EQ(c->value(), 0.25);
  EXPECT_EQ(c->status(), AnimationStatus::completed);  // stopped after running forward

  // A given duration and curve; then stop() holds the value where it is.
  c->animateTo(1.0, {.durationMs = 200, .curve = Curves::easeIn});
  pump(100);
  const double held = c->value();
  EXPECT_NEAR(held, 0.25 + 0.75 * Curves::easeIn(0.5), 1e-9);
  c->stop();
  pump(100);
  EXPECT_EQ(c->value(), held);

  // Zero duration settles at once, and out-of-range targets are clamped.
  c->animateTo(7.0, {.durationMs = 0});
  EXPECT_EQ(c->value(), 1.0);
  EXPECT_EQ(c->status(), AnimationStatus::completed);
  c->forward(0.0);
  EXPECT_EQ(c->value(), 0.0);
  EXPECT_EQ(c->status(), AnimationStatus::forward);
}

TEST_F(AnimationTest, RepeatRunsUntilStopped) {
  auto c = AnimationController::make({.durationMs = 1000});
  c->repeat();
  pump(250);
  EXPECT_NEAR(c->value(), 0.25, 1e-9);
  pump(1000);
  EXPECT_NEAR(c->value(), 0.25, 1e-9);  // wrapped around
  c->repeat({.reverse = true, .periodMs = 1000});
  // Starts from the current value and comes back down after reaching the top.
  pump(750);
  EXPECT_NEAR(c->value(), 1.0, 1e-9);
  pump(250);
  EXPECT_NEAR(c->value(), 0.75, 1e-9);
  EXPECT_EQ(c->status(), AnimationStatus::forward);
  c->stop();
  EXPECT_FALSE(frames.hasPending());
}

TEST_F(AnimationTest, MutedTickerKeepsTimeButIsNotCalled) {
  auto c = AnimationController::make({.durationMs = 1000});
  int ticks = 0;
  auto sub = c->listen([&] { ++ticks; });
  c->forward();
  pump(100);
  c->setMuted(true);
  pump(300);
  EXPECT_EQ(ticks, 1);
  EXPECT_NEAR(c->value(), 0.1, 1e-9);
  c->setMuted(false);
  pump(100);
  EXPECT_NEAR(c->value(), 0.5, 1e-9);  // the muted time counted
  EXPECT_EQ(ticks, 2);
}

TEST_F(AnimationTest, DefaultFramesFollowTheFakeClock) {
  FrameSource::install(nullptr);  // the clock-driven source
  auto c = AnimationController::make({.durationMs = 220});
  c->forward();
  clock->advance(100);
  EXPECT_GT(c->value(), 0.3);
  EXPECT_LT(c->value(), 0.5);
  clock->advance(140);
  EXPECT_EQ(c->status(), AnimationStatus::completed);
  EXPECT_EQ(clock->pendingTimers(), 0u);
}

TEST_F(AnimationTest, InstalledSourcesComeOffInAnyOrder) {
  // Two owners (a view widget and a tester, say), taken off in the order they went in.
  ManualFrameSource a, b;
  FrameSource::install(&a);
  FrameSource::install(&b);
  int ticks = 0;
  Ticker ticker([&](std::int64_t) { ++ticks; });
  ticker.start();  // asks b, the last installed
  EXPECT_TRUE(b.hasPending());
  FrameSource::uninstall(&a);
  EXPECT_EQ(&FrameSource::instance(), &b);
  ticker.stop();  // b is still there: its request is withdrawn
  EXPECT_FALSE(b.hasPending());
  b.frame();
  EXPECT_EQ(ticks, 0);

  ticker.start();
  FrameSource::uninstall(&b);  // a source that went: nothing is asked of it again
  EXPECT_EQ(&FrameSource::instance(), &frames);
  ticker.stop();
  EXPECT_TRUE(b.hasPending());
  FrameSource::install(&a);
  FrameSource::install(nullptr);  // takes every one off: the clock-driven default
  EXPECT_NE(&FrameSource::instance(), &a);
  EXPECT_NE(&FrameSource::instance(), &frames);
}

TEST_F(AnimationTest, SpringSettlesOnTarget) {
  // The hover rail's spring: mass 1, stiffness 900, damping 60 (critically damped).
  SpringSimulation sim({.mass = 1, .stiffness = 900, .damping = 60}, 0, 1, 0,
                       {.distance = 0.004, .time = 0.001, .velocity = 0.1}, true);
  EXPECT_NEAR(sim.x(0), 0, 1e-12);
  EXPECT_NEAR(sim.dx(0), 0, 1e-12);
  EXPECT_GT(sim.x(0.1), 0.7);
  EXPECT_FALSE(sim.isDone(0.05));
  // Under- and over-damped springs also start where told and at the given velocity.
  for (SpringDescription d : {SpringDescription{1, 500, 10}, SpringDescription{1, 100, 40}}) {
    SpringSimulation s(d, 2, 0, 3);
    EXPECT_NEAR(s.x(0), 2, 1e-9);
    EXPECT_NEAR(s.dx(0), 3, 1e-9);
    EXPECT_NEAR(s.x(20), 0, 1e-3);
  }

  auto c = AnimationController::make();
  c->animateWith(std::make_shared<SpringSimulation>(sim));
  pump(16);
  EXPECT_GT(c->velocity(), 0);
  for (int i = 0; i < 60 && c->isRunning(); ++i) pump(16);
  EXPECT_EQ(c->value(), 1.0);
  EXPECT_EQ(c->status(), AnimationStatus::completed);
}

TEST_F(AnimationTest, DerivedAnimations) {
  auto c = AnimationController::make({.durationMs = 100});
  auto scale = Tween<double>{1.0, 1.04}.animate(c);
  auto fade = curved(c, Curves::easeIn, Curves::easeOut);
  auto back = reversed(c);
  std::vector<AnimationStatus> mirrored;
  auto sub = back->listenStatus([&](AnimationStatus s) { mirrored.push_back(s); });
  c->forward();
  pump(50);
  EXPECT_NEAR(scale->value(), 1.02, 1e-12);
  EXPECT_NEAR(fade->value(), Curves::easeIn(0.5), 1e-12);
  EXPECT_NEAR(back->value(), 0.5, 1e-12);
  c->reverse();
  pump(25);
  EXPECT_NEAR(fade->value(), Curves::easeOut(0.25), 1e-12);  // the reverse curve while reversing
  EXPECT_EQ(back->status(), AnimationStatus::forward);
  EXPECT_EQ(mirrored.front(), AnimationStatus::reverse);
}

TEST_F(AnimationTest, ControllerMayBeDroppedFromItsOwnListener) {
  auto c = AnimationController::make({.durationMs = 100});
  base::Subscription sub = c->listen([&] {
    sub.reset();
    c.reset();
  });
  auto* raw = c.get();
  raw->forward();
  pump(50);
  EXPECT_EQ(c, nullptr);
  pump(50);
}

TEST_F(AnimationTest, ImplicitTweenRetargetsFromWhereItIs) {
  ImplicitTween<double> scale(1.0);
  scale.retarget(2.0, 100, Curves::linear);
  pump(50);
  EXPECT_NEAR(scale.value(), 1.5, 1e-9);
  // A new target mid-way starts from 1.5, not from either end.
  scale.retarget(1.0, 100, Curves::easeOutCubic);
  EXPECT_NEAR(scale.value(), 1.5, 1e-9);
  pump(50);
  EXPECT_NEAR(scale.value(), 1.5 - 0.5 * Curves::easeOutCubic(0.5), 1e-9);
  pump(50);
  EXPECT_EQ(scale.value(), 1.0);
  EXPECT_FALSE(scale.isAnimating());
  // 0 ms (reduced motion) jumps without frames.
  scale.retarget(3.0, 0);
  EXPECT_EQ(scale.value(), 3.0);
  EXPECT_FALSE(frames.hasPending());
}

TEST(ReducedMotion, SwitchNotifiesAndZeroesDurations) {
  int heard = 0;
  auto sub = reducedMotionSetting().listen([&] { ++heard; });
  EXPECT_EQ(motionMs(220), 220);
  setReducedMotion(true);
  EXPECT_EQ(motionMs(220), 0);
  setReducedMotion(true);
  setReducedMotion(false);
  EXPECT_EQ(heard, 2);
}

}  // namespace
}  // namespace ui
