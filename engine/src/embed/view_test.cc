// The view widget in a real GTK window on the X display of the test session.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "base/async/run_until.h"
#include "embed_scene.h"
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

// A scene that paints a red block once it "has content".
class BlockScene : public ui::EmbedScene {
 public:
  struct Log {
    bool content = false;
    int frames = 0;
    double width = 0, height = 0;
    ui::EmbedScene* scene = nullptr;
  };
  explicit BlockScene(Log* log) : _log(log) { log->scene = this; }
  void resize(double w, double h, double) override {
    _log->width = w;
    _log->height = h;
    _dirty = true;
  }
  bool needsFrame() const override { return _dirty; }
  void frame(std::int64_t) override {
    _dirty = false;
    ++_log->frames;
  }
  bool composite(cairo_t* cr) override {
    if (!_log->content) return false;
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 10, 10, 50, 30);
    cairo_fill(cr);
    return true;
  }
  ui::Stage* stage() override { return nullptr; }
  void want() {
    _dirty = true;
    onFrameWanted();
  }

 private:
  Log* _log;
  bool _dirty = true;
};

guint32 pixelAt(GdkPixbuf* shot, int x, int y) {
  const guchar* p =
      gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) + x * gdk_pixbuf_get_n_channels(shot);
  return (guint32(p[0]) << 16) | (guint32(p[1]) << 8) | p[2];
}

GdkPixbuf* screenshot(BlView* view) {
  gdk_display_sync(gtk_widget_get_display(GTK_WIDGET(view)));
  GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(view));
  return gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w), gdk_window_get_height(w));
}

TEST_F(ViewTest, FramesRunOnTheFrameClockAndTheFirstFrameSignalComesOnce) {
  BlockScene::Log log;
  ui::setSceneFactoryForTesting([&] { return std::make_unique<BlockScene>(&log); });
  BlView* view = open(BL_TEST_LOGIC);
  GdkRGBA bg{0, 0, 1, 1};
  bl_view_set_background_color(view, &bg);

  // Painted frames without the logic's content are no first frame.
  ASSERT_TRUE(base::runUntil([&] { return log.frames >= 1 && gtk_widget_get_mapped(GTK_WIDGET(view)); }, 5000));
  base::runUntil([] { return false; }, 100);
  EXPECT_EQ(firstFrames, 0);
  EXPECT_DOUBLE_EQ(log.width, 320);
  EXPECT_DOUBLE_EQ(log.height, 200);

  log.content = true;
  static_cast<BlockScene*>(log.scene)->want();
  ASSERT_TRUE(base::runUntil([&] { return firstFrames == 1; }, 5000));
  EXPECT_TRUE(bl_view_has_first_frame(view));
  GdkPixbuf* shot = screenshot(view);
  EXPECT_EQ(pixelAt(shot, 30, 20), 0xff0000u);
  EXPECT_EQ(pixelAt(shot, 200, 150), 0x0000ffu);
  g_object_unref(shot);

  const int before = log.frames;
  static_cast<BlockScene*>(log.scene)->want();
  gtk_window_resize(GTK_WINDOW(window), 400, 260);
  ASSERT_TRUE(base::runUntil([&] { return log.frames > before && log.width == 400; }, 5000));
  base::runUntil([] { return false; }, 100);
  EXPECT_EQ(firstFrames, 1);
  ui::setSceneFactoryForTesting({});
}

}  // namespace
