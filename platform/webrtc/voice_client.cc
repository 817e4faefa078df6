/*
 * Turns a C table of room calls and callbacks into coroutines on the main loop. connect loads the
 * library on a worker, makes the room and sleeps on an event that a callback sets; setMic sleeps
 * on an event of its own, and results pass through the shared State. Both coroutines hold that
 * State, so it can outlast the client, while the room's callbacks reach it through a Link that is
 * cleared first. leave may come even before there is a room, and is remembered in left.
 */
#include "platform/webrtc/voice_client.h"

#include <mutex>
#include <optional>
#include <stdexcept>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/async/worker.h"
#include "platform/dynlib/late_library.h"
#include "platform/webrtc/rtc_table.h"

namespace platform::webrtc {

namespace {

std::string& soname() {
  static std::string name = "libblwebrtc.so";
  return name;
}

struct Loaded {
  const bl_rtc_table* table = nullptr;
  std::string error;
};

// Opened once per process (its GStreamer threads outlive any one room); a
// failure is kept too, so each connect fails at once with the same text.
Loaded load() {
  LateLibrary lib;
  if (!lib.open(soname().c_str()))
    return {nullptr, "the voice library " + soname() + " could not be loaded: " + lib.why()};
  const bl_rtc_table* (*get)() = nullptr;
  lib.bind(get, "bl_rtc_get_table");
  if (lib.missing() || !get) return {nullptr, "the voice library " + soname() + " has no bl_rtc_get_table"};
  const bl_rtc_table* table = get();
  // The version is compared before any entry is called: with another layout, start might not be
  // where it is expected.
  if (!table || table->version != BL_RTC_TABLE_VERSION) return {nullptr, "the voice library " + soname() + " is of another version"};
  char why[512] = {0};
  if (table->start(why, sizeof why) != 0) return {nullptr, why};
  return {table, ""};
}

std::mutex gLoadLock;
std::optional<Loaded> gLoaded;

// The lock covers only the look at the kept result. Held across the co_await it would stop both
// sides for good, since the worker takes the same lock.
base::Task<const bl_rtc_table*> table() {
  {
    std::lock_guard lock(gLoadLock);
    if (gLoaded) {
      if (!gLoaded->table) throw std::runtime_error(gLoaded->error);
      co_return gLoaded->table;
    }
  }
  // The first registry scan takes a while: never on the loop.
  auto loading = base::onWorker([] {
    std::lock_guard lock(gLoadLock);
    // Two first connects can both get here; the second finds the first one's result and does not
    // load again.
    if (!gLoaded) gLoaded = load();
    return *gLoaded;
  });
  Loaded loaded = co_await loading;
  if (!loaded.table) throw std::runtime_error(loaded.error);
  co_return loaded.table;
}

}  // namespace

struct VoiceClient::State {
  ClientEvents events;
  const bl_rtc_table* t = nullptr;
  bl_rtc_room* room = nullptr;
  bl_rtc_callbacks callbacks{};
  bool left = false;
  // The pending connect and microphone switch.
  std::shared_ptr<base::Event> joined, switched;
  std::string joinError, micError;
  bool micState = false;

  // What the library's callbacks hold: cleared when this state goes, so a room
  // freed later (never inside its own callback) calls nobody.
  struct Link {
    State* state;
  };
  Link* link = new Link{this};

  ~State() {
    link->state = nullptr;
    if (!room) {
      delete link;
      return;
    }
    // The room goes on a later turn of the loop, from copies, since this state is gone by then. A
    // callback may read the Link until room_free returns, so the Link is deleted last.
    base::postToLoop([t = t, room = room, link = link] {
      t->room_free(room);
      delete link;
    });
  }
};

namespace {
VoiceClient::State* of(void* user) { return static_cast<VoiceClient::State::Link*>(user)->state; }

// The library's timers, on the installed clock: a test's fake clock drives its
// resumes and pings.
struct LibraryTimer {
  base::Timer timer;
};

// The handle dies when the timer fires, so only one that has not fired may be cancelled; later it
// would be deleted twice.
void* timerAdd(int ms, void (*fire)(void*), void* data) {
  auto* t = new LibraryTimer;
  t->timer = base::Timer::once(ms, [t, fire, data] {
    delete t;
    fire(data);
  });
  return t;
}

void timerCancel(void* timer) { delete static_cast<LibraryTimer*>(timer); }
}  // namespace

VoiceClient::VoiceClient(ClientEvents events) : _s(std::make_shared<State>()) { _s->events = std::move(events); }

// Wakes a connect or setMic still waiting: asleep, it would keep its reference to the state, and
// the room would not be freed.
VoiceClient::~VoiceClient() {
  if (_s->joined) _s->joined->set();
  if (_s->switched) _s->switched->set();
}

// Drops the kept result, a failure too, so the next connect opens the new name. The lock is needed
// because a worker may be reading the name in load.
void VoiceClient::useLibrary(std::string name) {
  std::lock_guard lock(gLoadLock);
  soname() = std::move(name);
  gLoaded.reset();
}

base::Task<> VoiceClient::connect(std::string url, std::string token) {
  std::shared_ptr<State> s = _s;
  auto loading = table();
  const bl_rtc_table* t = co_await loading;
  // A leave during the load had no room to act on and only set left; without this look the room
  // would be joined after all.
  if (s->left) throw std::runtime_error("the voice room was left before it was joined");
  s->t = t;
  auto& c = s->callbacks;
  c.user = s->link;
  c.timer_add = &timerAdd;
  c.timer_cancel = &timerCancel;
  c.connected = [](void* u, const char* error) {
    auto* st = of(u);
    if (!st) return;
    st->joinError = error ? error : "";
    if (st->joined) st->joined->set();
  };
  c.changed = [](void* u) {
    auto* st = of(u);
    if (!st) return;
    if (st->events.changed) st->events.changed();
  };
  c.track_arrived = [](void* u, const char* who, const char* sid) {
    auto* st = of(u);
    if (!st) return;
    if (st->events.trackArrived) st->events.trackArrived(who, sid);
  };
  c.reconnecting = [](void* u, int on) {
    auto* st = of(u);
    if (!st) return;
    if (st->events.reconnecting) st->events.reconnecting(on != 0);
  };
  c.quality = [](void* u, int q) {
    auto* st = of(u);
    if (!st) return;
    if (st->events.quality) st->events.quality(q);
  };
  c.ended = [](void* u, int reason) {
    auto* st = of(u);
    if (!st) return;
    // An end before any answer would leave connect asleep, so it becomes a join error. A failure
    // already reported keeps its own text.
    if (st->joined && !st->joined->isSet()) {
      st->joinError = "the voice room ended while joining";
      st->joined->set();
    }
    if (st->events.ended) st->events.ended(reason);
  };
  c.mic_done = [](void* u, int on, const char* error) {
    auto* st = of(u);
    if (!st) return;
    st->micState = on != 0;
    st->micError = error ? error : "";
    if (st->switched) st->switched->set();
  };
  s->room = t->room_new(&c);
  s->joined = std::make_shared<base::Event>();
  auto joined = s->joined;
  t->room_connect(s->room, url.c_str(), token.c_str());
  co_await joined->wait();
  if (!s->joinError.empty()) throw std::runtime_error(s->joinError);
}

base::Task<bool> VoiceClient::setMic(bool on) {
  std::shared_ptr<State> s = _s;
  if (!s->room || s->left) co_return false;
  // One switch at a time: a second waits for the first.
  while (s->switched) {
    auto before = s->switched;
    co_await before->wait();
    // Say A is switching while B and C wait. If B wakes first, it clears A's event and puts up its
    // own; C then finds B's event and waits again, and A, seeing an event that is not its own,
    // leaves it.
    if (s->switched == before) s->switched.reset();
  }
  auto done = std::make_shared<base::Event>();
  s->switched = done;
  s->t->room_set_mic(s->room, on ? 1 : 0);
  co_await done->wait();
  if (s->switched == done) s->switched.reset();
  if (!on && !s->micError.empty()) throw std::runtime_error(s->micError);
  co_return s->micState;
}

bool VoiceClient::micOn() const { return _s->room && !_s->left && _s->t->room_mic_on(_s->room) != 0; }

std::vector<RemoteVoice> VoiceClient::participants() const {
  std::vector<RemoteVoice> out;
  if (!_s->room) return out;
  std::vector<bl_rtc_participant> raw(16);
  int n = _s->t->room_participants(_s->room, raw.data(), static_cast<int>(raw.size()));
  // With 20 in the room the first call fills 16 and answers 20, so the list grows to 20 and is
  // asked for again.
  if (n > static_cast<int>(raw.size())) {
    raw.resize(static_cast<size_t>(n));
    n = _s->t->room_participants(_s->room, raw.data(), n);
  }
  for (int i = 0; i < n; ++i) out.push_back({raw[i].identity, raw[i].audio_sid, raw[i].muted != 0});
  return out;
}

void VoiceClient::subscribe(const std::string& trackSid, bool on) {
  if (_s->room && !_s->left) _s->t->room_subscribe(_s->room, trackSid.c_str(), on ? 1 : 0);
}

void VoiceClient::leave() {
  if (_s->left) return;
  _s->left = true;
  if (_s->room) _s->t->room_leave(_s->room);
}

}  // namespace platform::webrtc
