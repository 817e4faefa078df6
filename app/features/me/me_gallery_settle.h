#pragma once
// The Me galleries' wait before a picture: the exchanges end while the fake clock
// moves on frame by frame, then a second and a half of frames lets fades finish.

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_client.h"
#include "ui/tester.h"

namespace bl {

inline void settleMeGallery(ui::Tester& t, base::FakeClock& clock) {
  for (int i = 0; i < 200 && ApiClient::exchangesUnderWay() > 0; ++i) {
    base::runUntil([] { return ApiClient::exchangesUnderWay() == 0; }, 20);
    clock.advance(16);
    t.pump();
  }
  for (int i = 0; i < 30; ++i) {
    base::runUntil([] { return false; }, 2);
    clock.advance(50);
    t.pump();
  }
}

}  // namespace bl
