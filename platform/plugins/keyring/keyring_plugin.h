#pragma once
// The keyring plug-in: registers the desktop keyring (platform::Keyring) with
// the plug-in registry.

#include "ui/embed/plugin_registrar.h"

BL_PLUGIN_EXPORT void bl_keyring_plugin_register_with_registrar(BlPluginRegistrar* registrar);
