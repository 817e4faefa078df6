/*
 * Runs one peer connection: a GStreamer pipeline around a webrtcbin, with the session descriptions
 * and candidates going in and out as text. webrtcbin's signals and promises arrive on its own
 * threads, and most are turned into plain strings or flags and posted through the gate to the main
 * loop, where the callbacks run; incoming pads are handed on directly. Remote descriptions enter
 * by takeOffer or takeAnswer, which lead to an answer or to the start of held senders. Candidates
 * that come before the remote description wait in a list guarded by a lock. stop() closes the gate
 * before it takes the pipeline down.
 */
#include "platform/webrtc/rtc_peer.h"

#include <gst/sdp/sdp.h>

#include <sstream>

namespace blrtc {

namespace {

// Puts a backslash before quotes and backslashes, which would otherwise end or alter the JSON
// string: a"b becomes a\"b.
std::string jsonEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The string value after "key": in a flat JSON object.
bool jsonString(const std::string& json, const std::string& key, std::string& out) {
  // The closing quote is part of the search, so the key "candidate" does not match a value that
  // begins with "candidate:.
  auto at = json.find("\"" + key + "\"");
  if (at == std::string::npos) return false;
  at = json.find(':', at);
  if (at == std::string::npos) return false;
  at = json.find('"', at);
  if (at == std::string::npos) return false;
  out.clear();
  for (++at; at < json.size() && json[at] != '"'; ++at) {
    // A backslash is skipped and the character after it is taken as it stands, so an escaped quote
    // does not end the value. This undoes jsonEscaped.
    if (json[at] == '\\' && at + 1 < json.size()) ++at;
    out += json[at];
  }
  return true;
}

}  // namespace

std::string candidateJson(unsigned mline, const std::string& candidate) {
  std::string c = candidate;
  if (c.rfind("candidate:", 0) != 0) c = "candidate:" + c;
  return "{\"candidate\":\"" + jsonEscaped(c) + "\",\"sdpMid\":\"" + std::to_string(mline) +
         "\",\"sdpMLineIndex\":" + std::to_string(mline) + "}";
}

// Needs both the candidate and the line index; sdpMid is not read. candidate may already be
// overwritten when this returns false, so callers must look at the result first.
bool parseCandidateJson(const std::string& json, unsigned& mline, std::string& candidate) {
  if (!jsonString(json, "candidate", candidate)) return false;
  auto at = json.find("\"sdpMLineIndex\"");
  if (at == std::string::npos) return false;
  at = json.find(':', at);
  mline = static_cast<unsigned>(std::strtoul(json.c_str() + at + 1, nullptr, 10));
  return true;
}

// Pairs each media section's mid with its track id. A section with "a=mid:1" and then "a=msid:P|T"
// gives ("1", "T"), while "a=msid:P|T X" gives ("1", "X"). An msid is skipped if no mid came
// before it in its section.
std::vector<std::pair<std::string, std::string>> sdpTracks(const std::string& sdp) {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream lines(sdp);
  std::string line, mid;
  while (std::getline(lines, line)) {
    // SDP lines end in CR LF and getline removes just the LF; a CR left behind would become part
    // of the ids.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A new media section forgets the mid, so its msid cannot be paired with the section before.
    if (line.rfind("m=", 0) == 0) mid.clear();
    if (line.rfind("a=mid:", 0) == 0) mid = line.substr(6);
    if (line.rfind("a=msid:", 0) == 0 && !mid.empty()) {
      const auto space = line.find(' ');
      std::string stream = line.substr(7, space == std::string::npos ? std::string::npos : space - 7);
      std::string track = space == std::string::npos ? "" : line.substr(space + 1);
      // The room names streams "participant|track"; the track id follows.
      if (track.empty()) track = stream.substr(stream.find('|') + 1);
      out.emplace_back(mid, track);
    }
  }
  return out;
}

Peer::Peer(std::string name) : _name(std::move(name)) {
  _pipeline = gst_pipeline_new(_name.c_str());
  _webrtc = gst_element_factory_make("webrtcbin", "webrtc");
  // A missing plugin leaves _webrtc null; play() turns that into an error message.
  if (!_webrtc) return;
  g_object_set(_webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
  // The pipeline takes ownership here, so _webrtc is a borrowed pointer and stop() merely clears
  // it.
  gst_bin_add(GST_BIN(_pipeline), _webrtc);
  g_signal_connect(_webrtc, "on-negotiation-needed", G_CALLBACK(&Peer::negotiationNeeded), this);
  g_signal_connect(_webrtc, "on-ice-candidate", G_CALLBACK(&Peer::iceCandidate), this);
  g_signal_connect(_webrtc, "pad-added", G_CALLBACK(&Peer::padAdded), this);
  g_signal_connect(_webrtc, "notify::connection-state", G_CALLBACK(&Peer::connectionState), this);
  GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(_pipeline));
  _busWatch = gst_bus_add_watch(bus, &Peer::busMessage, this);
  gst_object_unref(bus);
}

Peer::~Peer() { stop(); }

// May be called more than once: after the first time _pipeline is null and it returns early. The
// gate closes first so that calls already queued on the loop are dropped, and the handlers go
// before the state change so that the shutdown raises no more signals into this object. An element
// must be in the NULL state before its last reference goes.
void Peer::stop() {
  _gate.close();
  if (!_pipeline) return;
  if (_webrtc) g_signal_handlers_disconnect_by_data(_webrtc, this);
  if (_busWatch) g_source_remove(_busWatch);
  _busWatch = 0;
  gst_element_set_state(_pipeline, GST_STATE_NULL);
  gst_object_unref(_pipeline);
  _pipeline = nullptr;
  _webrtc = nullptr;
}

void Peer::setIceServers(const std::vector<IceServer>& servers) {
  for (const auto& s : servers) {
    if (s.url.rfind("stun:", 0) == 0) {
      const std::string stun = "stun://" + s.url.substr(5);
      g_object_set(_webrtc, "stun-server", stun.c_str(), nullptr);
    } else if (s.url.rfind("turn:", 0) == 0 || s.url.rfind("turns:", 0) == 0) {
      const auto colon = s.url.find(':');
      // Escaped because a ':' or '@' in the name or password would split the URL in the wrong
      // place: user "a:b" goes in as "a%3Ab".
      gchar* user = g_uri_escape_string(s.username.c_str(), nullptr, FALSE);
      gchar* pass = g_uri_escape_string(s.credential.c_str(), nullptr, FALSE);
      const std::string turn = s.url.substr(0, colon) + "://" + user + ":" + pass + "@" + s.url.substr(colon + 1);
      g_free(user);
      g_free(pass);
      gboolean added = FALSE;
      g_signal_emit_by_name(_webrtc, "add-turn-server", turn.c_str(), &added);
    }
  }
}

// Builds the branch from its text form, with its unlinked pad exposed so that it can link to
// webrtcbin. The returned bin belongs to the pipeline; on null, error says why. A held bin stays
// still until startHeld().
GstElement* Peer::addSender(const std::string& description, std::string& error, bool held) {
  GError* failure = nullptr;
  GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &failure);
  if (!bin) {
    error = failure ? failure->message : "the sending branch could not be made";
    if (failure) g_error_free(failure);
    return nullptr;
  }
  gst_bin_add(GST_BIN(_pipeline), bin);
  if (!gst_element_link(bin, _webrtc)) {
    error = "the sending branch does not fit the peer connection";
    gst_bin_remove(GST_BIN(_pipeline), bin);
    return nullptr;
  }
  if (held) {
    // A locked bin does not follow the pipeline to PLAYING, so nothing is sent before the answer
    // is applied.
    gst_element_set_locked_state(bin, TRUE);
    _held.push_back(bin);
  } else {
    // A bin added to a pipeline that already runs does not take over its state by itself.
    gst_element_sync_state_with_parent(bin);
  }
  return bin;
}

bool Peer::play(std::string& error) {
  if (!_webrtc) {
    error = "GStreamer has no element \"webrtcbin\" (Debian package gstreamer1.0-plugins-bad)";
    return false;
  }
  if (gst_element_set_state(_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    error = "the " + _name + " pipeline would not start";
    return false;
  }
  return true;
}

void Peer::negotiationNeeded(GstElement*, gpointer data) {
  auto* self = static_cast<Peer*>(data);
  self->_gate.post([self] {
    if (self->_offers) self->createOffer();
  });
}

// Skips the _offers check that negotiationNeeded makes, so it offers even on a peer that does not
// do so by itself.
void Peer::offerNow() {
  _gate.post([this] { createOffer(); });
}

void Peer::createOffer() {
  GstPromise* promise = gst_promise_new_with_change_func(
      [](GstPromise* p, gpointer data) { static_cast<Peer*>(data)->describe(p, "offer", true); }, this, nullptr);
  g_signal_emit_by_name(_webrtc, "create-offer", nullptr, promise);
}

void Peer::createAnswer() {
  GstPromise* promise = gst_promise_new_with_change_func(
      [](GstPromise* p, gpointer data) { static_cast<Peer*>(data)->describe(p, "answer", false); }, this, nullptr);
  g_signal_emit_by_name(_webrtc, "create-answer", nullptr, promise);
}

// On webrtcbin's thread: the made description becomes the local one and goes out.
void Peer::describe(GstPromise* promise, const char* field, bool offer) {
  GstWebRTCSessionDescription* description = nullptr;
  const GstStructure* reply = gst_promise_get_reply(promise);
  // An error reply lacks the field and an interrupted promise has no reply; both leave description
  // null. The value taken out is a copy, so it outlives the promise released next.
  if (reply) gst_structure_get(reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
  gst_promise_unref(promise);
  if (!description) {
    const std::string what = std::string("the ") + _name + " connection could not make its " + field;
    _gate.post([this, what] {
      if (onFailure) onFailure(what);
    });
    return;
  }
  // With no promise, webrtcbin keeps the reply it makes (an error, as at a close): a plain one owns it.
  GstPromise* done = gst_promise_new();
  g_signal_emit_by_name(_webrtc, "set-local-description", description, done);
  gst_promise_unref(done);
  gchar* text = gst_sdp_message_as_text(description->sdp);
  std::string sdp = text;
  g_free(text);
  gst_webrtc_session_description_free(description);
  const std::string type = offer ? "offer" : "answer";
  _gate.post([this, type, sdp] {
    if (onDescription) onDescription(type, sdp);
  });
}

// Applies a remote description and decides what follows: takeOffer has an answer made, takeAnswer
// starts the held senders. Both wait for the promise, since either step needs the description
// applied, and then continue on the loop. Text that does not parse is reported at once through
// onFailure.
void Peer::setDescription(GstWebRTCSDPType type, const std::string& sdp, bool answerAfter) {
  GstSDPMessage* message = nullptr;
  gst_sdp_message_new_from_text(sdp.c_str(), &message);
  if (!message) {
    if (onFailure) onFailure("the room sent a session description that does not parse");
    return;
  }
  GstWebRTCSessionDescription* description = gst_webrtc_session_description_new(type, message);
  GstPromise* promise = nullptr;
  if (type == GST_WEBRTC_SDP_TYPE_ANSWER) {
    promise = gst_promise_new_with_change_func(
        [](GstPromise* p, gpointer data) {
          gst_promise_unref(p);
          auto* self = static_cast<Peer*>(data);
          self->_gate.post([self] { self->startHeld(); });
        },
        this, nullptr);
  }
  if (answerAfter) {
    promise = gst_promise_new_with_change_func(
        [](GstPromise* p, gpointer data) {
          gst_promise_unref(p);
          auto* self = static_cast<Peer*>(data);
          self->_gate.post([self] { self->createAnswer(); });
        },
        this, nullptr);
  }
  // Nothing waits on it: a plain promise owns webrtcbin's reply, as for the local description.
  const bool plain = !promise;
  if (plain) promise = gst_promise_new();
  g_signal_emit_by_name(_webrtc, "set-remote-description", description, promise);
  if (plain) gst_promise_unref(promise);
  gst_webrtc_session_description_free(description);
  std::vector<std::string> early;
  {
    std::lock_guard lock(_pending);
    _remoteSet = true;
    // The list is swapped out under the lock and replayed after it, because addCandidate takes the
    // same lock. With _remoteSet true, the replayed candidates go on to webrtcbin instead of back
    // into the list.
    early.swap(_early);
  }
  for (const auto& json : early) addCandidate(json);
}

void Peer::startHeld() {
  for (GstElement* bin : _held) {
    gst_element_set_locked_state(bin, FALSE);
    gst_element_sync_state_with_parent(bin);
  }
  // Emptied so that a later answer does not start the same bins again.
  _held.clear();
}

void Peer::takeOffer(const std::string& sdp) { setDescription(GST_WEBRTC_SDP_TYPE_OFFER, sdp, true); }
void Peer::takeAnswer(const std::string& sdp) { setDescription(GST_WEBRTC_SDP_TYPE_ANSWER, sdp, false); }

// Until a remote description has been given, webrtcbin has no media line to attach a candidate to,
// so the text is kept in order of arrival. Afterwards, text that does not parse and an empty
// candidate are dropped silently.
void Peer::addCandidate(const std::string& json) {
  {
    std::lock_guard lock(_pending);
    if (!_remoteSet) {
      _early.push_back(json);
      return;
    }
  }
  unsigned mline = 0;
  std::string candidate;
  if (!parseCandidateJson(json, mline, candidate) || candidate.empty()) return;
  g_signal_emit_by_name(_webrtc, "add-ice-candidate", mline, candidate.c_str());
}

void Peer::iceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
  auto* self = static_cast<Peer*>(data);
  // The candidate string belongs to the signal's emitter, so it is copied into the JSON before the
  // posted call runs.
  std::string json = candidateJson(mline, candidate);
  self->_gate.post([self, json] {
    if (self->onCandidate) self->onCandidate(json);
  });
}

// Calls onIncoming right here on the emitting thread, not through the gate, so the handler must
// not count on being on the loop. mid stays empty if the pad has no transceiver or the transceiver
// has no mid yet.
void Peer::padAdded(GstElement*, GstPad* pad, gpointer data) {
  auto* self = static_cast<Peer*>(data);
  // The sink pads that addSender's links request are announced too; just the source pads carry
  // received media.
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  std::string mid;
  GstWebRTCRTPTransceiver* transceiver = nullptr;
  g_object_get(pad, "transceiver", &transceiver, nullptr);
  if (transceiver) {
    gchar* m = nullptr;
    g_object_get(transceiver, "mid", &m, nullptr);
    if (m) mid = m;
    g_free(m);
    gst_object_unref(transceiver);
  }
  if (self->onIncoming) self->onIncoming(pad, mid);
}

void Peer::connectionState(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<Peer*>(data);
  GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
  g_object_get(self->_webrtc, "connection-state", &state, nullptr);
  // Connecting, disconnected and closed are not reported, so onConnection(false) means that the
  // connection failed, not that it paused.
  if (state != GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED && state != GST_WEBRTC_PEER_CONNECTION_STATE_FAILED) return;
  const bool up = state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED;
  self->_gate.post([self, up] {
    if (self->onConnection) self->onConnection(up);
  });
}

gboolean Peer::busMessage(GstBus*, GstMessage* message, gpointer data) {
  auto* self = static_cast<Peer*>(data);
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    std::string what = std::string(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))) + ": " + (error ? error->message : "error");
    if (error) g_error_free(error);
    if (self->onFailure) self->onFailure(what);
  }
  // Keeps the watch installed for further messages, and keeps _busWatch a valid id for stop() to
  // remove.
  return G_SOURCE_CONTINUE;
}

}  // namespace blrtc
