#pragma once
// The voice room a party's voice drives: joined with the service's address and
// token, the microphone switched, the others' talking reported. The real room
// (LiveKitVoiceRoom, over WebRTC in its own late-opened library) fills
// VoiceRoom::create; until it does, the slot answers no room and the party has
// no voice here.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/observe/slot.h"

namespace bl::party {

enum class VoiceEnd { byMe, otherDevice, removed, lost };

struct VoiceParticipant {
  std::string id;
  bool talking = false;
  bool operator==(const VoiceParticipant&) const = default;
};

struct VoiceRoomCallbacks {
  std::function<void()> changed;
  std::function<void(bool)> reconnecting;
  std::function<void(bool)> weakLink;
  std::function<void(VoiceEnd)> ended;
};

using MemberTest = std::function<bool(const std::string& userId)>;

class VoiceRoom {
 public:
  virtual ~VoiceRoom() = default;
  virtual void bind(VoiceRoomCallbacks callbacks) = 0;
  virtual base::Task<> connect(std::string url, std::string token) = 0;
  virtual base::Task<> disconnect() = 0;
  // Answers whether the microphone is on afterwards.
  virtual base::Task<bool> setMicrophone(bool on) = 0;
  virtual bool microphoneOn() const = 0;
  // The other participants, as the room hears them.
  virtual std::vector<VoiceParticipant> participants() const = 0;
  // The member test may answer differently now: hear again only members.
  virtual void recheckMembers() = 0;

  static base::Slot<std::unique_ptr<VoiceRoom>(MemberTest)> create;
};

// The audio session a room holds; the desktop needs nothing switched around
// the microphone, so it only keeps its flag.
struct VoiceAudio {
  bool active = false;
};

namespace platform_room {
struct Client;
}

// The room over the WebRTC client: members only are heard, every participant
// and track update re-runs the member test, and closing the microphone stops
// capture here before the room is told.
class LiveKitVoiceRoom : public VoiceRoom {
 public:
  explicit LiveKitVoiceRoom(MemberTest isMember, VoiceAudio audio = {});
  ~LiveKitVoiceRoom() override;

  void bind(VoiceRoomCallbacks callbacks) override { _callbacks = std::move(callbacks); }
  base::Task<> connect(std::string url, std::string token) override;
  base::Task<> disconnect() override;
  base::Task<bool> setMicrophone(bool on) override;
  bool microphoneOn() const override;
  std::vector<VoiceParticipant> participants() const override;
  void recheckMembers() override;

  VoiceAudio audio;

 private:
  void trackArrived(const std::string& identity, const std::string& trackSid);
  void ended(int reason);

  MemberTest _isMember;
  VoiceRoomCallbacks _callbacks;
  std::shared_ptr<platform_room::Client> _client;
};

// The room's end reasons as the party voice reads them.
VoiceEnd voiceEndFor(int reason);

}  // namespace bl::party
