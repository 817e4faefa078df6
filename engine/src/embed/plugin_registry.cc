/*
 * Holds the process-wide table of plug-in services, type-erased and keyed by interface name, and
 * logs when a registrar is about to replace one.
 */
#include "ui/embed/plugin_registry.h"

#include "base/log/log.h"
#include "ui/embed/plugin_registrar.h"

namespace ui {

PluginRegistry& PluginRegistry::instance() {
  static PluginRegistry registry;
  return registry;
}

// A null service removes the entry; otherwise the newest registration wins.
void PluginRegistry::addRaw(std::string interface, std::shared_ptr<void> service) {
  if (!service) {
    if (auto it = _services.find(interface); it != _services.end()) _services.erase(it);
    return;
  }
  _services.insert_or_assign(std::move(interface), std::move(service));
}

std::shared_ptr<void> PluginRegistry::findRaw(std::string_view interface) const {
  auto it = _services.find(interface);
  return it == _services.end() ? nullptr : it->second;
}

// Useful only before the new service is added, as afterwards it would find that one.
void PluginRegistrar::noteRegistration(std::string_view interface) const {
  if (_registry->findRaw(interface)) {
    base::debugLog("plugins", _name + " replaces the service for " + std::string(interface));
  }
}

}  // namespace ui
