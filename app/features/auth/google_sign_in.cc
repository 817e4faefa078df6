/*
 * Signs a viewer in through the system browser. run probes the service first; systemBrowserFlow
 * then listens on a local port, opens the browser with a return address holding a random path, and
 * waits for the session cookie to come back as query parameters. It rebuilds the callback as one
 * address, which adopt takes apart again, puts the cookie into the jar and confirms by a session
 * read. A cookie that yields no viewer is cleared again. Failures inside the flow travel as
 * exceptions, and runCustomTab turns them into results with a message.
 */
#include "features/auth/google_sign_in.h"

#include <glib.h>
#include <sys/random.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/log/log.h"
#include "core/api/api_client.h"
#include "core/api/cookie_jar.h"
#include "core/edition.h"
#include "core/service_host.h"
#include "features/auth/auth_service.h"
#include "platform/http/http_client.h"
#include "platform/launcher/launcher.h"
#include "platform/server/http_server.h"
#include "ui/channels/messenger.h"
#include "ui/channels/method_channel.h"

namespace bl {

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// This and the next two types exist so that runCustomTab can give each cause its own message.
struct NoFreeLoopbackPort : std::runtime_error {
  NoFreeLoopbackPort() : std::runtime_error("no free loopback port") {}
};
struct BrowserNotOpened : std::runtime_error {
  BrowserNotOpened() : std::runtime_error("could not open the browser") {}
};
struct CallbackTimeout : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr const char* kTryAgain =
    "Sign-in couldn't finish after Google. Try again, or sign in with your email and password.";
constexpr const char* kNotAccepted = "That session was not accepted. Try again.";

GoogleSignInResult failed(GoogleSignInFailure f, std::string message) { return {f, std::move(message)}; }

// Escapes reserved characters too, so a whole address or a value holding "&" fits into one query
// parameter: "a&b" becomes "a%26b".
std::string encode(const std::string& s) {
  gchar* e = g_uri_escape_string(s.c_str(), nullptr, FALSE);
  std::string out = e;
  g_free(e);
  return out;
}

// Compares the ending because cookie names carry prefixes: "bl.session_token" passes, and so does
// the same name with a further prefix.
bool endsWithSessionToken(const std::string& name) {
  constexpr std::string_view kSuffix = "session_token";
  return name.size() >= kSuffix.size() && name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

std::optional<std::string> param(const Params& params, std::string_view name) {
  for (const auto& [k, v] : params) {
    if (k == name) return v;
  }
  return std::nullopt;
}

// 128 random bits as hex, for the return address's path.
std::string freshToken() {
  unsigned char bytes[16];
  std::size_t got = 0;
  // getrandom may return fewer bytes than asked for, so the loop goes on until all 16 are filled.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) throw std::runtime_error("no random bytes for the sign-in token");
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Each byte gives two digits, high half first: 0xA3 becomes "a3", so the token has 32
  // characters.
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string siteHost() {
  const std::string root = siteRoot();
  std::string host;
  if (GUri* uri = g_uri_parse(root.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    if (const char* h = g_uri_get_host(uri)) host = h;
    g_uri_unref(uri);
  }
  // A site root that does not parse or has no host falls back to the service's host.
  return host.empty() ? std::string(kServiceHost) : host;
}

// Shared by the request handler, the timer and the waiting flow through a shared_ptr, so a late
// request or timer still finds it alive. Either side sets done; whether callback is filled tells
// the flow which it was.
struct Wait {
  base::Event done;
  std::shared_ptr<platform::ServerExchange> callback;
  bool timedOut = false;
};

// Sorts the requests that reach the local port. Icons get 404, requests without a result 204, and
// those that do not qualify 403; none of these ends the wait. The one accepted request is left
// unanswered here, because systemBrowserFlow sends its page.
base::Task<void> serveLoopback(std::shared_ptr<Wait> wait, std::string path,
                               std::shared_ptr<platform::ServerExchange> ex) {
  const platform::ServerRequest& req = ex->request();
  if (req.path == "/favicon.ico" || req.path == "/apple-touch-icon.png") {
    ex->respond(404);
    co_return;
  }
  const Params& q = req.params;
  // An error counts as a result as well, so a refused sign-in ends the wait at once instead of
  // running into the time limit.
  const bool hasError = param(q, "error").has_value();
  const auto name = param(q, "name");
  const auto value = param(q, "value");
  const bool hasSession = name && value && !name->empty() && !value->empty();
  if (!hasError && !hasSession) {
    base::debugLog("google", "ignoring loopback hit without session: " + req.path);
    ex->respond(204);
    co_return;
  }
  // Only the one request on the path we gave the service, once, with a session cookie.
  const bool ours = req.path == path || req.path + "/" == path;
  // Reading *name is sound here: without an error the request has a session, which implies a name.
  // The checks on callback and done turn away a second callback and one that comes after the time
  // limit.
  if (!ours || wait->callback || wait->done.isSet() || (!hasError && !endsWithSessionToken(*name))) {
    base::debugLog("google", "refused a loopback callback on " + req.path);
    ex->respond(403);
    co_return;
  }
  // Stored before done is set, because the flow looks at callback as soon as it wakes.
  wait->callback = ex;
  wait->done.set();
  // Keeps the handler running until the flow has answered and the exchange is over.
  co_await ex->ended().wait();
}

// Serves, opens the browser, waits; answers the callback address.
base::Task<std::string> systemBrowserFlow() {
  const std::string token = freshToken();
  std::unique_ptr<platform::HttpServer> server;
  int port = 0;
  // Tries a fixed list instead of any free port, since adopt accepts a loopback address just on
  // these ports.
  for (int p : GoogleSignIn::ports) {
    try {
      server = std::make_unique<platform::HttpServer>(platform::ServerOptions{.port = p});
      port = p;
      break;
    } catch (const std::runtime_error&) {
      // Taken: try the next port.
    }
  }
  if (!server) throw NoFreeLoopbackPort();
  auto wait = std::make_shared<Wait>();
  const std::string path = "/" + token + "/";
  // The handler is in place before the browser opens, so the callback cannot arrive without one.
  server->handle([wait, path](std::shared_ptr<platform::ServerExchange> ex) { return serveLoopback(wait, path, ex); });
  std::exception_ptr failure;
  std::string address;
  try {
    auto opening = platform::launcher().openUrl(GoogleSignIn::desktopGoogleStartUrl(port, token),
                                                platform::LaunchMode::externalApplication);
    const bool opened = co_await opening;
    if (!opened) throw BrowserNotOpened();
    // The timer wakes the same event as a callback does, so one wait covers both outcomes.
    base::Timer limit = base::Timer::once(GoogleSignIn::kCallbackWaitMs, [wait] {
      wait->timedOut = true;
      wait->done.set();
    });
    co_await wait->done.wait();
    // Tests the callback and not the timer, so a callback that was accepted counts even if the
    // limit passes right after it.
    if (!wait->callback) throw CallbackTimeout("no callback within 300 s");
    // A browser that has already disconnected gets no page, but the session it delivered is still
    // used.
    if (!wait->callback->gone()) {
      wait->callback->respond(200, {{"content-type", "text/html; charset=utf-8"}}, GoogleSignIn::kAnswerPage);
      // The page reaches the browser before the server closes.
      co_await wait->callback->ended().wait();
    }
    address = "http://127.0.0.1:" + std::to_string(port) + path;
    std::string query;
    // The parameters arrive decoded and are escaped again, so a value such as "a+b" travels as
    // "a%2Bb" and comes out of adopt unchanged.
    for (const auto& [k, v] : wait->callback->request().params) {
      query += (query.empty() ? "?" : "&") + encode(k) + "=" + encode(v);
    }
    address += query;
  } catch (...) {
    failure = std::current_exception();
  }
  // Closes the port on success and failure alike, before the caller hears of either.
  server.reset();
  if (failure) std::rethrow_exception(failure);
  co_return address;
}

base::Task<GoogleSignInResult> adopt(std::string address) {
  // The query stays encoded until it has been split at "&"; decoding it first would cut a value
  // that holds an escaped "&" in two.
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_ENCODED_QUERY, nullptr);
  if (!uri) co_return failed(GoogleSignInFailure::failed, "Sign-in came back in a form this app did not understand.");
  // Copied, because the text belongs to uri, which is released below.
  const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  // An address without a port gives -1, which is not in the list of ports.
  const int port = g_uri_get_port(uri);
  Params params;
  if (const char* q = g_uri_get_query(uri)) {
    if (GHashTable* table = g_uri_parse_params(q, -1, "&", G_URI_PARAMS_NONE, nullptr)) {
      GHashTableIter it;
      gpointer k, v;
      g_hash_table_iter_init(&it, table);
      while (g_hash_table_iter_next(&it, &k, &v)) params.emplace_back(static_cast<char*>(k), static_cast<char*>(v));
      g_hash_table_unref(table);
    }
  }
  g_uri_unref(uri);
  const auto& ports = GoogleSignIn::ports;
  const bool loopback =
      (host == "127.0.0.1" || host == "localhost") && std::find(ports.begin(), ports.end(), port) != ports.end();
  // Two forms are accepted: the host "auth-callback", as an address with the app's own scheme has
  // it, and this machine on one of the listening ports.
  if (host != "auth-callback" && !loopback) {
    co_return failed(GoogleSignInFailure::failed, "Sign-in came back in a form this app did not understand.");
  }
  const auto name = param(params, "name");
  const auto value = param(params, "value");
  // An error parameter decides even when a name and a value came along with it.
  if (param(params, "error") || !name || name->empty() || !value || value->empty()) {
    co_return failed(GoogleSignInFailure::noSession,
                     "Google signed you in but the session didn't come through. Try again.");
  }
  // The cookie goes in first, because the session read that follows is what proves it and has to
  // carry it.
  auto adopting = CookieJar::instance().adopt(*name, *value);
  const bool adopted = co_await adopting;
  if (!adopted)
    co_return failed(GoogleSignInFailure::noSession, "Sign-in came back with a session this app could not use.");
  // A flag carries the failure out of the handler, since co_await is not allowed inside a catch
  // block and clearing the jar has to be awaited.
  bool readFailed = false;
  try {
    auto reading = AuthService::instance().refresh();
    co_await reading;
  } catch (const std::exception& e) {
    base::debugLog("google", std::string("refresh after adopt failed: ") + e.what());
    readFailed = true;
  }
  if (readFailed) {
    auto erase = CookieJar::instance().clear();
    co_await erase;
    co_return failed(GoogleSignInFailure::noSession, kNotAccepted);
  }
  // A viewer is the proof of success; the cookie alone is not.
  if (AuthService::instance().user()) co_return GoogleSignInResult{};
  // Takes the cookie out again, so a session that named nobody is not sent with later requests or
  // found at the next start.
  auto erase = CookieJar::instance().clear();
  co_await erase;
  base::debugLog("google",
                 "adopt ok but get-session empty; name=" + *name + " valueLen=" + std::to_string(value->size()));
  co_return failed(GoogleSignInFailure::noSession, kNotAccepted);
}

// Asks the window to come forward after the browser had the focus; a failure is swallowed, so it
// cannot spoil a sign-in that worked.
base::Task<void> activateWindow() {
  try {
    ui::MethodChannel window(ui::Messenger::instance().logic(), "brisalune/window");
    auto call = window.invokeMethod("activate");
    co_await call;
  } catch (...) {
    // Bringing the window forward is a nicety.
  }
}

}  // namespace

std::string GoogleSignIn::callbackScheme() { return AppEdition::amharic ? "zadadur" : "qelvo"; }

// The return address is escaped as a whole, so its colons and slashes stay inside the one query
// value. It ends in the same "/token/" path that serveLoopback compares with.
std::string GoogleSignIn::desktopGoogleStartUrl(int port, const std::string& token) {
  return api().base() + "/api/auth-helper/desktop-google-start?return=" +
         encode("http://127.0.0.1:" + std::to_string(port) + "/" + token + "/");
}

bool GoogleSignIn::probeSaysAvailable(int status, const std::optional<std::string>& location) {
  if (status >= 200 && status <= 299) return true;
  if (status == 400 || status == 401) return true;
  if (status < 300 || status > 399 || !location) return false;
  gchar* scheme = g_uri_parse_scheme(location->c_str());
  if (!scheme) return false;
  const bool ours = g_ascii_strcasecmp(scheme, callbackScheme().c_str()) == 0;
  g_free(scheme);
  return ours;
}

base::Task<bool> GoogleSignIn::browserFallbackAvailable() {
  auto client = std::make_shared<platform::HttpClient>(
      platform::ClientOptions{.userAgent = ApiClient::userAgent, .followRedirects = false});
  bool available = false;
  try {
    platform::Request request;
    request.url = api().base() + "/api/auth-helper/mobile-callback?probe=1";
    request.followRedirects = false;
    request.limits = {.connectMs = kProbeLimitMs, .headMs = kProbeLimitMs};
    auto sending = client->send(std::move(request));
    platform::Response response = co_await sending;
    available = probeSaysAvailable(response.status(), response.header("location"));
    // Status and headers are enough, so the body is dropped unread.
    response.close();
  } catch (const std::exception& e) {
    // A service that cannot be reached or is too slow counts as unavailable; available keeps its
    // false.
    base::debugLog("google", std::string("no browser fallback: ") + e.what());
  }
  client->abortAll();
  co_return available;
}

base::Task<GoogleSignInResult> GoogleSignIn::runNative() {
  // No native Google sign-in exists on the desktop.
  co_return GoogleSignInResult{GoogleSignInFailure::failed, std::nullopt};
}

base::Task<GoogleSignInResult> GoogleSignIn::runCustomTab() {
  try {
    auto flow = systemBrowserFlow();
    std::string address = co_await flow;
    // The window comes forward before the session is checked, so the viewer is back in the app
    // while that read runs.
    auto activating = activateWindow();
    co_await activating;
    auto adopting = adopt(std::move(address));
    co_return co_await adopting;
  } catch (const NoFreeLoopbackPort&) {
    co_return failed(GoogleSignInFailure::failed,
                     "Could not open a local port to finish sign-in. Close other apps and try again, or sign in with "
                     "your email and password.");
  } catch (const BrowserNotOpened&) {
    co_return failed(
        GoogleSignInFailure::failed,
        "Couldn't open your browser to finish sign-in. Try again, or sign in with your email and password.");
  } catch (const CallbackTimeout&) {
    co_return failed(GoogleSignInFailure::noSession,
                     "Sign-in didn't come back from the browser. Try again, or sign in with your email and password.");
  } catch (const std::exception& e) {
    base::debugLog("google", std::string("own-loopback flow failed: ") + e.what() + "\n");
    co_return failed(GoogleSignInFailure::failed, kTryAgain);
  }
}

// Tries the native way first where there is one. Success and a cancel end there, as opening a
// browser after a cancel would go against the viewer's choice; other failures fall through to the
// browser.
base::Task<GoogleSignInResult> GoogleSignIn::run() {
  if (nativeAvailable()) {
    auto native = runNative();
    GoogleSignInResult r = co_await native;
    if (r.ok() || r.failure == GoogleSignInFailure::cancelled) co_return r;
    base::debugLog("google", "native failed, falling back to the browser");
  }
  // Probing first means that a service without the helper leads to the message below instead of a
  // browser tab that cannot finish.
  auto probing = browserFallbackAvailable();
  const bool available = co_await probing;
  if (available) {
    auto flow = runCustomTab();
    co_return co_await flow;
  }
  co_return failed(
      GoogleSignInFailure::failed,
      "Google sign-in couldn't finish on this device. Use your email and password \u2014 or create one at " +
          siteHost() + ".");
}

// Styles and script are inline because the server closes once this page is sent and could not
// deliver further files. The script tries to close the tab at once and again after 400 ms;
// browsers may refuse that for tabs no script opened, hence the text asking the viewer to do it.
const char* const GoogleSignIn::kAnswerPage = R"HTML(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Signed in · Brisalune</title>
<style>
  html, body { height: 100%; margin: 0; }
  body { background: #0B0B0A; color: #F5F2EA; font-family: system-ui, sans-serif;
         display: flex; align-items: center; justify-content: center; }
  .card { background: #161513; border-radius: 20px; padding: 36px 40px; text-align: center; max-width: 360px; }
  .badge { width: 56px; height: 56px; margin: 0 auto 20px; border-radius: 16px; background: rgba(232,168,56,0.15);
           color: #E8A838; font-size: 28px; font-weight: 700; display: flex; align-items: center; justify-content: center; }
  h1 { font-size: 22px; margin: 0 0 10px; }
  p { margin: 0; color: rgba(245,242,234,0.62); line-height: 1.5; }
  .dot { width: 8px; height: 8px; border-radius: 50%; background: #E8A838; margin: 22px auto 14px;
         animation: pulse 1.4s ease-in-out infinite; }
  .hint { font-size: 12px; }
  @keyframes pulse { 0%, 100% { opacity: 0.25; transform: scale(0.8); } 50% { opacity: 1; transform: scale(1.2); } }
</style>
</head>
<body>
<div class="card">
  <div class="badge">B</div>
  <h1>You're signed in</h1>
  <p>Returning to Brisalune. You can close this tab.</p>
  <div class="dot"></div>
  <p class="hint">This window will try to close itself.</p>
</div>
<script>
  function tryClose() { try { window.close(); } catch (e) {} }
  tryClose();
  setTimeout(tryClose, 400);
</script>
</body>
</html>
)HTML";

}  // namespace bl
