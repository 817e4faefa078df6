#include <dlfcn.h>
#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "platform/plugins/video_engine/video_engine_plugin.h"
#include "platform/plugins/video_output/video_output_plugin.h"
#include "platform/plugins/volume/volume_plugin.h"
#include "platform/video/video_engine.h"
#include "platform/volume/system_volume.h"
#include "testing/media/media.h"

namespace {

// Whether the process has mapped the library (without loading it if not).
bool loaded(const char* soname) {
  void* lib = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (lib) dlclose(lib);
  return lib != nullptr;
}

void registerWith(const char* name, BlPluginRegisterFunction fn) {
  BlPluginRegistrar* registrar = bl_plugin_registrar_new(name);
  fn(registrar);
  g_object_unref(registrar);
}

// As the logic reaches them: through the registry, after the host registered the plug-ins.
// libmpv, libEGL and libpulse (and all they bring) stay out of the process
// until something is played: start-up maps none of them.
TEST(VideoPluginsTest, PlayAClipThroughTheRegisteredServices) {
  constexpr const char* kHeavy[] = {"libmpv.so.2", "libEGL.so.1", "libpulse.so.0"};
  for (const char* lib : kHeavy) EXPECT_FALSE(loaded(lib)) << lib << " is linked into the plug-ins";

  auto& registry = ui::PluginRegistry::instance();
  registry.clear();
  registerWith("video_engine", bl_video_engine_plugin_register_with_registrar);
  registerWith("video_output", bl_video_output_plugin_register_with_registrar);
  registerWith("volume", bl_volume_plugin_register_with_registrar);
  for (const char* lib : kHeavy) EXPECT_FALSE(loaded(lib)) << lib << " was loaded by registering the plug-ins";

  auto engine = registry.find<platform::video::VideoEngine>();
  auto outputs = registry.find<platform::video::VideoOutputs>();
  ASSERT_TRUE(engine && outputs);
  EXPECT_EQ(registry.find<platform::volume::SystemVolume>().get(), &platform::volume::SystemVolume::instance());

  auto player = engine->createPlayer({.bufferSize = 64 << 20});
  EXPECT_TRUE(loaded("libmpv.so.2"));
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
