#pragma once
// What a plug-in library gets at registration: its name, the host end of the
// messenger (for channels of its own), the view widget when there is one, and
// the registry its service objects go into.
//
// Every plug-in library exports one registration function, named after the
// plug-in, that takes the registrar the host asked the view for:
//
//   BL_PLUGIN_EXPORT void bl_keyring_plugin_register_with_registrar(BlPluginRegistrar* registrar) {
//     ui::registrarOf(registrar).registerService<KeyStore>(std::make_shared<SecretKeyStore>());
//   }

#include <memory>
#include <string>

#include "ui/channels/messenger.h"
#include "ui/embed/bl_embed.h"
#include "ui/embed/plugin_registry.h"

#define BL_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// The type of every plug-in's registration function.
using BlPluginRegisterFunction = void (*)(BlPluginRegistrar* registrar);

namespace ui {

class PluginRegistrar {
 public:
  PluginRegistrar(std::string pluginName, PluginRegistry& registry, BinaryMessenger& messenger,
                  GtkWidget* view = nullptr)
      : _name(std::move(pluginName)), _registry(&registry), _messenger(&messenger), _view(view) {}

  const std::string& pluginName() const { return _name; }
  PluginRegistry& registry() { return *_registry; }
  // The host end of the messenger.
  BinaryMessenger& messenger() { return *_messenger; }
  // The view widget, or nullptr for a registrar made without one.
  GtkWidget* view() const { return _view; }

  template <PluginInterface I>
  void registerService(std::shared_ptr<I> service) {
    noteRegistration(I::kPluginInterface);
    _registry->add<I>(std::move(service));
  }

 private:
  void noteRegistration(std::string_view interface) const;

  std::string _name;
  PluginRegistry* _registry;
  BinaryMessenger* _messenger;
  GtkWidget* _view;
};

// The C++ side of the embedding's GObjects.
PluginRegistrar& registrarOf(BlPluginRegistrar* registrar);
BinaryMessenger& messengerOf(BlMessenger* messenger);

}  // namespace ui
