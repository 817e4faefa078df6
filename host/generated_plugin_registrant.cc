// The plug-ins in their fixed order: keyring, WebRTC, voice room, video engine,
// video output, URL launcher, system volume, bring window to front. A kind
// that has no library in this build keeps its place and is skipped.
#include "host/generated_plugin_registrant.h"

#include "platform/plugins/keyring/keyring_plugin.h"
#include "platform/plugins/url_launcher/url_launcher_plugin.h"
#include "platform/plugins/window_to_front/window_to_front.h"

namespace {
void registerOne(BlView* view, const char* name, BlPluginRegisterFunction fn) {
  BlPluginRegistrar* registrar = bl_view_get_registrar_for_plugin(view, name);
  fn(registrar);
  g_object_unref(registrar);
}
}  // namespace

void registerPlugins(BlView* view) {
  registerOne(view, "keyring", bl_keyring_plugin_register_with_registrar);
  // WebRTC client: not in this build.
  // Voice-room client: not in this build.
  // Video engine: not in this build yet.
  // Video output: not in this build yet.
  registerOne(view, "url_launcher", bl_url_launcher_plugin_register_with_registrar);
  // System volume: not in this build yet.
  registerOne(view, "window_to_front", bl_window_to_front_plugin_register_with_registrar);
}
