#include "platform/plugins/volume/volume_plugin.h"

#include "platform/volume/system_volume.h"

BL_PLUGIN_EXPORT void bl_volume_plugin_register_with_registrar(BlPluginRegistrar* registrar) {
  // The registry shares the one instance of the process; it never deletes it.
  auto& volume = platform::volume::SystemVolume::instance();
  ui::registrarOf(registrar).registerService<platform::volume::SystemVolume>(
      std::shared_ptr<platform::volume::SystemVolume>(std::shared_ptr<void>(), &volume));
}
