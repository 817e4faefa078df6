/*
 * Wipes the kids mode's stores in detached tasks whose failures end in the debug log, so the
 * caller never waits for them.
 */
#include "features/profiles/profiles.h"

#include "base/log/log.h"
#include "features/kids/data/kids_history.h"

namespace bl {

namespace {

base::Task<> quietly(base::Task<> wipe, const char* what) {
  try {
    // Nobody awaits the spawned task, so a failed wipe has to be caught here.
    co_await wipe;
  } catch (const std::exception& e) {
    base::debugLog("profiles", std::string(what) + " not wiped: " + e.what());
  }
}

}  // namespace

Profiles& Profiles::instance() {
  static Profiles profiles;
  return profiles;
}

void Profiles::forgetReader() {
  base::spawn(quietly(KidsResume::instance().forget(), "kids resume"));
  base::spawn(quietly(KidsHistory::instance().clear(), "kids history"));
}

}  // namespace bl
