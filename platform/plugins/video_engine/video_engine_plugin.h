#pragma once
// The video-engine plug-in: registers libmpv players (platform::video::VideoEngine).

#include "ui/embed/plugin_registrar.h"

BL_PLUGIN_EXPORT void bl_video_engine_plugin_register_with_registrar(BlPluginRegistrar* registrar);
