#pragma once
// Frames of a Tester with the fake clock kept in step with real time, for
// tests where libmpv plays a clip (it plays in real time, and the player's
// health checks must not see a playhead frozen by a clock running ahead).
//
//   ASSERT_TRUE(testing_media::pumpInRealTime(t, [&] { return playing(); }));

#include <glib.h>

#include <cstdint>
#include <functional>

#include "base/async/run_until.h"
#include "platform/video/player.h"
#include "ui/tester.h"

namespace testing_media {

inline bool pumpInRealTime(ui::Tester& t, const std::function<bool()>& done, std::int64_t ms = 15000) {
  std::int64_t last = g_get_monotonic_time() / 1000;
  return base::runUntil(
      [&] {
        const std::int64_t now = g_get_monotonic_time() / 1000;
        t.pump(now - last);
        last = now;
        return done();
      },
      ms);
}

// Unmounts what the tester shows, waits until libmpv let go of every player, then lets
// ten seconds of fake time pass so time limits the closed screen's tasks wait on run out
// (a test that ends with them waiting leaves their frames behind).
inline void closeScreens(ui::Tester& t) {
  t.mount(ui::Nothing());
  t.pump(16);
  base::runUntil([] { return platform::video::Player::liveCores() == 0; }, 10000);
  for (int i = 0; i < 100; ++i) t.pump(100);
}

}  // namespace testing_media
