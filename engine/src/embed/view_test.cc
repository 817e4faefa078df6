// The view widget in a real GTK window on the X display of the test session.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "base/async/run_until.h"
#include "test_plugin.h"
#include "ui/channels/method_channel.h"
#include "ui/embed/bl_embed.h"
#include "ui/embed/plugin_registrar.h"

namespace {

std::string& printed() {
  static std::string text;
  return text;
}

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no X display";
    printed().clear();
    g_set_printerr_handler([](const gchar* s) {
      printed() += s;
      fputs(s, stderr);
    });
  }
  void TearDown() override {
    if (window) gtk_widget_destroy(window);
    g_set_printerr_handler(nullptr);
  }

  // Opens a window with a view on a project for the given logic library, as
  // the host does: realize, then register the plug-ins, then show.
  BlView* open(const char* logicPath, char** args = nullptr) {
    BlProject* project = bl_project_new();
    bl_project_set_entrypoint_arguments(project, args);
    if (logicPath) bl_project_set_logic_library_path(project, logicPath);
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 320, 200);
    BlView* view = bl_view_new(project);
    g_object_unref(project);
    g_signal_connect(view, "first-frame",
                     G_CALLBACK(+[](BlView*, gpointer self) { ++static_cast<ViewTest*>(self)->firstFrames; }), this);
    gtk_widget_show(GTK_WIDGET(view));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_realize(GTK_WIDGET(view));
    BlPluginRegistrar* registrar = bl_view_get_registrar_for_plugin(view, "greeter");
    EXPECT_EQ(bl_plugin_registrar_get_view(registrar), GTK_WIDGET(view));
    bl_test_plugin_register_with_registrar(registrar);
    g_object_unref(registrar);
    gtk_widget_show(window);
    return view;
  }

  GtkWidget* window = nullptr;
  int firstFrames = 0;
};

TEST_F(ViewTest, StartsTheLogicWithItsArgumentsAfterThePluginsAndAnswersTheWindowSide) {
  const char* args[] = {"--amharic", "ሰላም.mkv", nullptr};
  BlView* view = open(BL_TEST_LOGIC, const_cast<char**>(args));
  EXPECT_FALSE(bl_view_is_logic_running(view));  // not before the main loop turns
  ASSERT_TRUE(base::runUntil([&] { return bool(bl_view_is_logic_running(view)); }, 5000));

  ui::MethodChannel logic(ui::messengerOf(bl_view_get_messenger(view)), "bl.test/logic");
  EXPECT_EQ(base::runUntil(logic.invokeMethod("arguments")), ui::Encodable(ui::EncodableList{"--amharic", "ሰላም.mkv"}));
  EXPECT_EQ(base::runUntil(logic.invokeMethod("plugin")), ui::Encodable("hello logic from greeter"));
  EXPECT_EQ(base::runUntil(logic.invokeMethod("echo", ui::EncodableMap{{"n", 1}})),
            ui::Encodable(ui::EncodableMap{{"n", 1}}));
  EXPECT_THROW(base::runUntil(logic.invokeMethod("other")), ui::NotImplementedError);
  EXPECT_THROW(
      base::runUntil(ui::MethodChannel(ui::messengerOf(bl_view_get_messenger(view)), "nobody").invokeMethod("x")),
      ui::MissingHandlerError);
}

TEST_F(ViewTest, ALogicLibraryThatFailsIsReportedAndLeavesTheWindowEmpty) {
  struct Case {
    const char* path;
    const char* said;
  };
  for (const Case& c :
       {Case{"/nonexistent/libapplogic.so", "could not load the logic library /nonexistent/libapplogic.so"},
        Case{BL_BROKEN_LOGIC, "the logic's entry answered 3"}}) {
    printed().clear();
    BlView* view = open(c.path);
    ASSERT_TRUE(base::runUntil([] { return printed().find("the window stays empty") != std::string::npos; }, 5000))
        << c.path;
    EXPECT_NE(printed().find(c.said), std::string::npos) << printed();
    base::runUntil([] { return false; }, 200);  // frames go on, with nothing to show
    EXPECT_FALSE(bl_view_is_logic_running(view));
    EXPECT_FALSE(bl_view_has_first_frame(view));
    EXPECT_EQ(firstFrames, 0);
    EXPECT_TRUE(gtk_widget_get_mapped(window));
    gtk_widget_destroy(window);
    window = nullptr;
  }
}

TEST_F(ViewTest, TheDefaultLogicLibraryIsBesideTheProgram) {
  BlProject* project = bl_project_new();
  g_autofree gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
  g_autofree gchar* dir = g_path_get_dirname(exe);
  g_autofree gchar* expected = g_build_filename(dir, "lib", "libapplogic.so", nullptr);
  g_autofree gchar* path = bl_project_get_logic_library_path(project);
  EXPECT_STREQ(path, expected);
  bl_project_set_logic_library_path(project, "/opt/x/liblogic.so");
  g_autofree gchar* absolute = bl_project_get_logic_library_path(project);
  EXPECT_STREQ(absolute, "/opt/x/liblogic.so");
  g_object_unref(project);
}

}  // namespace
