#pragma once
// Where a full player screen reads a file on this device: a download still
// transferring plays through the loopback relay (the part on disk at once, the
// rest from the service), is reopened with growing pauses when playback stops
// at the edge of what is downloaded, and a file that will not play is described
// from its state on disk. The screen lends its player and configuration
// through LocalSourceHost.
//
//   LocalSource local(host);
//   std::string address = co_await local.open(path);   // the relay's address, or the path
//   local.played(positionMs);                          // from the position tick
//   local.endedEarly();                                // playback stopped before the end

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/observe/subscription.h"

namespace platform::video {
class Player;
}

namespace bl {

class PartialDownloadServer;
class PartialUpstream;
struct PlayerScreenConfig;

// What the local source reads and asks of its screen. Every call is made on the loop.
class LocalSourceHost {
 public:
  virtual ~LocalSourceHost() = default;

  virtual platform::video::Player& player() = 0;
  // The screen shows and was not shut for the app's close.
  virtual bool mounted() const = 0;
  virtual const PlayerScreenConfig& config() const = 0;
  // The file playing now (a local run's current episode, else the configured path).
  virtual std::optional<std::string> playingPath() const = 0;
  virtual bool errorShown() const = 0;
  // Shows the error face (Retry only when retryable).
  virtual void showError(std::string text, bool retryable) = 0;
  // Completes once the video output can take a file.
  virtual base::Task<> videoOutputReady() = 0;
  virtual double playbackRate() const = 0;
  virtual void setResumePoint(std::int64_t ms) = 0;
  // The waiting notice changed: rebuild.
  virtual void changed() = 0;
};

class LocalSource {
 public:
  explicit LocalSource(LocalSourceHost& host);
  ~LocalSource();
  LocalSource(const LocalSource&) = delete;
  LocalSource& operator=(const LocalSource&) = delete;

  // The address to open the file at: the relay's for a partly downloaded file, else the path itself.
  base::Task<std::string> open(std::string path);
  // Closes the relay and forgets its retries.
  void close();
  // The position tick: the relay hears playback moves, and a minute past a reopen the pauses start over.
  void played(std::int64_t positionMs);
  // Playback stopped before the end: reopened at its place after a pause, or the error face when the
  // rest cannot be streamed.
  void endedEarly();

  // The file playing is the partly downloaded one.
  bool partialHere() const;
  // The part on disk cannot start playback without the network.
  bool needsNetwork() const;
  // The relay waits for bytes at the edge of the download.
  bool waiting() const { return _waiting; }
  // A range in flight or waiting to be retried, or waiting for the network.
  bool busy() const { return _waiting || _retryTimer.active(); }
  // The text for a local file that will not play (and the fault recorded for it).
  std::string diskFace();

 private:
  void reopenAt(std::int64_t resumeAt);

  LocalSourceHost& _host;
  std::shared_ptr<PartialDownloadServer> _server;
  std::shared_ptr<PartialUpstream> _upstream;
  bool _waiting = false;
  std::int64_t _position = 0;
  int _retries = 0;
  std::int64_t _reopenedAt = 0;
  base::Timer _retryTimer;
  base::Subscription _waitingSub;
  base::Subscription _reachabilitySub;
  base::AliveFlag _alive;
};

}  // namespace bl
