// The window and picture-in-picture channels, driven through the real messenger
// from the logic's end, on a private X display with a window manager.
#include "host/window_channel.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "testing/x11/private_display.h"
#include "ui/channels/method_channel.h"
#include "ui/channels/standard_codec.h"

namespace {

using ui::MethodResponse;

// Drives the host code from the logic's end of the messenger. Replies, window events and idle
// callbacks arrive through the main loop, so the helpers wait with runUntil instead of reading a
// state right after a request.
class WindowChannel : public ::testing::Test {
 protected:
  void open(int screenWidth, int screenHeight) {
    display = std::make_unique<testing_support::PrivateDisplay>(
        testing_support::PrivateDisplay::Options{.width = screenWidth, .height = screenHeight});
    ASSERT_TRUE(display->ok());
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    // Must come before either end is taken: the host channels and the logic channels below have to
    // sit on the same messenger instance to reach each other.
    ui::Messenger::resetInstance();
    window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // Above the 900 x 600 minimum that attachWindowChannels sets, so the std::max in exitPip
    // leaves 1000 x 700 unchanged when it restores the saved size.
    gtk_window_set_default_size(window, 1000, 700);
    host::attachWindowChannels(window, ui::Messenger::instance().host(), nullptr);
    logicWindow = std::make_unique<ui::MethodChannel>(ui::Messenger::instance().logic(), "brisalune/window");
    logicPip = std::make_unique<ui::MethodChannel>(ui::Messenger::instance().logic(), "brisalune/pip");
    // Records the order and number of "mode" notices: applyPip sends true, and exitPip sends false
    // only if picture-in-picture was applied.
    logicPip->setMethodCallHandler([this](const ui::MethodCall& call, ui::MethodResult result) {
      if (call.method == "mode") modes.push_back(call.arguments.asBool());
      result.success();
    });
    gtk_widget_show(GTK_WIDGET(window));
    ASSERT_TRUE(base::runUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); }, 5000));
  }
  void TearDown() override {
    // A test that lets the close run to its end sets destroyed from the "destroy" signal; the
    // pointer must not be used after that.
    if (window && !destroyed) gtk_widget_destroy(GTK_WIDGET(window));
  }

  // Pumps the loop until the answer is there, so host events may be handled during the call as
  // well. With no answer in 3000 ms the test is marked failed but goes on with a default response.
  MethodResponse call(ui::MethodChannel& ch, const std::string& method, ui::Encodable arg = {}) {
    auto t = ch.invokeMethodResponse(method, std::move(arg));
    auto r = base::runUntil(t, 3000);
    EXPECT_TRUE(r.has_value());
    return r.value_or(MethodResponse{});
  }

  // Compares the size GTK reports. After leaving maximized this can already be the small size
  // while the window still shows another, which is why shownAs exists.
  bool sizeIs(int w, int h) {
    return base::runUntil(
        [&] {
          int a = 0, b = 0;
          gtk_window_get_size(window, &a, &b);
          return a == w && b == h;
        },
        3000);
  }
  // What the X server holds, not what GTK asked for.
  bool shownAs(int w, int h, int x, int y) {
    return base::runUntil(
        [&] {
          GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
          int gx = 0, gy = 0;
          gdk_window_get_origin(gdk, &gx, &gy);
          return gdk_window_get_width(gdk) == w && gdk_window_get_height(gdk) == h && std::abs(gx - x) <= 2 &&
                 std::abs(gy - y) <= 2;
        },
        3000);
  }
  bool isFullscreen() {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
  }
  // Failure text for shownAs. gtest evaluates streamed operands only when the expectation fails,
  // so this is the geometry after the wait ran out.
  std::string shown() {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    int gx = 0, gy = 0;
    gdk_window_get_origin(gdk, &gx, &gy);
    return std::to_string(gdk_window_get_width(gdk)) + "x" + std::to_string(gdk_window_get_height(gdk)) + " at " +
           std::to_string(gx) + "," + std::to_string(gy);
  }
  std::pair<int, int> position() {
    int x = 0, y = 0;
    gtk_window_get_position(window, &x, &y);
    return {x, y};
  }

  // Declared first so that it is destroyed last, after the channels; the window is already gone by
  // then through TearDown.
  std::unique_ptr<testing_support::PrivateDisplay> display;
  GtkWindow* window = nullptr;
  bool destroyed = false;
  std::unique_ptr<ui::MethodChannel> logicWindow, logicPip;
  std::vector<bool> modes;
};

TEST_F(WindowChannel, EnterTwiceHasOneEffectAndSizesFor1366x768) {
  open(1366, 768);
  EXPECT_EQ(call(*logicWindow, "enterPip").kind, MethodResponse::Kind::success);
  EXPECT_EQ(call(*logicWindow, "enterPip").kind, MethodResponse::Kind::success);
  // The second enterPip returns early because inPip is set, yet still answers success, so only one
  // notice is sent.
  EXPECT_EQ(modes, std::vector<bool>{true});
  EXPECT_TRUE(host::inPictureInPicture(window));
  EXPECT_TRUE(sizeIs(480, 270));
  EXPECT_TRUE(base::runUntil(
      [&] {
        // 862 is 1366 - 480 - 24: the window sits 24 pixels from the right edge and 24 from the
        // top, give or take 2.
        auto [x, y] = position();
        return std::abs(x - 862) <= 2 && std::abs(y - 24) <= 2;
      },
      5000))
      << position().first << "," << position().second;
  EXPECT_FALSE(gtk_window_get_decorated(window));

  EXPECT_EQ(call(*logicWindow, "exitPip").kind, MethodResponse::Kind::success);
  EXPECT_EQ(modes, (std::vector<bool>{true, false}));
  EXPECT_TRUE(sizeIs(1000, 700));
  EXPECT_TRUE(gtk_window_get_decorated(window));
}

TEST_F(WindowChannel, SmallWorkAreas) {
  open(400, 300);
  call(*logicPip, "enter");
  // 352 x 252 is asked for; the 16:9 hint lets the window manager trim it to the ratio.
  EXPECT_TRUE(base::runUntil(
      [&] {
        int w = 0, h = 0;
        gtk_window_get_size(window, &w, &h);
        // An exact 16:9 size gives 0, as 352 x 198 does (3168 - 3168). The slack of 16 is one
        // pixel of height; an untrimmed 352 x 252 gives -864 and fails.
        return w <= 352 && h <= 252 && w < 480 && std::abs(w * 9 - h * 16) <= 16;
      },
      3000));
}

TEST_F(WindowChannel, TinyWorkAreaKeepsTheMinimumHeight) {
  open(360, 200);
  call(*logicWindow, "enterPip");
  EXPECT_TRUE(sizeIs(320, 180));
}

TEST_F(WindowChannel, FromMaximizedModeComesWithTheStateEvent) {
  open(1920, 1080);
  gtk_window_maximize(window);
  ASSERT_TRUE(base::runUntil([&] { return gtk_window_is_maximized(window); }, 3000));
  call(*logicWindow, "enterPip");
  EXPECT_TRUE(modes.empty());  // not at the call
  // True for pipPending and for awaitingRestore, so it holds even if the state event was already
  // handled while call() pumped the loop.
  EXPECT_TRUE(host::pictureInPicturePending(window));
  ASSERT_TRUE(base::runUntil([&] { return !modes.empty(); }, 3000));
  EXPECT_EQ(modes, std::vector<bool>{true});
  EXPECT_TRUE(sizeIs(480, 270));
  // x is 1416. A late restore may first override the small size; holdPipSize then asks again, up
  // to 8 checks 150 ms apart, about 1200 ms, which fits in the 3000 ms wait.
  EXPECT_TRUE(shownAs(480, 270, 1920 - 480 - 24, 24)) << shown();

  call(*logicWindow, "exitPip");
  EXPECT_TRUE(base::runUntil([&] { return gtk_window_is_maximized(window); }, 3000));
  int w = 0, h = 0;
  // Unmaximized again to see the size exitPip left underneath, which it keeps at 900 x 600 or
  // more.
  gtk_window_unmaximize(window);
  base::runUntil([&] { return !gtk_window_is_maximized(window); }, 3000);
  gtk_window_get_size(window, &w, &h);
  EXPECT_GE(w, 900);
  EXPECT_GE(h, 600);
}

TEST_F(WindowChannel, FromFullscreenTheSizeAndPlaceHoldToo) {
  open(1920, 1080);
  gtk_window_fullscreen(window);
  ASSERT_TRUE(base::runUntil([&] { return host::inPictureInPicture(window) || isFullscreen(); }, 3000));
  call(*logicWindow, "enterPip");
  ASSERT_TRUE(base::runUntil([&] { return !modes.empty(); }, 3000));
  EXPECT_TRUE(shownAs(480, 270, 1920 - 480 - 24, 24)) << shown();
}

TEST_F(WindowChannel, OtherCalls) {
  open(1920, 1080);
  // Outside picture-in-picture the drags do nothing and still answer success.
  EXPECT_EQ(call(*logicWindow, "dragMove").kind, MethodResponse::Kind::success);
  EXPECT_EQ(call(*logicWindow, "dragResize", "left").kind, MethodResponse::Kind::success);
  // inPip is tested before the argument, so outside picture-in-picture neither "left" nor 42 is
  // looked at.
  EXPECT_EQ(call(*logicWindow, "dragResize", 42).kind, MethodResponse::Kind::success);
  EXPECT_FALSE(host::inPictureInPicture(window));
  EXPECT_EQ(call(*logicWindow, "setPlayerOpen", true).kind, MethodResponse::Kind::notImplemented);
  EXPECT_EQ(call(*logicPip, "toggle").kind, MethodResponse::Kind::notImplemented);
  EXPECT_EQ(call(*logicPip, "setPlaying", ui::EncodableMap{{"playing", true}}).kind, MethodResponse::Kind::success);

  auto full = call(*logicWindow, "isFullscreen");
  EXPECT_EQ(full.value, ui::Encodable(false));
  call(*logicWindow, "setFullscreen", true);
  // Success on setFullscreen only means the request was made. The state changes once the window
  // manager acts on it, so it is polled.
  EXPECT_TRUE(base::runUntil([&] { return call(*logicWindow, "isFullscreen").value == ui::Encodable(true); }, 3000));
  call(*logicWindow, "setFullscreen", "yes");  // not a bool: leaves fullscreen
  EXPECT_TRUE(base::runUntil([&] { return call(*logicWindow, "isFullscreen").value == ui::Encodable(false); }, 3000));
}

// At file scope because the log writer is a plain function pointer and its lambda cannot capture.
std::vector<std::string> g_warnings;

TEST_F(WindowChannel, AnAnswerThatCannotBeDeliveredIsLoggedForEitherChannel) {
  open(1920, 1080);
  // GLib lets a program set the writer only once, so this one stays for the tests that run after
  // it in the same process.
  g_log_set_writer_func(
      [](GLogLevelFlags level, const GLogField* fields, gsize n, gpointer) {
        for (gsize i = 0; i < n && (level & G_LOG_LEVEL_WARNING); ++i) {
          if (g_strcmp0(fields[i].key, "MESSAGE") == 0)
            g_warnings.emplace_back(static_cast<const char*>(fields[i].value));
        }
        return G_LOG_WRITER_HANDLED;
      },
      nullptr, nullptr);
  // Passed as the reply callback: the throw happens while the host handler answers, and
  // answering() has to catch it there.
  auto gone = [](std::optional<ui::Bytes>) { throw std::runtime_error("the logic's end is gone"); };
  ui::BinaryMessenger& logic = ui::Messenger::instance().logic();
  EXPECT_NO_THROW(
      logic.send("brisalune/window", ui::StandardMethodCodec::encodeMethodCall({"isFullscreen", {}}), gone));
  EXPECT_NO_THROW(logic.send("brisalune/pip", ui::StandardMethodCodec::encodeMethodCall({"setPlaying", {}}), gone));
  // The prefix is fixed text in answering(), shared by both channels, so the picture-in-picture
  // failure carries it too; the method name tells them apart.
  EXPECT_EQ(g_warnings, (std::vector<std::string>{
                            "brisalune/window: failed to answer isFullscreen: the logic's end is gone",
                            "brisalune/window: failed to answer setPlaying: the logic's end is gone",
                        }));
}

TEST_F(WindowChannel, CloseWaitsForTheLogicsAnswer) {
  open(1920, 1080);
  ui::MethodResult pending;
  bool asked = false;
  logicWindow->setMethodCallHandler([&](const ui::MethodCall& call, ui::MethodResult result) {
    if (call.method == "willClose") {
      asked = true;
      pending = std::move(result);  // the logic's close work is still running
    }
  });
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { *static_cast<bool*>(d) = true; }),
                   &destroyed);
  gtk_window_close(window);
  ASSERT_TRUE(base::runUntil([&] { return asked; }, 3000));
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(window)));
  // Lets queued idle callbacks run, so a destroy scheduled before the answer would show up here.
  base::drainLoop();
  EXPECT_FALSE(destroyed);
  pending.success();
  // The answer only queues the destroy: finishCloseSoon leaves it to an idle callback, so the loop
  // has to run once more.
  EXPECT_TRUE(base::runUntil([&] { return destroyed; }, 3000));
}

TEST_F(WindowChannel, CloseGoesAheadAfterTheWaitWithoutAnAnswer) {
  open(1920, 1080);
  // In place before the close, because onDelete creates closeTimer when the delete event arrives
  // and the timer must follow this clock.
  base::ScopedFakeClock clock;
  std::vector<ui::MethodResult> held;
  logicWindow->setMethodCallHandler(
      [&](const ui::MethodCall&, ui::MethodResult result) { held.push_back(std::move(result)); });
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { *static_cast<bool*>(d) = true; }),
                   &destroyed);
  gtk_window_close(window);
  ASSERT_TRUE(base::runUntil([&] { return !held.empty(); }, 3000));
  // Checks the limit exactly: at 3999 ms the window still exists, and one more millisecond lets
  // closeTimer run finishClose.
  clock->advance(host::kWillCloseWaitMs - 1);
  base::drainLoop();
  EXPECT_FALSE(destroyed);
  clock->advance(1);
  EXPECT_TRUE(base::runUntil([&] { return destroyed; }, 3000));
}

}  // namespace
