#pragma once
// The stream session a full player screen plays through: the claim at each
// start (or the session a quality switch handed over), its renewal shortly
// before it expires (growing waits while the service does not answer, the
// file reopened at its place on the renewed address), and its close with a
// reason. The screen lends the player and its playing state through SessionHost.
//
//   SessionKeeper sessions(host);
//   auto session = co_await sessions.claim(file);   // the handed session, else a claim
//   sessions.hold(session);  sessions.scheduleRenew(session);
//   sessions.close("closed");

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "core/api/stream_api.h"

namespace platform::video {
class Player;
}

namespace bl {

// What the keeper reads and asks of its screen. Every call is made on the loop.
class SessionHost {
 public:
  virtual ~SessionHost() = default;

  virtual platform::video::Player& player() = 0;
  virtual bool mounted() const = 0;
  // Completes once libmpv has the next file's tracks (false when it never had them).
  virtual base::Task<bool> nextFileTracks() = 0;
  // Shows the subtitle in use again on the reopened file (not awaited).
  virtual void warmSubtitles() = 0;
  // The viewer's playback rate, kept across a reopen.
  virtual double playbackRate() const = 0;
  // Where a reopen that has not reached its place yet resumes.
  virtual void setResumePoint(std::int64_t ms) = 0;
  // The held session changed: rebuild.
  virtual void changed() = 0;
};

class SessionKeeper {
 public:
  explicit SessionKeeper(SessionHost& host) : _host(host) {}
  ~SessionKeeper() { stop(); }
  SessionKeeper(const SessionKeeper&) = delete;
  SessionKeeper& operator=(const SessionKeeper&) = delete;

  // The session for a start: the one handed over, else a claim of the file (throws as the claim does).
  base::Task<StreamSession> claim(StreamFile file);
  // The start plays through this session now.
  void hold(StreamSession session);
  const std::optional<StreamSession>& held() const { return _held; }
  // The held session expires within two minutes.
  bool lapsing() const;

  // Renews the session shortly before it expires (at once when asked).
  void scheduleRenew(const StreamSession& session, bool now = false);
  // Back to the front: a held link about to lapse is renewed at once.
  void renewIfLapsing();
  void stopRenewing() { _renewTimer.cancel(); }
  // Renewals that failed in a row (the wait before the next grows with them).
  int failedRenewals() const { return _renewFailures; }
  // Closes the held session (when it has a token) with the reason, without waiting.
  void close(const std::string& reason);
  // Forgets the held session without closing it (the service closed it or a hand-off took it).
  void drop() { _held.reset(); }
  // A session claimed for another option plays from the next start; the held one, when another, is
  // closed as "quality-switch".
  void handOver(StreamSession session);
  // Ends the renewal for good (the screen closes).
  void stop() { _renewTimer.cancel(); }

 private:
  base::Task<> renewAttempt(StreamSession session);
  base::Task<> reopenOn(StreamSession renewed, StreamSession was);
  bool stillHeld(const StreamSession& session) const;

  SessionHost& _host;
  std::optional<StreamSession> _held;
  std::optional<StreamSession> _handed;
  base::Timer _renewTimer;
  int _renewFailures = 0;
  base::AliveFlag _alive;
};

}  // namespace bl
