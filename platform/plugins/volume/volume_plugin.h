#pragma once
// The system-volume plug-in: registers the process's platform::volume::SystemVolume.

#include "ui/embed/plugin_registrar.h"

BL_PLUGIN_EXPORT void bl_volume_plugin_register_with_registrar(BlPluginRegistrar* registrar);
