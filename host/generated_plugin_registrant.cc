// The plug-ins in their fixed order: keyring, WebRTC, voice room, video engine,
// video output, URL launcher, system volume, bring window to front. The WebRTC
// and voice-room clients have no library in this build; their places are kept.
#include "host/generated_plugin_registrant.h"

#include "platform/plugins/keyring/keyring_plugin.h"
#include "platform/plugins/url_launcher/url_launcher_plugin.h"
#include "platform/plugins/video_engine/video_engine_plugin.h"
#include "platform/plugins/video_output/video_output_plugin.h"
#include "platform/plugins/volume/volume_plugin.h"
#include "platform/plugins/window_to_front/window_to_front.h"

const std::vector<PluginEntry>& platformPlugins() {
  static const std::vector<PluginEntry> plugins = {
      {"keyring", bl_keyring_plugin_register_with_registrar},
      // WebRTC client: not in this build.
      // Voice-room client: not in this build.
      {"video_engine", bl_video_engine_plugin_register_with_registrar},
      {"video_output", bl_video_output_plugin_register_with_registrar},
      {"url_launcher", bl_url_launcher_plugin_register_with_registrar},
      {"volume", bl_volume_plugin_register_with_registrar},
      {"window_to_front", bl_window_to_front_plugin_register_with_registrar},
  };
  return plugins;
}

void registerPlugins(BlView* view, const std::vector<PluginEntry>& plugins) {
  for (const PluginEntry& plugin : plugins) {
    BlPluginRegistrar* registrar = bl_view_get_registrar_for_plugin(view, plugin.name);
    plugin.registerWith(registrar);
    g_object_unref(registrar);
  }
}
