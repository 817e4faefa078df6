// Watch progress: the viewer who left takes the local watch progress along.
#include "wiring/wiring.h"

#include "features/auth/auth_service.h"
#include "features/home/data/continue_watching.h"
#include "features/home/data/watched_episodes.h"

namespace bl::wiring {

namespace {

void forgetLocalProgress() {
  base::spawn(ContinueWatching::clearLocal());
  base::spawn(WatchedEpisodes::clearLocal());
}

}  // namespace

void watchProgress(base::Subscriptions& fills) {
  fills += AuthService::instance().readerForgotten.connect(forgetLocalProgress);
  fills += AuthService::instance().signedOut.connect(forgetLocalProgress);
}

}  // namespace bl::wiring
