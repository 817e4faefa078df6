/*
 * Registers one MpvVideoEngine under platform::video::VideoEngine; creating it loads no libmpv
 * yet, which video_plugins_test.cc checks.
 */
#include "platform/plugins/video_engine/video_engine_plugin.h"

#include "platform/video/video_engine.h"

BL_PLUGIN_EXPORT void bl_video_engine_plugin_register_with_registrar(BlPluginRegistrar* registrar) {
  ui::registrarOf(registrar).registerService<platform::video::VideoEngine>(
      std::make_shared<platform::video::MpvVideoEngine>());
}
