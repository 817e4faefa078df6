#pragma once
// The URL launcher plug-in: puts the desktop launcher (system browser for
// addresses, xdg-open for files) into the plug-in registry.

#include "ui/embed/plugin_registrar.h"

BL_PLUGIN_EXPORT void bl_url_launcher_plugin_register_with_registrar(BlPluginRegistrar* registrar);
