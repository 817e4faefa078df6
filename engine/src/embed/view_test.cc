// The view widget in a real GTK window, on an X display of this test program's
// own so that parallel test programs never cover each other's windows.
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "base/async/run_until.h"
#include "embed_scene.h"
#include "test_plugin.h"
#include "ui/channels/method_channel.h"
#include "ui/embed/bl_embed.h"
#include "ui/embed/plugin_registrar.h"

namespace {

// An X server of the process's own, on a display number taken from the process
// id. One for the whole program: GTK opens its display once per process and
// keeps it, so a server that went away with one test would end the next.
class OwnDisplay {
 public:
  // Tries up to 20 display numbers and keeps the first on which Xvfb opens its socket. A failed
  // attempt leaves _pid at -1, which is what lets the loop go on; if none succeeds, DISPLAY is
  // untouched and ok() answers false.
  OwnDisplay() {
    for (int attempt = 0; attempt < 20 && _pid <= 0; ++attempt) {
      // The number stays within 3000 to 7999, and a retry moves 131 further along. Process 1000
      // first tries 3000 + 7000 % 5000 = 5000, then 3000 + 7131 % 5000 = 5131.
      const int number = 3000 + (getpid() * 7 + attempt * 131) % 5000;
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
      // A socket or a lock file means the number is taken, or was left so by a server that died,
      // so it is skipped without starting anything.
      if (g_file_test(socket.c_str(), G_FILE_TEST_EXISTS) || g_file_test(lock.c_str(), G_FILE_TEST_EXISTS)) continue;
      _name = ":" + std::to_string(number);
      _pid = fork();
      if (_pid == 0) {
        execlp("Xvfb", "Xvfb", _name.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", nullptr);
        // Reached in the child when exec fails. _exit, unlike exit, runs none of the exit handlers
        // and flushes none of the buffers copied from the parent.
        _exit(127);
      }
      // Polls a child's start-up; no test time passes here.
      for (int i = 0; i < 400 && !g_file_test(socket.c_str(), G_FILE_TEST_EXISTS); ++i) {
        // The child has already ended, for instance because Xvfb is not installed or lost a race
        // for the number. This call has reaped it, so _pid is cleared at once: stop() must not
        // signal a process id that the system may give to another process.
        if (waitpid(_pid, nullptr, WNOHANG) == _pid) {
          _pid = -1;
          break;
        }
        // 400 rounds of 10 ms give one server about four seconds to open its socket.
        g_usleep(10000);
      }
      // A server that still runs but never opened its socket is ended here, and stop() resets _pid
      // so that the next number is tried.
      if (_pid > 0 && !g_file_test(socket.c_str(), G_FILE_TEST_EXISTS)) stop();
    }
    // GTK reads DISPLAY when it is initialised, so this has to happen before gtk_init_check().
    if (_pid > 0) g_setenv("DISPLAY", _name.c_str(), TRUE);
  }
  ~OwnDisplay() { stop(); }
  bool ok() const { return _pid > 0; }

 private:
  // Waits for the server after signalling it, so no zombie stays behind. Calling it again does
  // nothing, since _pid is then -1.
  void stop() {
    if (_pid > 0) kill(_pid, SIGTERM), waitpid(_pid, nullptr, 0);
    _pid = -1;
  }
  pid_t _pid = -1;
  std::string _name;
};

// The server starts on the first call, not at program load. SetUp() makes that call before it
// initialises GTK, and later tests get the same server.
OwnDisplay& display() {
  static OwnDisplay d;  // stopped when the program exits
  return d;
}

// What g_printerr() wrote during the current test. GLib's print handler takes no user data, so the
// text has to be reachable without a pointer to the fixture.
std::string& printed() {
  static std::string text;
  return text;
}

// Runs the loop until the view has painted twice after the call: whatever it
// was asked to show before has reached the window and its after-paint work is done.
bool paintedTwiceMore(BlView* view) {
  // A widget has a frame clock once it is realized; before that there is nothing to wait for and
  // the answer is false.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(view));
  if (!clock) return false;
  struct Count {
    GtkWidget* widget;
    int paints = 0;
  } count{GTK_WIDGET(view)};
  const gulong id = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                                       auto* c = static_cast<Count*>(data);
                                       // Asks for the second paint from within the first one's
                                       // after-paint. A view with nothing new to show would
                                       // otherwise not paint again and the wait would run into its
                                       // timeout.
                                       if (++c->paints < 2) gtk_widget_queue_draw(c->widget);
                                     }),
                                     &count);
  gtk_widget_queue_draw(GTK_WIDGET(view));
  const bool painted = base::runUntil([&] { return count.paints >= 2; }, 5000);
  // The handler points at count on this stack frame, so it is removed on the timeout path as well
  // as after success.
  g_signal_handler_disconnect(clock, id);
  return painted;
}

// Gives a test a running display, captured error output and at most one window at a time. Tests
// reach the view through open() and count its first-frame signals in firstFrames.
class ViewTest : public ::testing::Test {
 protected:
  // The display comes first because its constructor sets DISPLAY for GTK. A failed ASSERT here
  // makes gtest skip the test body, though TearDown() still runs.
  void SetUp() override {
    ASSERT_TRUE(display().ok()) << "Xvfb did not start";
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no X display";
    printed().clear();
    // Keeps g_printerr() text for the checks and still passes it to stderr, so a failing run shows
    // it too.
    g_set_printerr_handler([](const gchar* s) {
      printed() += s;
      fputs(s, stderr);
    });
  }
  // window is null when a test opened none or destroyed its own. The print handler is restored
  // last, so messages printed while the window closes are still captured.
  void TearDown() override {
    if (window) gtk_widget_destroy(window);
    g_set_printerr_handler(nullptr);
  }

  // Opens a window with a view on a project for the given logic library, as
  // the host does: realize, then register the plug-ins, then show.
  BlView* open(const char* logicPath, char** args = nullptr) {
    BlProject* project = bl_project_new();
    // args is a null-terminated array, or null for a logic started without arguments.
    bl_project_set_entrypoint_arguments(project, args);
    if (logicPath) bl_project_set_logic_library_path(project, logicPath);
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 320, 200);
    BlView* view = bl_view_new(project);
    // Gives up this function's own reference; the project is not to be used below this line.
    g_object_unref(project);
    // Connected before the window is shown, so that no first frame can be missed. The fixture
    // pointer stays valid because TearDown() destroys the window before the fixture goes.
    g_signal_connect(view, "first-frame",
                     G_CALLBACK(+[](BlView*, gpointer self) { ++static_cast<ViewTest*>(self)->firstFrames; }), this);
    // Marks the view visible, but it cannot appear until its window is shown at the end.
    gtk_widget_show(GTK_WIDGET(view));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    // Realizing a child also realizes its parents, so the view has its GdkWindow here while
    // nothing is on screen yet.
    gtk_widget_realize(GTK_WIDGET(view));
    BlPluginRegistrar* registrar = bl_view_get_registrar_for_plugin(view, "greeter");
    EXPECT_EQ(bl_plugin_registrar_get_view(registrar), GTK_WIDGET(view));
    // The main loop has not turned since the view was made, and the logic starts only once it
    // does. The plug-in is thus in place when the logic first asks for it.
    bl_test_plugin_register_with_registrar(registrar);
    g_object_unref(registrar);
    gtk_widget_show(window);
    return view;
  }

  // The toplevel that open() made. A test that destroys it must set this back to null, or
  // TearDown() would destroy it a second time.
  GtkWidget* window = nullptr;
  int firstFrames = 0;
};

TEST_F(ViewTest, StartsTheLogicWithItsArgumentsAfterThePluginsAndAnswersTheWindowSide) {
  // The second argument is not ASCII, so the comparison below also checks that UTF-8 text arrives
  // unchanged.
  const char* args[] = {"--amharic", "ሰላም.mkv", nullptr};
  BlView* view = open(BL_TEST_LOGIC, const_cast<char**>(args));
  EXPECT_FALSE(bl_view_is_logic_running(view));  // not before the main loop turns
  ASSERT_TRUE(base::runUntil([&] { return bool(bl_view_is_logic_running(view)); }, 5000));

  ui::MethodChannel logic(ui::messengerOf(bl_view_get_messenger(view)), "bl.test/logic");
  // invokeMethod() gives a pending answer, and this form of runUntil turns the main loop until it
  // is there. The loop has to turn, since the logic and the view share it with the test.
  EXPECT_EQ(base::runUntil(logic.invokeMethod("arguments")), ui::Encodable(ui::EncodableList{"--amharic", "ሰላም.mkv"}));
  EXPECT_EQ(base::runUntil(logic.invokeMethod("plugin")), ui::Encodable("hello logic from greeter"));
  EXPECT_EQ(base::runUntil(logic.invokeMethod("echo", ui::EncodableMap{{"n", 1}})),
            ui::Encodable(ui::EncodableMap{{"n", 1}}));
  // Two failures are told apart: here a handler listens on the channel but does not know the
  // method, while below nobody listens on the channel at all.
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
    // Without this the second case would find the first one's message and stop waiting before its
    // own failure was reported.
    printed().clear();
    BlView* view = open(c.path);
    ASSERT_TRUE(base::runUntil([] { return printed().find("the window stays empty") != std::string::npos; }, 5000))
        << c.path;
    // The wait above looks for the ending that both failures share; this looks for the reason that
    // belongs to the case.
    EXPECT_NE(printed().find(c.said), std::string::npos) << printed();
    ASSERT_TRUE(paintedTwiceMore(view));  // frames go on, with nothing to show
    EXPECT_FALSE(bl_view_is_logic_running(view));
    EXPECT_FALSE(bl_view_has_first_frame(view));
    EXPECT_EQ(firstFrames, 0);
    EXPECT_TRUE(gtk_widget_get_mapped(window));
    // Closes the window here because the next round's open() overwrites the pointer. Clearing it
    // keeps TearDown() from destroying it again after the last round.
    gtk_widget_destroy(window);
    window = nullptr;
  }
}

TEST_F(ViewTest, TheDefaultLogicLibraryIsBesideTheProgram) {
  BlProject* project = bl_project_new();
  // The link names the running program whatever the working directory is. For a program
  // /b/view_test the expected default is /b/lib/libapplogic.so.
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
  // What the test and the scene share. The test owns it on its stack, since the view takes
  // ownership of the scene and the test could not otherwise read the scene's state.
  struct Log {
    bool content = false;
    int frames = 0;
    double width = 0, height = 0;
    // Set by the scene's constructor, as the factory hands the scene itself over to the view.
    // Valid for as long as the view keeps that scene.
    ui::EmbedScene* scene = nullptr;
  };
  explicit BlockScene(Log* log) : _log(log) { log->scene = this; }
  void resize(double w, double h, double) override {
    _log->width = w;
    _log->height = h;
    _dirty = true;
  }
  // True after construction, a resize or want(), and false again once frame() has run.
  bool needsFrame() const override { return _dirty; }
  void frame(std::int64_t) override {
    _dirty = false;
    ++_log->frames;
  }
  bool composite(cairo_t* cr) override {
    // Answering false says that nothing was drawn. The test relies on this to tell a painted frame
    // from a first frame with content.
    if (!_log->content) return false;
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 10, 10, 50, 30);
    cairo_fill(cr);
    return true;
  }
  ui::Stage* stage() override { return nullptr; }
  void showRoot(ui::Ref) override {}
  // Marks the scene dirty before telling the view, so that needsFrame() is already true if the
  // view asks during the callback.
  void want() {
    _dirty = true;
    onFrameWanted();
  }

 private:
  Log* _log;
  bool _dirty = true;
};

// The colour as 0xRRGGBB, so pure red reads 0xff0000; an alpha channel is ignored. Rows are
// stepped by the rowstride because they may be padded beyond width times channels. x and y must
// lie within the picture.
guint32 pixelAt(GdkPixbuf* shot, int x, int y) {
  const guchar* p =
      gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) + x * gdk_pixbuf_get_n_channels(shot);
  return (guint32(p[0]) << 16) | (guint32(p[1]) << 8) | p[2];
}

GdkPixbuf* screenshot(BlView* view) {
  // Waits until the X server has handled the requests sent so far; otherwise the picture could
  // lack the latest drawing. The caller owns the returned pixbuf.
  gdk_display_sync(gtk_widget_get_display(GTK_WIDGET(view)));
  GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(view));
  return gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w), gdk_window_get_height(w));
}

TEST_F(ViewTest, FramesRunOnTheFrameClockAndTheFirstFrameSignalComesOnce) {
  BlockScene::Log log;
  // The factory has to be in place before open(), because the view makes its scene from it. It
  // refers to log on this stack and is reset at the end, so that later tests get the real scene.
  ui::setSceneFactoryForTesting([&] { return std::make_unique<BlockScene>(&log); });
  BlView* view = open(BL_TEST_LOGIC);
  GdkRGBA bg{0, 0, 1, 1};
  bl_view_set_background_color(view, &bg);

  // Painted frames without the logic's content are no first frame.
  ASSERT_TRUE(base::runUntil([&] { return log.frames >= 1 && gtk_widget_get_mapped(GTK_WIDGET(view)); }, 5000));
  // Opening and sizing the window may already have run several frames, so the next wait asks for
  // more than this count instead of a fixed number.
  const int painted = log.frames;
  static_cast<BlockScene*>(log.scene)->want();
  ASSERT_TRUE(base::runUntil([&] { return log.frames > painted; }, 5000));
  ASSERT_TRUE(paintedTwiceMore(view));
  EXPECT_EQ(firstFrames, 0);
  EXPECT_DOUBLE_EQ(log.width, 320);
  EXPECT_DOUBLE_EQ(log.height, 200);

  // From here composite() answers true, and the next painted frame is the one that should raise
  // the signal.
  log.content = true;
  static_cast<BlockScene*>(log.scene)->want();
  ASSERT_TRUE(base::runUntil([&] { return firstFrames == 1; }, 5000));
  EXPECT_TRUE(bl_view_has_first_frame(view));
  GdkPixbuf* shot = screenshot(view);
  // The block covers x 10 to 59 and y 10 to 39. The point (30, 20) lies in it, and (200, 150) lies
  // outside, where the blue background must show through.
  EXPECT_EQ(pixelAt(shot, 30, 20), 0xff0000u);
  EXPECT_EQ(pixelAt(shot, 200, 150), 0x0000ffu);
  g_object_unref(shot);

  const int before = log.frames;
  static_cast<BlockScene*>(log.scene)->want();
  // More frames with content follow, at a new size as well, and the count of first frames must
  // stay at one.
  gtk_window_resize(GTK_WINDOW(window), 400, 260);
  ASSERT_TRUE(base::runUntil([&] { return log.frames > before && log.width == 400; }, 5000));
  ASSERT_TRUE(paintedTwiceMore(view));
  EXPECT_EQ(firstFrames, 1);
  ui::setSceneFactoryForTesting({});
}

TEST_F(ViewTest, ShowsTheLogicsBoxAndTextSignalsTheFirstFrameAndAnswersTheWindowSide) {
  BlView* view = open(BL_TEST_LOGIC);
  GdkRGBA bg;
  gdk_rgba_parse(&bg, "#0E0E0D");
  bl_view_set_background_color(view, &bg);
  gtk_window_resize(GTK_WINDOW(window), 420, 220);
  ASSERT_TRUE(base::runUntil([&] { return firstFrames == 1; }, 5000));

  ui::MethodChannel logic(ui::messengerOf(bl_view_get_messenger(view)), "bl.test/logic");
  EXPECT_EQ(base::runUntil(logic.invokeMethod("echo", "ping")), ui::Encodable("ping"));

  GdkPixbuf* shot = screenshot(view);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(pixelAt(shot, 80, 60), 0x22aa44u);   // inside the box
  EXPECT_EQ(pixelAt(shot, 300, 60), 0x0e0e0du);  // beside it: the view's background
  // The text below the box: light pixels, and none above or beside its line.
  int light = 0;
  // Tests the blue channel alone: the background's is 0x0d and the box's 0x44, both well below
  // 0xc0, so what counts is light text. The exact number depends on font and smoothing, hence the
  // loose bound of 200.
  for (int y = 112; y < 160; ++y)
    for (int x = 20; x < 400; ++x)
      if ((pixelAt(shot, x, y) & 0xff) > 0xc0) ++light;
  EXPECT_GT(light, 200);
  g_object_unref(shot);
  ASSERT_TRUE(paintedTwiceMore(view));
  EXPECT_EQ(firstFrames, 1);
}

// An assistive technology asks for the view's accessible: the semantics tree comes up behind it,
// with an object per node that stays the same across frames.
TEST_F(ViewTest, TheAccessibleShowsTheSemanticsTreeAndKeepsItsObjectsAcrossFrames) {
  BlView* view = open(BL_TEST_LOGIC);
  ASSERT_TRUE(base::runUntil([&] { return firstFrames == 1; }, 5000));
  AtkObject* acc = gtk_widget_get_accessible(GTK_WIDGET(view));
  ASSERT_NE(acc, nullptr);
  // Walks the tree depth first with a stack of its own. It is polled, because the tree is built
  // after the accessible is first asked for. The view's own object is left out, so a match has to
  // be a node below it.
  auto findText = [&]() -> AtkObject* {
    std::vector<AtkObject*> stack{acc};
    while (!stack.empty()) {
      AtkObject* o = stack.back();
      stack.pop_back();
      const gchar* name = atk_object_get_name(o);
      if (o != acc && name && std::string(name) == "Brisalune ሰላም") return o;
      for (int i = atk_object_get_n_accessible_children(o); i-- > 0;) {
        AtkObject* c = atk_object_ref_accessible_child(o, i);
        stack.push_back(c);
        g_object_unref(c);  // the bridge keeps it
      }
    }
    return nullptr;
  };
  AtkObject* text = nullptr;
  ASSERT_TRUE(base::runUntil([&] { return (text = findText()) != nullptr; }, 5000));
  EXPECT_EQ(atk_object_get_role(text), ATK_ROLE_LABEL);
  // This call hands over a reference, which is why the set is released after the check.
  AtkStateSet* states = atk_object_ref_state_set(text);
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_SHOWING));
  g_object_unref(states);
  gint x, y, w, h, wx, wy;
  atk_component_get_extents(ATK_COMPONENT(text), &x, &y, &w, &h, ATK_XY_WINDOW);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  EXPECT_GE(y, 100);  // below the box
  // Measures the same object from the screen's origin and overwrites w and h. The window's offset
  // can only add to x here.
  atk_component_get_extents(ATK_COMPONENT(text), &wx, &wy, &w, &h, ATK_XY_SCREEN);
  EXPECT_GE(wx, x);
  gtk_window_resize(GTK_WINDOW(window), 420, 260);
  ASSERT_TRUE(base::runUntil([&] { return gtk_widget_get_allocated_height(GTK_WIDGET(view)) == 260; }, 5000));
  ASSERT_TRUE(paintedTwiceMore(view));
  // Compares the pointers, not the names: after a new layout and new frames the node must still be
  // the very same object, since an assistive technology holds on to the one it was given.
  EXPECT_EQ(findText(), text);
}

TEST_F(ViewTest, ARoutePushedByATaskComesInOnTheFrameClockWithoutInput) {
  BlView* view = open(BL_TEST_LOGIC);
  ASSERT_TRUE(base::runUntil([&] { return firstFrames == 1; }, 5000));
  ui::MethodChannel logic(ui::messengerOf(bl_view_get_messenger(view)), "bl.test/logic");
  base::runUntil(logic.invokeMethod("push"));
  // Nothing but the frame clock moves it: the page fades in to its full colour.
  auto shown = [&] {
    GdkPixbuf* shot = screenshot(view);
    const guint32 p = pixelAt(shot, 250, 150);
    g_object_unref(shot);
    return p;
  };
  // Kept outside the condition so that a timeout can print the last colour seen, which tells a
  // fade that stopped halfway from a page that never came.
  guint32 last = shown();
  EXPECT_TRUE(base::runUntil(
      [&] {
        last = shown();
        return last == 0x3366ccu;
      },
      5000))
      << std::hex << last;
}

guint32 shownAt(BlView* view, int x, int y) {
  GdkPixbuf* shot = screenshot(view);
  const guint32 p = pixelAt(shot, x, y);
  g_object_unref(shot);
  return p;
}

// What the test logic's view-error handler heard, once it heard at least n failures.
std::string viewErrorsOnceThereAre(ui::MethodChannel& logic, std::size_t n) {
  // Asks the logic afresh each time. The condition below therefore turns the main loop inside a
  // loop that is already waiting.
  auto heard = [&] {
    auto call = logic.invokeMethod("viewErrors");
    return base::runUntil(std::move(call));
  };
  // An EXPECT, so that after a timeout the function still returns what was heard and the caller's
  // messages can show it. The final query may hold more than n failures.
  EXPECT_TRUE(base::runUntil([&] { return heard().asList().size() >= n; }, 5000));
  return describe(heard());
}

TEST_F(ViewTest, AViewThatFailsOnTheFrameClockIsContainedAndTheProgramGoesOn) {
  BlView* view = open(BL_TEST_LOGIC);
  ASSERT_TRUE(base::runUntil([&] { return firstFrames == 1; }, 5000));
  ui::MethodChannel logic(ui::messengerOf(bl_view_get_messenger(view)), "bl.test/logic");
  base::runUntil(logic.invokeMethod("boom"));
  // One failure comes from building and one from painting, so both have to be in before the text
  // is searched.
  const std::string said = viewErrorsOnceThereAre(logic, 2);
  EXPECT_NE(said.find("building (anonymous namespace)::Boom: boom in build"), std::string::npos) << said;
  EXPECT_NE(said.find("painting ui::(anonymous namespace)::RenderCustomPaint: boom in paint"), std::string::npos)
      << said;
  // The page's box shows, and the logic still answers.
  ASSERT_TRUE(base::runUntil([&] { return shownAt(view, 60, 40) == 0xcc3366u; }, 5000));
  EXPECT_EQ(base::runUntil(logic.invokeMethod("echo", "still here")), ui::Encodable("still here"));
}

// Sends an event to GTK as the display would, from the seat's pointer or keyboard.
void sendToGtk(GdkEvent* e, GdkWindow* window) {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  const bool key = e->type == GDK_KEY_PRESS || e->type == GDK_KEY_RELEASE;
  // gdk_event_free() drops a reference on the event's window, so the event needs one of its own;
  // without it the window would lose a reference it never gave.
  e->any.window = GDK_WINDOW(g_object_ref(window));
  gdk_event_set_device(e, key ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat));
  // Delivers the event before returning, so GTK's handlers have run by then. The event is freed
  // next and the caller must not touch it again.
  gtk_main_do_event(e);
  gdk_event_free(e);
}

// The accessible object of the node named name below acc (none when there is none).
AtkObject* accessibleNamed(AtkObject* acc, const std::string& name) {
  std::vector<AtkObject*> stack{acc};
  while (!stack.empty()) {
    AtkObject* o = stack.back();
    stack.pop_back();
    const gchar* n = atk_object_get_name(o);
    if (o != acc && n && name == n) return o;
    // Pushes the children last to first, so they are popped in their own order and the first match
    // in tree order wins. The result is borrowed; the caller does not release it.
    for (int i = atk_object_get_n_accessible_children(o); i-- > 0;) {
      AtkObject* c = atk_object_ref_accessible_child(o, i);
      stack.push_back(c);
      g_object_unref(c);  // the bridge keeps it
    }
  }
  return nullptr;
}

// Tab moves the focus: the node that had it says so, then the one that takes it.
TEST_F(ViewTest, FocusMovedByTabIsReportedOnTheAccessibleObjects) {
  BlView* view = open(BL_TEST_LOGIC);
  ASSERT_TRUE(base::runUntil([&] { return firstFrames == 1; }, 5000));
  AtkObject* acc = gtk_widget_get_accessible(GTK_WIDGET(view));
  ui::MethodChannel logic(ui::messengerOf(bl_view_get_messenger(view)), "bl.test/logic");
  base::runUntil(logic.invokeMethod("focus"));
  AtkObject *first = nullptr, *second = nullptr;
  // Both nodes have to be found in the same round, as the page may come up a frame or more after
  // the call is answered.
  ASSERT_TRUE(base::runUntil(
      [&] { return (first = accessibleNamed(acc, "First")) && (second = accessibleNamed(acc, "Second")); }, 5000));
  std::vector<std::string> heard;
  // Handlers go with the test: the view outlives it and reports its focus-out while closing.
  std::vector<std::pair<AtkObject*, gulong>> handlers;
  // Runs on an early return from a failed ASSERT too. It is declared after heard and handlers, so
  // it is destroyed before them and no handler can write to a vector that is gone.
  struct Disconnect {
    std::vector<std::pair<AtkObject*, gulong>>& handlers;
    ~Disconnect() {
      for (auto [o, id] : handlers) g_signal_handler_disconnect(o, id);
    }
  } disconnect{handlers};
  auto listen = [&](AtkObject* o, const char* name) {
    struct Seen {
      std::vector<std::string>* heard;
      std::string name;
    };
    // GLib calls the deleter when the handler is disconnected, so each Seen lives exactly as long
    // as its connection.
    const gulong id = g_signal_connect_data(
        o, "state-change", G_CALLBACK(+[](AtkObject*, const gchar* state, gboolean on, gpointer data) {
          auto* s = static_cast<Seen*>(data);
          // Other state changes are ignored. A node named First adds "First focused" when it gains
          // the focus and "First left" when it loses it.
          if (std::string(state) == "focused") s->heard->push_back(s->name + (on ? " focused" : " left"));
        }),
        new Seen{&heard, name}, [](gpointer data, GClosure*) { delete static_cast<Seen*>(data); }, GConnectFlags(0));
    handlers.emplace_back(o, id);
  };
  listen(first, "First");
  listen(second, "Second");
  // The keys below are sent to the toplevel, which passes them to its focus widget, so the view
  // has to be that widget.
  gtk_widget_grab_focus(GTK_WIDGET(view));
  auto tab = [&] {
    GdkEvent* k = gdk_event_new(GDK_KEY_PRESS);
    k->key.keyval = GDK_KEY_Tab;
    sendToGtk(k, gtk_widget_get_window(window));
  };
  auto isFocused = [](AtkObject* o) {
    AtkStateSet* set = atk_object_ref_state_set(o);
    const bool on = atk_state_set_contains_state(set, ATK_STATE_FOCUSED);
    g_object_unref(set);
    return on;
  };
  // The view and every other object around the buttons: none is ever heard taking the focus (the
  // page's own key handler holds it first).
  listen(acc, "View");
  std::vector<AtkObject*> stack{acc};
  while (!stack.empty()) {
    AtkObject* o = stack.back();
    stack.pop_back();
    for (int i = atk_object_get_n_accessible_children(o); i-- > 0;) {
      AtkObject* c = atk_object_ref_accessible_child(o, i);
      // The two buttons already have a handler; a second one would record their changes twice and
      // upset the counts below.
      if (c != first && c != second) listen(c, "Other");
      stack.push_back(c);
      g_object_unref(c);
    }
  }
  tab();
  // Waits for exactly one entry, so a further object reporting the focus in the same turn makes
  // this time out.
  ASSERT_TRUE(base::runUntil([&] { return heard.size() == 1; }, 5000));
  EXPECT_EQ(heard, std::vector<std::string>{"First focused"});
  EXPECT_TRUE(isFocused(first));
  tab();
  // The second Tab adds two entries, the loss on First before the gain on Second, to the one
  // already there.
  ASSERT_TRUE(base::runUntil([&] { return heard.size() == 3; }, 5000));
  EXPECT_EQ(heard, (std::vector<std::string>{"First focused", "First left", "Second focused"}));
  EXPECT_FALSE(isFocused(first));
  EXPECT_TRUE(isFocused(second));
  // The window gaining and losing the keyboard is heard on the node that holds the focus, not on
  // the view around it.
  auto windowFocus = [&](bool in) {
    GdkEvent* f = gdk_event_new(GDK_FOCUS_CHANGE);
    f->focus_change.in = in;
    sendToGtk(f, gtk_widget_get_window(window));
  };
  windowFocus(true);
  windowFocus(false);
  windowFocus(true);
  // There are at least three entries, as the wait above has shown. They are kept apart because the
  // window's focus changes append to the same list.
  const std::vector<std::string> tabbed(heard.begin(), heard.begin() + 3);
  // The window lost the keyboard once, so Second must say so exactly once, and the last entry must
  // then be its regaining the focus.
  ASSERT_TRUE(base::runUntil([&] { return std::count(heard.begin(), heard.end(), "Second left") == 1; }, 5000))
      << testing::PrintToString(heard);
  ASSERT_TRUE(base::runUntil([&] { return heard.back() == "Second focused"; }, 5000));
  EXPECT_EQ(tabbed, (std::vector<std::string>{"First focused", "First left", "Second focused"}));
  // GTK may report one focus-in twice (the window's and the widget's); never on another object.
  for (std::size_t i = 3; i < heard.size(); ++i) EXPECT_EQ(heard[i].rfind("Second ", 0), 0u) << heard[i];
  // The view's own object must not claim the focus as well, or an assistive technology would see
  // two focused objects.
  AtkStateSet* viewStates = atk_object_ref_state_set(acc);
  EXPECT_FALSE(atk_state_set_contains_state(viewStates, ATK_STATE_FOCUSED));
  g_object_unref(viewStates);
}

// A live region says so in its attributes (and its contents name its urgency), and what appears in
// it is told on the region's object, the signal the atk-bridge carries to the bus as an
// announcement.
TEST_F(ViewTest, ALiveRegionsNewsIsToldOnItsAccessible) {
  BlView* view = open(BL_TEST_LOGIC);
  ASSERT_TRUE(base::runUntil([&] { return firstFrames == 1; }, 5000));
  AtkObject* acc = gtk_widget_get_accessible(GTK_WIDGET(view));
  ui::MethodChannel logic(ui::messengerOf(bl_view_get_messenger(view)), "bl.test/logic");
  base::runUntil(logic.invokeMethod("live"));
  AtkObject* line = nullptr;
  ASSERT_TRUE(base::runUntil([&] { return (line = accessibleNamed(acc, "Checking the code")) != nullptr; }, 5000));
  // The region is reached through the line it holds, since its parent is the object that carries
  // the live attribute.
  AtkObject* region = atk_object_get_parent(line);
  ASSERT_NE(region, nullptr);
  // Gives an empty string when the attribute is absent, which is how the line is shown to have no
  // "live" of its own. The set is the caller's to free.
  auto attribute = [](AtkObject* o, const std::string& name) {
    std::string value;
    AtkAttributeSet* set = atk_object_get_attributes(o);
    for (GSList* l = set; l; l = l->next) {
      auto* a = static_cast<AtkAttribute*>(l->data);
      if (name == a->name) value = a->value;
    }
    atk_attribute_set_free(set);
    return value;
  };
  EXPECT_EQ(attribute(region, "live"), "polite");
  EXPECT_EQ(attribute(region, "container-live"), "polite");
  EXPECT_EQ(attribute(line, "live"), "");
  EXPECT_EQ(attribute(line, "container-live"), "polite");
  // Which signal exists depends on the ATK library in use; "notification" is taken where there is
  // one, and the test fails when neither exists.
  const bool urgent = g_signal_lookup("notification", ATK_TYPE_OBJECT) != 0;
  ASSERT_TRUE(urgent || g_signal_lookup("announcement", ATK_TYPE_OBJECT) != 0);
  std::vector<std::string> told;
  const gulong id =
      urgent ? g_signal_connect(region, "notification", G_CALLBACK(+[](AtkObject*, const gchar* text, gint live,
                                                                       gpointer data) {
                 static_cast<std::vector<std::string>*>(data)->push_back(std::string(text) + " @" +
                                                                         std::to_string(live));
               }),
                                &told)
             : g_signal_connect(region, "announcement", G_CALLBACK(+[](AtkObject*, const gchar* text, gpointer data) {
                 static_cast<std::vector<std::string>*>(data)->push_back(std::string(text) + " @1");
               }),
                                &told);
  base::runUntil(logic.invokeMethod("liveNews"));
  ASSERT_TRUE(base::runUntil([&] { return !told.empty(); }, 5000));
  g_signal_handler_disconnect(region, id);
  EXPECT_EQ(told, std::vector<std::string>{"Ready to play @1"});  // polite, and only what is new
}

TEST_F(ViewTest, AHandlerThatFailsOnAGtkEventIsContainedAndTheProgramAnswersOn) {
  BlView* view = open(BL_TEST_LOGIC);
  ASSERT_TRUE(base::runUntil([&] { return firstFrames == 1; }, 5000));
  ui::MethodChannel logic(ui::messengerOf(bl_view_get_messenger(view)), "bl.test/logic");
  base::runUntil(logic.invokeMethod("trap"));
  // The trap's colour at this point shows that the page is up and that the tap sent to the same
  // point will land on it.
  ASSERT_TRUE(base::runUntil([&] { return shownAt(view, 60, 40) == 0x3399ccu; }, 5000));
  gtk_widget_grab_focus(GTK_WIDGET(view));

  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* e = gdk_event_new(type);
    e->button.x = 60;
    e->button.y = 40;
    e->button.button = 1;
    // A release still carries the button in its state, as in X, where the state is the one just
    // before the event.
    e->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
    // Pointer events go to the view's own window, so x and y count from the view's corner. The key
    // below goes to the toplevel, which hands it to the focused view.
    sendToGtk(e, gtk_widget_get_window(GTK_WIDGET(view)));
  }
  GdkEvent* k = gdk_event_new(GDK_KEY_PRESS);
  k->key.keyval = GDK_KEY_a;
  sendToGtk(k, gtk_widget_get_window(window));

  const std::string said = viewErrorsOnceThereAre(logic, 2);
  EXPECT_NE(said.find("handling a tap on (anonymous namespace)::Trap: tap failed"), std::string::npos) << said;
  EXPECT_NE(said.find("handling the key a in (anonymous namespace)::Trap: key failed"), std::string::npos) << said;
  // The process is alive, its frames go on and the logic answers.
  EXPECT_EQ(shownAt(view, 60, 40), 0x3399ccu);
  EXPECT_EQ(base::runUntil(logic.invokeMethod("echo", "still here")), ui::Encodable("still here"));
}

TEST_F(ViewTest, WindowSizeStateAndDesktopSettingsReachTheLogicsViews) {
  BlView* view = open(BL_TEST_LOGIC);
  ASSERT_TRUE(base::runUntil([&] { return firstFrames == 1; }, 5000));
  ui::MethodChannel logic(ui::messengerOf(bl_view_get_messenger(view)), "bl.test/logic");
  // Asks for the latest values on each call, so it can be polled. A key that the logic has not
  // reported gives an empty value, which compares unequal to the expected ones.
  auto seen = [&](const char* key) {
    auto call = logic.invokeMethod("seen");
    ui::Encodable all = base::runUntil(std::move(call));
    const ui::Encodable* v = all.find(key);
    return v ? *v : ui::Encodable();
  };
  // The width is the one open() gives the window.
  EXPECT_EQ(seen("width"), ui::Encodable(320.0));
  EXPECT_EQ(seen("pixelRatio"), ui::Encodable(1.0));

  gtk_window_resize(GTK_WINDOW(window), 500, 300);
  ASSERT_TRUE(base::runUntil([&] { return seen("width") == ui::Encodable(500.0); }, 5000)) << describe(seen("width"));
  EXPECT_EQ(seen("height"), ui::Encodable(300.0));

  // The window taking and losing the focus, as the window manager tells it.
  auto focus = [&](bool in) {
    GdkEvent* e = gdk_event_new(GDK_FOCUS_CHANGE);
    // The event takes its own reference to the window, which gdk_event_free() drops below.
    e->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    e->focus_change.in = in;
    gtk_widget_send_focus_change(window, e);
    gdk_event_free(e);
  };
  focus(true);
  ASSERT_TRUE(base::runUntil([&] { return seen("lifecycle") == ui::Encodable("resumed"); }, 5000));
  focus(false);
  ASSERT_TRUE(base::runUntil([&] { return seen("lifecycle") == ui::Encodable("inactive"); }, 5000));
  gtk_widget_hide(window);
  ASSERT_TRUE(base::runUntil([&] { return seen("lifecycle") == ui::Encodable("hidden"); }, 5000));
  gtk_widget_show(window);
  // Whether the window comes back with or without the focus is left open, so the test asks only
  // that it is no longer hidden.
  ASSERT_TRUE(base::runUntil([&] { return seen("lifecycle") != ui::Encodable("hidden"); }, 5000));

  // The desktop turns animations off and makes text larger.
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(view));
  // gtk-xft-dpi is counted in 1024ths of a dot per inch. 120 dpi against the usual 96 gives 120 /
  // 96 = 1.25, the text scale expected below.
  g_object_set(settings, "gtk-enable-animations", FALSE, "gtk-xft-dpi", 120 * 1024, nullptr);
  ASSERT_TRUE(base::runUntil([&] { return seen("textScale") == ui::Encodable(1.25); }, 5000))
      << describe(seen("textScale"));
  EXPECT_EQ(seen("animations"), ui::Encodable(false));
  // Checks the way back and also restores the settings, which belong to the screen and would
  // otherwise carry over into later tests of this process.
  g_object_set(settings, "gtk-enable-animations", TRUE, "gtk-xft-dpi", 96 * 1024, nullptr);
  ASSERT_TRUE(base::runUntil([&] { return seen("textScale") == ui::Encodable(1.0); }, 5000));
  EXPECT_EQ(seen("animations"), ui::Encodable(true));
}

}  // namespace
