/*
 * Declares the test plug-in's entry point so a host can call it directly.
 */
#pragma once
#include "ui/embed/plugin_registrar.h"

BL_PLUGIN_EXPORT void bl_test_plugin_register_with_registrar(BlPluginRegistrar* registrar);
