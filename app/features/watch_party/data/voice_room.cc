#include "features/watch_party/data/voice_room.h"

#include <map>
#include <stdexcept>

#include "platform/webrtc/voice_client.h"

namespace bl::party {

base::Slot<std::unique_ptr<VoiceRoom>(MemberTest)> VoiceRoom::create{"VoiceRoom.create"};

namespace platform_room {
struct Client {
  explicit Client(platform::webrtc::ClientEvents events) : room(std::move(events)) {}
  platform::webrtc::VoiceClient room;
  std::map<std::string, bool> heard;  // track sid -> heard here
};
}  // namespace platform_room

using platform::webrtc::EndReason;

VoiceEnd voiceEndFor(int reason) {
  switch (static_cast<EndReason>(reason)) {
    case EndReason::clientInitiated: return VoiceEnd::byMe;
    case EndReason::duplicateIdentity: return VoiceEnd::otherDevice;
    case EndReason::participantRemoved:
    case EndReason::roomDeleted: return VoiceEnd::removed;
    default: return VoiceEnd::lost;
  }
}

LiveKitVoiceRoom::LiveKitVoiceRoom(MemberTest isMember, VoiceAudio a) : audio(a), _isMember(std::move(isMember)) {}

LiveKitVoiceRoom::~LiveKitVoiceRoom() {
  if (_client) _client->room.leave();
}

base::Task<> LiveKitVoiceRoom::connect(std::string url, std::string token) {
  if (_client) throw std::logic_error("a voice room connects once");
  // The events hold the room weakly through the client: once disconnect drops
  // the client, nothing reaches this room any more.
  _client = std::make_shared<platform_room::Client>(platform::webrtc::ClientEvents{
      .changed =
          [this] {
            recheckMembers();
            if (_callbacks.changed) _callbacks.changed();
          },
      .trackArrived = [this](const std::string& who, const std::string& sid) { trackArrived(who, sid); },
      .reconnecting =
          [this](bool on) {
            if (_callbacks.reconnecting) _callbacks.reconnecting(on);
          },
      // Poor (0) or lost (3) is a weak link.
      .quality =
          [this](int quality) {
            if (_callbacks.weakLink) _callbacks.weakLink(quality == 0 || quality == 3);
          },
      .ended = [this](int reason) { ended(reason); },
  });
  std::shared_ptr<platform_room::Client> client = _client;
  auto joining = client->room.connect(std::move(url), std::move(token));
  co_await joining;
}

void LiveKitVoiceRoom::trackArrived(const std::string& identity, const std::string& trackSid) {
  // A non-member's track is dropped on arrival, without a change notice; it was
  // never heard (the client keeps arrivals silent until allowed).
  const bool member = !identity.empty() && _isMember && _isMember(identity);
  _client->heard[trackSid] = member;
  _client->room.subscribe(trackSid, member);
  if (member && _callbacks.changed) _callbacks.changed();
}

void LiveKitVoiceRoom::recheckMembers() {
  if (!_client) return;
  for (const auto& p : _client->room.participants()) {
    if (p.trackSid.empty()) continue;
    const bool member = _isMember && _isMember(p.identity);
    auto it = _client->heard.find(p.trackSid);
    if (it != _client->heard.end() && it->second == member) continue;
    _client->heard[p.trackSid] = member;
    _client->room.subscribe(p.trackSid, member);
  }
}

void LiveKitVoiceRoom::ended(int reason) {
  if (!_client) return;  // disconnected: the listener is gone first
  std::shared_ptr<platform_room::Client> keep = _client;  // the callback may drop this room
  if (_callbacks.ended) _callbacks.ended(voiceEndFor(reason));
}

base::Task<> LiveKitVoiceRoom::disconnect() {
  // Forgotten first, so a second call does nothing and no event follows.
  std::shared_ptr<platform_room::Client> client = std::move(_client);
  if (!client) co_return;
  client->room.leave();
}

base::Task<bool> LiveKitVoiceRoom::setMicrophone(bool on) {
  std::shared_ptr<platform_room::Client> client = _client;
  if (!client) co_return false;
  if (!on) {
    // The client stops capture before telling the room; only telling can fail.
    auto closing = client->room.setMic(false);
    co_await closing;
    co_return client->room.micOn();
  }
  try {
    auto opening = client->room.setMic(true);
    const bool opened = co_await opening;
    co_return opened && client->room.micOn();
  } catch (const std::exception&) {
    co_return false;
  }
}

bool LiveKitVoiceRoom::microphoneOn() const { return _client && _client->room.micOn(); }

std::vector<VoiceParticipant> LiveKitVoiceRoom::participants() const {
  std::vector<VoiceParticipant> out;
  if (!_client) return out;
  for (const auto& p : _client->room.participants())
    out.push_back({.id = p.identity, .talking = !p.trackSid.empty() && !p.muted});
  return out;
}

}  // namespace bl::party
