#pragma once
// The logic's one client of the window channel "brisalune/window": the
// player's window requests, the host's calls (the window is about to close,
// fullscreen changes, player and menu commands), and the will-close listeners
// and close tasks run in order when the host says "willClose".

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/observe/value.h"

namespace bl {

enum class WindowEdge { left, right, top, bottom, topLeft, topRight, bottomLeft, bottomRight };

// The edge's name on the wire, for example "topLeft".
std::string_view edgeName(WindowEdge edge);

class MacWindow {
 public:
  // Listeners and handlers are compared by identity, so keep the handle to remove one.
  using WillCloseListener = std::shared_ptr<const std::function<void()>>;
  using NavigationHandler = std::shared_ptr<const std::function<void(const std::string& route)>>;
  using PlayerCommandHandler = std::function<void(const std::string& command)>;
  using CloseTask = std::function<base::Task<>()>;

  static WillCloseListener listener(std::function<void()> fn);
  static NavigationHandler navigation(std::function<void(const std::string&)> fn);

  // The host's last word on fullscreen; false at start.
  static base::Value<bool>& fullscreen();

  // Requests to the host; every failure (no host, not implemented) is swallowed.
  static base::Task<> enterPip();
  static base::Task<> exitPip();
  static base::Task<> dragMove();
  static base::Task<> dragResize(WindowEdge edge);
  // The host's answer (none counts as false), also kept in fullscreen(); false
  // on any failure, leaving fullscreen() as it was.
  static base::Task<bool> isFullscreen();
  // Native full screen on or off (the player's launch); refused while in picture-in-picture.
  static base::Task<> setFullscreen(bool on);

  // A player screen opened: it receives the host's player commands.
  static void attachPlayer(PlayerCommandHandler handler, const void* player);
  // Only the attached player detaches itself.
  static void detachPlayer(const void* player);
  static bool playerAttached();

  static void attachNavigation(NavigationHandler handler);
  static void detachNavigation(const NavigationHandler& handler);

  static void addWillCloseListener(WillCloseListener listener);
  // Removes the first occurrence.
  static void removeWillCloseListener(const WillCloseListener& listener);
  // A task started at close, after the listeners (the staged update's install).
  static void addCloseTask(CloseTask task);

  // Runs the close sequence: the listeners in order, then every close task at
  // once, waiting for all. The answer to the host's "willClose".
  static base::Task<> runCloseSequence();

  static void resetForTest();
};

// The channel "brisalune/closing": a process-wide flag that the app is closing.
// The desktop host never calls it, so there the flag stays false.
class AppClosing {
 public:
  static void start();
  static bool now();
  static base::Value<bool>& closing();
  static void resetForTest();
};

}  // namespace bl
