// A plug-in library for the registry's tests: serves GreeterService and a
// "greeter/echo" channel on the host end.
#include "test_service.h"
#include "ui/channels/method_channel.h"
#include "ui/embed/plugin_registrar.h"

namespace {

class Greeter : public GreeterService {
 public:
  explicit Greeter(std::string plugin) : _plugin(std::move(plugin)) {}
  std::string greet(const std::string& who) const override { return "hello " + who + " from " + _plugin; }

 private:
  std::string _plugin;
};

}  // namespace

BL_PLUGIN_EXPORT void bl_test_plugin_register_with_registrar(BlPluginRegistrar* registrar) {
  ui::PluginRegistrar& r = ui::registrarOf(registrar);
  r.registerService<GreeterService>(std::make_shared<Greeter>(r.pluginName()));
  ui::MethodChannel(r.messenger(), "greeter/echo")
      .setMethodCallHandler(
          [](const ui::MethodCall& call, ui::MethodResult result) { result.success(call.arguments); });
}
