#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "platform/plugins/video_engine/video_engine_plugin.h"
#include "platform/plugins/video_output/video_output_plugin.h"
#include "platform/plugins/volume/volume_plugin.h"
#include "platform/video/video_engine.h"
#include "platform/volume/system_volume.h"
#include "testing/media/media.h"

namespace {

void registerWith(const char* name, BlPluginRegisterFunction fn) {
  BlPluginRegistrar* registrar = bl_plugin_registrar_new(name);
  fn(registrar);
  g_object_unref(registrar);
}

// As the logic reaches them: through the registry, after the host registered the plug-ins.
TEST(VideoPluginsTest, PlayAClipThroughTheRegisteredServices) {
  auto& registry = ui::PluginRegistry::instance();
  registry.clear();
  registerWith("video_engine", bl_video_engine_plugin_register_with_registrar);
  registerWith("video_output", bl_video_output_plugin_register_with_registrar);
  registerWith("volume", bl_volume_plugin_register_with_registrar);

  auto engine = registry.find<platform::video::VideoEngine>();
  auto outputs = registry.find<platform::video::VideoOutputs>();
  ASSERT_TRUE(engine && outputs);
  EXPECT_EQ(registry.find<platform::volume::SystemVolume>().get(), &platform::volume::SystemVolume::instance());

  auto player = engine->createPlayer({.bufferSize = 64 << 20});
  base::runUntil(player->setProperty("ao", "null"));
  auto output = outputs->createOutput(*player, {.enableHardwareAcceleration = false});
  base::runUntil(output->ready());
  base::runUntil(player->open(testing_media::barsClip(), {.play = false}));
  EXPECT_TRUE(base::runUntil([&] { return output->hasPicture(); }));
  EXPECT_EQ(base::runUntil(player->getProperty("demuxer-max-bytes")), std::to_string(64 << 20));
  output.reset();
  player.reset();
  registry.clear();
}

}  // namespace
