/*
 * Hands addresses to GIO and paths to an opener program, and turns each C callback into one
 * boolean that a coroutine awaits. Both routes share an Outcome: the coroutine holds one reference
 * and the pending GIO call another, through a heap-allocated shared_ptr passed as user data.
 * Whoever settles it first resumes the coroutine; for paths a timer joins that race.
 */
#include "platform/launcher/launcher.h"

#include "ui/embed/plugin_registry.h"

#include <gio/gio.h>

#include <coroutine>
#include <memory>

#include "base/async/clock.h"
#include "base/log/log.h"

namespace platform {

namespace {

Launcher* g_installed = nullptr;

// One answer that whichever comes first gives: the GIO callback or the timer.
struct Outcome {
  bool settled = false;
  bool value = false;
  std::coroutine_handle<> waiter;
  base::Timer timer;

  // Only the first call counts, so an opener that exits after the timer has answered changes
  // nothing. With no waiter yet, the value is kept and await_ready lets the coroutine go on
  // without suspending. The handle is cleared before resume(), which runs the coroutine inside
  // this call.
  void settle(bool v) {
    if (settled) return;
    settled = true;
    value = v;
    timer.cancel();
    if (waiter) std::exchange(waiter, {}).resume();
  }
};

struct OutcomeAwaiter {
  std::shared_ptr<Outcome> outcome;
  bool await_ready() const noexcept { return outcome->settled; }
  void await_suspend(std::coroutine_handle<> h) { outcome->waiter = h; }
  bool await_resume() const noexcept { return outcome->value; }
};

void uriLaunched(GObject*, GAsyncResult* result, gpointer data) {
  auto* holder = static_cast<std::shared_ptr<Outcome>*>(data);
  GError* error = nullptr;
  gboolean ok = g_app_info_launch_default_for_uri_finish(result, &error);
  if (error) {
    base::debugLog("launcher", std::string("could not open the address: ") + error->message);
    g_error_free(error);
  }
  (*holder)->settle(ok);
  // Released only after settle(): the resumed coroutine may drop its own reference, and this one
  // keeps the Outcome alive until settle() returns.
  delete holder;
}

void openerExited(GObject* source, GAsyncResult* result, gpointer data) {
  auto* holder = static_cast<std::shared_ptr<Outcome>*>(data);
  GError* error = nullptr;
  // A non-zero status or death by a signal comes back as an error, so an opener that exits with 4
  // settles false.
  gboolean ok = g_subprocess_wait_check_finish(G_SUBPROCESS(source), result, &error);
  if (error) {
    base::debugLog("launcher", std::string("the opener failed: ") + error->message);
    g_error_free(error);
  }
  (*holder)->settle(ok);
  delete holder;
  // Drops the reference openPath got from g_subprocess_newv.
  g_object_unref(source);
}

// GLib's parser is lenient; an address never holds blanks or control characters.
bool isAddress(const std::string& url) {
  if (url.empty()) return false;
  // Unsigned, because as negative chars the bytes of non-ASCII letters would fall under 0x20 and
  // be refused.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  if (!g_uri_is_valid(url.c_str(), G_URI_FLAGS_NONE, nullptr)) return false;
  gchar* scheme = g_uri_parse_scheme(url.c_str());
  const bool has = scheme != nullptr;
  g_free(scheme);
  return has;
}

}  // namespace

Launcher& Launcher::instance() {
  static DesktopLauncher desktop;
  if (g_installed) return *g_installed;
  if (auto registered = ui::PluginRegistry::instance().find<Launcher>()) return *registered;
  return desktop;
}

void Launcher::install(Launcher* launcher) { g_installed = launcher; }

base::Task<bool> DesktopLauncher::openUrl(std::string url, LaunchMode mode) {
  if (!supportsMode(mode) || !isAddress(url)) co_return false;
  auto outcome = std::make_shared<Outcome>();
  g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, &uriLaunched,
                                          new std::shared_ptr<Outcome>(outcome));
  OutcomeAwaiter wait{outcome};
  co_return co_await wait;
}

base::Task<bool> DesktopLauncher::openPath(std::filesystem::path path) {
  std::error_code ec;
  // Absolute, so that a name beginning with "-" can never read as an option.
  path = std::filesystem::absolute(path, ec).lexically_normal();
  if (ec || !std::filesystem::exists(path, ec)) co_return false;

  const char* argv[] = {_opener.c_str(), path.c_str(), nullptr};
  GError* error = nullptr;
  GSubprocess* child = g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_STDIN_INHERIT, &error);
  if (!child) {
    base::debugLog("launcher", std::string("could not start ") + _opener + ": " + error->message);
    g_error_free(error);
    co_return false;
  }
  auto outcome = std::make_shared<Outcome>();
  // The outcome owns the timer, so the timer's callback holds it weakly; a strong reference could
  // make the two keep each other alive.
  std::weak_ptr<Outcome> weak = outcome;
  outcome->timer = base::Timer::once(_openerWaitMs, [weak] {
    if (auto o = weak.lock()) o->settle(true);  // still running: it took the file
  });
  g_subprocess_wait_check_async(child, nullptr, &openerExited, new std::shared_ptr<Outcome>(outcome));
  OutcomeAwaiter wait{outcome};
  co_return co_await wait;
}

}  // namespace platform
