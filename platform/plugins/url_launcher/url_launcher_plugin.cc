/*
 * Registers one DesktopLauncher under platform::Launcher, the interface type callers look up.
 */
#include "platform/plugins/url_launcher/url_launcher_plugin.h"

#include "platform/launcher/launcher.h"

BL_PLUGIN_EXPORT void bl_url_launcher_plugin_register_with_registrar(BlPluginRegistrar* registrar) {
  ui::registrarOf(registrar).registerService<platform::Launcher>(std::make_shared<platform::DesktopLauncher>());
}
