#pragma once
// One WebRTC peer connection: a webrtcbin in a pipeline of its own, with
// offers, answers and trickled candidates as SDP and candidate texts. Its
// events are handed to the main loop, except incoming pads, which must be
// linked on the streaming thread that brings them.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gst/gst.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include "platform/webrtc/rtc_loop.h"

namespace blrtc {

struct IceServer {
  std::string url, username, credential;
};

// A candidate as the room carries it: {"candidate": ..., "sdpMid": ..., "sdpMLineIndex": ...}.
std::string candidateJson(unsigned mline, const std::string& candidate);
bool parseCandidateJson(const std::string& json, unsigned& mline, std::string& candidate);
// The track id each media section's msid names, by mid.
std::vector<std::pair<std::string, std::string>> sdpTracks(const std::string& sdp);

class Peer {
 public:
  explicit Peer(std::string name);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  std::function<void(const std::string& type, const std::string& sdp)> onDescription;
  std::function<void(const std::string& json)> onCandidate;
  std::function<void(const std::string& error)> onFailure;
  std::function<void(bool connected)> onConnection;
  // On the streaming thread: link the new source pad of the media section mid.
  std::function<void(GstPad* pad, const std::string& mid)> onIncoming;

  GstElement* pipeline() const { return _pipeline; }
  GstElement* webrtc() const { return _webrtc; }
  void setIceServers(const std::vector<IceServer>& servers);
  // Adds "description ! webrtcbin" (a sending branch) and starts it when playing,
  // or (held) once the remote answer is in: a live source that pushed into the
  // unnegotiated connection would stop for good. Answers the branch's bin, or
  // null with error filled.
  GstElement* addSender(const std::string& description, std::string& error, bool held = false);
  bool play(std::string& error);
  // The sending side makes an offer when a branch needs negotiating.
  void offerWhenNeeded(bool on) { _offers = on; }
  // Offers on the next turn of the loop (a branch added after the first
  // negotiation-needed, which does not come again).
  void offerNow();
  void takeOffer(const std::string& sdp);
  void takeAnswer(const std::string& sdp);
  void addCandidate(const std::string& json);
  void stop();

 private:
  static void negotiationNeeded(GstElement*, gpointer self);
  static void iceCandidate(GstElement*, guint mline, gchar* candidate, gpointer self);
  static void padAdded(GstElement*, GstPad* pad, gpointer self);
  static void connectionState(GObject*, GParamSpec*, gpointer self);
  static gboolean busMessage(GstBus*, GstMessage* message, gpointer self);
  void createOffer();
  void startHeld();
  void createAnswer();
  void describe(GstPromise* promise, const char* field, bool offer);
  void setDescription(GstWebRTCSDPType type, const std::string& sdp, bool answerAfter);

  LoopGate _gate;
  std::string _name;
  GstElement* _pipeline = nullptr;
  GstElement* _webrtc = nullptr;
  guint _busWatch = 0;
  bool _offers = false;
  bool _remoteSet = false;
  std::mutex _pending;  // candidates that came before the remote description
  std::vector<std::string> _early;
  std::vector<GstElement*> _held;  // senders waiting for the answer
};

}  // namespace blrtc
