/*
 * Drives PlayerVolume against a fake system output and an AudioBoost whose commands are recorded
 * instead of played. Each test builds its own Rig, changes the volume through the public calls,
 * then compares three things: the level shown, the level the fake system holds, and the boost's
 * percent, level or commands. Time comes from a fake clock, so the window after a write is crossed
 * by advancing it.
 */
#include "features/player/controls/player_volume.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "base/async/clock.h"
#include "base/async/event.h"

namespace bl {
namespace {

// A player's boost whose commands can be held in flight, and a system output.
struct Rig {
  // Member order matters: volume is built from boost and port(), whose lambdas use the fields
  // above it, so it comes last and is destroyed first.
  base::ScopedFakeClock clock;
  std::vector<MpvCommand> sent;
  std::shared_ptr<base::Event> gate;  // while set and not yet fired, commands wait on it
  AudioBoost boost{[this](MpvCommand c) -> base::Task<> {
    // Recorded before the wait, so a command held at the gate already counts in sent. The local
    // copy keeps the event alive when a test swaps gate out.
    sent.push_back(c);
    if (auto g = gate) co_await g->wait();
  }};
  double system = 1;
  bool systemWorks = true;
  std::function<void(double)> systemListener;
  PlayerVolume volume{boost, port()};

  SystemVolumePort port() {
    return {
        .get = [this]() -> base::Task<double> {
          if (!systemWorks) throw std::runtime_error("no server");
          co_return system;
        },
        .set = [this](double v) -> base::Task<> {
          if (!systemWorks) throw std::runtime_error("no server");
          system = v;
          co_return;
        },
        .listen = [this](std::function<void(double)> fn) -> base::Task<base::Subscription> {
          systemListener = std::move(fn);
          // Ending the subscription empties systemListener, so a listener that is still set shows
          // that PlayerVolume holds its subscription.
          co_return base::Subscription([this] { systemListener = nullptr; });
        },
    };
  }
  std::vector<std::string> boostCommands() const {
    std::vector<std::string> out;
    for (const auto& c : sent) out.push_back(c[0] + " " + c[1]);
    return out;
  }
};

TEST(PlayerVolume, MuteRemembersTheLevelAndDropsTheBoost) {
  Rig r;
  r.volume.start();
  r.volume.fromBar(150, 1);
  EXPECT_EQ(r.boost.percent, 150);
  r.volume.setVolume(0.4);
  EXPECT_EQ(r.boost.percent, 100);
  r.volume.toggleMute();
  EXPECT_EQ(r.system, 0);
  r.volume.toggleMute();
  EXPECT_DOUBLE_EQ(r.volume.volume(), 0.4);
  EXPECT_DOUBLE_EQ(r.system, 0.4);
}

TEST(PlayerVolume, ShowsTheLevelHeardAndPutsThePlayersOwnLevelBackOnTheNextChange) {
  Rig r;
  r.boost.level = 0.3;  // the small window's slider lowered the player itself
  r.system = 1;
  r.volume.start();
  EXPECT_DOUBLE_EQ(r.volume.volume(), 0.3);
  // Leaves only what volumeBy sends for the comparison at the end. The step starts from the level
  // heard, 1 * 0.3, so the system gets 0.35 and the player returns to full.
  r.sent.clear();
  r.volume.volumeBy(0.05);
  EXPECT_DOUBLE_EQ(r.system, 0.35);
  EXPECT_EQ(r.boost.level, 1);
  EXPECT_EQ(r.sent, (std::vector<MpvCommand>{{"set", "volume", "100.00"}}));
}

TEST(PlayerVolume, WithoutASystemOutputThePlayersOwnLevelCarriesTheVolume) {
  Rig r;
  r.systemWorks = false;
  r.volume.start();
  // The failed read leaves the initial 0.5 in place.
  EXPECT_DOUBLE_EQ(r.volume.volume(), 0.5);
  r.volume.setVolume(0.6);
  EXPECT_DOUBLE_EQ(r.boost.level, 0.6);
}

TEST(PlayerVolume, BoostWaitsForAChangeInFlightAndFollowsTheLatestTarget) {
  Rig r;
  r.volume.start();
  r.gate = std::make_shared<base::Event>();
  auto other = r.boost.set(120);  // another control set of the same player
  r.volume.fromBar(150, 1);
  r.volume.fromBar(160, 1);
  EXPECT_EQ(r.sent.size(), 1u);  // waiting, not spinning
  // Taken out before it fires, so the follow-up command does not wait. Two commands in all, the
  // second at 1.60, show that the 150 in between was never sent.
  auto gate = std::exchange(r.gate, nullptr);
  gate->set();
  EXPECT_EQ(r.boost.percent, 160);
  ASSERT_EQ(r.sent.size(), 2u);
  EXPECT_NE(r.sent[1][2].find("level_in=1.60"), std::string::npos);
}

TEST(PlayerVolume, AFailedBoostFallsBackToThePercentInForce) {
  Rig r;
  // With no co_ keyword this lambda is a plain function, so it throws at the call itself, before
  // there is a task to await.
  AudioBoost failing([](MpvCommand) -> base::Task<> { throw std::runtime_error("refused"); });
  failing.softOnly = true;
  PlayerVolume v(failing, r.port());
  v.fromBar(150, 1);
  EXPECT_EQ(v.boostPercent(), 100);
  v.fromBar(150, 1);  // a later request tries again rather than being stuck
  EXPECT_EQ(v.boostPercent(), 100);
}

TEST(PlayerVolume, OutsideChangesCountButTheEchoOfOurOwnWriteDoesNot) {
  Rig r;
  r.volume.start();
  r.volume.fromBar(150, 1);
  // Calling an empty std::function would throw, so the test stops here if nothing listens.
  ASSERT_TRUE(r.systemListener);
  r.volume.setVolume(1);
  r.systemListener(0.2);  // within 400 ms of our write
  EXPECT_DOUBLE_EQ(r.volume.volume(), 1);
  r.clock->advance(400);
  r.systemListener(0.7);
  EXPECT_DOUBLE_EQ(r.volume.volume(), 0.7);
  EXPECT_EQ(r.boost.percent, 100);
}

}  // namespace
}  // namespace bl
