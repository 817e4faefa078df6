#pragma once
// The plug-in registry: plug-in libraries put service objects in it by
// interface, and the logic finds them there. An interface is a class with a
// stable id, so that lookups work across shared libraries without RTTI:
//
//   struct KeyStore {
//     static constexpr std::string_view kPluginInterface = "bl.keystore";
//     virtual ~KeyStore() = default;
//     virtual base::Task<std::optional<std::string>> read(std::string key) = 0;
//   };
//
//   // in the plug-in's registration function (see plugin_registrar.h)
//   ui::registrarOf(registrar).registerService<KeyStore>(std::make_shared<SecretKeyStore>());
//
//   // in the logic: none when the plug-in is absent
//   std::shared_ptr<KeyStore> keys = ui::PluginRegistry::instance().find<KeyStore>();
//
// Tests install their own with ScopedPluginService.

#include <concepts>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

template <typename I>
concept PluginInterface = requires {
  { I::kPluginInterface } -> std::convertible_to<std::string_view>;
};

class PluginRegistry {
 public:
  PluginRegistry() = default;
  PluginRegistry(const PluginRegistry&) = delete;
  PluginRegistry& operator=(const PluginRegistry&) = delete;

  static PluginRegistry& instance();

  // A later service for the same interface replaces the earlier one.
  template <PluginInterface I>
  void add(std::shared_ptr<I> service) {
    addRaw(std::string(I::kPluginInterface), std::move(service));
  }

  template <PluginInterface I>
  std::shared_ptr<I> find() const {
    return std::static_pointer_cast<I>(findRaw(I::kPluginInterface));
  }

  template <PluginInterface I>
  bool has() const {
    return findRaw(I::kPluginInterface) != nullptr;
  }

  template <PluginInterface I>
  void remove() {
    addRaw(std::string(I::kPluginInterface), nullptr);
  }

  void clear() { _services.clear(); }

  // By id, for callers that do not have the interface's type at hand.
  void addRaw(std::string interface, std::shared_ptr<void> service);
  std::shared_ptr<void> findRaw(std::string_view interface) const;

 private:
  std::map<std::string, std::shared_ptr<void>, std::less<>> _services;
};

// Puts a service into a registry for the life of a test, and puts back what
// was there before.
template <PluginInterface I>
class ScopedPluginService {
 public:
  explicit ScopedPluginService(std::shared_ptr<I> service, PluginRegistry& registry = PluginRegistry::instance())
      : _registry(registry), _before(registry.find<I>()) {
    registry.add<I>(std::move(service));
  }
  ~ScopedPluginService() {
    if (_before) {
      _registry.add<I>(_before);
    } else {
      _registry.remove<I>();
    }
  }
  ScopedPluginService(const ScopedPluginService&) = delete;
  ScopedPluginService& operator=(const ScopedPluginService&) = delete;

 private:
  PluginRegistry& _registry;
  std::shared_ptr<I> _before;
};

}  // namespace ui
