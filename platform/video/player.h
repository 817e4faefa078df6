#pragma once
// A video player over libmpv: one libmpv handle per player.
//
// libmpv's events are read on the player's own event thread and handed to the
// GLib main loop, so every signal, every state change and every completed call
// happens on the loop. Calls are asynchronous (libmpv's *_async functions) and
// never block the loop.
//
//   platform::video::Player player({.title = "Brisalune", .bufferSize = 64 << 20});
//   auto sub = player.stream.position.connect([](std::int64_t ms) { ... });
//   co_await player.open(path, {.start = 30'000, .play = false});
//   co_await player.play();
//
// After dispose() (or destruction) every call fails with PlayerDisposed, whose
// message contains "has been disposed", and no signal fires again, even for
// events libmpv had already sent.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/async/task.h"
#include "base/observe/signal.h"
#include "platform/video/tracks.h"

namespace platform::video {

struct PlayerConfiguration {
  // The application name libmpv gives the sound server and window titles.
  std::string title = "Brisalune";
  // libmpv's log level ("no", "fatal", "error", "warn", "info", "v", "debug",
  // "trace"); messages at "error" and "fatal" become error events.
  std::string logLevel = "error";
  // The demuxer's forward buffer in bytes ("demuxer-max-bytes").
  std::int64_t bufferSize = 32 * 1024 * 1024;
  // The protocols FFmpeg may open for this player; everything else is refused
  // with a "not on whitelist" error.
  std::vector<std::string> protocolWhitelist = {"udp", "rtp", "tcp", "tls", "data", "file", "http", "https", "crypto"};
};

class PlayerError : public std::runtime_error {
 public:
  PlayerError(const std::string& message, int code) : std::runtime_error(message), _code(code) {}
  int code() const { return _code; }

 private:
  int _code;
};

class PlayerDisposed : public PlayerError {
 public:
  PlayerDisposed() : PlayerError("Player has been disposed", -1) {}
};

// A line of libmpv's log.
struct LogLine {
  std::string prefix;
  std::string level;
  std::string text;
};

// The player's state as last reported; times in milliseconds.
struct PlayerState {
  bool playing = false;
  bool completed = false;
  bool buffering = false;
  std::int64_t position = 0;
  std::int64_t duration = 0;
  // Where the buffered data ends ("demuxer-cache-time").
  std::int64_t buffer = 0;
  double volume = 100;
  double rate = 1;
  Tracks tracks;
  SelectedTracks track;
  VideoParams videoParams;
  // The subtitle text on screen now ("sub-text"), for a caption layer of our own.
  std::string subtitle;
};

struct OpenOptions {
  // Where to start, in milliseconds; absent or 0 starts at the beginning.
  std::optional<std::int64_t> start;
  // Start playing at once, or open paused.
  bool play = true;
};

namespace detail {
struct Core;
}

class Player {
 public:
  explicit Player(PlayerConfiguration configuration = {});
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Completes when libmpv has taken the file; failures to read it arrive as
  // error events (and a final completed=false state), not as a thrown error.
  base::Task<> open(std::string uri, OpenOptions options = {});
  base::Task<> play();
  base::Task<> pause();
  base::Task<> playOrPause();
  base::Task<> stop();
  base::Task<> seek(std::int64_t positionMs);
  base::Task<> setRate(double rate);
  base::Task<> setVolume(double volume);

  base::Task<> setVideoTrack(VideoTrack track);
  base::Task<> setAudioTrack(AudioTrack track);
  // A file or text track is added to the player and selected; it fails with a
  // PlayerError when libmpv cannot read it. A track the player lists (it has
  // an id) is only selected.
  base::Task<> setSubtitleTrack(SubtitleTrack track);

  // Properties by name, as text, as libmpv takes and gives them.
  base::Task<> setProperty(std::string name, std::string value);
  base::Task<std::string> getProperty(std::string name);
  // The property as a structured value (lists and maps for nodes).
  base::Task<nlohmann::json> getPropertyValue(std::string name);
  base::Task<> command(std::vector<std::string> args);

  // Stops the event thread and releases libmpv off the loop; never blocks.
  // Pending calls fail with PlayerDisposed. Idempotent.
  void dispose();
  bool disposed() const;

  const PlayerState& state() const { return _state; }
  const PlayerConfiguration& configuration() const { return _configuration; }

  struct Streams {
    base::Signal<bool> playing;
    base::Signal<bool> completed;
    base::Signal<bool> buffering;
    base::Signal<std::int64_t> position;
    base::Signal<std::int64_t> duration;
    base::Signal<std::int64_t> buffer;
    base::Signal<double> volume;
    base::Signal<double> rate;
    base::Signal<const Tracks&> tracks;
    base::Signal<const SelectedTracks&> track;
    base::Signal<const VideoParams&> videoParams;
    base::Signal<const std::string&> subtitle;
    base::Signal<const std::string&> error;
    base::Signal<const LogLine&> log;
  };
  Streams stream;

  // The libmpv core, for the video output of this library.
  const std::shared_ptr<detail::Core>& core() const { return _core; }

  // How many libmpv cores still exist in the process (tests wait for 0).
  static int liveCores();

 private:
  struct Impl;
  friend struct Impl;

  PlayerConfiguration _configuration;
  PlayerState _state;
  std::shared_ptr<detail::Core> _core;
  std::shared_ptr<Impl> _impl;
};

}  // namespace platform::video
