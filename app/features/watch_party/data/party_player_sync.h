#pragma once
// PartyPlayerSync: keeps one member's player in step with the party. Every
// 500 ms and on every party state it takes one steering decision and carries
// it out; it turns the viewer's play, pause, seek and speed into party actions
// (or refuses them for a guest and pulls the player back), reports buffering
// stalls and readiness during holds, and logs what it did.
//
//   PartyPlayerSync sync({.session = s, .player = engine, .play = ..., ...});
//   sync.start();
//   ...
//   sync.stop();
//
// Player commands and party actions are sent without waiting for them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/observe/subscription.h"
#include "features/player/controls_source.h"
#include "features/watch_party/data/party_clock.h"
#include "features/watch_party/data/party_session.h"

namespace bl::party {

struct PartyPlayerSyncOptions {
  std::shared_ptr<PartySession> session;
  // Read for position, duration, buffered end, playing and buffering.
  std::shared_ptr<ControlsSource> player;
  std::function<void()> play;
  std::function<void()> pause;
  std::function<void(double rate)> setRate;
  std::function<void(std::int64_t positionMs)> seekExact;
  // The player's wish to play once it can (true after play, false after pause).
  std::function<bool()> wantsPlay;
  // The party timeline is the player's shifted by this many seconds.
  double timelineOffset = 0;
  // Whether the player plays this party item.
  std::function<bool(const PartyItem&)> playsItem;
};

class PartyPlayerSync {
 public:
  static constexpr std::int64_t kTickMs = 500;
  static constexpr std::int64_t kCheckMs = 700;

  explicit PartyPlayerSync(PartyPlayerSyncOptions options);
  ~PartyPlayerSync();
  PartyPlayerSync(const PartyPlayerSync&) = delete;
  PartyPlayerSync& operator=(const PartyPlayerSync&) = delete;

  void start();
  void stop();
  void step();
  // The player's own play and pause are not the viewer's for the next 5 s.
  void quietFor();

  void viewerPlay();
  void viewerPause();
  // to: on the player's timeline; via: the control that seeked.
  void viewerSeeked(std::int64_t toMs, std::string via = "bar");
  void viewerRate(double rate);
  void viewerPicked(const std::string& what, const std::string& label);

 private:
  struct Mark {
    std::int64_t at = 0;  // local ms
    double to = 0;        // party seconds
  };

  static std::int64_t localNow();
  const PartyState* liveState() const;
  double _pos() const;
  bool _paused() const;
  bool _canPlay() const;
  bool _viewers() const;
  bool _loaded(double x) const;
  bool _started(double pos) const;
  void _quietFor(std::int64_t spanMs = 900);

  void logDecision(const Steer& d, double pos, double party, double lead, bool running, bool fresh, std::int64_t v);
  void carryOut(const Steer& d, const PartyState& s, bool running, double pos);
  void changeRate(double rate);
  void _maybeReady(std::int64_t v, std::int64_t now);
  void _bufferingChanged(bool buffering);
  void _stallOver();
  void _playingChanged(bool playing);
  void checkPlaying(bool playing, double notedPos);
  void _viewer(const std::string& type, std::optional<double> rate = std::nullopt,
               std::optional<std::int64_t> toMs = std::nullopt, std::optional<std::string> via = std::nullopt);
  void _deny(const std::string& type);
  void send(std::string type, ActOptions options = {});

  PartyPlayerSyncOptions _o;
  PartySession& _session;
  ControlsSource& _player;

  base::Timer _tick, _stallTimer, _checkTimer, _denyTimer;
  std::function<void()> _removeListener;
  base::Subscriptions _subs;
  std::int64_t _settledAt = 0;
  std::int64_t _quietUntil = 0;
  std::int64_t _viewerUntil = 0;
  std::int64_t _checkUntil = 0;
  bool _firstStep = true;
  double _rate = 1.0;
  bool _easing = false;
  bool _loggedEasing = false;
  std::int64_t _lastActionAt = -1;
  std::optional<Mark> _lastSyncSeek;
  std::optional<Mark> _viewerSeek;
  bool _pullWaitLogged = false;
  bool _waiting = false;
  bool _stalled = false;
  std::optional<std::int64_t> _stallStart;
  std::int64_t _readyVersion = -1;
  std::int64_t _noticeAt = 0;
  bool _seenFirstPlay = false;
  StartTiming _timing;
  bool _stopped = false;
  base::AliveFlag _alive;
};

}  // namespace bl::party
