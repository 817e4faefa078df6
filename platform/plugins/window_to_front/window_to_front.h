#pragma once
// Bringing the program's window to the front, for the logic to call when
// something outside (a sign-in in the browser) finished.

#include <string_view>

#include "ui/embed/plugin_registrar.h"

namespace platform {

class __attribute__((visibility("default"))) WindowToFront {
 public:
  static constexpr std::string_view kPluginInterface = "bl.window-to-front";
  virtual ~WindowToFront() = default;
  // Raises the window and gives it focus; false when there is no window.
  virtual bool bringToFront() = 0;
};

}  // namespace platform

BL_PLUGIN_EXPORT void bl_window_to_front_plugin_register_with_registrar(BlPluginRegistrar* registrar);
