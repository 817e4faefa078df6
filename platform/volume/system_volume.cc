/*
 * Reads, sets and follows the default output's volume by turning libpulse's callbacks into
 * coroutines on the GLib main loop. A volume call first awaits connect(), which loads the library,
 * opens one context shared by the callers and wakes them through one event. A request then hands
 * libpulse a heap-held shared_ptr to its result; the callback fills it in and wakes the coroutine
 * on a later loop turn. Changes go the other way: a server event starts a fresh read, and the
 * signal fires if the level moved. The state lives in Impl, which running coroutines keep alive.
 */
#include "platform/volume/system_volume.h"

#include <pulse/glib-mainloop.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "base/async/event.h"
#include "base/async/worker.h"
#include "base/log/log.h"
#include "base/observe/signal.h"
#include "platform/dynlib/late_library.h"

namespace platform::volume {
namespace {

// The default output, as the sound server names it for every call.
constexpr const char* kDefaultSink = "@DEFAULT_SINK@";

// libpulse is opened at the first volume call rather than at program start:
// it brings a dozen codec libraries along that start-up would map for nothing.
#define BL_PULSE_FUNCTIONS(X)        \
  X(context_connect)                 \
  X(context_disconnect)              \
  X(context_errno)                   \
  X(context_get_sink_info_by_name)   \
  X(context_get_state)               \
  X(context_new)                     \
  X(context_set_sink_volume_by_name) \
  X(context_set_state_callback)      \
  X(context_set_subscribe_callback)  \
  X(context_subscribe)               \
  X(context_unref)                   \
  X(cvolume_avg)                     \
  X(cvolume_set)                     \
  X(glib_mainloop_free)              \
  X(glib_mainloop_get_api)           \
  X(glib_mainloop_new)               \
  X(operation_unref)                 \
  X(strerror)

// The field types come from libpulse's headers through decltype, which names the functions without
// calling them, so this needs no linking against the library. One list drives both the fields and
// the loading.
struct PulseApi {
#define BL_PULSE_FIELD(name) decltype(&::pa_##name) name = nullptr;
  BL_PULSE_FUNCTIONS(BL_PULSE_FIELD)
#undef BL_PULSE_FIELD
};

struct LoadedPulse {
  std::optional<PulseApi> api;
  std::string error;
};

// The static runs the loading once per process and keeps a failure too: later calls get the same
// error without another try.
const LoadedPulse& loadedPulse() {
  static const LoadedPulse loaded = [] {
    LoadedPulse out;
    // The GLib main loop's library; libpulse itself comes with it.
    LateLibrary lib;
    if (!lib.open("libpulse-mainloop-glib.so.0")) {
      out.error = "libpulse could not be loaded: " + lib.why();
      return out;
    }
    PulseApi api;
#define BL_PULSE_LOAD(name) lib.bind(api.name, "pa_" #name);
    BL_PULSE_FUNCTIONS(BL_PULSE_LOAD)
#undef BL_PULSE_LOAD
    if (lib.missing()) {
      out.error = std::string("libpulse could not be loaded: it has no ") + lib.missing();
      return out;
    }
    out.api = api;
    return out;
  }();
  return loaded;
}

// Only reached once connect() has loaded the library.
const PulseApi& pulse() { return *loadedPulse().api; }

struct SinkOp {
  base::Event done;
  bool found = false;
  pa_cvolume volume{};
};

struct SuccessOp {
  base::Event done;
  bool ok = false;
};

// Waiters resume on a later turn of the loop, never inside libpulse's own
// dispatch: what they do next may free the very context that is calling.
void later(const std::shared_ptr<base::Event>& event) {
  base::postToLoop([event] { event->set(); });
}

// Averages the channels: stereo at 32768 and 65536 gives 49152, and divided by PA_VOLUME_NORM
// (65536) that is 0.75. Outputs amplified beyond 100 % read as 1.
double levelOf(const pa_cvolume& v) {
  return std::clamp(static_cast<double>(pulse().cvolume_avg(&v)) / PA_VOLUME_NORM, 0.0, 1.0);
}

}  // namespace

struct SystemVolume::Impl {
  pa_glib_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  enum class State { idle, connecting, ready, failed } state = State::idle;
  std::shared_ptr<base::Event> connected;
  std::string failure;
  bool subscribed = false;
  // -1 lies outside 0..1, so before the first read any level counts as a change.
  double last = -1;
  base::Signal<double> changes;
  std::weak_ptr<Impl> self;

  ~Impl() { close(); }

  void close() {
    if (context) {
      // The callbacks go first because disconnecting changes the context's state, which would call
      // onState in the middle of the teardown. The context goes before the loop whose API it uses.
      pulse().context_set_state_callback(context, nullptr, nullptr);
      pulse().context_set_subscribe_callback(context, nullptr, nullptr);
      pulse().context_disconnect(context);
      pulse().context_unref(context);
      context = nullptr;
    }
    if (loop) pulse().glib_mainloop_free(loop);
    loop = nullptr;
    subscribed = false;
    state = State::idle;
    // Wakes callers still waiting in connect(), so that they can fail rather than wait for ever.
    if (connected) connected->set();
  }

  static void onState(pa_context* c, void* data) {
    auto* impl = static_cast<Impl*>(data);
    switch (pulse().context_get_state(c)) {
      case PA_CONTEXT_READY:
        impl->state = State::ready;
        break;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        impl->failure = pulse().strerror(pulse().context_errno(c));
        impl->state = State::failed;
        // The subscription belonged to the lost context, so the next listen() has to ask for it
        // again.
        impl->subscribed = false;
        break;
      default:
        return;
    }
    if (impl->connected) later(impl->connected);
  }

  static void onSubscription(pa_context*, pa_subscription_event_type_t, uint32_t, void* data) {
    // The raw pointer is good for this call alone; the task carries a weak one and ends quietly if
    // Impl is gone when it starts.
    auto weak = static_cast<Impl*>(data)->self;
    base::spawn(base::launch([weak]() -> base::Task<> {
      auto impl = weak.lock();
      if (!impl) co_return;
      double level = 0;
      try {
        level = co_await read(impl);
      } catch (const VolumeUnavailable&) {
        co_return;
      }
      // One server step is 1/65536, about 0.000015, so differences of up to six steps are dropped.
      // last stays put then, so a slow drift adds up until it is reported.
      if (std::fabs(level - impl->last) < 1e-4) co_return;
      impl->last = level;
      impl->changes.emit(level);
    }));
  }

  // A caller arriving while connecting skips the setup and waits on the same event. Idle and
  // failed both start afresh, so a call after a lost server tries to reconnect.
  static base::Task<> connect(std::shared_ptr<Impl> impl) {
    if (impl->state == State::ready) co_return;
    if (impl->state != State::connecting) {
      if (!loadedPulse().api) throw VolumeUnavailable("System volume unavailable: " + loadedPulse().error);
      impl->close();
      impl->loop = pulse().glib_mainloop_new(nullptr);
      impl->context = pulse().context_new(pulse().glib_mainloop_get_api(impl->loop), "Brisalune");
      if (!impl->context) throw VolumeUnavailable("System volume unavailable: no sound server context");
      pulse().context_set_state_callback(impl->context, &Impl::onState, impl.get());
      impl->connected = std::make_shared<base::Event>();
      impl->state = State::connecting;
      // NOAUTOSPAWN keeps libpulse from starting a server when none runs. A negative result is an
      // immediate failure, so the event is set by hand and the wait below passes on to the throw.
      if (pulse().context_connect(impl->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        impl->failure = pulse().strerror(pulse().context_errno(impl->context));
        impl->state = State::failed;
        impl->connected->set();
      }
    }
    // A local copy, since another caller's reconnect may replace impl->connected during the wait.
    auto connected = impl->connected;
    co_await connected->wait();
    if (impl->state != State::ready) {
      const std::string why = impl->failure.empty() ? "not connected" : impl->failure;
      impl->close();
      throw VolumeUnavailable("System volume unavailable: " + why);
    }
  }

  static base::Task<pa_cvolume> defaultSinkVolume(std::shared_ptr<Impl> impl) {
    co_await connect(impl);
    auto op = std::make_shared<SinkOp>();
    pa_operation* o = pulse().context_get_sink_info_by_name(
        impl->context, kDefaultSink,
        [](pa_context*, const pa_sink_info* info, int eol, void* data) {
          auto* holder = static_cast<std::shared_ptr<SinkOp>*>(data);
          // libpulse calls this for the sink with eol 0 and once more to end the list, with eol
          // positive, or negative on an error. The holder must outlive the first call and is
          // deleted at the last.
          if (eol == 0 && info) {
            (*holder)->found = true;
            (*holder)->volume = info->volume;
            return;
          }
          auto keep = *holder;
          delete holder;
          base::postToLoop([keep] { keep->done.set(); });
        },
        new std::shared_ptr<SinkOp>(op));
    if (!o) throw VolumeUnavailable("System volume unavailable: the server refused the request");
    pulse().operation_unref(o);
    co_await op->done.wait();
    if (!op->found) throw VolumeUnavailable("System volume unavailable: no default output");
    co_return op->volume;
  }

  static base::Task<double> read(std::shared_ptr<Impl> impl) { co_return levelOf(co_await defaultSinkVolume(impl)); }
};

namespace {
std::unique_ptr<SystemVolume>& slot() {
  static std::unique_ptr<SystemVolume> instance;
  return instance;
}
}  // namespace

SystemVolume& SystemVolume::instance() {
  if (!slot()) slot() = std::make_unique<SystemVolume>();
  return *slot();
}

void SystemVolume::resetForTests() { slot().reset(); }

// self can be set only once the shared_ptr exists; being weak, it makes no ownership cycle.
SystemVolume::SystemVolume() : _impl(std::make_shared<Impl>()) { _impl->self = _impl; }

SystemVolume::~SystemVolume() = default;

base::Task<double> SystemVolume::getVolume() {
  // The copy in the coroutine's frame keeps Impl alive across the awaits even if resetForTests()
  // drops the SystemVolume meanwhile.
  auto impl = _impl;
  co_return co_await Impl::read(impl);
}

base::Task<> SystemVolume::setVolume(double level) {
  auto impl = _impl;
  // clamp lets NaN through and lround has no defined result for it, so NaN becomes 0, and so do
  // both infinities.
  if (!std::isfinite(level)) level = 0;
  level = std::clamp(level, 0.0, 1.0);
  // Read first for the channel count, which cvolume_set needs; the old levels are overwritten. A
  // level of 0.3 becomes lround(19660.8) = 19661.
  pa_cvolume volume = co_await Impl::defaultSinkVolume(impl);
  pulse().cvolume_set(&volume, volume.channels, static_cast<pa_volume_t>(std::lround(level * PA_VOLUME_NORM)));
  auto op = std::make_shared<SuccessOp>();
  pa_operation* o = pulse().context_set_sink_volume_by_name(
      impl->context, kDefaultSink, &volume,
      [](pa_context*, int success, void* data) {
        auto* holder = static_cast<std::shared_ptr<SuccessOp>*>(data);
        auto keep = *holder;
        delete holder;
        keep->ok = success != 0;
        base::postToLoop([keep] { keep->done.set(); });
      },
      new std::shared_ptr<SuccessOp>(op));
  if (!o) throw VolumeUnavailable("System volume unavailable: the server refused the request");
  pulse().operation_unref(o);
  co_await op->done.wait();
  if (!op->ok) throw VolumeUnavailable("System volume unavailable: the volume was not set");
}

base::Task<base::Subscription> SystemVolume::listen(std::function<void(double)> listener) {
  auto impl = _impl;
  co_await Impl::connect(impl);
  if (!impl->subscribed) {
    pulse().context_set_subscribe_callback(impl->context, &Impl::onSubscription, impl.get());
    pa_operation* o = pulse().context_subscribe(
        impl->context, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
        nullptr, nullptr);
    if (!o) throw VolumeUnavailable("System volume unavailable: cannot follow changes");
    pulse().operation_unref(o);
    impl->subscribed = true;
    // The present level becomes the baseline, so a first listener hears changes from here on, not
    // the current value.
    impl->last = co_await Impl::read(impl);
  }
  co_return impl->changes.connect(std::move(listener));
}

}  // namespace platform::volume
