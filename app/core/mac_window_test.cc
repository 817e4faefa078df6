/*
 * Drives MacWindow and AppClosing from the host's end of their channels, with both ends living in
 * one process. FakeHost records what the logic sends and can call back into it; the tests then
 * compare the recorded calls, the handlers' own logs and the answers. MacWindow's state and the
 * messenger are process-wide, so TearDown resets them between tests. Where an answer may take
 * turns of the event loop, a test waits with runUntil; a bare done() check asserts that no waiting
 * was needed.
 */
#include "core/mac_window.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/async/event.h"
#include "base/async/run_until.h"
#include "base/log/log.h"
#include "ui/channels/method_channel.h"

namespace bl {
namespace {

// The host's end of the window channel: records what the logic sent.
class FakeHost {
 public:
  // With serve false no handler is installed. The handler captures this, so the object must stay
  // in place while the logic can still send to it.
  explicit FakeHost(bool serve = true) : window(ui::Messenger::instance().host(), "brisalune/window") {
    if (!serve) return;
    window.setMethodCallHandler([this](const ui::MethodCall& call, ui::MethodResult result) {
      // Recorded before answering, as the method alone or with its argument after a space, for
      // example "setPlayerOpen true". Arguments other than bools and strings show as "?".
      sent.push_back(call.method + (call.arguments.isNull() ? "" : " " + describe(call.arguments)));
      if (call.method == "isFullscreen") return result.success(full);
      if (call.method == "setPlayerOpen") return result.notImplemented();  // as the desktop host
      result.success();
    });
  }
  static std::string describe(const ui::Encodable& v) {
    if (v.isBool()) return v.asBool() ? "true" : "false";
    if (v.isString()) return v.asString();
    return "?";
  }
  base::Task<ui::Encodable> call(std::string method, ui::Encodable arg = {}) {
    return window.invokeMethod(std::move(method), std::move(arg));
  }
  ui::MethodChannel window;
  std::vector<std::string> sent;
  bool full = false;
};

class MacWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The two resets remove their handlers through Messenger::instance(), so they come before the
    // messenger itself is dropped.
    MacWindow::resetForTest();
    AppClosing::resetForTest();
    ui::Messenger::resetInstance();
    // One test's sink captures a local vector by reference, so it must not stay installed after
    // that test.
    base::setLogSink({});
  }
};

TEST_F(MacWindowTest, RequestsReachTheHostAndFailuresAreSwallowed) {
  FakeHost host;
  host.full = true;
  auto pip = MacWindow::enterPip();
  auto resize = MacWindow::dragResize(WindowEdge::topLeft);
  ASSERT_TRUE(base::runUntil([&] { return pip.done() && resize.done(); }));
  // Installing the handler asked once whether the window is fullscreen.
  EXPECT_EQ(host.sent, (std::vector<std::string>{"isFullscreen", "enterPip", "dragResize topLeft"}));
  EXPECT_TRUE(MacWindow::fullscreen().get());

  // Only the address of this int matters, as the player's identity.
  int player = 0;
  MacWindow::attachPlayer([](const std::string&) {}, &player);
  EXPECT_TRUE(MacWindow::playerAttached());
  EXPECT_EQ(host.sent.back(), "setPlayerOpen true");  // not implemented by the host: silent
}

TEST_F(MacWindowTest, WithoutAHostEverythingCompletesQuietly) {
  // Starts at true so that a failed request writing false would be noticed.
  MacWindow::fullscreen().set(true);
  auto full = MacWindow::isFullscreen();
  auto move = MacWindow::dragMove();
  ASSERT_TRUE(base::runUntil([&] { return full.done() && move.done(); }));
  EXPECT_FALSE(full.result());
  EXPECT_TRUE(MacWindow::fullscreen().get());  // kept as it was
}

TEST_F(MacWindowTest, PlayersAttachAndOnlyTheAttachedOneDetaches) {
  FakeHost host;
  int first = 0, second = 0;
  std::vector<std::string> commands;
  MacWindow::attachPlayer([&](const std::string& c) { commands.push_back("first " + c); }, &first);
  // Takes over without a detach from the first, as when one player screen replaces another.
  MacWindow::attachPlayer([&](const std::string& c) { commands.push_back("second " + c); }, &second);
  // Drops the attach traffic, so an empty list proves that the first player's detach sent nothing.
  host.sent.clear();
  MacWindow::detachPlayer(&first);
  EXPECT_TRUE(host.sent.empty());
  EXPECT_TRUE(MacWindow::playerAttached());

  auto cmd = host.call("player", "playPause");
  ASSERT_TRUE(base::runUntil([&] { return cmd.done(); }));
  EXPECT_EQ(commands, std::vector<std::string>{"second playPause"});

  MacWindow::detachPlayer(&second);
  EXPECT_EQ(host.sent, std::vector<std::string>{"setPlayerOpen false"});
  EXPECT_FALSE(MacWindow::playerAttached());
  // With no player attached the call is still answered, and the command goes nowhere.
  auto ignored = host.call("player", "close");
  ASSERT_TRUE(base::runUntil([&] { return ignored.done(); }));
  EXPECT_EQ(commands.size(), 1u);
}

TEST_F(MacWindowTest, HostCallsFullscreenAndNavigate) {
  FakeHost host;
  std::vector<std::string> routes;
  auto nav = MacWindow::navigation([&](const std::string& r) { routes.push_back(r); });
  MacWindow::attachNavigation(nav);
  // ASSERT_TRUE returns from this lambda only, so after a failed wait the steps below still run.
  auto run = [&](const char* method, ui::Encodable arg) {
    auto t = host.call(method, std::move(arg));
    ASSERT_TRUE(base::runUntil([&] { return t.done(); }));
    EXPECT_EQ(t.result(), ui::Encodable());
  };
  run("fullscreen", true);
  EXPECT_TRUE(MacWindow::fullscreen().get());
  // The value is true at this point, so the change to false shows that a null argument is read as
  // false rather than ignored.
  run("fullscreen", nullptr);
  EXPECT_FALSE(MacWindow::fullscreen().get());
  run("navigate", "downloads");
  // A null route never reaches the handler, which is why the final list holds two routes and not
  // three.
  run("navigate", nullptr);
  run("somethingElse", 3);
  MacWindow::detachNavigation(MacWindow::navigation([](const std::string&) {}));  // another handler: kept
  run("navigate", "settings");
  MacWindow::detachNavigation(nav);
  run("navigate", "search");
  EXPECT_EQ(routes, (std::vector<std::string>{"downloads", "settings"}));
}

TEST_F(MacWindowTest, WillCloseRunsListenersInOrderThenEveryTaskBeforeAnswering) {
  FakeHost host;
  std::vector<std::string> log;
  base::setLogSink([&](const std::string& line) { log.push_back(line); });
  // Declared before first, whose lambda captures it by reference. It is filled in below, before
  // the close sequence reads it.
  MacWindow::WillCloseListener second;
  auto first = MacWindow::listener([&] {
    log.push_back("flush error box");
    MacWindow::removeWillCloseListener(second);  // the sequence still calls the copy it took
  });
  second = MacWindow::listener([&] { log.push_back("save position"); });
  MacWindow::addWillCloseListener(first);
  MacWindow::addWillCloseListener(second);

  base::Event installDone, otherDone;
  MacWindow::addCloseTask([&]() -> base::Task<> {
    log.push_back("install started");
    co_await installDone.wait();
    log.push_back("install ended");
  });
  MacWindow::addCloseTask([&]() -> base::Task<> {
    log.push_back("broken started");
    throw std::runtime_error("disk full");
    // Never reached, but its presence makes the lambda a coroutine, so the error arises inside the
    // task and not in the call that creates it.
    co_return;
  });
  MacWindow::addCloseTask([&]() -> base::Task<> {
    log.push_back("other started");
    co_await otherDone.wait();
  });

  auto answer = host.call("willClose");
  base::drainLoop();
  EXPECT_FALSE(answer.done());
  // Each task runs up to its first wait before the next one starts, so the broken task's failure
  // is logged between the other two starts.
  EXPECT_EQ(log, (std::vector<std::string>{"flush error box", "save position", "install started", "broken started",
                                           "[window] close task failed: disk full", "other started"}));
  otherDone.set();
  // One of the two waiting tasks is released, and the answer must still hold for the other.
  EXPECT_FALSE(answer.done());
  installDone.set();
  ASSERT_TRUE(base::runUntil([&] { return answer.done(); }));
  EXPECT_EQ(answer.result(), ui::Encodable());

  // The next close runs without the removed listener.
  log.clear();
  // The close tasks are still registered and run again; their events are already set, so nothing
  // holds them up.
  auto again = host.call("willClose");
  ASSERT_TRUE(base::runUntil([&] { return again.done(); }));
  EXPECT_EQ(log.front(), "flush error box");
  EXPECT_EQ(std::count(log.begin(), log.end(), "save position"), 0);
}

TEST_F(MacWindowTest, WillCloseWithNothingRegisteredAnswersAtOnce) {
  FakeHost host;
  auto full = MacWindow::isFullscreen();  // installs the channel handler, nothing else
  auto answer = host.call("willClose");
  // Checked without turning the event loop: an empty sequence has nothing to wait for.
  ASSERT_TRUE(answer.done());
  EXPECT_EQ(answer.result(), ui::Encodable());
}

TEST_F(MacWindowTest, AppClosingFollowsTheClosingChannel) {
  ui::MethodChannel platform(ui::Messenger::instance().host(), "brisalune/closing");
  AppClosing::start();
  EXPECT_FALSE(AppClosing::now());
  // Any method on this channel is answered, but only "closing" raises the flag.
  auto other = platform.invokeMethod("somethingElse");
  ASSERT_TRUE(other.done());
  EXPECT_FALSE(AppClosing::now());
  auto closing = platform.invokeMethod("closing");
  ASSERT_TRUE(closing.done());
  EXPECT_EQ(closing.result(), ui::Encodable());
  EXPECT_TRUE(AppClosing::now());
}

}  // namespace
}  // namespace bl
