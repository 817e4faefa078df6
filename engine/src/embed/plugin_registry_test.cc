/*
 * Exercises the way from a plug-in's registration to its use: a registrar is made, the test
 * plug-in registers through it, and the service is then found by interface and its channel called
 * from the logic end. The registry and the messenger are shared by the whole process, so the
 * fixture resets them around the tests.
 */
#include "ui/embed/plugin_registry.h"

#include <gtest/gtest.h>

#include "test_plugin.h"
#include "test_service.h"
#include "ui/channels/method_channel.h"
#include "ui/embed/plugin_registrar.h"

namespace ui {
namespace {

// Answers differently from the plug-in's greeter, so a test can tell which of the two it got.
struct LocalGreeter : GreeterService {
  std::string greet(const std::string& who) const override { return "local " + who; }
};

class PluginRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PluginRegistry::instance().clear();
    Messenger::resetInstance();
  }
  void TearDown() override { PluginRegistry::instance().clear(); }
};

TEST_F(PluginRegistryTest, APluginLibraryRegistersAServiceTheLogicFindsByInterface) {
  EXPECT_EQ(PluginRegistry::instance().find<GreeterService>(), nullptr);

  BlPluginRegistrar* registrar = bl_plugin_registrar_new("greeter");
  EXPECT_STREQ(bl_plugin_registrar_get_name(registrar), "greeter");
  // bl_plugin_registrar_new passes no view.
  EXPECT_EQ(bl_plugin_registrar_get_view(registrar), nullptr);
  bl_test_plugin_register_with_registrar(registrar);
  g_object_unref(registrar);  // the service outlives the registrar

  auto greeter = PluginRegistry::instance().find<GreeterService>();
  ASSERT_NE(greeter, nullptr);
  EXPECT_EQ(greeter->greet("viewer"), "hello viewer from greeter");
  EXPECT_EQ(PluginRegistry::instance().find<AbsentService>(), nullptr);
  EXPECT_FALSE(PluginRegistry::instance().has<AbsentService>());

  // The plug-in's channel sits on the host end; the logic reaches it.
  auto echo = MethodChannel(Messenger::instance().logic(), "greeter/echo").invokeMethod("say", "ሰላም");
  // The answer is there at once, without running a main loop.
  ASSERT_TRUE(echo.done());
  EXPECT_EQ(echo.result(), Encodable("ሰላም"));
}

TEST_F(PluginRegistryTest, TestsInstallTheirOwnAndGetTheOldOneBack) {
  BlPluginRegistrar* registrar = bl_plugin_registrar_new("greeter");
  bl_test_plugin_register_with_registrar(registrar);
  g_object_unref(registrar);
  {
    // Replaces the plug-in's service until the block ends, when the earlier one must be back.
    ScopedPluginService<GreeterService> mine(std::make_shared<LocalGreeter>());
    EXPECT_EQ(PluginRegistry::instance().find<GreeterService>()->greet("a"), "local a");
  }
  EXPECT_EQ(PluginRegistry::instance().find<GreeterService>()->greet("a"), "hello a from greeter");

  // With the entry gone the next scope has nothing to put back, so its end must leave the
  // interface without a service, not with the local one.
  PluginRegistry::instance().remove<GreeterService>();
  {
    ScopedPluginService<GreeterService> mine(std::make_shared<LocalGreeter>());
    EXPECT_TRUE(PluginRegistry::instance().has<GreeterService>());
  }
  EXPECT_EQ(PluginRegistry::instance().find<GreeterService>(), nullptr);
}

}  // namespace
}  // namespace ui
