// The party's voice room: the room over the late-opened WebRTC library.
#include "wiring/wiring.h"

#include "features/watch_party/data/voice_room.h"

namespace bl::wiring {

void voiceRoom(base::Subscriptions& fills) {
  fills += party::VoiceRoom::create.fill(
      [](party::MemberTest isMember) { return std::make_unique<party::LiveKitVoiceRoom>(std::move(isMember)); });
}

}  // namespace bl::wiring
