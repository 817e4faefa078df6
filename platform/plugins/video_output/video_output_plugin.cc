/*
 * Registers one MpvVideoOutputs under platform::video::VideoOutputs, a service of its own beside
 * the engine that creates players.
 */
#include "platform/plugins/video_output/video_output_plugin.h"

#include "platform/video/video_engine.h"

BL_PLUGIN_EXPORT void bl_video_output_plugin_register_with_registrar(BlPluginRegistrar* registrar) {
  ui::registrarOf(registrar).registerService<platform::video::VideoOutputs>(
      std::make_shared<platform::video::MpvVideoOutputs>());
}
