/*
 * Runs the card on a ui::Tester, where pump moves time on by hand, through a failing check, a tap
 * on the play button, a blocked card and a card removed early. The tests swap in their own check
 * through Rig, which counts the callbacks.
 */
#include "features/player/widgets/auto_next_prompt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "base/async/event.h"
#include "core/theme/app_theme.h"
#include "testing/pictures.h"
#include "ui/layout.h"
#include "ui/tester.h"

namespace bl {
namespace {

struct Rig {
  int plays = 0, cancels = 0;
  ui::Tester t{{.size = {480, 240}}};
  std::function<base::Task<bool>()> saved = AutoNextPromptView::allowed();
  // The check is a process-wide static, so the saved one goes back, or the next test would inherit
  // this one.
  ~Rig() { AutoNextPromptView::allowed() = saved; }

  void show(std::function<base::Task<bool>()> allowed) {
    AutoNextPromptView::allowed() = std::move(allowed);
    t.mount(Themed(AppTheme::dark(), ui::Center(AutoNextPrompt({.onPlay = [this] { ++plays; },
                                                                .onCancel = [this] { ++cancels; },
                                                                .cancelLabel = "Watch credits"}))));
  }
};

base::Task<bool> answer(bool v) { co_return v; }
base::Task<bool> failing() {
  throw std::runtime_error("no network state");
  // The co_return makes this a coroutine, so the throw surfaces when the task is awaited and not
  // at the call.
  co_return false;
}

TEST(AutoNextPrompt, CountsDownAndPlaysOnceEvenWhenTheCheckFails) {
  Rig r;
  r.show(failing);
  EXPECT_TRUE(r.t.exists(ui::find::text("Next episode in 3 seconds")));
  r.t.pump(1000);
  r.t.pump(1000);
  EXPECT_TRUE(r.t.exists(ui::find::text("Next episode in 1 seconds")));
  r.t.pump(1000);
  r.t.pump(3000);
  EXPECT_EQ(r.plays, 1);
}

TEST(AutoNextPrompt, PlayNowStopsTheCountdown) {
  Rig r;
  r.show([] { return answer(true); });
  r.t.pump(1000);
  r.t.tap(ui::find::text("Play now"));
  // The card stays mounted, as onPlay only counts, so this tap reaches _finish again and must add
  // nothing.
  r.t.tap(ui::find::text("Play now"));
  r.t.pump(5000);
  EXPECT_EQ(r.plays, 1);
}

TEST(AutoNextPrompt, BlockedWaitsForAChoice) {
  Rig r;
  r.show([] { return answer(false); });
  EXPECT_TRUE(r.t.exists(ui::find::text("Next episode")));
  EXPECT_TRUE(r.t.exists(ui::find::text("Autoplay is off on mobile data")));
  r.t.pump(10'000);
  EXPECT_EQ(r.plays, 0);
  const std::string dir = "docs/pictures/player/";
  EXPECT_TRUE(testing_pictures::matches(r.t, dir + "player-auto-next-blocked.png"));
  r.t.tap(ui::find::text("Watch credits"));
  EXPECT_EQ(r.cancels, 1);
}

TEST(AutoNextPrompt, RemovedWhileTheCheckIsPendingDoesNothing) {
  Rig r;
  base::Event gate;
  r.show([&]() -> base::Task<bool> {
    co_await gate.wait();
    co_return true;
  });
  // Replaces the card while its check still waits on the gate; the late yes must then start no
  // timer.
  r.t.mount(ui::Gap(1));
  gate.set();
  r.t.pump(5000);
  EXPECT_EQ(r.plays, 0);
}

}  // namespace
}  // namespace bl
