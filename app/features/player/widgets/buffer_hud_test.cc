/*
 * Drives the readout with a hand-set snapshot and a gated speed read, moving time on by pumping
 * the tester. The cases cover the delay before it shows, its numbers, a late speed and the shorter
 * faces. The last two tests check the loading ring's arc and the connection notice.
 */
#include "features/player/widgets/buffer_hud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/async/event.h"
#include "core/theme/app_theme.h"
#include "features/player/widgets/connection_notice.h"
#include "features/player/widgets/loading_ring.h"
#include "ui/layout.h"
#include "ui/tester.h"

namespace bl {
namespace {

// A readout over a player whose state the test sets; its speed reads wait for the test.
struct Rig {
  ui::Tester t{{.size = {640, 360}}};
  base::Signal<bool> buffering;
  // 15 s less 10 s is the "5.0s ahead". In a title of 100 s and 100 MB those 5 s make the expected
  // 5.0 MB.
  BufferSnapshot now{.position = 10'000, .bufferEnd = 15'000, .duration = 100'000, .playing = false};
  std::shared_ptr<base::Event> speedGate = std::make_shared<base::Event>();
  double speed = 1.5 * 1048576;
  int speedReads = 0;

  // A speed read still waiting is answered, so no task outlives the rig.
  ~Rig() {
    speedGate->set();
    t.pump();
  }

  void show(bool connecting = false, bool compact = false) {
    BufferHudOptions o{.buffering = &buffering,
                       .bufferingNow = false,
                       .connecting = connecting,
                       .compact = compact,
                       .sizeBytes = 100 * 1048576,
                       .snapshot = [this] { return now; },
                       .speed = [this] { return read(); }};
    t.mount(Themed(AppTheme::dark(), ui::make<BufferHud>(std::move(o))));
  }
  base::Task<std::optional<double>> read() {
    ++speedReads;
    // The waiting task holds its own reference, so the event stays alive as long as the read waits
    // on it.
    auto gate = speedGate;
    co_await gate->wait();
    co_return speed;
  }
  bool says(const std::string& s) { return t.exists(ui::find::text(s)); }
};

TEST(BufferHud, ShowsAfterAQuarterSecondWithHowMuchIsAheadAndHowFast) {
  Rig r;
  r.show();
  r.buffering.emit(true);
  r.t.pump(200);
  r.buffering.emit(false);  // a short stall never shows
  r.t.pump(400);
  EXPECT_FALSE(r.says("Buffering…"));

  // The first stall was cancelled at 200 ms, so this one counts its 250 ms from zero. Its first
  // sample shows the card and asks for the speed.
  r.buffering.emit(true);
  r.t.pump(250);
  EXPECT_TRUE(r.says("Buffering…"));
  EXPECT_TRUE(r.says("50% of a smooth start buffered · 5.0s ahead"));
  r.speedGate->set();
  r.t.pump();
  EXPECT_TRUE(r.says("1.5 MB/s · ≈ 5.0 MB buffered"));

  // Playing on past the stored position ends the wait.
  r.now.playing = true;
  r.now.position = 11'000;
  r.t.pump(250);
  EXPECT_FALSE(r.says("Buffering…"));
}

TEST(BufferHud, ASpeedThatAnswersAfterTheWaitEndedIsDropped) {
  Rig r;
  r.show();
  r.buffering.emit(true);
  r.t.pump(250);
  ASSERT_EQ(r.speedReads, 1);
  r.buffering.emit(false);
  // Starts a second wait while the first read is still in flight, so no second read goes out. The
  // gate opens 250 ms after the read began, inside its one-second limit, so it is the change of
  // wait that drops the answer.
  r.buffering.emit(true);
  r.t.pump(250);
  r.speedGate->set();  // the first wait's answer comes now
  r.t.pump();
  EXPECT_FALSE(r.t.exists(ui::find::textContaining("MB/s")));
}

TEST(BufferHud, ConnectingAndCompactFaces) {
  struct Case {
    const char* name;
    bool connecting, compact;
    BufferSnapshot now;
    std::vector<std::string> shown, hidden;
  } cases[] = {
      {"still opening", true, false, {}, {"Connecting…", "Waiting for playable media"}, {}},
      {"no duration yet", false, false, {}, {"Reading media information…", "Waiting for playable media"}, {}},
      {"controls on screen",
       false,
       true,
       {10'000, 15'000, 100'000, false},
       {"Buffering…"},
       {"50% of a smooth start buffered · 5.0s ahead"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.now = c.now;
    r.show(c.connecting, c.compact);
    // The connecting case has been waiting since it was mounted; a further true does not restart
    // its timer.
    r.buffering.emit(true);
    r.t.pump(250);
    for (const auto& s : c.shown) EXPECT_TRUE(r.says(s)) << s;
    for (const auto& s : c.hidden) EXPECT_FALSE(r.says(s)) << s;
    EXPECT_EQ(r.speedReads, c.connecting ? 0 : 1);  // no speed is asked while connecting
  }
}

// At half a cycle the start has gone a full 2π past the top, hence two turns per cycle, while the
// sweep has grown from 0.14 to 0.70 of the circle. With the flag set the sweep there is 0.3.
TEST(LoadingRing, TurnsTwiceAndBreathesOncePerCycle) {
  const double pi = std::numbers::pi;
  EXPECT_NEAR(loadingRingArc(0, false).start, -pi / 2, 1e-9);
  EXPECT_NEAR(loadingRingArc(0, false).sweep, 0.14 * 2 * pi, 1e-9);
  EXPECT_NEAR(loadingRingArc(0.5, false).sweep, 0.70 * 2 * pi, 1e-9);
  EXPECT_NEAR(loadingRingArc(0.5, false).start, 2 * pi - pi / 2, 1e-9);
  EXPECT_NEAR(loadingRingArc(0.5, true).sweep, 0.3 * 2 * pi, 1e-9);
}

TEST(ConnectionNotice, SaysOfflineOrReconnecting) {
  ui::Tester t({.size = {640, 200}});
  t.mount(Themed(AppTheme::dark(), ui::Center(ConnectionNotice(true))));
  EXPECT_TRUE(t.exists(ui::find::text("No internet connection · reconnecting when it’s back")));
  // Mounting again replaces the first notice, so the text must follow the new flag.
  t.mount(Themed(AppTheme::dark(), ui::Center(ConnectionNotice(false))));
  t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::text("Reconnecting…")));
}

}  // namespace
}  // namespace bl
