/*
 * Drives libmpv from the event loop. A thread per player blocks on libmpv's events, copies those
 * it knows into plain Messages and posts them to the loop, where Impl::handle updates the public
 * state and emits what changed. Requests go the other way: begin issues an asynchronous call under
 * a fresh id, finish waits for it, and the reply carrying that id completes it. State and call
 * table have no lock, so Player's methods belong on the loop. dispose sets the stopping flag,
 * wakes the thread and fails whatever is still pending.
 */
#include "platform/video/player.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "base/async/event.h"
#include "base/async/worker.h"
#include "base/log/log.h"
#include "platform/video/core.h"
#include "platform/video/mpv_library.h"
#include "platform/video/video_threads.h"

namespace platform::video {

using namespace std::string_literals;

namespace detail {

namespace {
// Goes down only after terminate_destroy has returned, so it lags behind the release of the last
// Core share.
std::atomic<int> g_liveCores{0};
}

Core::Core(mpv_handle* h) : handle(h) { ++g_liveCores; }

Core::~Core() {
  // mpv_terminate_destroy waits for the playback thread to finish; keep that off the loop.
  mpv_handle* h = handle;
  // The handle is copied into the lambda because the thread may run after this Core is gone and
  // must not reach for its members.
  startThread([h] {
    mpv().terminate_destroy(h);
    --g_liveCores;
  });
}

}  // namespace detail

namespace {

using nlohmann::json;

// Copies a libmpv node tree by recursion, so the result stays valid after libmpv frees or reuses
// its own memory. A null string and formats not listed here become json null.
json fromNode(const mpv_node& n) {
  switch (n.format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
      return n.u.string ? json(n.u.string) : json();
    case MPV_FORMAT_FLAG:
      return json(n.u.flag != 0);
    case MPV_FORMAT_INT64:
      return json(n.u.int64);
    case MPV_FORMAT_DOUBLE:
      return json(n.u.double_);
    case MPV_FORMAT_NODE_ARRAY: {
      json a = json::array();
      for (int i = 0; i < n.u.list->num; ++i) a.push_back(fromNode(n.u.list->values[i]));
      return a;
    }
    case MPV_FORMAT_NODE_MAP: {
      json m = json::object();
      for (int i = 0; i < n.u.list->num; ++i) m[n.u.list->keys[i]] = fromNode(n.u.list->values[i]);
      return m;
    }
    default:
      return json();
  }
}

// data points at the value, so a string, itself a char*, arrives as a char**. An unavailable
// property has no data and becomes null; onProperty then falls back to false, zero or empty, or
// keeps the old value, depending on the property.
json fromProperty(const mpv_event_property& p) {
  if (!p.data) return json();
  switch (p.format) {
    case MPV_FORMAT_NODE:
      return fromNode(*static_cast<mpv_node*>(p.data));
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
      return json(*static_cast<char**>(p.data) ? *static_cast<char**>(p.data) : "");
    case MPV_FORMAT_FLAG:
      return json(*static_cast<int*>(p.data) != 0);
    case MPV_FORMAT_INT64:
      return json(*static_cast<std::int64_t*>(p.data));
    case MPV_FORMAT_DOUBLE:
      return json(*static_cast<double*>(p.data));
    default:
      return json();
  }
}

// Gives a field as text whatever its type. Track ids are integers in libmpv, so 2 becomes "2", the
// form setAudioTrack and its siblings send back. A missing key and a null both give an empty
// string.
std::string str(const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  return it->dump();
}

// Gives 0 for a missing key or a value that is not a number, so callers cannot tell those from a
// real 0.
double num(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

bool flag(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

// Turns libmpv's seconds into whole milliseconds: 1.2346 becomes 1235. Negative values give 0, and
// so do NaN and infinity, which llround could not convert.
std::int64_t toMs(const json& v) {
  if (!v.is_number()) return 0;
  const double s = v.get<double>();
  return std::isfinite(s) && s > 0 ? static_cast<std::int64_t>(std::llround(s * 1000.0)) : 0;
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

// libmpv's scheme for content held in the URL itself. setSubtitleTrack adds it to pass subtitle
// text, and updateTracks strips it when the track comes back in the list.
const char* kMemoryPrefix = "memory://";

// Observed properties: the reply id of each names it.
enum Prop : std::uint64_t {
  kPause = 1,
  kEof,
  kTimePos,
  kDuration,
  kCacheTime,
  kPausedForCache,
  kSeeking,
  kVideoParams,
  kTrackList,
  kVolume,
  kSpeed,
  kSubText,
  kIdle,
};

struct Observed {
  Prop id;
  const char* name;
  mpv_format format;
};

// The format decides which json type onProperty receives. A new entry needs its own Prop, below
// kFirstCallId, and a case in onProperty.
constexpr Observed kObserved[] = {
    {kPause, "pause", MPV_FORMAT_FLAG},
    {kEof, "eof-reached", MPV_FORMAT_FLAG},
    {kTimePos, "time-pos", MPV_FORMAT_DOUBLE},
    {kDuration, "duration", MPV_FORMAT_DOUBLE},
    {kCacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE},
    {kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG},
    {kSeeking, "seeking", MPV_FORMAT_FLAG},
    {kVideoParams, "video-params", MPV_FORMAT_NODE},
    {kTrackList, "track-list", MPV_FORMAT_NODE},
    {kVolume, "volume", MPV_FORMAT_DOUBLE},
    {kSpeed, "speed", MPV_FORMAT_DOUBLE},
    {kSubText, "sub-text", MPV_FORMAT_STRING},
    {kIdle, "idle-active", MPV_FORMAT_FLAG},
};

// What the event thread hands the loop: plain values, copied out of libmpv's memory.
struct Message {
  // The kind decides which fields mean anything: id belongs to properties and replies, log to
  // kLog, endReason to kEndFile.
  enum Kind { kProperty, kReply, kLog, kFileLoaded, kEndFile, kStartFile, kShutdown } kind;
  std::uint64_t id = 0;
  int error = 0;
  json value;
  LogLine log;
  int endReason = 0;
};

std::string errorText(int code) { return mpv().error_string(code); }

// Reply ids of calls start here, above the observed properties.
constexpr std::uint64_t kFirstCallId = 1000;

}  // namespace

struct Player::Impl {
  // Not owned. A waiting coroutine can keep Impl alive after its Player is gone; the stopping flag
  // then keeps late messages from reaching handle, which uses this pointer.
  Player* owner;
  std::shared_ptr<detail::Core> core;
  std::weak_ptr<Impl> self;
  bool disposed = false;

  // One request in flight, shared by the table and the coroutine waiting on it, so the table can
  // drop its entry before the waiter has read the result.
  struct Call {
    base::Event done;
    int error = 0;
    json value;
  };
  std::map<std::uint64_t, std::shared_ptr<Call>> calls;
  std::uint64_t nextId = kFirstCallId;

  // Raw state the public one is computed from.
  bool paused = true;
  bool eof = false;
  bool idle = true;
  // True from the file being loaded until the next file starts or this one ends; loading covers
  // the stretch between start and loaded.
  bool fileOpen = false;
  bool pausedForCache = false;
  bool seeking = false;
  bool loading = false;
  json trackList = json::array();

  void startEventThread(std::shared_ptr<detail::Core> c) {
    std::weak_ptr<Impl> weak = self;
    std::weak_ptr<detail::Core> core = c;
    // The thread holds a share of the core but only a weak one of Impl, so it does not keep the
    // player's state alive. The second function answers true once the core is gone or told to
    // stop, and holds the core weakly so that it does not delay the handle's release.
    detail::startThread([c = std::move(c), weak] { eventLoop(c, weak); },
                        [core] {
                          std::shared_ptr<detail::Core> live = core.lock();
                          return !live || live->stopping.load();
                        });
  }

  static void eventLoop(std::shared_ptr<detail::Core> core, std::weak_ptr<Impl> weak) {
    mpv_handle* h = core->handle;
    while (!core->stopping.load()) {
      // -1 waits without limit, so a quiet player leaves this thread blocked until dispose calls
      // wakeup. The flag is tested again right after, before the event is looked at.
      mpv_event* e = mpv().wait_event(h, -1);
      if (core->stopping.load()) break;
      if (e->event_id == MPV_EVENT_SHUTDOWN) {
        // libmpv was told to quit: the player is done, as if disposed.
        base::postToLoop([weak, core] {
          if (core->stopping.load()) return;
          Message m{.kind = Message::kShutdown};
          if (auto impl = weak.lock()) impl->handle(m);
        });
        break;
      }
      if (e->event_id == MPV_EVENT_NONE) continue;
      // Whatever the loop needs must be copied into m here: the event and its data are valid only
      // until the next wait_event on this handle.
      Message m{};
      switch (e->event_id) {
        case MPV_EVENT_PROPERTY_CHANGE:
        case MPV_EVENT_GET_PROPERTY_REPLY: {
          m.kind = e->event_id == MPV_EVENT_PROPERTY_CHANGE ? Message::kProperty : Message::kReply;
          // For a change this is the Prop passed to observe_property, for a reply the id that
          // begin handed out.
          m.id = e->reply_userdata;
          m.error = e->error;
          if (e->data) m.value = fromProperty(*static_cast<mpv_event_property*>(e->data));
          break;
        }
        case MPV_EVENT_SET_PROPERTY_REPLY:
          m.kind = Message::kReply;
          m.id = e->reply_userdata;
          m.error = e->error;
          break;
        case MPV_EVENT_COMMAND_REPLY:
          m.kind = Message::kReply;
          m.id = e->reply_userdata;
          m.error = e->error;
          if (e->data) m.value = fromNode(static_cast<mpv_event_command*>(e->data)->result);
          break;
        case MPV_EVENT_LOG_MESSAGE: {
          auto* l = static_cast<mpv_event_log_message*>(e->data);
          m.kind = Message::kLog;
          m.log = {l->prefix ? l->prefix : "", l->level ? l->level : "", trimmed(l->text ? l->text : "")};
          break;
        }
        case MPV_EVENT_START_FILE:
          m.kind = Message::kStartFile;
          break;
        case MPV_EVENT_FILE_LOADED:
          m.kind = Message::kFileLoaded;
          break;
        case MPV_EVENT_END_FILE: {
          auto* ef = static_cast<mpv_event_end_file*>(e->data);
          m.kind = Message::kEndFile;
          m.endReason = ef->reason;
          m.error = ef->error;
          break;
        }
        default:
          // Continues the while loop, not the switch, so events not listed above post nothing.
          continue;
      }
      // The captured share of core keeps the stopping flag readable when the task runs, even if
      // the event thread has ended by then.
      base::postToLoop([weak, core, m = std::move(m)]() mutable {
        // Late events of a disposed player are dropped here.
        if (core->stopping.load()) return;
        if (auto impl = weak.lock()) impl->handle(m);
      });
    }
  }

  void handle(Message& m) {
    switch (m.kind) {
      case Message::kReply: {
        auto it = calls.find(m.id);
        if (it == calls.end()) return;
        auto call = it->second;
        // Taken out of the table before done is set, so that a waiter which resumes and starts
        // another call finds the table already in order.
        calls.erase(it);
        call->error = m.error;
        call->value = std::move(m.value);
        call->done.set();
        return;
      }
      case Message::kProperty:
        onProperty(static_cast<Prop>(m.id), m.value);
        return;
      case Message::kLog:
        owner->stream.log.emit(m.log);
        if (m.log.level == "error" || m.log.level == "fatal") {
          owner->stream.error.emit(m.log.prefix.empty() ? m.log.text : m.log.prefix + ": " + m.log.text);
        }
        return;
      // No replies come after this, so pending calls are failed here, and with disposed set begin
      // refuses new ones.
      case Message::kShutdown:
        disposed = true;
        failAll();
        if (owner->_state.playing) {
          owner->_state.playing = false;
          owner->stream.playing.emit(false);
        }
        return;
      case Message::kStartFile:
        loading = true;
        fileOpen = false;
        updateFlags();
        return;
      case Message::kFileLoaded:
        loading = false;
        fileOpen = true;
        updateFlags();
        return;
      case Message::kEndFile:
        loading = false;
        fileOpen = false;
        if (m.endReason == MPV_END_FILE_REASON_ERROR) {
          owner->stream.error.emit(errorText(m.error));
        }
        // With keep-open a file normally stays open at its end and eof-reached reports the
        // completion; this covers a file that does close on reaching its end.
        if (m.endReason == MPV_END_FILE_REASON_EOF) setCompleted(true);
        updateFlags();
        return;
    }
  }

  // Completion can be reported both by eof-reached and by the end of the file; the comparison
  // keeps the second report from being emitted again.
  void setCompleted(bool v) {
    if (owner->_state.completed == v) return;
    owner->_state.completed = v;
    owner->stream.completed.emit(v);
  }

  // Derives playing and buffering from the raw flags, so a handler that changes one of those flags
  // must call this afterwards. An open, unpaused file that waits for its cache has both true:
  // playing does not promise that the picture is moving.
  void updateFlags() {
    auto& s = owner->_state;
    const bool playing = fileOpen && !paused && !eof;
    if (s.playing != playing) {
      s.playing = playing;
      owner->stream.playing.emit(playing);
    }
    const bool buffering = loading || pausedForCache || seeking;
    if (s.buffering != buffering) {
      s.buffering = buffering;
      owner->stream.buffering.emit(buffering);
    }
  }

  // Takes a value copied from libmpv, null when there is none. The state is written before its
  // stream emits, so a listener that reads the state sees the new value, and an unchanged value
  // emits nothing.
  void onProperty(Prop id, const json& v) {
    auto& s = owner->_state;
    switch (id) {
      case kPause:
        paused = v.is_boolean() && v.get<bool>();
        updateFlags();
        break;
      case kEof:
        eof = v.is_boolean() && v.get<bool>();
        // completed goes out before updateFlags turns playing off, so a listener to playing can
        // already tell the end of a file from a pause.
        setCompleted(eof);
        updateFlags();
        break;
      case kIdle:
        idle = v.is_boolean() && v.get<bool>();
        break;
      case kTimePos: {
        const std::int64_t ms = toMs(v);
        if (v.is_null()) break;  // no file: keep the last position
        if (s.position != ms) {
          s.position = ms;
          owner->stream.position.emit(ms);
        }
        break;
      }
      case kDuration: {
        // Unlike the position, a missing duration is not kept: null gives 0, which replaces the
        // last file's length.
        const std::int64_t ms = toMs(v);
        if (s.duration != ms) {
          s.duration = ms;
          owner->stream.duration.emit(ms);
        }
        break;
      }
      case kCacheTime: {
        const std::int64_t ms = toMs(v);
        if (s.buffer != ms) {
          s.buffer = ms;
          owner->stream.buffer.emit(ms);
        }
        break;
      }
      case kPausedForCache:
        pausedForCache = v.is_boolean() && v.get<bool>();
        updateFlags();
        break;
      case kSeeking:
        seeking = v.is_boolean() && v.get<bool>();
        updateFlags();
        break;
      case kVideoParams: {
        // Starts from the defaults, so when there is no picture and v is not an object, the last
        // file's parameters are cleared.
        VideoParams p;
        if (v.is_object()) {
          p.pixelFormat = str(v, "pixelformat");
          p.hwPixelFormat = str(v, "hw-pixelformat");
          p.width = static_cast<int>(num(v, "w"));
          p.height = static_cast<int>(num(v, "h"));
          p.displayWidth = static_cast<int>(num(v, "dw"));
          p.displayHeight = static_cast<int>(num(v, "dh"));
          p.aspect = num(v, "aspect");
          p.pixelAspect = num(v, "par");
          p.rotate = static_cast<int>(num(v, "rotate"));
          p.colorMatrix = str(v, "colormatrix");
          p.primaries = str(v, "primaries");
          p.gamma = str(v, "gamma");
        }
        if (!(s.videoParams == p)) {
          s.videoParams = p;
          owner->stream.videoParams.emit(s.videoParams);
        }
        break;
      }
      case kTrackList:
        trackList = v.is_array() ? v : json::array();
        updateTracks();
        break;
      case kVolume:
        // A null is skipped, which keeps the last known volume instead of reporting 0.
        if (v.is_number() && s.volume != v.get<double>()) {
          s.volume = v.get<double>();
          owner->stream.volume.emit(s.volume);
        }
        break;
      case kSpeed:
        if (v.is_number() && s.rate != v.get<double>()) {
          s.rate = v.get<double>();
          owner->stream.rate.emit(s.rate);
        }
        break;
      case kSubText: {
        std::string text = v.is_string() ? v.get<std::string>() : std::string();
        if (s.subtitle != text) {
          s.subtitle = std::move(text);
          owner->stream.subtitle.emit(s.subtitle);
        }
        break;
      }
    }
  }

  // Rebuilds the lists and the selection from the raw track list. Each list opens with the
  // automatic and the none entry, so the file's own tracks begin at index 2. A type without a
  // selected row keeps the default track in sel.
  void updateTracks() {
    Tracks t;
    SelectedTracks sel;
    t.video = {VideoTrack::autoTrack(), VideoTrack::none()};
    t.audio = {AudioTrack::autoTrack(), AudioTrack::none()};
    t.subtitle = {SubtitleTrack::autoTrack(), SubtitleTrack::none()};
    for (const auto& e : trackList) {
      const std::string type = str(e, "type");
      const std::string id = str(e, "id");
      const bool selected = flag(e, "selected");
      if (type == "video") {
        VideoTrack v{.id = id,
                     .title = str(e, "title"),
                     .language = str(e, "lang"),
                     .codec = str(e, "codec"),
                     .width = static_cast<int>(num(e, "demux-w")),
                     .height = static_cast<int>(num(e, "demux-h")),
                     .fps = num(e, "demux-fps"),
                     .albumart = flag(e, "albumart")};
        // Copied here because the next line moves v into the list.
        if (selected) sel.video = v;
        t.video.push_back(std::move(v));
      } else if (type == "audio") {
        AudioTrack a{.id = id,
                     .title = str(e, "title"),
                     .language = str(e, "lang"),
                     .codec = str(e, "codec"),
                     .channels = static_cast<int>(num(e, "demux-channel-count")),
                     .sampleRate = static_cast<int>(num(e, "demux-samplerate"))};
        if (selected) sel.audio = a;
        t.audio.push_back(std::move(a));
      } else if (type == "sub") {
        SubtitleTrack st{.id = id, .title = str(e, "title"), .language = str(e, "lang"), .codec = str(e, "codec")};
        if (flag(e, "external")) {
          const std::string file = str(e, "external-filename");
          // rfind from position 0 can match only at the very start. What follows the prefix is the
          // subtitle text itself, so it goes back into source as it was given.
          if (file.rfind(kMemoryPrefix, 0) == 0) {
            st.data = true;
            st.source = file.substr(std::strlen(kMemoryPrefix));
          } else {
            st.uri = true;
            st.source = file;
          }
        }
        if (selected) sel.subtitle = st;
        t.subtitle.push_back(std::move(st));
      }
    }
    auto& s = owner->_state;
    // The lists are stored and emitted before the selection, so a listener to track finds the
    // chosen row already in tracks.
    if (!(s.tracks == t)) {
      s.tracks = std::move(t);
      owner->stream.tracks.emit(s.tracks);
    }
    if (!(s.track == sel)) {
      s.track = std::move(sel);
      owner->stream.track.emit(s.track);
    }
  }

  // Starts an asynchronous libmpv call; the returned call completes on the loop.
  template <typename Start>
  std::shared_ptr<Call> begin(Start start) {
    // Past this check core is set, since dispose marks the player disposed before it lets go of
    // the core; the start functions rely on that.
    if (disposed) throw PlayerDisposed();
    const std::uint64_t id = nextId++;
    auto call = std::make_shared<Call>();
    const int rc = start(id);
    // A refused request gets no reply, so its call is completed at once and finish reports both
    // kinds of failure alike. An accepted one can be stored after start returns: on the loop, its
    // reply cannot be handled before this function is done, because replies arrive as posted
    // tasks.
    if (rc < 0) {
      call->error = rc;
      call->done.set();
    } else {
      calls[id] = call;
    }
    return call;
  }

  // Waits for a call; rethrows its failure (PlayerDisposed once disposed).
  static base::Task<nlohmann::json> finish(std::shared_ptr<Impl> impl, std::shared_ptr<Call> call, std::string what) {
    // impl and call are held by value in this coroutine, so both outlast the wait even if the
    // Player is destroyed meanwhile.
    co_await call->done.wait();
    // Tested before the error, so a call cut off by failAll throws PlayerDisposed rather than the
    // error code failAll stored. A call that succeeded just before the disposal throws it too.
    if (impl->disposed) throw PlayerDisposed();
    if (call->error < 0) throw PlayerError(what + ": " + errorText(call->error), call->error);
    co_return std::move(call->value);
  }

  std::shared_ptr<Call> startCommand(const std::vector<std::string>& args) {
    return begin([&](std::uint64_t id) {
      // The pointers borrow from args, which must outlive the command_async call; the closing null
      // marks the end of the list.
      std::vector<const char*> argv;
      for (const auto& a : args) argv.push_back(a.c_str());
      argv.push_back(nullptr);
      return mpv().command_async(core->handle, id, argv.data());
    });
  }

  std::shared_ptr<Call> startSet(const std::string& name, const std::string& value) {
    return begin([&](std::uint64_t id) {
      // For MPV_FORMAT_STRING libmpv wants the address of a char pointer, hence the named
      // variable. It parses the text into the property's own type, so "yes" works for a flag.
      const char* v = value.c_str();
      return mpv().set_property_async(core->handle, id, name.c_str(), MPV_FORMAT_STRING, &v);
    });
  }

  // Both callers set disposed first, so waiters see PlayerDisposed. The table is moved out before
  // anyone is woken, which keeps this loop clear of changes a waiter might make to calls; the
  // clear is there because a moved-from map has no promised content.
  void failAll() {
    auto pending = std::move(calls);
    calls.clear();
    for (auto& [id, call] : pending) {
      call->error = MPV_ERROR_UNINITIALIZED;
      call->done.set();
    }
  }
};

namespace {

// {"file", "https"} becomes "file,https".
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) {
    if (!out.empty()) out += ',';
    out += i;
  }
  return out;
}

// Three decimals keep every millisecond: 90500 becomes "90.500".
std::string seconds(std::int64_t ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(ms) / 1000.0);
  return buf;
}

}  // namespace

Player::Player(PlayerConfiguration configuration) : _configuration(std::move(configuration)) {
  mpv_handle* h = mpv().create();
  if (!h) throw PlayerError("libmpv could not be created", MPV_ERROR_NOMEM);
  // From here the Core owns the handle, so the throw after a failed initialize still destroys it.
  _core = std::make_shared<detail::Core>(h);
  // Options go in between create and initialize, because some of them, config among them, have to
  // be known before libmpv starts up.
  auto opt = [&](const char* name, const std::string& value) { mpv().set_option_string(h, name, value.c_str()); };
  opt("title", _configuration.title);
  opt("audio-client-name", _configuration.title);
  // idle keeps libmpv running without a file, and keep-open holds a finished file open, so it can
  // still be sought back into.
  opt("idle", "yes");
  opt("keep-open", "yes");
  opt("force-window", "no");
  opt("terminal", "no");
  opt("input-default-bindings", "no");
  opt("input-vo-keyboard", "no");
  opt("osc", "no");
  opt("ytdl", "no");
  opt("load-scripts", "no");
  // No key reaches libmpv's own bindings, so its built-in Lua scripts (statistics,
  // console, auto profiles) would only cost a thread and start-up time.
  opt("load-stats-overlay", "no");
  opt("load-osd-console", "no");
  opt("load-auto-profiles", "no");
  opt("config", "no");
  // No picture goes anywhere until a video output attaches its render context.
  opt("vo", "null");
  opt("demuxer-max-bytes", std::to_string(_configuration.bufferSize));
  {
    // Set as a map so the list's commas need no quoting.
    std::string key = "protocol_whitelist";
    std::string value = joined(_configuration.protocolWhitelist);
    char* keys[] = {key.data()};
    mpv_node values[1];
    values[0].format = MPV_FORMAT_STRING;
    values[0].u.string = value.data();
    // A map of one pair. The nodes only point at key and value, which therefore have to live until
    // set_option has copied them.
    mpv_node_list list{1, values, keys};
    mpv_node node;
    node.format = MPV_FORMAT_NODE_MAP;
    node.u.list = &list;
    mpv().set_option(h, "demuxer-lavf-o", MPV_FORMAT_NODE, &node);
  }
  if (mpv().initialize(h) < 0) throw PlayerError("libmpv could not be initialised", MPV_ERROR_UNINITIALIZED);
  mpv().request_log_messages(h, _configuration.logLevel.c_str());
  // libmpv sends a first change event for each observed property, which is how the public state
  // gets its starting values.
  for (const auto& o : kObserved) mpv().observe_property(h, o.id, o.name, o.format);

  _impl = std::make_shared<Impl>();
  _impl->owner = this;
  _impl->core = _core;
  // Has to come before startEventThread, which copies this weak pointer; an empty one would make
  // every message find no Impl and be dropped.
  _impl->self = _impl;
  _impl->startEventThread(_core);
}

Player::~Player() { dispose(); }

void Player::dispose() {
  // A repeated dispose ends here, so the destructor can follow an explicit call.
  if (!_impl || _impl->disposed) return;
  _impl->disposed = true;
  // Set before the wakeup below: a thread that woke and found the flag still clear would go back
  // to waiting without limit.
  _core->stopping = true;
  // A video output may keep libmpv a little longer; nothing plays meanwhile.
  const char* stop[] = {"stop", nullptr};
  // Nobody waits for this reply: id 0 lies below the ids that begin hands out.
  mpv().command_async(_core->handle, 0, stop);
  mpv().wakeup(_core->handle);
  _impl->failAll();
  // Waiting coroutines may hold Impl for a while yet; without this its share would keep the handle
  // open just as long.
  _impl->core.reset();
  // The event thread and any video output hold shares of the core; libmpv goes
  // once they let go, on a thread of its own.
  _core.reset();
}

bool Player::disposed() const { return !_impl || _impl->disposed; }

int Player::liveCores() { return detail::g_liveCores.load(); }

base::Task<> Player::open(std::string uri, OpenOptions options) {
  // This share keeps Impl alive while the coroutine is suspended. The Player may be destroyed in
  // that time, so nothing after a co_await uses its members; the methods below follow the same
  // pattern.
  auto impl = _impl;
  // Pause first: libmpv keeps it across files, so the file never plays a frame
  // before the caller wanted it to.
  auto pause = impl->startSet("pause", options.play ? "no" : "yes");
  std::vector<std::string> args = {"loadfile", uri, "replace"};
  // A start of 0 or less needs no option, as the file begins there anyway; 90500 gives
  // "start=90.500".
  if (options.start && *options.start > 0) args.push_back("start=" + seconds(*options.start));
  // Sent before the pause reply is awaited, so both requests are queued in this order without a
  // trip through the loop between them.
  auto load = impl->startCommand(args);
  co_await Impl::finish(impl, pause, std::string("pause"));
  // The reply says that libmpv took the command, not that the file plays: a file that cannot be
  // opened is reported later, through kEndFile, on the error stream.
  co_await Impl::finish(impl, load, std::string("open"));
}

base::Task<> Player::play() {
  auto impl = _impl;
  auto call = impl->startSet("pause", "no");
  co_await Impl::finish(impl, call, "play"s);
}

base::Task<> Player::pause() {
  auto impl = _impl;
  auto call = impl->startSet("pause", "yes");
  co_await Impl::finish(impl, call, "pause"s);
}

base::Task<> Player::playOrPause() {
  // Goes by the state libmpv last reported. Playing is false at the end of a file too, so there
  // this calls play.
  if (_state.playing) {
    co_await pause();
  } else {
    co_await play();
  }
}

base::Task<> Player::stop() {
  auto impl = _impl;
  auto call = impl->startCommand(std::vector<std::string>{"stop"});
  co_await Impl::finish(impl, call, "stop"s);
}

base::Task<> Player::seek(std::int64_t positionMs) {
  auto impl = _impl;
  // libmpv counts a negative absolute position from the end of the file, so -200 is raised to 0
  // and sent as "0.000".
  auto call =
      impl->startCommand(std::vector<std::string>{"seek", seconds(std::max<std::int64_t>(0, positionMs)), "absolute"});
  co_await Impl::finish(impl, call, "seek"s);
}

base::Task<> Player::setRate(double rate) {
  auto impl = _impl;
  // to_string writes six decimals, so 1.25 goes out as "1.250000".
  auto call = impl->startSet("speed", std::to_string(rate));
  co_await Impl::finish(impl, call, "speed"s);
}

base::Task<> Player::setVolume(double volume) {
  auto impl = _impl;
  auto call = impl->startSet("volume", std::to_string(volume));
  co_await Impl::finish(impl, call, "volume"s);
}

base::Task<> Player::setVideoTrack(VideoTrack track) {
  auto impl = _impl;
  // An empty id means no track: "no" switches the video off, while an id from the track list
  // selects that row.
  auto call = impl->startSet("vid", track.id.empty() ? "no" : track.id);
  co_await Impl::finish(impl, call, "video track"s);
}

base::Task<> Player::setAudioTrack(AudioTrack track) {
  auto impl = _impl;
  auto call = impl->startSet("aid", track.id.empty() ? "no" : track.id);
  co_await Impl::finish(impl, call, "audio track"s);
}

base::Task<> Player::setSubtitleTrack(SubtitleTrack track) {
  auto impl = _impl;
  // A row the player already lists is selected by its id; only a new file or text is added.
  if ((track.uri || track.data) && track.id.empty()) {
    // Text travels inside the URL, after the prefix; a file or address is passed as it stands.
    const std::string source = track.data ? std::string(kMemoryPrefix) + track.source : track.source;
    std::vector<std::string> args = {"sub-add", source, "select"};
    // sub-add takes title and language by position, so a language without a title still needs the
    // empty title in front of it.
    if (!track.title.empty() || !track.language.empty()) args.push_back(track.title);
    if (!track.language.empty()) args.push_back(track.language);
    auto call = impl->startCommand(args);
    co_await Impl::finish(impl, call, "subtitle"s);
    co_return;
  }
  auto call = impl->startSet("sid", track.id.empty() ? "no" : track.id);
  co_await Impl::finish(impl, call, "subtitle track"s);
}

base::Task<> Player::setProperty(std::string name, std::string value) {
  auto impl = _impl;
  auto call = impl->startSet(name, value);
  co_await Impl::finish(impl, call, name);
}

base::Task<std::string> Player::getProperty(std::string name) {
  auto impl = _impl;
  auto call = impl->begin([&](std::uint64_t id) {
    return mpv().get_property_async(impl->core->handle, id, name.c_str(), MPV_FORMAT_STRING);
  });
  auto v = co_await Impl::finish(impl, call, name);
  // A value that is no string gives empty text; a property libmpv cannot read has already thrown
  // in finish.
  co_return v.is_string() ? v.get<std::string>() : std::string();
}

base::Task<nlohmann::json> Player::getPropertyValue(std::string name) {
  auto impl = _impl;
  auto call = impl->begin([&](std::uint64_t id) {
    // The node format keeps the property's own type, so track-list arrives as a json array instead
    // of one piece of text.
    return mpv().get_property_async(impl->core->handle, id, name.c_str(), MPV_FORMAT_NODE);
  });
  co_return co_await Impl::finish(impl, call, name);
}

base::Task<> Player::command(std::vector<std::string> args) {
  auto impl = _impl;
  auto call = impl->startCommand(args);
  // Kept out of the co_await: GCC 12 mishandles a conditional's temporary there.
  std::string what = args.empty() ? std::string("command") : args.front();
  // The command's first word heads the error text, and the result value of the reply is dropped.
  co_await Impl::finish(impl, call, what);
}

}  // namespace platform::video
