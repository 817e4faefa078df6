#include "features/watch_party/data/voice_room.h"

#include <map>
#include <stdexcept>

#include "platform/webrtc/voice_client.h"

namespace bl::party {

base::Slot<std::unique_ptr<VoiceRoom>(MemberTest)> VoiceRoom::create{"VoiceRoom.create"};

namespace platform_room {
struct Client {
  Client(std::shared_ptr<LiveKitVoiceRoom*> owner, platform::webrtc::ClientEvents events)
      : owner(std::move(owner)), room(std::move(events)) {}
  // The room the events go to; cleared when it disconnects or goes, while a
  // pending switch may still hold this client.
  std::shared_ptr<LiveKitVoiceRoom*> owner;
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
  if (!_client) return;
  *_client->owner = nullptr;
  _client->room.leave();
}

base::Task<> LiveKitVoiceRoom::connect(std::string url, std::string token) {
  if (_client) throw std::logic_error("a voice room connects once");
  // Each event reaches this room only while it still owns the client.
  auto owner = std::make_shared<LiveKitVoiceRoom*>(this);
  auto to = [owner](auto fn) {
    return [owner, fn](auto... args) {
      if (*owner) fn(**owner, args...);
    };
  };
  _client = std::make_shared<platform_room::Client>(
      owner, platform::webrtc::ClientEvents{
                 .changed = to([](LiveKitVoiceRoom& r) {
                   r.recheckMembers();
                   if (r._callbacks.changed) r._callbacks.changed();
                 }),
                 .trackArrived = to([](LiveKitVoiceRoom& r, const std::string& who, const std::string& sid) {
                   r.trackArrived(who, sid);
                 }),
                 .reconnecting = to([](LiveKitVoiceRoom& r, bool on) {
                   if (r._callbacks.reconnecting) r._callbacks.reconnecting(on);
                 }),
                 // Poor (0) or lost (3) is a weak link.
                 .quality = to([](LiveKitVoiceRoom& r, int quality) {
                   if (r._callbacks.weakLink) r._callbacks.weakLink(quality == 0 || quality == 3);
                 }),
                 .ended = to([](LiveKitVoiceRoom& r, int reason) { r.ended(reason); }),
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
  if (_callbacks.ended) _callbacks.ended(voiceEndFor(reason));
}

base::Task<> LiveKitVoiceRoom::disconnect() {
  // Forgotten first, so a second call does nothing and no event follows.
  std::shared_ptr<platform_room::Client> client = std::move(_client);
  if (!client) co_return;
  *client->owner = nullptr;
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
