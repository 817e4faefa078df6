/*
 * Runs one voice room session, from the signalling socket to the speaker. connect opens the
 * socket, the room's join message builds a listening and a talking peer, and message hands later
 * responses to handlers that pass offers, answers and candidates between room and peers. incoming
 * runs on a streaming thread and shares the track maps with the main loop under _heardLock. A lost
 * socket is resumed with the peers left in place; end closes the session and teardown releases the
 * media.
 */
#include "platform/webrtc/rtc_room.h"

#include <algorithm>

namespace blrtc {

namespace {

// Sent as the cid of the add-track request; published compares it with the response's cid to
// recognise its own track.
constexpr const char* kMicCid = "microphone";
// Bounds the tries for one loss: they wait 250, 500 and 1000 ms, and the next call to resume ends
// the room.
constexpr int kResumeTries = 3;

// The valve starts closed, so no audio passes until published opens it by its name, "gate". The
// payloader's pt and the payload in the final caps must stay equal (111).
constexpr const char* kMicrophone =
    "pulsesrc name=capture ! audioconvert ! audioresample ! audio/x-raw,rate=48000,channels=1 ! "
    "valve name=gate drop=true ! opusenc bitrate=32000 frame-size=20 ! rtpopuspay pt=111 ! "
    "capsfilter caps=\"application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000\"";

}  // namespace

// The gate closes before anything is released, because the closures posted through it use this
// object.
RoomClient::~RoomClient() {
  _gate.close();
  teardown();
}

namespace {

// Whether the sound server answers: a speaker stream opens only where it does.
bool soundServerAnswers() {
  // READY is enough to make pulsesink contact the server, without playing anything. The element
  // must be back at NULL before its last reference goes.
  GstElement* sink = gst_element_factory_make("pulsesink", nullptr);
  if (!sink) return false;
  const bool ok = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
  gst_element_set_state(sink, GST_STATE_NULL);
  gst_object_unref(sink);
  return ok;
}

}  // namespace

void RoomClient::connect(const std::string& url, const std::string& token) {
  if (!soundServerAnswers()) {
    _gate.post([this] {
      if (_cb.connected) _cb.connected(_cb.user, "no sound server answers (PulseAudio, or PipeWire's pulse server)");
    });
    return;
  }
  _url = url;
  _token = token;
  // The handlers are set before open, which reports an address it can't parse through onOpened
  // before it returns.
  _signal.onOpened = [this](const std::string& error) { opened(error); };
  _signal.onMessage = [this](const SignalResponse& r) { message(r); };
  _signal.onDropped = [this] { dropped(); };
  _signal.open(signalAddress(url, token, ""), token);
}

// A first success reports nothing here, since connected waits for the join message. While
// resuming, a failure asks for the next try, and a success waits for the room to confirm it.
void RoomClient::opened(const std::string& error) {
  if (_resuming) {
    if (!error.empty()) resume();
    return;
  }
  if (!error.empty() && _cb.connected) _cb.connected(_cb.user, error.c_str());
}

void RoomClient::message(const SignalResponse& r) {
  switch (r.message_case()) {
    case SignalResponse::kJoin: return joined(r.join());
    case SignalResponse::kOffer:
      // Stored before the offer is taken, since the answer made from it is stamped with _offerId.
      _offerId = r.offer().id();
      return subscriberOffer(r.offer().sdp());
    case SignalResponse::kAnswer:
      if (_pub) _pub->takeAnswer(r.answer().sdp());
      return;
    case SignalResponse::kTrickle: return trickled(r.trickle());
    case SignalResponse::kUpdate: return updated(r.update());
    case SignalResponse::kTrackPublished: return published(r.track_published());
    case SignalResponse::kTrackUnpublished:
      // Clears the sid, the flags and the valve pointer together, so the next setMic(true) asks
      // for a new track.
      if (r.track_unpublished().track_sid() == _mic.sid) _mic = Mic{};
      if (_cb.changed) _cb.changed(_cb.user);
      return;
    case SignalResponse::kMute:
      if (r.mute().sid() == _mic.sid) _mic.muted = r.mute().muted();
      if (_cb.changed) _cb.changed(_cb.user);
      return;
    case SignalResponse::kConnectionQuality: return quality(r.connection_quality());
    case SignalResponse::kLeave:
      if (r.leave().can_reconnect()) {
        // Signal::close detaches its handlers and so raises no onDropped; the resume has to be
        // started by hand.
        _signal.close();
        return dropped();
      }
      return end(r.leave().reason());
    case SignalResponse::kPong:
    case SignalResponse::kPongResp:
      // ping sends two forms of ping, and a reply to either one calls off the timeout.
      cancel(_pongTimer);
      return;
    case SignalResponse::kReconnect: return resumed();
    default: return;
  }
}

// The order matters: _sid must be known before remember, which uses it to leave this client out of
// _remotes, and _ice must be filled before makePeers hands it to both peers. Success is reported
// only once both pipelines play.
void RoomClient::joined(const JoinResponse& join) {
  if (_joined) return resumed();  // a resume the room answered with a fresh join
  _joined = true;
  _sid = join.participant().sid();
  _identity = join.participant().identity();
  for (const auto& server : join.ice_servers())
    for (const auto& url : server.urls()) _ice.push_back({url, server.username(), server.credential()});
  for (const auto& other : join.other_participants()) remember(other);
  std::string error;
  if (!makePeers(error)) {
    _signal.close();
    if (_cb.connected) _cb.connected(_cb.user, error.c_str());
    return;
  }
  // Both values are in seconds; a zero or negative one from the room falls back to 5 or 15.
  startPings(join.ping_interval() > 0 ? join.ping_interval() : 5, join.ping_timeout() > 0 ? join.ping_timeout() : 15);
  if (_cb.connected) _cb.connected(_cb.user, nullptr);
  if (_cb.changed && !_remotes.empty()) _cb.changed(_cb.user);
}

// The speaker starts before the listening peer plays, because incoming links each voice to its
// mixer. The callbacks are also in place before play, after which events can arrive.
bool RoomClient::makePeers(std::string& error) {
  _sub = std::make_unique<Peer>("voice-listen");
  _pub = std::make_unique<Peer>("voice-talk");
  _sub->setIceServers(_ice);
  _pub->setIceServers(_ice);
  if (!_speaker.start(_sub->pipeline(), error)) return false;
  _sub->onDescription = [this](const std::string& type, const std::string& sdp) {
    SignalRequest request;
    request.mutable_answer()->set_type(type);
    request.mutable_answer()->set_sdp(sdp);
    request.mutable_answer()->set_id(_offerId);
    send(request);
  };
  _pub->onDescription = [this](const std::string& type, const std::string& sdp) {
    SignalRequest request;
    request.mutable_offer()->set_type(type);
    request.mutable_offer()->set_sdp(sdp);
    send(request);
  };
  // Builds a candidate sender for one peer; the target tells the room which of the two connections
  // the candidate belongs to.
  auto trickle = [this](SignalTarget target) {
    return [this, target](const std::string& json) {
      SignalRequest request;
      request.mutable_trickle()->set_candidateinit(json);
      request.mutable_trickle()->set_target(target);
      send(request);
    };
  };
  _sub->onCandidate = trickle(SUBSCRIBER);
  _pub->onCandidate = trickle(PUBLISHER);
  _sub->onIncoming = [this](GstPad* pad, const std::string& mid) { incoming(pad, mid); };
  _pub->onFailure = [this](const std::string& why) {
    // The microphone's branch failed (the sound server refused it, say).
    if (_mic.requested && !_mic.capturing) micDone(false, why.c_str());
    _mic.capturing = false;
    if (_cb.changed) _cb.changed(_cb.user);
  };
  if (!_sub->play(error)) return false;
  return _pub->play(error);
}

// Adds, refreshes or removes one remote participant, matched by sid. A disconnected one that was
// never listed is ignored.
void RoomClient::remember(const ParticipantInfo& info) {
  if (info.sid() == _sid) return;
  auto it = std::find_if(_remotes.begin(), _remotes.end(), [&](const Remote& r) { return r.sid == info.sid(); });
  if (info.state() == ParticipantInfo::DISCONNECTED) {
    if (it != _remotes.end()) _remotes.erase(it);
    return;
  }
  if (it == _remotes.end()) it = _remotes.insert(_remotes.end(), Remote{info.sid(), info.identity(), "", true});
  it->identity = info.identity();
  // The audio fields are rebuilt from the track list on every update, so a participant whose audio
  // track has gone ends with an empty audioSid and muted true. With several audio tracks the last
  // one listed wins.
  it->audioSid.clear();
  it->muted = true;
  for (const auto& track : info.tracks()) {
    if (track.type() != AUDIO) continue;
    it->audioSid = track.sid();
    it->muted = track.muted();
  }
}

void RoomClient::updated(const ParticipantUpdate& update) {
  for (const auto& info : update.participants()) {
    // This client's own entry only refreshes the microphone's mute state; it never enters
    // _remotes.
    if (info.sid() == _sid) {
      for (const auto& track : info.tracks())
        if (track.sid() == _mic.sid) _mic.muted = track.muted();
      continue;
    }
    remember(info);
  }
  if (_cb.changed) _cb.changed(_cb.user);
}

void RoomClient::subscriberOffer(const std::string& sdp) {
  if (!_sub) return;
  {
    // The mids are recorded before the peer takes the offer, since incoming drops a pad whose mid
    // it can't find. A mid used again simply points to its new track.
    std::lock_guard lock(_heardLock);
    for (const auto& [mid, track] : sdpTracks(sdp)) _midTracks[mid] = track;
  }
  _sub->takeOffer(sdp);
}

void RoomClient::trickled(const TrickleRequest& trickle) {
  Peer* peer = trickle.target() == PUBLISHER ? _pub.get() : _sub.get();
  if (peer) peer->addCandidate(trickle.candidateinit());
}

// On the streaming thread: each incoming voice is decoded into the mixer, silent
// until the room's owner allows it.
void RoomClient::incoming(GstPad* pad, const std::string& mid) {
  // Held while the branch is built: teardown waits for it, and a pipeline being
  // stopped is never joined by a new branch (that would deadlock the stop).
  std::lock_guard lock(_heardLock);
  // Set by teardown under the same lock, so a pad that arrives late is left alone.
  if (_stopping) return;
  auto it = _midTracks.find(mid);
  if (it == _midTracks.end()) return;
  const std::string track = it->second;
  // A track nobody has decided on counts as not allowed. If subscribe(track, true) came before the
  // pad, heard has stored true already and the branch starts audible.
  const bool allowed = _allowed.count(track) && _allowed[track];
  // TRUE makes ghost pads for the unlinked ends, which gives the bin the "sink" pad fetched below
  // and a source to link to the mixer.
  GstElement* branch = gst_parse_bin_from_description(
      "queue ! rtpopusdepay ! opusdec plc=true ! audioconvert ! audioresample ! " BL_VOICE_CAPS " ! volume name=level", TRUE, nullptr);
  if (!branch) return;
  GstElement* level = gst_bin_get_by_name(GST_BIN(branch), "level");
  g_object_set(level, "mute", allowed ? FALSE : TRUE, nullptr);
  _volumes[track] = level;  // the pipeline keeps the element; the ref is dropped at teardown
  // The branch must be inside the pipeline before it is linked, as pads link only within a common
  // parent.
  gst_bin_add(GST_BIN(_sub->pipeline()), branch);
  GstPad* sink = gst_element_get_static_pad(branch, "sink");
  gst_pad_link(pad, sink);
  gst_object_unref(sink);
  gst_element_link(branch, _speaker.mixer());
  // Last, once both ends are linked: the new branch then catches up with the running pipeline and
  // has somewhere to send its data.
  gst_element_sync_state_with_parent(branch);
  // _remotes belongs to the main loop, so the name is looked up there and not on this thread. It
  // stays empty when no participant lists the track yet.
  _gate.post([this, track] {
    std::string who;
    for (const auto& r : _remotes)
      if (r.audioSid == track) who = r.identity;
    if (_cb.track_arrived) _cb.track_arrived(_cb.user, who.c_str(), track.c_str());
  });
}

// Keeps the choice even when the track has no branch yet; incoming reads it when the pad arrives.
void RoomClient::heard(const std::string& trackSid, bool on) {
  std::lock_guard lock(_heardLock);
  _allowed[trackSid] = on;
  auto it = _volumes.find(trackSid);
  if (it != _volumes.end()) g_object_set(it->second, "mute", on ? FALSE : TRUE, nullptr);
}

void RoomClient::subscribe(const std::string& trackSid, bool on) {
  // The local mute changes first and holds even if the request can't be sent.
  heard(trackSid, on);
  SignalRequest request;
  request.mutable_subscription()->add_track_sids(trackSid);
  request.mutable_subscription()->set_subscribe(on);
  send(request);
}

// Answers the number of participants, not the number written: with 5 remotes and max 3 it fills 3
// entries and returns 5. The texts belong to this object and last until the next call.
int RoomClient::participants(bl_rtc_participant* out, int max) {
  _shownIds.clear();
  _shownSids.clear();
  for (const auto& r : _remotes) {
    _shownIds.push_back(r.identity);
    _shownSids.push_back(r.audioSid);
  }
  // Pointers are taken only after both lists are complete, since a growing vector moves its
  // strings.
  const int n = static_cast<int>(_remotes.size());
  for (int i = 0; i < n && i < max; ++i)
    out[i] = {_shownIds[i].c_str(), _shownSids[i].c_str(), _remotes[i].muted ? 1 : 0};
  return n;
}

// Results go out through micDone. Turning on a microphone not yet published only sends the
// request; published reports the outcome when the room responds.
void RoomClient::setMic(bool on) {
  if (!_joined || _ended || !_pub) return micDone(false, "not in the voice room");
  if (!on) {
    // Capture stops here first: whatever the room answers, nothing more is sent.
    if (_mic.valve) g_object_set(_mic.valve, "drop", TRUE, nullptr);
    _mic.capturing = false;
    // Without a published track the room has nothing to mute, so this already counts as done.
    if (!_mic.published) return micDone(false, nullptr);
    SignalRequest request;
    request.mutable_mute()->set_sid(_mic.sid);
    request.mutable_mute()->set_muted(true);
    if (!_signal.send(request)) return micDone(false, "the voice room is out of reach");
    _mic.muted = true;
    return micDone(false, nullptr);
  }
  std::string why;
  if (!microphoneAvailable(why)) return micDone(false, why.c_str());
  if (_mic.published) {
    // The valve opens before the room is told, and closes again if the request can't be sent, so a
    // failed unmute leaves nothing flowing.
    g_object_set(_mic.valve, "drop", FALSE, nullptr);
    _mic.capturing = true;
    SignalRequest request;
    request.mutable_mute()->set_sid(_mic.sid);
    request.mutable_mute()->set_muted(false);
    if (!_signal.send(request)) {
      g_object_set(_mic.valve, "drop", TRUE, nullptr);
      _mic.capturing = false;
      return micDone(false, "the voice room is out of reach");
    }
    _mic.muted = false;
    return micDone(true, nullptr);
  }
  if (_mic.requested) return;  // the room's answer to the first request finishes it
  _mic.requested = true;
  SignalRequest request;
  auto* add = request.mutable_add_track();
  add->set_cid(kMicCid);
  add->set_name("microphone");
  add->set_type(AUDIO);
  add->set_source(MICROPHONE);
  if (!_signal.send(request)) {
    // Cleared so that a later setMic(true) can ask again instead of waiting for a response that
    // won't come.
    _mic.requested = false;
    micDone(false, "the voice room is out of reach");
  }
}

void RoomClient::published(const TrackPublishedResponse& response) {
  if (response.cid() != kMicCid || !_pub) return;
  std::string error;
  // Held (true), so the live source starts only when the room's answer is in.
  GstElement* branch = _pub->addSender(kMicrophone, error, true);
  if (!branch) {
    _mic.requested = false;
    return micDone(false, error.c_str());
  }
  // The publish connection is negotiated once it has the microphone to carry.
  _mic.valve = gst_bin_get_by_name(GST_BIN(branch), "gate");
  // The valve pointer is borrowed: the branch keeps the element alive, and teardown clears the
  // pointer before the peer goes.
  gst_object_unref(_mic.valve);
  g_object_set(_mic.valve, "drop", FALSE, nullptr);
  _pub->offerNow();
  _mic.sid = response.track().sid();
  _mic.published = true;
  _mic.muted = false;
  _mic.capturing = true;
  micDone(true, nullptr);
}

void RoomClient::micDone(bool on, const char* error) {
  if (_cb.mic_done) _cb.mic_done(_cb.user, on ? 1 : 0, error);
}

void RoomClient::quality(const ConnectionQualityUpdate& update) {
  for (const auto& info : update.updates())
    if (info.participant_sid() == _sid && _cb.quality) _cb.quality(_cb.user, info.quality());
}

void RoomClient::startPings(int interval, int timeout) {
  _pingTimeout = timeout;
  _pingInterval = interval;
  _pingTimer = after<&RoomClient::ping>(interval * 1000);
}

void RoomClient::ping() {
  // Rearmed before the check below, so the ping cycle survives a resume during which nothing is
  // sent.
  _pingTimer = after<&RoomClient::ping>(_pingInterval * 1000);
  if (_resuming) return;
  SignalRequest request;
  const gint64 now = g_get_real_time() / 1000;
  request.set_ping(now);
  send(request);
  SignalRequest req;
  req.mutable_ping_req()->set_timestamp(now);
  send(req);
  // A running timeout is not extended by later pings. With interval 5 and timeout 15, an
  // unanswered ping at 0 s arms it, those at 5 and 10 s leave it be, and it fires at 15 s.
  if (!_pongTimer) _pongTimer = after<&RoomClient::pongMissed>(_pingTimeout * 1000);
}

void RoomClient::pongMissed() {
  // The timer has fired, so its handle is dropped without a cancel, and the next ping can arm a
  // new one.
  _pongTimer = nullptr;
  _signal.close();
  dropped();
}

// Before the join a loss is a failed connect and is final. After it, the first loss announces the
// reconnecting and resets the count; further losses only use up tries.
void RoomClient::dropped() {
  if (_ended) return;
  if (!_joined) {
    if (_cb.connected) _cb.connected(_cb.user, "the voice room closed the connection while joining");
    _ended = true;
    return;
  }
  if (!_resuming) {
    _resuming = true;
    _resumeTries = 0;
    if (_cb.reconnecting) _cb.reconnecting(_cb.user, 1);
  }
  resume();
}

void RoomClient::resume() {
  // One try at a time: a second report of the same loss finds the timer pending and costs nothing.
  if (_resumeTimer) return;
  if (_resumeTries >= kResumeTries) return end(UNKNOWN_REASON);
  const int delay = 250 << _resumeTries;
  ++_resumeTries;
  _resumeTimer = after<&RoomClient::resumeNow>(delay);
}

void RoomClient::resumeNow() {
  _resumeTimer = nullptr;
  // Passing _sid makes signalAddress ask for a resume of this participant instead of a new join.
  _signal.open(signalAddress(_url, _token, _sid), _token);
}

// Peers, participants and microphone were kept through the loss, so only the state and the
// callback change.
void RoomClient::resumed() {
  if (!_resuming) return;
  _resuming = false;
  if (_cb.reconnecting) _cb.reconnecting(_cb.user, 0);
}

void RoomClient::end(int reason) {
  if (_ended) return;
  // Set before anything is closed, so the session ends once and later drops are ignored. The peers
  // stay until teardown.
  _ended = true;
  stopTimers();
  _signal.close();
  if (_mic.valve) g_object_set(_mic.valve, "drop", TRUE, nullptr);
  _mic.capturing = false;
  if (_cb.ended) _cb.ended(_cb.user, reason);
}

void RoomClient::leave() {
  if (_ended) return;
  SignalRequest request;
  request.mutable_leave()->set_reason(CLIENT_INITIATED);
  // Must go out before end, which closes the socket.
  send(request);
  end(CLIENT_INITIATED);
  teardown();
}

void RoomClient::stopTimers() {
  for (void** t : {&_pingTimer, &_pongTimer, &_resumeTimer}) cancel(*t);
}

// Takes the handle by reference, so the member itself becomes null and a second cancel does
// nothing.
void RoomClient::cancel(void*& timer) {
  if (timer) _cb.timer_cancel(timer);
  timer = nullptr;
}

// May run twice, from leave and again from the destructor; the second run finds everything
// released. The lock is let go before the peers are destroyed, because stopping a pipeline waits
// for its streaming threads, and one of them may be waiting for this lock in incoming. The speaker
// stops last, as the listening peer feeds it.
void RoomClient::teardown() {
  stopTimers();
  _signal.close();
  _mic.valve = nullptr;
  {
    std::lock_guard lock(_heardLock);
    _stopping = true;
    for (auto& [sid, level] : _volumes) gst_object_unref(level);
    _volumes.clear();
  }
  _pub.reset();
  _sub.reset();
  _speaker.stop();
}

}  // namespace blrtc
