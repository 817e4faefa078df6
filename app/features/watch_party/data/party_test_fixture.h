#pragma once
// The party tests' fixture: the loopback service answering the party's calls
// (the service's clock reads 5000 at the start), the fake clock, and a session
// joined with a given state.

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/app_lifecycle.h"
#include "core/storage/app_storage.h"
#include "features/watch_party/data/party_launch.h"
#include "features/watch_party/data/party_session.h"

namespace bl::party {

inline base::Json partyMember(const char* id, const char* name, bool host = false) {
  base::Json m{{"id", id}, {"name", name}, {"present", true}};
  if (host) m["host"] = true;
  return m;
}

// Party P1 playing "Salt" (42) from 100 s at service time 5000, hosted by Hana; extra keys replace.
inline base::Json partyState(std::int64_t v, base::Json extra = base::Json::object()) {
  base::Json s{{"v", v},
               {"status", "live"},
               {"hostId", "host"},
               {"item", {{"contentId", 42}, {"title", "Salt"}}},
               {"members", base::Json::array({partyMember("me", "Me"), partyMember("host", "Hana", true)})},
               {"playing", true},
               {"pos", 100.0},
               {"at", 5000}};
  for (auto& [k, val] : extra.items()) s[k] = val;
  return s;
}

class PartyServiceTest : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    AppLifecycle::resetForTest();
    AppStorage::resetForTest();
    svc.on("*", "/svc/api/watch-party/*").json(base::Json::object());
    svc.on("GET", "/svc/api/watch-party/clock").json({{"now", 5000}});
    svc.on("POST", "/svc/api/watch-party/P1/heartbeat").json({{"status", "live"}, {"member", true}});
    events = &svc.on("GET", "/svc/api/watch-party/P1/events").events();
  }
  void TearDown() override {
    PartyPlaySlots::clear();
    if (session) session->dispose();
    session.reset();
    settleExchanges();
    ApiClientTest::TearDown();
  }
  // A new session for "me" in party P1, joined with this state.
  void joinWith(const base::Json& state) {
    svc.on("POST", "/svc/api/watch-party/P1/join").json({{"state", state}});
    if (session) session->dispose();
    session = PartySession::create("P1", "me");
    base::runUntil(session->start());
  }

  base::ScopedFakeClock clock;
  fake::EventStream* events = nullptr;
  std::shared_ptr<PartySession> session;
};

}  // namespace bl::party
