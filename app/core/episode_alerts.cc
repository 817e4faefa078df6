/*
 * Keeps one polling loop going for the process. A check fetches the queue, passes the parsed
 * alerts to the presenter in the order received, posts the ids shown and then arms a single timer
 * that runs the next check. Start adds a listener for returns to the front, which enters through
 * the same check, and a busy flag keeps two polls from overlapping. The host must be set first,
 * since start and check do nothing without one.
 */
#include "core/episode_alerts.h"

#include <sys/random.h>

#include "base/async/clock.h"
#include "core/deep_links.h"
#include "core/links.h"
#include "core/service_host.h"
#include "core/storage/app_storage.h"
#include "core/version.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace {

constexpr std::string_view kContentPrefix = "/content/";
constexpr std::string_view kRatePrefix = "/svc/api/alerts/rate/";
constexpr std::int64_t kDefaultEverySeconds = 3600;
constexpr std::string_view kDeviceKey = "bl:alerts:device:v1";

struct State {
  AlertsHost* host = nullptr;
  bool busy = false;
  std::int64_t every = kDefaultEverySeconds;
  base::Timer timer;
  std::optional<base::Subscription> lifecycle;
  std::optional<std::string> deviceId;
};

State& state() {
  static State s;
  return s;
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string newDeviceId() {
  unsigned char bytes[16];
  std::size_t got = 0;
  // The kernel may hand over fewer bytes than asked for, so the loop goes on from where the last
  // read ended.
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

void arm() {
  // Dropping the pending timer first means a poll caused by a return to the front restarts the
  // wait instead of adding a second timer. The interval is in seconds and the timer takes
  // milliseconds, so 3600 becomes 3,600,000.
  State& s = state();
  s.timer.cancel();
  s.timer = base::Timer::once(s.every * 1000, [] { base::spawn(EpisodeAlerts::check()); });
}

AlertsHost::Query alertsQuery() {
  return {{"device", EpisodeAlerts::deviceId()},
          {"platform", "linux"},
          {"version", kAppVersion},
          {"kinds", "new,manual,winback,series_left,mini_wrapped,pick,rate"}};
}

base::Json shownBody(base::Json ids) {
  base::Json body = base::Json::object();
  body["ids"] = std::move(ids);
  return body;
}

base::Task<> poll(AlertsHost* host) {
  auto fetching = host->fetchAlerts(alertsQuery());
  base::Json answer = co_await fetching;
  if (!answer.is_object()) co_return;
  // A value that is missing, not an integer or under 300 leaves the last accepted interval in
  // force: 299 is ignored, 300 is taken.
  if (const base::Json* after = base::member(answer, "pollAfterSeconds");
      after && after->is_number_integer() && after->get<std::int64_t>() >= 300) {
    state().every = after->get<std::int64_t>();
  }
  std::vector<EpisodeAlert> alerts;
  if (const base::Json* list = base::member(answer, "alerts"); list && list->is_array()) {
    for (const base::Json& entry : *list) {
      if (auto alert = EpisodeAlert::fromJson(entry)) alerts.push_back(std::move(*alert));
    }
  }
  base::Json ids = base::Json::array();
  // An id is collected only after its alert went to the presenter, so without one nothing is
  // reported as shown. An exception from the presenter skips the post.
  for (const EpisodeAlert& alert : alerts) {
    if (!EpisodeAlerts::presenter) continue;
    EpisodeAlerts::presenter(alert);
    ids.push_back(alert.id);
  }
  if (ids.empty()) co_return;
  auto posting = host->postShown(shownBody(std::move(ids)));
  co_await posting;
}

}  // namespace

std::optional<EpisodeAlert> EpisodeAlert::fromJson(const base::Json& j) {
  if (!j.is_object()) return std::nullopt;
  auto integer = [&](const char* key) -> std::optional<std::int64_t> {
    const base::Json* v = base::member(j, key);
    if (!v || !v->is_number_integer()) return std::nullopt;
    return v->get<std::int64_t>();
  };
  auto text = [&](const char* key) -> std::optional<std::string> {
    const base::Json* v = base::member(j, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
  };
  auto id = integer("id");
  auto contentId = integer("contentId");
  auto heading = text("heading");
  auto path = text("path");
  if (!id || !contentId || !heading || !path) return std::nullopt;
  if (!startsWith(*path, kContentPrefix) && !startsWith(*path, kRatePrefix)) return std::nullopt;
  EpisodeAlert alert;
  alert.id = *id;
  alert.contentId = *contentId;
  alert.heading = *heading;
  alert.path = *path;
  // For these optional fields a wrong type counts as missing, so a numeric body becomes empty
  // text.
  alert.body = text("body").value_or("");
  alert.button = text("button").value_or("Watch");
  return alert;
}

std::string EpisodeAlert::link() const { return siteRoot() + path; }

bool EpisodeAlert::opensInBrowser() const { return startsWith(path, kRatePrefix); }

void EpisodeAlerts::setHost(AlertsHost* host) { state().host = host; }

base::Task<> EpisodeAlerts::start() {
  State& s = state();
  // Repeated starts keep the one listener but still poll.
  if (!s.lifecycle && s.host) {
    s.lifecycle = s.host->onReturnToFront([] { base::spawn(check()); });
  }
  co_await check();
}

base::Task<> EpisodeAlerts::check() {
  State& s = state();
  AlertsHost* host = s.host;
  // Returning here arms no timer. After a signed-out check, polling resumes through the next
  // return to the front or start.
  if (s.busy || !host || !host->signedIn()) co_return;
  s.busy = true;
  try {
    co_await poll(host);
  } catch (...) {
    // A network failure, a malformed answer or a failed post waits for the next poll.
  }
  // The catch above lets control reach this line after a failure too; otherwise busy would stay
  // set and block later checks.
  s.busy = false;
  arm();
}

void EpisodeAlerts::stop() {
  State& s = state();
  s.timer.cancel();
  s.lifecycle.reset();
}

void EpisodeAlerts::open(const EpisodeAlert& alert) {
  if (alert.opensInBrowser()) {
    base::spawn(openLink(alert.link()));
    return;
  }
  // The title is read from the site's own form of the link, whatever origin serves it.
  auto id = DeepLinks::contentIdOf("https://" + std::string(kServiceHost) + alert.path);
  // A path such as "/content/the-show-42" yields 42; if no id can be read or the hook is empty,
  // nothing opens.
  if (id && DeepLinks::onTitle) DeepLinks::onTitle(*id, std::nullopt);
}

std::int64_t EpisodeAlerts::pollIntervalSeconds() { return state().every; }

std::string EpisodeAlerts::deviceId() {
  State& s = state();
  if (s.deviceId) return *s.deviceId;
  auto prefs = AppStorage::prefs();
  std::optional<std::string> stored = prefs ? prefs->getString(kDeviceKey) : std::nullopt;
  // A stored id shorter than 16 characters is replaced. Without a store the new id lasts for this
  // process only.
  if (stored && stored->size() >= 16) {
    s.deviceId = stored;
  } else {
    s.deviceId = newDeviceId();
    if (prefs) prefs->setString(kDeviceKey, *s.deviceId);
  }
  return *s.deviceId;
}

void EpisodeAlerts::resetForTest() {
  State& s = state();
  s.timer.cancel();
  s.lifecycle.reset();
  s.host = nullptr;
  s.busy = false;
  s.every = kDefaultEverySeconds;
  s.deviceId.reset();
  presenter.reset();
}

}  // namespace bl
