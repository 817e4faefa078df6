#pragma once
// The scene game's player: the scene downloaded into this user's clip folder and
// opened paused in libmpv, drawn into a texture view. When the app closes, libmpv
// is told to quit at once before the engine lets the player go.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/async/task.h"
#include "base/observe/signal.h"
#include "ui/image/pixel_buffer.h"
#include "ui/view.h"

namespace platform::video {
class Player;
class VideoOutput;
}  // namespace platform::video

namespace bl {

class SceneClipOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MpvClipEngineOptions {
  // Started on the player when the app closes, before the dispose (libmpv's quit by default).
  std::function<base::Task<>(platform::video::Player&)> halt;
};

// Made shared (std::make_shared): a download or a command on its way keeps the engine until it ends.
class MpvClipEngine : public std::enable_shared_from_this<MpvClipEngine> {
 public:
  static constexpr std::int64_t kDurationWaitMs = 10'000;

  explicit MpvClipEngine(MpvClipEngineOptions options = {});
  ~MpvClipEngine();
  MpvClipEngine(const MpvClipEngine&) = delete;
  MpvClipEngine& operator=(const MpvClipEngine&) = delete;

  // Downloads the scene and opens it paused; fails unless a duration comes within 10 s.
  base::Task<> open(std::string clipAddress);
  // Commands to the player; after the dispose they do nothing.
  base::Task<> pause();
  // From the start, playing.
  base::Task<> replay();
  // The picture fitted inside its box on a transparent fill, centred.
  ui::Ref view() const;
  // Stops listening for the app's closing and lets the player go; later calls do nothing.
  void dispose();
  bool disposed() const { return _disposed; }

  base::Signal<bool>& playing();
  // Milliseconds.
  base::Signal<std::int64_t>& position();
  platform::video::Player& player() { return *_player; }

 private:
  void onAppClosing();

  MpvClipEngineOptions _options;
  std::unique_ptr<platform::video::Player> _player;
  std::unique_ptr<platform::video::VideoOutput> _output;
  ui::PixelBufferRef _frames;
  base::Subscription _closing;
  bool _disposed = false;
};

}  // namespace bl
