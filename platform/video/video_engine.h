#pragma once
// The services the video plug-ins put into the plug-in registry: the logic
// makes its players and their outputs through them.
//
//   auto engine = ui::PluginRegistry::instance().find<platform::video::VideoEngine>();
//   auto player = engine->createPlayer({.bufferSize = 64 << 20});

#include <memory>
#include <string_view>

#include "platform/video/player.h"
#include "platform/video/video_output.h"

namespace platform::video {

class VideoEngine {
 public:
  static constexpr std::string_view kPluginInterface = "bl.video.engine";
  virtual ~VideoEngine() = default;
  virtual std::unique_ptr<Player> createPlayer(PlayerConfiguration configuration) = 0;
};

class VideoOutputs {
 public:
  static constexpr std::string_view kPluginInterface = "bl.video.output";
  virtual ~VideoOutputs() = default;
  virtual std::unique_ptr<VideoOutput> createOutput(Player& player, VideoOutputConfiguration configuration) = 0;
};

// The libmpv implementations.
class MpvVideoEngine final : public VideoEngine {
 public:
  std::unique_ptr<Player> createPlayer(PlayerConfiguration configuration) override {
    return std::make_unique<Player>(std::move(configuration));
  }
};

class MpvVideoOutputs final : public VideoOutputs {
 public:
  std::unique_ptr<VideoOutput> createOutput(Player& player, VideoOutputConfiguration configuration) override {
    return std::make_unique<VideoOutput>(player, std::move(configuration));
  }
};

}  // namespace platform::video
