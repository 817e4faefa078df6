/*
 * Runs a voice room inside the test process: a libsoup server takes signalling at /rtc, and each
 * new client gets two Peers, one receiving its microphone and one sending it the others' voices.
 * Received audio is decoded, kept in a short window for toneShare, and put on a named interaudio
 * channel that the other clients' sending Peers read. VoiceFake's calls change the member table,
 * broadcast the change and work the valves in those Peers. The GLib main context dispatches the
 * signalling, so it must turn for clients to be answered; samples arrive on GStreamer's threads,
 * hence the locks.
 */
#include "testing/voice_fake/voice_fake.h"

#include <gst/app/gstappsink.h>
#include <libsoup/soup.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/webrtc/rtc_peer.h"
#include "platform/webrtc/room_signal.pb.h"

namespace bl::voicefake {

using namespace blrtc;

// The result is scaled so a pure sine gives 1 whatever its loudness. With amplitude 0.4 over 4800
// samples, power is (0.4 * 2400)^2 = 921600 and energy is 4800 * 0.08 = 384, so 2 * 921600 / (4800
// * 384) = 1.
double toneShare(const float* x, size_t n, double rate, double hz) {
  // An empty block would pass the silence test below, as 0 < 0 is false, and the 0/0 at the end
  // would come out of std::min as 1.
  if (n == 0) return 0;
  const double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0, energy = 0;
  for (size_t i = 0; i < n; ++i) {
    const double s = x[i] + c * s1 - s2;
    s2 = s1;
    s1 = s;
    energy += double(x[i]) * x[i];
  }
  // Near silence, a mean square under 1e-9, reads as no tone; the division would otherwise blow up
  // rounding noise or divide by zero.
  if (energy < 1e-9 * n) return 0;
  const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
  return std::min(1.0, 2 * power / (double(n) * energy));
}

namespace {

constexpr double kRate = 48000;
// The placeholder section is offered with these caps, and addSender's chain ends in the same
// payload type, encoding and clock rate, so a talker's stream fits that section.
constexpr const char* kOpusCaps = "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000";
// The server release and protocol the room says it runs.
constexpr const char* kServerVersion = "1.8.0";
constexpr int kServerProtocol = 16;
// 4800 samples at 48000 Hz last 0.1 s, so a tone at a multiple of 10 Hz fills the window with
// whole cycles: 440 Hz makes 44.
constexpr size_t kWindow = 4800;

// The last tenth of a second of a decoded stream.
struct Samples {
  // The appsink callback adds on a streaming thread while a test reads from its own; mutable lets
  // the const share() take the lock.
  mutable std::mutex lock;
  std::deque<float> last;
  gint64 at = 0;  // when the last block came: a stream that stopped carries nothing
  void add(const float* x, size_t n) {
    std::lock_guard g(lock);
    at = g_get_monotonic_time();
    last.insert(last.end(), x, x + n);
    while (last.size() > kWindow) last.pop_front();
  }
  // Copies the window under the lock and measures the copy after letting go, so the streaming
  // thread is not held up by the arithmetic. With no block received yet the copy is empty and the
  // share is 0.
  double share(double hz) const {
    std::vector<float> copy;
    {
      std::lock_guard g(lock);
      // Monotonic time is in microseconds, so a stream silent for over 0.25 s reads as 0 although
      // its old samples are still in the deque.
      if (g_get_monotonic_time() - at > 250000) return 0;
      copy.assign(last.begin(), last.end());
    }
    return toneShare(copy.data(), copy.size(), kRate, hz);
  }
};

// Runs for every new-sample signal. The pulled sample is owned here and must be released; its
// buffer is only borrowed from it. A null sample, as at end of stream, is not treated as an error.
GstFlowReturn sampled(GstAppSink* sink, gpointer data) {
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_OK;
  GstMapInfo map;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    // Reading the bytes as floats relies on the F32LE mono caps meterBranch sets before the
    // appsink; four bytes make one sample.
    static_cast<Samples*>(data)->add(reinterpret_cast<const float*>(map.data), map.size / sizeof(float));
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

// "... ! appsink" feeding samples, as mono 48 kHz floats.
GstElement* meterBranch(const char* head, Samples* samples) {
  // With emit-signals off, the appsink's default, sampled would never run. sync=false takes
  // buffers as they come, and drop=true discards the oldest of 50 waiting buffers instead of
  // blocking the stream.
  const std::string description = std::string(head) +
                                  " ! audioconvert ! audioresample ! audio/x-raw,format=F32LE,rate=48000,channels=1 ! "
                                  "appsink name=meter emit-signals=true sync=false max-buffers=50 drop=true";
  // TRUE exposes unlinked pads as ghost pads, which is where the "sink" pad that makeRecv links to
  // comes from. A head that begins with a source leaves none open.
  GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, nullptr);
  if (!bin) return nullptr;
  GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), "meter");
  // The callback keeps the bare pointer, so samples must outlive the pipeline that the returned
  // bin is put into.
  g_signal_connect(sink, "new-sample", G_CALLBACK(sampled), samples);
  gst_object_unref(sink);
  return bin;
}

// A browser page on another origin may read the room's HTTP answers.
void allowPages(SoupServerMessage* msg) {
  soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Access-Control-Allow-Origin", "*");
}

// Where a connected client's decoded voice waits for the senders that carry it on.
std::string voiceChannel(const std::string& identity) { return "bl-voice-fake-" + identity; }

// Gives the decoded value, or an empty string when the query is absent, cannot be parsed or lacks
// the key; callers cannot tell these apart. The value is copied because the table frees it.
std::string queryValue(const char* query, const char* key) {
  if (!query) return "";
  GHashTable* table = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr);
  if (!table) return "";
  const char* value = static_cast<const char*>(g_hash_table_lookup(table, key));
  std::string out = value ? value : "";
  g_hash_table_unref(table);
  return out;
}

}  // namespace

// A participant as the room announces it, whether scripted or backed by a Client. An empty
// trackSid means no microphone has been published.
struct Member {
  std::string sid, identity;
  bool scripted = true;
  double tone = 0;          // a scripted talker's tone
  std::string trackSid;     // its microphone track, once published
  bool muted = false;
};

// The room's side of one connected program. Peer and signal callbacks hold its address, so it
// lives behind a unique_ptr and stays put until drop destroys it.
struct Client {
  std::string identity, sid;
  // An owned reference, null between dropSocket and a resume.
  SoupWebsocketConnection* socket = nullptr;
  // Named from the room's side: recv is what the client calls its publisher connection, send its
  // subscriber connection.
  std::unique_ptr<Peer> recv, send;
  // The valves are borrowed; the bins inside send's pipeline own them, so the pointers are good
  // only while send lives.
  std::map<std::string, GstElement*> senders;  // publisher identity -> its valve
  // Entry 0 belongs to the first media section. Entries are never removed, even after a talker
  // leaves, as that would shift the later ones; an empty entry is a section with no voice yet.
  std::vector<std::string> sentTracks;         // track sid by sending order (mline)
  std::set<std::string> unsubscribed;          // track sids
  Samples heard;
  bool resumeAllowed = true;
  uint32_t offerId = 0;     // of the client's latest offer, which the room's answer names
  uint32_t sentOffers = 0;  // the room's offers to it, numbered from 1
  GstWebRTCRTPTransceiver* placeholder = nullptr;  // the audio section offered before anybody talked
  // Held while an incoming branch is built; a stopping client takes none.
  std::mutex building;
  bool stopping = false;
};

struct VoiceFake::Impl {
  SoupServer* server = nullptr;
  std::string url;
  std::vector<std::string> queries;
  std::map<std::string, Member> members;                   // by identity
  std::map<std::string, std::unique_ptr<Client>> clients;  // by identity
  int nextSid = 1;

  // One counter serves all prefixes, so numbers are never reused: a client may be PA_1, its track
  // TR_2 and the next member PA_3.
  std::string sid(const char* prefix) { return prefix + std::to_string(nextSid++); }

  // Messages for a missing or closed socket are discarded, not queued, so a client that resumes
  // does not get what was sent meanwhile.
  static void send(Client& c, const SignalResponse& r) {
    if (!c.socket || soup_websocket_connection_get_state(c.socket) != SOUP_WEBSOCKET_STATE_OPEN) return;
    const std::string bytes = r.SerializeAsString();
    soup_websocket_connection_send_binary(c.socket, bytes.data(), bytes.size());
  }

  void info(const Member& m, ParticipantInfo* out, bool gone = false) const {
    out->set_sid(m.sid);
    out->set_identity(m.identity);
    out->set_state(gone ? ParticipantInfo::DISCONNECTED : ParticipantInfo::ACTIVE);
    // What every member's token grants; clients publish nothing without it.
    out->mutable_permission()->set_can_subscribe(true);
    out->mutable_permission()->set_can_publish(true);
    out->mutable_permission()->set_can_publish_data(true);
    if (!m.trackSid.empty() && !gone) {
      auto* t = out->add_tracks();
      t->set_sid(m.trackSid);
      t->set_type(AUDIO);
      t->set_source(MICROPHONE);
      t->set_muted(m.muted);
    }
  }

  // Tells everybody but the member itself. With gone set, the update carries the disconnected
  // state and no tracks.
  void broadcast(const Member& m, bool gone = false) {
    SignalResponse r;
    info(m, r.mutable_update()->add_participants(), gone);
    for (auto& [id, c] : clients)
      if (id != m.identity) send(*c, r);
  }

  void accepted(SoupServerMessage* msg, SoupWebsocketConnection* socket) {
    GUri* uri = soup_server_message_get_uri(msg);
    const char* query = g_uri_get_query(uri);
    // Recorded before any check, so refused connections show up in queries() too.
    queries.push_back(query ? query : "");
    const std::string identity = queryValue(query, "access_token");
    const bool resuming = queryValue(query, "reconnect") == "1";
    auto existing = clients.find(identity);
    if (resuming) {
      if (existing == clients.end() || !existing->second->resumeAllowed) {
        soup_websocket_connection_close(socket, SOUP_WEBSOCKET_CLOSE_POLICY_VIOLATION, nullptr);
        return;
      }
      // A resume keeps the Client with both Peers and its member entry; only the socket is
      // swapped, and no join message is sent again.
      attach(*existing->second, socket);
      SignalResponse r;
      r.mutable_reconnect();
      send(*existing->second, r);
      return;
    }
    if (identity.empty()) {
      soup_websocket_connection_close(socket, SOUP_WEBSOCKET_CLOSE_POLICY_VIOLATION, nullptr);
      return;
    }
    // A second connection under the same identity evicts the first. This must come before the new
    // entries are stored, because drop erases the client and member by identity.
    if (existing != clients.end()) remove(identity, Reason::duplicateIdentity);
    auto client = std::make_unique<Client>();
    client->identity = identity;
    client->sid = sid("PA_");
    Member& me = members[identity];
    // Overwrites whatever stood under this identity, a scripted participant included; the false
    // marks it as backed by a client.
    me = Member{client->sid, identity, false, 0, "", false};
    Client& c = *client;
    clients[identity] = std::move(client);
    attach(c, socket);
    SignalResponse r;
    auto* join = r.mutable_join();
    join->mutable_room()->set_sid("RM_party");
    join->mutable_room()->set_name("party");
    info(me, join->mutable_participant());
    for (const auto& [id, m] : members)
      if (id != identity) info(m, join->add_other_participants());
    // Clients refuse a room that does not say which server it runs.
    join->set_server_version(kServerVersion);
    join->mutable_server_info()->set_version(kServerVersion);
    join->mutable_server_info()->set_protocol(kServerProtocol);
    join->set_subscriber_primary(true);
    join->set_ping_interval(5);
    join->set_ping_timeout(15);
    // The join answer goes out before the update to others and before the Peers exist, so it
    // precedes their offers and candidates.
    send(c, r);
    broadcast(me);
    makeRecv(c);
    for (const auto& [id, m] : members)
      if (id != identity && !m.trackSid.empty()) addSender(c, m);
    // addSender creates the sending Peer on demand, so it is still missing here only when nobody
    // was talking; then the placeholder section is offered.
    if (!c.send) makeSend(c, true);
  }

  // Used for a first socket and for a resume. Handlers on the old socket go first, so a late
  // message there cannot reach the client.
  void attach(Client& c, SoupWebsocketConnection* socket) {
    if (c.socket) {
      g_signal_handlers_disconnect_by_data(c.socket, &c);
      g_object_unref(c.socket);
    }
    c.socket = SOUP_WEBSOCKET_CONNECTION(g_object_ref(socket));
    struct Ctx {
      Impl* impl;
      Client* client;
    };
    // The context belongs to the socket and is freed with it. The signal's own data is the
    // client's address, which serves as the key by which drop, dropSocket and attach disconnect
    // the handler.
    g_object_set_data_full(G_OBJECT(socket), "bl-fake", new Ctx{this, &c}, [](gpointer p) { delete static_cast<Ctx*>(p); });
    g_signal_connect(socket, "message", G_CALLBACK(+[](SoupWebsocketConnection* s, gint, GBytes* bytes, gpointer) {
                       auto* ctx = static_cast<Ctx*>(g_object_get_data(G_OBJECT(s), "bl-fake"));
                       gsize size = 0;
                       const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
                       SignalRequest request;
                       // Bytes that do not parse as a SignalRequest are ignored and the socket
                       // stays open.
                       if (request.ParseFromArray(data, static_cast<int>(size))) ctx->impl->received(*ctx->client, request);
                     }),
                     &c);
  }

  void makeRecv(Client& c) {
    c.recv = std::make_unique<Peer>("fake-hears-" + c.identity);
    Client* cp = &c;
    c.recv->onDescription = [this, cp](const std::string& type, const std::string& sdp) {
      SignalResponse r;
      r.mutable_answer()->set_type(type);
      r.mutable_answer()->set_sdp(sdp);
      // Read when the answer is ready; received stores the id before handing the offer to the
      // Peer, so the answer names the offer it belongs to.
      r.mutable_answer()->set_id(cp->offerId);
      send(*cp, r);
    };
    c.recv->onCandidate = [this, cp](const std::string& json) { trickle(*cp, json, PUBLISHER); };
    c.recv->onIncoming = [cp](GstPad* pad, const std::string&) {
      // Held until the branch is linked and running, so drop waits for a half-built branch, and a
      // later call sees stopping and builds nothing.
      std::lock_guard lock(cp->building);
      if (cp->stopping) return;
      // Metered, and handed on to the room's other members as the room forwards it.
      const std::string head = "queue ! rtpopusdepay ! opusdec ! tee name=split ! queue ! audioconvert ! "
                               "interaudiosink sync=false channel=" + voiceChannel(cp->identity) + " split. ! queue";
      // The head ends in the tee's second queue, which meterBranch continues to the appsink. Each
      // tee output has its own queue so that one side cannot stall the other.
      GstElement* branch = meterBranch(head.c_str(), &cp->heard);
      GstElement* pipeline = cp->recv->pipeline();
      gst_bin_add(GST_BIN(pipeline), branch);
      GstPad* sink = gst_element_get_static_pad(branch, "sink");
      gst_pad_link(pad, sink);
      gst_object_unref(sink);
      // Elements added to a running pipeline do not start by themselves; without this the branch
      // would take no data.
      gst_element_sync_state_with_parent(branch);
    };
    std::string error;
    c.recv->play(error);
  }

  // The target is in the client's terms: recv's candidates go out as PUBLISHER and send's as
  // SUBSCRIBER, the same mapping received uses for incoming ones.
  void trickle(Client& c, const std::string& json, SignalTarget target) {
    SignalResponse r;
    r.mutable_trickle()->set_candidateinit(json);
    r.mutable_trickle()->set_target(target);
    send(c, r);
  }

  // The room's offer names each media section's track, as the service does.
  std::string withTracks(const Client& c, const std::string& sdp) const {
    std::istringstream in(sdp);
    std::ostringstream out;
    std::string line;
    size_t index = 0;  // of the media section, counted from 1
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // One msid per section, the room's: browsers refuse a second (webrtcbin's own, at the ssrc).
      if (line.rfind("a=msid:", 0) == 0 || (line.rfind("a=ssrc:", 0) == 0 && line.find(" msid:") != std::string::npos))
        continue;
      if (line.rfind("m=", 0) == 0) ++index;
      out << line << "\r\n";
      // Section 1 takes sentTracks[0]. If that is TR_3, owned by PA_1, the line "a=msid:PA_1|TR_3
      // TR_3" follows its mid. An empty entry, or a section past the list, gets no msid.
      if (line.rfind("a=mid:", 0) == 0 && index > 0 && index <= c.sentTracks.size() && !c.sentTracks[index - 1].empty()) {
        const std::string& track = c.sentTracks[index - 1];
        out << "a=msid:" << owner(track) << "|" << track << " " << track << "\r\n";
      }
    }
    return out.str();
  }

  std::string owner(const std::string& trackSid) const {
    for (const auto& [id, m] : members)
      if (m.trackSid == trackSid) return m.sid;
    // Sections of departed talkers stay in later offers, and their tracks no longer match any
    // member.
    return "PA_gone";
  }

  // The subscriber connection is the primary one: the room offers it at once,
  // whether or not anybody talks yet, with an audio section the first talker's
  // voice takes. (Not with a data channel first: this GStreamer's webrtcbin
  // aborts on a bundle that opens with one.)
  void makeSend(Client& c, bool placeholder = false) {
    c.send = std::make_unique<Peer>("fake-talks-to-" + c.identity);
    c.send->offerWhenNeeded(true);
    Client* cp = &c;
    c.send->onDescription = [this, cp](const std::string& type, const std::string& sdp) {
      SignalResponse r;
      r.mutable_offer()->set_type(type);
      r.mutable_offer()->set_sdp(withTracks(*cp, sdp));
      // Incremented before use, so the first offer carries id 1.
      r.mutable_offer()->set_id(++cp->sentOffers);
      send(*cp, r);
    };
    c.send->onCandidate = [this, cp](const std::string& json) { trickle(*cp, json, SUBSCRIBER); };
    std::string error;
    c.send->play(error);
    if (!placeholder) return;
    GstCaps* caps = gst_caps_from_string(kOpusCaps);
    GstWebRTCRTPTransceiver* first = nullptr;
    g_signal_emit_by_name(c.send->webrtc(), "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, caps, &first);
    gst_caps_unref(caps);
    c.placeholder = first;
    // The signal returned a reference of our own. Once it is released, the stored pointer serves
    // only for the comparison in addSender.
    if (first) gst_object_unref(first);
    // Keeps the list in step with the media sections, so the first talker can fill entry 0 and the
    // next one is appended as entry 1.
    c.sentTracks.push_back("");
  }

  void addSender(Client& c, const Member& m) {
    if (!c.send) makeSend(c);
    // A scripted member is a generated sine; a client's voice is read from the interaudio channel
    // its own receiving branch writes to.
    const std::string source = m.scripted ? "audiotestsrc is-live=true wave=sine volume=0.4 freq=" + std::to_string(m.tone)
                                          : "interaudiosrc channel=" + voiceChannel(m.identity);
    const std::string description =
        source +
        " ! audioconvert ! audioresample ! audio/x-raw,rate=48000,channels=1 ! valve name=gate drop=" +
        (m.muted ? "true" : "false") +
        " ! opusenc bitrate=32000 ! rtpopuspay pt=111 ! "
        "capsfilter caps=\"application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000\"";
    std::string error;
    GstElement* bin = c.send->addSender(description, error);
    if (!bin) return;
    GstElement* gate = gst_bin_get_by_name(GST_BIN(bin), "gate");
    // The bin still holds the valve, so the pointer kept in senders outlives this reference.
    gst_object_unref(gate);
    c.senders[m.identity] = gate;
    // webrtcbin hands the first voice the placeholder's section when it is free,
    // and does not ask to negotiate it again.
    if (sendsOn(bin) == c.placeholder && c.placeholder) {
      // Must be set before offerNow, as withTracks reads it while writing the offer; otherwise the
      // section would go out without the track's name.
      c.sentTracks[0] = m.trackSid;
      c.send->offerNow();
    } else {
      c.sentTracks.push_back(m.trackSid);
    }
  }

  // Follows the bin's output pad to the webrtcbin pad it is linked to and reads that pad's
  // transceiver. Null means the bin has no src pad, no link or no transceiver.
  static GstWebRTCRTPTransceiver* sendsOn(GstElement* bin) {
    GstPad* out = gst_element_get_static_pad(bin, "src");
    GstPad* into = out ? gst_pad_get_peer(out) : nullptr;
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    if (into) g_object_get(into, "transceiver", &transceiver, nullptr);
    if (transceiver) gst_object_unref(transceiver);  // compared only; the connection keeps it
    if (into) gst_object_unref(into);
    if (out) gst_object_unref(out);
    return transceiver;
  }

  // Shuts the valve but leaves the sender and its media section in place, so a departure needs no
  // new offer.
  void silence(Client& c, const std::string& publisher) {
    auto s = c.senders.find(publisher);
    if (s != c.senders.end()) g_object_set(s->second, "drop", TRUE, nullptr);
  }

  void gate(Client& c, const Member& m) {
    auto it = c.senders.find(m.identity);
    if (it == c.senders.end()) return;
    // Worked out afresh from both facts, so unmuting does not reopen the track for a client that
    // unsubscribed, nor does subscribing open a muted one.
    const bool drop = m.muted || c.unsubscribed.count(m.trackSid) > 0;
    g_object_set(it->second, "drop", drop ? TRUE : FALSE, nullptr);
  }

  void received(Client& c, const SignalRequest& q) {
    Member& me = members[c.identity];
    switch (q.message_case()) {
      case SignalRequest::kOffer:
        c.offerId = q.offer().id();
        if (c.recv) c.recv->takeOffer(q.offer().sdp());
        return;
      case SignalRequest::kAnswer:
        if (c.send) c.send->takeAnswer(q.answer().sdp());
        return;
      case SignalRequest::kTrickle: {
        // Candidates for a connection that does not exist are dropped.
        Peer* peer = q.trickle().target() == PUBLISHER ? c.recv.get() : c.send.get();
        if (peer) peer->addCandidate(q.trickle().candidateinit());
        return;
      }
      case SignalRequest::kAddTrack: {
        // Any added track is announced as a microphone, under a new sid. The reply repeats the
        // client's cid so it can match the answer to its request.
        me.trackSid = sid("TR_");
        me.muted = q.add_track().muted();
        SignalResponse r;
        r.mutable_track_published()->set_cid(q.add_track().cid());
        auto* t = r.mutable_track_published()->mutable_track();
        t->set_sid(me.trackSid);
        t->set_type(AUDIO);
        t->set_source(MICROPHONE);
        t->set_muted(me.muted);
        send(c, r);
        broadcast(me);
        for (auto& [id, other] : clients)
          if (id != c.identity) addSender(*other, me);
        return;
      }
      case SignalRequest::kMute:
        // Another track's sid changes nothing here, though the member's present state is still
        // gated and broadcast.
        if (q.mute().sid() == me.trackSid) me.muted = q.mute().muted();
        for (auto& [id, other] : clients) gate(*other, me);
        broadcast(me);
        return;
      case SignalRequest::kSubscription:
        for (const auto& track : q.subscription().track_sids()) {
          if (q.subscription().subscribe())
            c.unsubscribed.erase(track);
          else
            c.unsubscribed.insert(track);
        }
        // Applies the new set to every valve of this client. The set holds track sids, so a track
        // published later under a new sid starts out subscribed.
        for (const auto& [id, m] : members) gate(c, m);
        return;
      case SignalRequest::kLeave: {
        // Not inside the socket's own signal: the client goes on the next turn.
        struct Later {
          Impl* impl;
          std::string identity;
        };
        // Carries the identity, not the client's address: if the client is gone by the time this
        // runs, drop finds nothing and returns.
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer p) -> gboolean {
              auto* later = static_cast<Later*>(p);
              later->impl->drop(later->identity);
              return G_SOURCE_REMOVE;
            },
            new Later{this, c.identity}, [](gpointer p) { delete static_cast<Later*>(p); });
        return;
      }
      case SignalRequest::kPing: {
        SignalResponse r;
        // Real time is in microseconds; the protocol message gets milliseconds.
        r.set_pong(g_get_real_time() / 1000);
        send(c, r);
        return;
      }
      case SignalRequest::kPingReq: {
        SignalResponse r;
        r.mutable_pong_resp()->set_last_ping_timestamp(q.ping_req().timestamp());
        r.mutable_pong_resp()->set_timestamp(g_get_real_time() / 1000);
        send(c, r);
        return;
      }
      default:
        return;
    }
  }

  // The client is gone from the room, socket and media.
  void drop(const std::string& identity) {
    auto it = clients.find(identity);
    if (it == clients.end()) return;
    std::unique_ptr<Client> c = std::move(it->second);
    clients.erase(it);
    for (auto& [id, other] : clients) silence(*other, identity);
    auto m = members.find(identity);
    if (m != members.end()) {
      // Copied because broadcast still needs the sid and identity after the entry is erased.
      Member gone = m->second;
      members.erase(m);
      broadcast(gone, true);
    }
    if (c->socket) {
      // Disconnected before closing, so no message can arrive for a client about to be destroyed.
      g_signal_handlers_disconnect_by_data(c->socket, c.get());
      if (soup_websocket_connection_get_state(c->socket) == SOUP_WEBSOCKET_STATE_OPEN)
        soup_websocket_connection_close(c->socket, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
      g_object_unref(c->socket);
    }
    {
      std::lock_guard lock(c->building);
      // The lock is released before the Peers are reset, so a waiting onIncoming can enter, see
      // the flag and return.
      c->stopping = true;
    }
    // Reset by hand because members are destroyed in reverse order: heard would otherwise go
    // before recv, whose branch still writes into it.
    c->recv.reset();
    c->send.reset();
  }

  void remove(const std::string& identity, Reason reason) {
    auto it = clients.find(identity);
    if (it == clients.end()) return;
    SignalResponse r;
    r.mutable_leave()->set_reason(static_cast<DisconnectReason>(reason));
    r.mutable_leave()->set_can_reconnect(false);
    // The leave message needs the open socket, so it goes before drop closes it.
    send(*it->second, r);
    drop(identity);
  }
};

VoiceFake::VoiceFake() : _impl(std::make_unique<Impl>()) {
  gst_init(nullptr, nullptr);
  Impl& i = *_impl;
  i.server = soup_server_new(nullptr, nullptr);
  soup_server_add_websocket_handler(
      i.server, "/rtc", nullptr, nullptr,
      [](SoupServer*, SoupServerMessage* msg, const char*, SoupWebsocketConnection* socket, gpointer self) {
        static_cast<Impl*>(self)->accepted(msg, socket);
      },
      &i, nullptr);
  // The room speaks the first signalling path only: the newer one is not found
  // here (clients that try it first go back to /rtc), and /rtc/validate tells a
  // client whose socket failed whether its token was the reason.
  soup_server_add_handler(
      i.server, "/rtc/v1",
      [](SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer) {
        allowPages(msg);
        soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
      },
      nullptr, nullptr);
  soup_server_add_handler(
      i.server, "/rtc/validate",
      [](SoupServer*, SoupServerMessage* msg, const char*, GHashTable* query, gpointer) {
        const char* token = query ? static_cast<const char*>(g_hash_table_lookup(query, "access_token")) : nullptr;
        const bool known = token && *token;
        allowPages(msg);
        soup_server_message_set_status(msg, known ? SOUP_STATUS_OK : SOUP_STATUS_UNAUTHORIZED, nullptr);
        const char* body = known ? "success" : "no access token";
        soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_STATIC, body, std::strlen(body));
      },
      nullptr, nullptr);
  // Port 0 lets the system pick a free one. If listening fails, url stays empty, which is how
  // running() reports it.
  if (!soup_server_listen_local(i.server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr)) return;
  GSList* uris = soup_server_get_uris(i.server);
  if (uris) {
    i.url = "ws://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
}

VoiceFake::~VoiceFake() {
  // Identities are collected first because drop erases from the map being walked; deleteRoom does
  // the same.
  std::vector<std::string> ids;
  for (const auto& [id, c] : _impl->clients) ids.push_back(id);
  for (const auto& id : ids) _impl->drop(id);
  if (_impl->server) {
    soup_server_disconnect(_impl->server);
    g_object_unref(_impl->server);
  }
}

bool VoiceFake::running() const { return !_impl->url.empty(); }
std::string VoiceFake::url() const { return _impl->url; }
const std::vector<std::string>& VoiceFake::queries() const { return _impl->queries; }

void VoiceFake::join(const std::string& identity) {
  // Creates the entry on first use. A repeated join gives the participant a new sid and keeps its
  // other fields.
  Member& m = _impl->members[identity];
  m.sid = _impl->sid("PA_");
  m.identity = identity;
  _impl->broadcast(m);
}

void VoiceFake::publish(const std::string& identity, double toneHz) {
  // Expects join to have come first, since an entry made here would have no sid or identity. The
  // update goes out before the senders are added, so clients hear of the track before its media is
  // offered.
  Member& m = _impl->members[identity];
  m.tone = toneHz;
  m.trackSid = _impl->sid("TR_");
  m.muted = false;
  _impl->broadcast(m);
  for (auto& [id, c] : _impl->clients) _impl->addSender(*c, m);
}

void VoiceFake::mute(const std::string& identity, bool muted) {
  Member& m = _impl->members[identity];
  m.muted = muted;
  for (auto& [id, c] : _impl->clients) _impl->gate(*c, m);
  _impl->broadcast(m);
}

void VoiceFake::leave(const std::string& identity) {
  auto it = _impl->members.find(identity);
  if (it == _impl->members.end()) return;
  Member gone = it->second;
  for (auto& [id, c] : _impl->clients) _impl->silence(*c, identity);
  _impl->members.erase(it);
  _impl->broadcast(gone, true);
}

// Counts a client whose socket has closed, as entries go only through drop; this covers the wait
// for a resume.
bool VoiceFake::connected(const std::string& identity) const { return _impl->clients.count(identity) > 0; }
void VoiceFake::remove(const std::string& identity, Reason reason) { _impl->remove(identity, reason); }

// Sends each connected client away with the room-deleted reason; scripted members stay in the
// table.
void VoiceFake::deleteRoom() {
  std::vector<std::string> ids;
  for (const auto& [id, c] : _impl->clients) ids.push_back(id);
  for (const auto& id : ids) _impl->remove(id, Reason::roomDeleted);
}

void VoiceFake::dropSocket(const std::string& identity, bool allowResume) {
  auto it = _impl->clients.find(identity);
  if (it == _impl->clients.end()) return;
  Client& c = *it->second;
  // Holds until the next dropSocket or a fresh join, and decides whether accepted takes a
  // reconnect.
  c.resumeAllowed = allowResume;
  if (!c.socket) return;
  SoupWebsocketConnection* socket = c.socket;
  // Cleared at once, so send discards messages until a resume attaches a new socket; the Peers and
  // their media go on meanwhile.
  c.socket = nullptr;
  g_signal_handlers_disconnect_by_data(socket, &c);
  soup_websocket_connection_close(socket, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
  g_object_unref(socket);
}

void VoiceFake::quality(const std::string& identity, int quality) {
  auto it = _impl->clients.find(identity);
  if (it == _impl->clients.end()) return;
  SignalResponse r;
  auto* u = r.mutable_connection_quality()->add_updates();
  u->set_participant_sid(it->second->sid);
  u->set_quality(static_cast<ConnectionQuality>(quality));
  Impl::send(*it->second, r);
}

bool VoiceFake::micOpen(const std::string& identity) const {
  auto it = _impl->members.find(identity);
  return it != _impl->members.end() && !it->second.trackSid.empty() && !it->second.muted;
}

// False if either side is unknown. Muting has no influence: this reflects only the client's own
// subscription requests.
bool VoiceFake::subscribed(const std::string& client, const std::string& publisher) const {
  auto c = _impl->clients.find(client);
  auto m = _impl->members.find(publisher);
  if (c == _impl->clients.end() || m == _impl->members.end()) return false;
  return !c->second->unsubscribed.count(m->second.trackSid);
}

double VoiceFake::heard(const std::string& identity, double toneHz) const {
  auto it = _impl->clients.find(identity);
  return it == _impl->clients.end() ? 0 : it->second->heard.share(toneHz);
}

struct ToneMeter::Impl {
  GstElement* pipeline = nullptr;
  Samples samples;
};

ToneMeter::ToneMeter(const std::string& device) : _impl(std::make_unique<Impl>()) {
  gst_init(nullptr, nullptr);
  _impl->pipeline = gst_pipeline_new("tone-meter");
  const std::string head = "pulsesrc device=" + device;
  GstElement* branch = meterBranch(head.c_str(), &_impl->samples);
  if (!branch) return;
  gst_bin_add(GST_BIN(_impl->pipeline), branch);
  gst_element_set_state(_impl->pipeline, GST_STATE_PLAYING);
}

ToneMeter::~ToneMeter() {
  if (!_impl->pipeline) return;
  // Stopping the pipeline ends the streaming threads before samples is destroyed, and GStreamer
  // wants the NULL state before the last reference goes.
  gst_element_set_state(_impl->pipeline, GST_STATE_NULL);
  gst_object_unref(_impl->pipeline);
}

bool ToneMeter::running() const { return _impl->pipeline != nullptr; }
double ToneMeter::level(double toneHz) const { return _impl->samples.share(toneHz); }

}  // namespace bl::voicefake
