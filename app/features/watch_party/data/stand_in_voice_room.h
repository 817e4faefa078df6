#pragma once
// A voice room for tests: it connects (or fails to), grants the microphone
// (or not) and lists the participants the test gives it; what the voice asked
// of it is counted in the shared record the test keeps.

#include <memory>
#include <stdexcept>
#include <vector>

#include "features/watch_party/data/voice_room.h"

namespace bl::party {

struct FakeRoom : VoiceRoom {
  struct Shared {
    VoiceRoomCallbacks callbacks;
    bool failConnect = false;
    bool grantMic = true;
    bool mic = false;
    int micCalls = 0;
    int rechecks = 0;
    int disconnects = 0;
    std::vector<VoiceParticipant> others;
  };
  explicit FakeRoom(std::shared_ptr<Shared> s) : s(std::move(s)) {}
  void bind(VoiceRoomCallbacks c) override { s->callbacks = std::move(c); }
  base::Task<> connect(std::string, std::string) override {
    if (s->failConnect) throw std::runtime_error("no route");
    co_return;
  }
  base::Task<> disconnect() override {
    ++s->disconnects;
    co_return;
  }
  base::Task<bool> setMicrophone(bool on) override {
    ++s->micCalls;
    s->mic = on && s->grantMic;
    co_return s->mic;
  }
  bool microphoneOn() const override { return s->mic; }
  std::vector<VoiceParticipant> participants() const override { return s->others; }
  void recheckMembers() override { ++s->rechecks; }
  std::shared_ptr<Shared> s;
};

}  // namespace bl::party
