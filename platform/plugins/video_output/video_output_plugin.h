#pragma once
// The video-output plug-in: registers libmpv's render outputs (platform::video::VideoOutputs).

#include "ui/embed/plugin_registrar.h"

BL_PLUGIN_EXPORT void bl_video_output_plugin_register_with_registrar(BlPluginRegistrar* registrar);
