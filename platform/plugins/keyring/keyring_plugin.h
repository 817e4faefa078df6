#pragma once
// The keyring plug-in: registers the desktop keyring (platform::Keyring) with
// the plug-in registry.

#include "ui/embed/plugin_registrar.h"

BL_PLUGIN_EXPORT void bl_keyring_plugin_register_with_registrar(BlPluginRegistrar* registrar);
// Before the plug-ins are registered and after the application has registered on the session
// bus, on the main thread: opens the way to the keyring on a worker thread, so the first read at
// start-up does not wait for the connection.
BL_PLUGIN_EXPORT void bl_keyring_plugin_warm_up(void);
