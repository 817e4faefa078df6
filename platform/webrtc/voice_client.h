#pragma once
// A voice room client over libblwebrtc.so, which is opened at the first
// connect (GStreamer starts on a worker then), so nothing of GStreamer or
// libprotobuf is mapped before voice is used. Every event arrives on the main
// loop.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/async/task.h"

namespace platform::webrtc {

// The room's reasons for ending, as its service numbers them.
enum class EndReason : int {
  unknown = 0,
  clientInitiated = 1,
  duplicateIdentity = 2,
  serverShutdown = 3,
  participantRemoved = 4,
  roomDeleted = 5,
};

struct RemoteVoice {
  std::string identity;
  std::string trackSid;  // empty without a microphone track
  bool muted = true;
};

struct ClientEvents {
  std::function<void()> changed;
  // A remote audio track arrived; it is silent until subscribe(sid, true).
  std::function<void(const std::string& identity, const std::string& trackSid)> trackArrived;
  std::function<void(bool)> reconnecting;
  // This participant's link: 0 poor, 1 good, 2 excellent, 3 lost.
  std::function<void(int)> quality;
  std::function<void(int reason)> ended;
};

class VoiceClient {
 public:
  explicit VoiceClient(ClientEvents events);
  ~VoiceClient();
  VoiceClient(const VoiceClient&) = delete;
  VoiceClient& operator=(const VoiceClient&) = delete;

  // Fails with a text naming what is missing or why the room refused; the
  // token never appears in it.
  base::Task<> connect(std::string url, std::string token);
  // Answers the state reached; closing fails only when the room could not be told
  // (capture has stopped by then).
  base::Task<bool> setMic(bool on);
  bool micOn() const;
  std::vector<RemoteVoice> participants() const;
  void subscribe(const std::string& trackSid, bool on);
  // Leaves the room; ended(clientInitiated) follows on the loop. Safe twice.
  void leave();

  // The library's file name; tests point it at one that is not there.
  static void useLibrary(std::string soname);

  struct State;

 private:
  std::shared_ptr<State> _s;
};

}  // namespace platform::webrtc
