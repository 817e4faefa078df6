/*
 * Registers one SecretServiceKeyring under platform::Keyring, and passes the warm-up call on to
 * the same class.
 */
#include "platform/plugins/keyring/keyring_plugin.h"

#include "platform/keyring/secret_service_keyring.h"

BL_PLUGIN_EXPORT void bl_keyring_plugin_register_with_registrar(BlPluginRegistrar* registrar) {
  ui::registrarOf(registrar).registerService<platform::Keyring>(std::make_shared<platform::SecretServiceKeyring>());
}

BL_PLUGIN_EXPORT void bl_keyring_plugin_warm_up(void) { platform::SecretServiceKeyring::warmUp(); }
