/*
 * Carries calls between the logic and the window's host. Requests go out through request(),
 * askFullscreen() and sendPlayerOpen(); the host's calls come in through handle(), which passes
 * them to the handlers held in one shared State. The first request or registration installs that
 * incoming handler, so there is no set-up call. AppClosing stands apart, with its own channel and
 * flag, and listens only after start().
 */
#include "core/mac_window.h"

#include <algorithm>

#include "base/async/when_all.h"
#include "base/log/log.h"
#include "ui/channels/method_channel.h"

namespace bl {

namespace {

constexpr const char* kWindowChannel = "brisalune/window";
constexpr const char* kClosingChannel = "brisalune/closing";

struct State {
  bool attached = false;  // the channel handler is installed
  base::Value<bool> fullscreen{false};
  // Identity of the attached player; it is compared and never dereferenced. Null means no player.
  const void* player = nullptr;
  MacWindow::PlayerCommandHandler playerHandler;
  MacWindow::NavigationHandler navigation;
  std::vector<MacWindow::WillCloseListener> willClose;
  std::vector<MacWindow::CloseTask> closeTasks;
};

State& state() {
  static State s;
  return s;
}

ui::MethodChannel windowChannel() { return ui::MethodChannel(ui::Messenger::instance().logic(), kWindowChannel); }

// Copies the host's answer into the shared fullscreen value before returning it. An answer without
// a bool counts as false, while an exception returns false without touching that value.
base::Task<bool> askFullscreen() {
  try {
    // A named local stays in the coroutine frame, so the channel object lives until the answer
    // arrives.
    ui::MethodChannel window = windowChannel();
    ui::Encodable answer = co_await window.invokeMethod("isFullscreen");
    bool full = answer.boolOr().value_or(false);
    state().fullscreen.set(full);
    co_return full;
  } catch (...) {
    co_return false;
  }
}

// Arguments of the wrong type are dropped for "player" and "navigate", but read as false for
// "fullscreen". Only "willClose" waits, which holds back the host's answer until the close
// sequence ends.
base::Task<ui::Encodable> handle(ui::MethodCall call) {
  State& s = state();
  if (call.method == "fullscreen") {
    s.fullscreen.set(call.arguments.boolOr().value_or(false));
  } else if (call.method == "player") {
    if (auto command = call.arguments.stringOr(); command && s.playerHandler) s.playerHandler(*command);
  } else if (call.method == "navigate") {
    if (auto route = call.arguments.stringOr(); route && s.navigation) (*s.navigation)(*route);
  } else if (call.method == "willClose") {
    co_await MacWindow::runCloseSequence();
  }
  co_return ui::Encodable();
}

// Installs the channel handler once per process, and asks once about fullscreen.
void ensureAttached() {
  State& s = state();
  if (s.attached) return;
  // Set before the calls below, so a nested ensureAttached() returns at once.
  s.attached = true;
  windowChannel().setAsyncMethodCallHandler(handle);
  base::spawn(askFullscreen());
}

// The parameters are taken by value because the coroutine may outlive the caller's arguments.
base::Task<> request(std::string method, ui::Encodable argument = {}) {
  ensureAttached();
  try {
    ui::MethodChannel window = windowChannel();
    co_await window.invokeMethod(std::move(method), std::move(argument));
  } catch (...) {
    // The caller never sees a failure of the host.
  }
}

// Sends a one-way notice, so unlike request() it is a plain function with no answer to await.
void sendPlayerOpen(bool open) {
  try {
    windowChannel().notify("setPlayerOpen", open);
  } catch (...) {
  }
}

// Turns a task's failure into a log line, so whenAll still waits for the others. The by-value
// parameter keeps the closure, and whatever its coroutine reads from its captures, alive until the
// task ends.
base::Task<> guarded(MacWindow::CloseTask task) {
  try {
    co_await task();
  } catch (const std::exception& e) {
    base::debugLog("window", std::string("close task failed: ") + e.what());
  } catch (...) {
    base::debugLog("window", "close task failed: unknown error");
  }
}

}  // namespace

std::string_view edgeName(WindowEdge edge) {
  switch (edge) {
    case WindowEdge::left:
      return "left";
    case WindowEdge::right:
      return "right";
    case WindowEdge::top:
      return "top";
    case WindowEdge::bottom:
      return "bottom";
    case WindowEdge::topLeft:
      return "topLeft";
    case WindowEdge::topRight:
      return "topRight";
    case WindowEdge::bottomLeft:
      return "bottomLeft";
    case WindowEdge::bottomRight:
      return "bottomRight";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "bottomRight";
}

// Each call makes a new handle: wrapping the same function twice gives two handles that do not
// match each other on removal.
MacWindow::WillCloseListener MacWindow::listener(std::function<void()> fn) {
  return std::make_shared<const std::function<void()>>(std::move(fn));
}

MacWindow::NavigationHandler MacWindow::navigation(std::function<void(const std::string&)> fn) {
  return std::make_shared<const std::function<void(const std::string&)>>(std::move(fn));
}

base::Value<bool>& MacWindow::fullscreen() { return state().fullscreen; }

base::Task<> MacWindow::enterPip() { return request("enterPip"); }
base::Task<> MacWindow::exitPip() { return request("exitPip"); }
base::Task<> MacWindow::dragMove() { return request("dragMove"); }
base::Task<> MacWindow::dragResize(WindowEdge edge) { return request("dragResize", std::string(edgeName(edge))); }

// On first use the host is asked twice, once by ensureAttached() and once here; the result comes
// from the second question.
base::Task<bool> MacWindow::isFullscreen() {
  ensureAttached();
  return askFullscreen();
}

base::Task<> MacWindow::setFullscreen(bool on) { return request("setFullscreen", on); }

// Replaces an earlier player without needing its detach. Pass a non-null pointer: with null,
// playerAttached() stays false and detachPlayer() does nothing.
void MacWindow::attachPlayer(PlayerCommandHandler handler, const void* player) {
  State& s = state();
  s.player = player;
  s.playerHandler = std::move(handler);
  ensureAttached();
  sendPlayerOpen(true);
}

void MacWindow::detachPlayer(const void* player) {
  State& s = state();
  // When screen B attaches before screen A has detached, A's late detach stops here, so B keeps
  // its handler and the host is not told that the player closed.
  if (!s.player || s.player != player) return;
  s.player = nullptr;
  s.playerHandler = nullptr;
  sendPlayerOpen(false);
}

bool MacWindow::playerAttached() { return state().player != nullptr; }

void MacWindow::attachNavigation(NavigationHandler handler) {
  state().navigation = std::move(handler);
  ensureAttached();
}

void MacWindow::detachNavigation(const NavigationHandler& handler) {
  State& s = state();
  if (s.navigation == handler) s.navigation = nullptr;
}

void MacWindow::addWillCloseListener(WillCloseListener listener) {
  ensureAttached();
  state().willClose.push_back(std::move(listener));
}

void MacWindow::removeWillCloseListener(const WillCloseListener& listener) {
  auto& list = state().willClose;
  auto it = std::find(list.begin(), list.end(), listener);
  if (it != list.end()) list.erase(it);
}

void MacWindow::addCloseTask(CloseTask task) {
  ensureAttached();
  state().closeTasks.push_back(std::move(task));
}

base::Task<> MacWindow::runCloseSequence() {
  // Copies: a listener may remove itself (or others) while the sequence runs.
  std::vector<WillCloseListener> listeners = state().willClose;
  for (const WillCloseListener& l : listeners) {
    try {
      if (l && *l) (*l)();
    } catch (const std::exception& e) {
      base::debugLog("window", std::string("will-close listener failed: ") + e.what());
    }
  }
  // Read after the listeners have run, so a close task added by a listener still starts in this
  // sequence. The tasks stay registered and would run again at another "willClose".
  std::vector<CloseTask> tasks = state().closeTasks;
  std::vector<base::Task<>> running;
  running.reserve(tasks.size());
  for (CloseTask& task : tasks) running.push_back(guarded(std::move(task)));
  base::Task<> all = base::whenAll(std::move(running));
  co_await all;
}

void MacWindow::resetForTest() {
  State& s = state();
  if (s.attached) windowChannel().setMethodCallHandler({});
  s.attached = false;
  s.fullscreen.set(false);
  s.player = nullptr;
  s.playerHandler = nullptr;
  s.navigation = nullptr;
  s.willClose.clear();
  s.closeTasks.clear();
}

namespace {
base::Value<bool>& closingFlag() {
  static base::Value<bool> flag{false};
  return flag;
}
}  // namespace

void AppClosing::start() {
  ui::MethodChannel(ui::Messenger::instance().logic(), kClosingChannel)
      .setMethodCallHandler([](const ui::MethodCall& call, ui::MethodResult result) {
        // The flag is set before the answer goes out, so a host that has its answer can rely on
        // it. Other methods are answered with success and change nothing.
        if (call.method == "closing") closingFlag().set(true);
        result.success();
      });
}

bool AppClosing::now() { return closingFlag().get(); }

base::Value<bool>& AppClosing::closing() { return closingFlag(); }

void AppClosing::resetForTest() {
  ui::MethodChannel(ui::Messenger::instance().logic(), kClosingChannel).setMethodCallHandler({});
  closingFlag().set(false);
}

}  // namespace bl
