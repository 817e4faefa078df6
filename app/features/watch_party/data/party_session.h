#pragma once
// PartySession: one watch party for one viewer. It joins, keeps the party's
// state current from the event stream and heartbeats, estimates the server's
// clock, reconnects after drops (2, 4, 8, 16, 30 s), notices removal, another
// device or the end, sends actions and reactions, shows notices, takes moment
// pictures, logs its course and leaves. Listeners hear every change.
//
//   auto session = PartySession::create(code, userId);
//   co_await session->start();
//   ...
//   session->dispose();
//
// Work still waiting on an answer holds the session; after dispose() such work
// finds it stopped and changes nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/observe/notifier.h"
#include "base/observe/subscription.h"
#include "core/api/party_events.h"
#include "features/watch_party/data/party_clock.h"
#include "features/watch_party/data/party_log.h"
#include "features/watch_party/data/party_moments.h"
#include "features/watch_party/data/party_voice.h"
#include "features/watch_party/data/watch_party_api.h"

namespace bl::party {

enum class PartyPhase { connecting, live, ended, kicked, superseded, error };
enum class PartyWatch { anyCopy, streamOnly };

struct FloatingReaction {
  std::int64_t id = 0;
  std::string emoji;
  std::string name;
  ui::Color color;
  double x = 0.5;
};

struct MomentShot {
  std::optional<std::string> cue;
  std::string image;  // JPEG
};

class PartySession : public base::Notifier, public std::enable_shared_from_this<PartySession> {
 public:
  static constexpr std::int64_t kHeartbeatMs = 15000;
  static constexpr std::int64_t kOwnWindowMs = 4000;
  static constexpr std::int64_t kNoticeMs = 3500;
  static constexpr std::int64_t kFloatMs = 3200;
  static constexpr std::size_t kMaxFloating = 24;

  static std::shared_ptr<PartySession> create(std::string code, std::string userId);
  ~PartySession() override;

  // Joins or rejoins; ends when the join succeeded or failed.
  base::Task<> start();
  void beat();
  base::Task<> refresh();
  base::Task<> leave();
  void dispose();
  // Called after every applied state; the answer removes it.
  std::function<void()> onState(std::function<void()> fn);
  std::int64_t serverNow() const;

  // Actions, reactions and notices.
  base::Task<bool> act(std::string type, ActOptions options = {});
  void expectOwn(const std::string& type);
  double partyPos() const;
  bool canControl() const;
  bool canPick() const;
  bool isHost() const;
  ui::Color colorOf(const std::string& userId) const;
  void react(std::string emoji);
  void flash(std::string text);

  // Moments: the local position on the party timeline.
  void scene(double pos);
  void log(const std::string& kind, const std::string& name, std::optional<base::Json> detail = std::nullopt);

  const std::string code;
  const std::string userId;
  const std::string tab;
  const std::optional<PartyState>& state() const { return _state; }
  PartyPhase phase() const { return _phase; }
  int joins() const { return _joins; }
  bool connected() const { return _connected; }
  const std::optional<std::string>& errorText() const { return _errorText; }
  const std::optional<std::string>& notice() const { return _notice; }
  const std::vector<FloatingReaction>& floating() const { return _floating; }
  int chatCount() const { return _chatCount; }
  std::int64_t ownUntil() const { return _ownUntil; }
  const ClockOffset& clock() const { return _clock; }
  PartyVoice& voice() { return *_voice; }
  bool voiceOn() const { return _voiceOn; }
  const std::optional<PartyLimits>& premiumLimits() const { return _premiumLimits; }
  int looking() const { return _looking; }
  bool stopped() const { return _stopped; }
  // The event stream is down and its next try is waiting.
  bool retryPending() const { return _retry.active(); }

  // Written by player sync.
  bool buffering = false;
  std::optional<double> pos;
  // Set by the stream player screen.
  std::function<base::Task<std::optional<MomentShot>>()> momentShot;
  std::function<base::Task<std::optional<double>>()> momentLight;

  // Where floating reactions go across the film; tests seed it for repeatable pictures.
  static std::mt19937& placeRandom();
  // A tab id: 16 base-36 characters from a secure random source.
  static std::string makeTab();

 private:
  PartySession(std::string code, std::string userId);
  void changed();
  static std::int64_t localNow();

  base::Task<> sample(int n);
  void joinFailed(const ApiException& e);
  void askAvailability();
  void openEvents();
  base::Task<> readEvents(std::uint64_t generation);
  bool staleStream(std::uint64_t generation) const { return _stopped || generation != _streamGen; }
  void reconnect();
  void handle(const PartyEvent& e);
  void applyState(PartyState next);
  void applyPresence(const base::Json& list);
  void watchLifecycle();
  void hidden();
  void shown();
  void stop();
  void endWith(PartyPhase phase);

  // Actions (party_session_actions.cc).
  void windowRule(const PartyState& next);
  void closeWindow();
  void announce(const std::optional<PartyState>& before, const PartyState& next);
  std::string nameOf(const PartyState& s, const std::string& id) const;
  void floatReaction(std::string emoji, std::string name, ui::Color color);
  void otherReaction(const base::Json& data);

  // Moments (party_session_moments.cc).
  void countReaction(std::int64_t bucket);
  base::Task<> takeScene(std::string key, std::int64_t bucket);
  base::Task<> shoot(std::string kind, std::int64_t bucket);

  std::optional<PartyState> _state;
  PartyPhase _phase = PartyPhase::connecting;
  int _joins = 0;
  bool _connected = false;
  std::optional<std::string> _errorText;
  std::optional<std::string> _notice;
  std::vector<FloatingReaction> _floating;
  int _chatCount = 0;
  std::int64_t _ownUntil = 0;
  ClockOffset _clock;
  std::shared_ptr<PartyVoice> _voice;
  base::Subscription _voiceSub;
  bool _voiceOn = false;
  std::optional<PartyLimits> _premiumLimits;
  int _looking = 0;

  bool _stopped = false;
  bool _disposed = false;
  bool _everJoined = false;
  std::optional<std::int64_t> _downSince;
  int _beatsFailed = 0;
  int _reconnects = 0;
  base::Timer _heartbeat, _retry, _noticeTimer;
  std::vector<base::Timer> _floatTimers;
  PartyEvents _events;
  std::uint64_t _streamGen = 0;
  base::Subscription _lifecycle;
  bool _hidden = false;
  struct Listener {
    std::uint64_t id;
    std::function<void()> fn;
  };
  std::vector<Listener> _listeners;
  std::uint64_t _nextListener = 0;
  struct Expected {
    std::int64_t at = 0;
    std::string type;
  };
  std::optional<Expected> _expected;
  std::string _announced;
  std::int64_t _floatCounter = 0;
  std::unique_ptr<PartyLog> _log;

  // Moments.
  MomentTally _tally;
  std::string _tallyKey;
  std::set<std::string> _scenesTaken;
  bool _sceneRunning = false;
  std::int64_t _noSceneBefore = 0;
};

}  // namespace bl::party
