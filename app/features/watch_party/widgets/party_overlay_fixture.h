#pragma once
// The party's views over the film, tested inside the stream player screen on
// its fake engine: a signed-in viewer "me" in party P1 on the loopback
// service (its clock reads 5000 at the start), the screen joined to the
// session, and the session's voice on a stand-in room.

#include "base/async/run_until.h"
#include "core/app_lifecycle.h"
#include "core/storage/app_storage.h"
#include "features/auth/test_viewer.h"
#include "features/player/stream/stream_test_host.h"
#include "features/watch_party/data/party_launch.h"
#include "features/watch_party/data/party_session.h"
#include "features/watch_party/data/stand_in_voice_room.h"
#include "features/watch_party/widgets/party_stream_fixture.h"
#include "features/watch_party/widgets/party_overlay.h"
#include "testing/pictures.h"
#include "ui/semantics_checks.h"

namespace bl::party {

class PartyOverStream : public PartyStreamScreen {
 protected:
  void SetUp() override {
    PartyStreamScreen::SetUp();
    PartySession::placeRandom().seed(7);
  }
  StreamPartyLink link() override {
    return StreamPartyLink{.stop = [] {},
                           .canControl = [this] { return session && session->canControl(); },
                           .overlay = [this](StreamPartyOverlay at) { return partyOverlayFor(session, at); }};
  }

  static base::Json member(const std::string& id, const std::string& name, bool host = false) {
    return {{"id", id}, {"name", name}, {"host", host}, {"present", true}};
  }
  // A live party hosted by Hana with Ana and Ben, in circle 9; extra keys replace these.
  static base::Json party(const base::Json& extra = base::Json::object()) {
    base::Json s = {{"v", 1},
                    {"status", "live"},
                    {"hostId", "host"},
                    {"circleId", 9},
                    {"item", {{"contentId", 42}, {"title", "Night Ferry"}}},
                    {"members", base::Json::array({member("me", "Me"), member("host", "Hana", true),
                                                   member("ana", "Ana"), member("ben", "Ben")})}};
    for (auto& [k, val] : extra.items()) s[k] = val;
    return s;
  }
  // A new session for "me" in party P1, joined with this state, its voice on the stand-in room.
  void joinWith(const base::Json& state) {
    svc.on("POST", "/svc/api/watch-party/P1/join").json({{"state", state}});
    session = PartySession::create("P1", "me");
    session->voice().roomFactory = [this](MemberTest) { return std::make_unique<FakeRoom>(room); };
    session->voice().credentials = [](std::string) -> base::Task<VoiceAccess> {
      co_return VoiceAccess{.token = "t", .url = "wss://room"};
    };
    base::runUntil(session->start());
    base::runUntil([&] { return events->clients() >= 1 && session->connected(); }, 5000);
  }
  // The next state of the party, as the event stream sends it.
  void sendState(const base::Json& state) {
    events->send(state.dump(), "state");
    base::runUntil([&] { return session->state() && session->state()->v == state.value("v", 0); }, 5000);
    t.pump(16);
  }
  // The screen playing the party's title, its first frame shown.
  void play() {
    leaving = present(hls());
    opened();
    engine.send({{"type", "firstFrame"}});
    engine.send({{"type", "state"}, {"position", 1'000}, {"duration", 600'000}, {"playing", true}});
    t.pump(300);
  }
  // The party's log entries posted so far (a quiet queue posts after 4 s).
  std::vector<base::Json> logged(const std::string& name) {
    std::vector<base::Json> out;
    for (const auto& r : svc.requests("POST", "/svc/api/watch-party/P1/log")) {
      const base::Json body = r.json();
      for (const auto& e : body["events"]) {
        if (e.value("name", "") == name) out.push_back(e);
      }
    }
    return out;
  }
  void picture(const std::string& name) { EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/party/" + name)); }

  std::shared_ptr<FakeRoom::Shared> room = std::make_shared<FakeRoom::Shared>();
};

}  // namespace bl::party
