#pragma once
// The process-wide state of playing on a TV (`cast()`): the account's TVs, the
// one TV this device drives with its last report, the title sent to it, the
// commands in flight, and the notices for the viewer. Screens listen and
// rebuild. Time goes through base::Clock (wall time, so the TV's reports and
// the service clock line up).
//
//   auto unwatch = cast().watch();          // a screen that shows TVs
//   co_await cast().send(CastPress{"pause"});

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/async/task.h"
#include "base/observe/notifier.h"
#include "base/observe/signal.h"
#include "base/observe/subscription.h"
#include "features/cast/data/cast_api.h"
#include "features/cast/data/cast_math.h"
#include "features/cast/data/cast_models.h"
#include "features/player/data/stream_markers.h"

namespace bl {

struct CastTimings {
  std::int64_t refresh = 45'000;
  std::int64_t fresh = 20'000;
  std::int64_t offline = 180'000;
  std::int64_t idle = 600'000;
  std::vector<std::int64_t> reconnect = {2'000, 5'000, 15'000, 30'000};
  std::int64_t stopped = 15'000;
  std::int64_t markerWait = 15'000;
  std::int64_t away = 15'000;
};

// The service calls the controller makes; the live one forwards to CastApi.
class CastServer {
 public:
  virtual ~CastServer() = default;
  virtual base::Task<CastDevices> devices() = 0;
  virtual base::Task<std::unique_ptr<CastEventSource>> events(std::string deviceId) = 0;
  virtual base::Task<std::int64_t> command(std::string deviceId, CastCommand command) = 0;
  virtual base::Task<> release(std::string deviceId) = 0;
  virtual base::Task<std::optional<std::string>> poster(std::int64_t contentId) = 0;

  static std::shared_ptr<CastServer> live();
};

// Builds a title's load once its episode place is known.
using CastLoader = std::function<base::Task<CastLoad>()>;

class CastController : public base::Notifier {
 public:
  explicit CastController(CastTimings timings = {}, std::shared_ptr<CastServer> server = CastServer::live());
  ~CastController() override;

  static CastController& instance();
  static void resetForTest();

  // Read by screens.
  bool available() const { return _available; }
  const std::vector<CastDevice>& devices() const { return _devices; }
  const std::optional<ConnectedTv>& tv() const { return _tv; }
  const std::optional<CastState>& state() const { return _state; }
  const std::optional<SentTitle>& sent() const { return _sent; }
  const std::map<std::int64_t, std::string>& posters() const { return _posters; }
  const std::optional<StreamMarkers>& markers() const { return _markers; }
  const PendingList& pending() const { return _pending; }
  base::Signal<const std::string&>& notices() { return _notices; }
  bool canCast() const;
  std::optional<CastDevice> offer() const;

  // Device list and watching.
  base::Task<bool> refresh(bool force = false);
  // Ends the watch when called (once).
  std::function<void()> watch();
  base::Task<> wake();
  // The window's lifecycle: "resumed", "inactive" (both shown) or "hidden".
  void lifecycleChanged(const std::string& state);

  // Connection.
  void connect(const CastDevice& device, std::optional<SentTitle> sent = std::nullopt);
  void disconnect();
  base::Task<bool> adopt(std::string deviceId);
  void decline(const std::string& deviceId);
  void leave();
  base::Task<> stop();
  base::Task<> release(std::string deviceId);
  void reset();
  void dispose();

  // Commands.
  base::Task<bool> send(CastCommand command);
  base::Task<bool> cast(CastDevice device, CastLoad load, SentTitle sent);
  bool castTitle(std::optional<CastDevice> device, SentTitle sent, CastLoader loader);
  std::optional<RemoteView> view(std::optional<std::int64_t> at = std::nullopt) const;
  RemotePhase phase() const;
  std::optional<double> skipIntroTo() const;

  // Local now: the wall clock in milliseconds.
  std::int64_t now() const { return base::clock().wallMs(); }
  static constexpr const char* kKnownKey = "cast.known";

 private:
  struct SharedRead {
    base::Event done;
    bool result = false;
  };

  base::Task<bool> _ask();
  void _know(bool known);
  std::vector<CastDevice> _afterStop(std::vector<CastDevice> list);
  void _arm();
  void _tick();

  // The open event stream of one TV; cancelled when another replaces it.
  struct Follow {
    std::unique_ptr<CastEventSource> source;
    bool cancelled = false;
  };
  void _listen(const std::string& id);
  base::Task<> _follow(std::string id, std::shared_ptr<Follow> follow);
  void _ended(const std::string& id);
  base::Task<> _reconnect(std::string id);
  void _cancelEvents();
  void _onEvent(const CastEvent& event);
  void _onState(std::optional<CastState> report);
  void _presence(bool online);
  void _watchTimers();
  bool _loadPending() const;
  std::string _goneLine() const;

  void _wantMarkers();
  base::Task<> _fetchMarkers(std::string key, CastFile file, std::int64_t contentId, std::optional<std::string> season,
                             int tries);
  void _wantPoster();
  base::Task<> _askPoster(std::int64_t contentId);

  void _push(std::shared_ptr<Pending> entry);
  bool _holds(const std::shared_ptr<Pending>& entry) const;
  void _drop(const std::shared_ptr<Pending>& entry);
  void _startCheck(std::shared_ptr<Pending> entry);
  base::Task<bool> _post(std::string id, std::shared_ptr<Pending> entry, CastCommand command);
  base::Task<> _loadThenPost(std::string id, std::shared_ptr<Pending> entry, CastLoader loader);
  void _failed(const std::string& id, const std::exception_ptr& error);
  void _prune();
  void _say(const std::string& text);

  CastTimings _timings;
  std::shared_ptr<CastServer> _server;

  bool _available = false;
  std::vector<CastDevice> _devices;
  std::optional<ConnectedTv> _tv;
  std::optional<CastState> _state;
  std::optional<SentTitle> _sent;
  PendingList _pending;
  std::optional<StreamMarkers> _markers;
  std::map<std::int64_t, std::string> _posters;
  std::set<std::int64_t> _posterAsked;
  std::set<std::string> _declined;
  base::Signal<const std::string&> _notices;
  bool _known = false;
  std::string _markerKey;
  base::Timer _markerTimer;
  std::int64_t _offset = 0;
  std::shared_ptr<Follow> _events;
  int _watchers = 0;
  bool _armed = false;
  bool _disposed = false;
  std::int64_t _hiddenAt = 0;
  std::shared_ptr<SharedRead> _refreshing;
  std::int64_t _lastAsk = 0;
  struct LastStop {
    std::int64_t at;
    std::string id;
  };
  std::optional<LastStop> _lastStop;
  int _retries = 0;
  base::Timer _watchTimer, _offlineTimer, _idleTimer, _retryTimer, _loadTimer;
  std::int64_t _generation = 0;  // raised by reset: reads begun before it are dropped
  base::Subscription _lifecycle;
  base::AliveFlag _alive;
};

inline CastController& cast() { return CastController::instance(); }

}  // namespace bl
