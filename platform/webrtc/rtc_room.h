#pragma once
// The room client inside the library: signalling, the publish and subscribe
// peer connections, the microphone and the speaker stream.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/webrtc/rtc_peer.h"
#include "platform/webrtc/rtc_signal.h"
#include "platform/webrtc/rtc_speaker.h"
#include "platform/webrtc/rtc_table.h"

namespace blrtc {

// Every element the room builds with, and the Debian package holding it;
// empty when all are there, else the first missing one named.
std::string missingElement();
// Whether the sound server's default source is a real input (not an output's
// monitor); why names what is missing otherwise.
bool microphoneAvailable(std::string& why);

class RoomClient {
 public:
  explicit RoomClient(const bl_rtc_callbacks& callbacks) : _cb(callbacks) {}
  ~RoomClient();

  void connect(const std::string& url, const std::string& token);
  void setMic(bool on);
  bool micOn() const { return _mic.published && !_mic.muted && _mic.capturing; }
  int participants(bl_rtc_participant* out, int max);
  void subscribe(const std::string& trackSid, bool on);
  void leave();

 private:
  struct Remote {
    std::string sid, identity;
    std::string audioSid;
    bool muted = true;
  };
  struct Mic {
    bool requested = false, published = false, muted = true, capturing = false;
    std::string sid;
    GstElement* valve = nullptr;
  };

  void opened(const std::string& error);
  void message(const SignalResponse& response);
  void joined(const JoinResponse& join);
  void updated(const ParticipantUpdate& update);
  void remember(const ParticipantInfo& info);
  void subscriberOffer(const std::string& sdp);
  void trickled(const TrickleRequest& trickle);
  void published(const TrackPublishedResponse& response);
  void quality(const ConnectionQualityUpdate& update);
  void incoming(GstPad* pad, const std::string& mid);
  void heard(const std::string& trackSid, bool on);
  void dropped();
  void resume();
  void resumed();
  void end(int reason);
  void micDone(bool on, const char* error);
  void startPings(int interval, int timeout);
  void ping();
  void pongMissed();
  void resumeNow();
  // Runs the member function once after ms on the program's clock.
  template <void (RoomClient::*Fn)()>
  void* after(int ms) {
    return _cb.timer_add(ms, [](void* self) { (static_cast<RoomClient*>(self)->*Fn)(); }, this);
  }
  void cancel(void*& timer);
  void stopTimers();
  bool makePeers(std::string& error);
  void teardown();
  void send(const SignalRequest& request) { _signal.send(request); }

  bl_rtc_callbacks _cb;
  LoopGate _gate;
  Signal _signal;
  std::string _url, _token;
  bool _joined = false, _ended = false, _resuming = false;
  int _resumeTries = 0;
  std::string _sid, _identity;
  std::vector<IceServer> _ice;
  std::unique_ptr<Peer> _pub, _sub;
  Speaker _speaker;
  std::vector<Remote> _remotes;
  std::vector<std::string> _shownIds, _shownSids;
  std::map<std::string, std::string> _midTracks;  // subscriber mid -> track sid
  std::mutex _heardLock;                          // guards the three below (streaming threads read them)
  std::map<std::string, bool> _allowed;           // track sid -> heard
  std::map<std::string, GstElement*> _volumes;    // track sid -> its branch's volume
  bool _stopping = false;
  Mic _mic;
  void* _pingTimer = nullptr;
  void* _pongTimer = nullptr;
  void* _resumeTimer = nullptr;
  int _pingInterval = 5;
  int _pingTimeout = 15;
  uint32_t _offerId = 0;  // of the room's latest offer, which our answer names
};

}  // namespace blrtc
