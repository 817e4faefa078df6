// A launch tried end to end: the opener pushes the bare libmpv page on the
// pressing view's navigator, the clip plays, and closing the page ends it.
#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/mac_window.h"
#include "features/player/open_player.h"
#include "features/player/player_launch_gate.h"
#include "platform/video/player.h"
#include "testing/media/media.h"
#include "ui/navigation/navigator.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

class Presser : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

class PresserState : public ui::State<Presser> {
 public:
  LaunchView view() { return LaunchView(&context(), _alive.guard()); }
  ui::Ref build(ui::Context&) override { return ui::Text("Title"); }

 private:
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> Presser::createState() const { return std::make_unique<PresserState>(); }

TEST(BarePlayerPage, AnOpenedFilePlaysOnLibmpvUntilThePageCloses) {
  PlayerLaunchGate::resetForTest();
  AppClosing::resetForTest();
  const std::string clip = testing_media::barsClip();
  ui::Tester t({.size = {640, 480}});
  auto home = ui::pageRoute({.builder = [](ui::Context&) { return ui::make<Presser>(); }});
  t.mount(ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {home}}));
  PresserState& presser = t.state<PresserState>(ui::find::byType<Presser>());

  auto opening = openPlayer(presser.view(), {.title = "Bars", .localPath = clip});
  const auto pumped = [&](const std::function<bool()>& done) {
    return base::runUntil(
        [&] {
          t.pump(16);
          return done();
        },
        15000);
  };
  ASSERT_TRUE(pumped([&] { return t.exists(ui::find::byKey(ui::Key("player-page"))); }));
  // The "Opening video" text goes once libmpv plays.
  EXPECT_TRUE(pumped([&] { return !t.exists(ui::find::text("Opening video")); }));
  EXPECT_FALSE(opening.done());

  ui::Navigator::of(presser.context()).pop();
  ASSERT_TRUE(pumped([&] { return opening.done(); }));
  opening.result();
  EXPECT_TRUE(pumped([] { return platform::video::Player::liveCores() == 0; }));
}

}  // namespace
}  // namespace bl
