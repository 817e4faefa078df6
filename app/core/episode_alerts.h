#pragma once
// Episode alerts: polls the service's queue of alerts for the signed-in viewer
// (at start, on every return to the front, and on a timer), hands each alert
// to the app shell and tells the service which ones were shown.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "base/observe/slot.h"
#include "base/observe/subscription.h"

namespace bl {

struct EpisodeAlert {
  std::int64_t id = 0;
  std::int64_t contentId = 0;
  std::string heading;
  std::string path;  // "/content/..." or "/svc/api/alerts/rate/..."
  std::string body;
  std::string button = "Watch";

  // None for an entry that is not an object, lacks a field, has one of the
  // wrong type or a path of another form.
  static std::optional<EpisodeAlert> fromJson(const base::Json& j);
  // The site root followed by the path.
  std::string link() const;
  bool opensInBrowser() const;
};

// What alerts need of the rest of the app, until the service client, the
// sign-in state and the lifecycle are there to provide it.
class AlertsHost {
 public:
  using Query = std::vector<std::pair<std::string, std::string>>;
  virtual ~AlertsHost() = default;
  // GET "/api/me/alerts" with the query, asking for a fresh answer.
  virtual base::Task<base::Json> fetchAlerts(Query query) = 0;
  // POST "/api/me/alerts/shown" through the quiet post.
  virtual base::Task<> postShown(base::Json body) = 0;
  virtual bool signedIn() = 0;
  // Calls fn on every return of the app to the front.
  virtual base::Subscription onReturnToFront(std::function<void()> fn) = 0;
};

class EpisodeAlerts {
 public:
  // The shell's presenter of one alert; an alert counts as shown when it is set.
  static inline base::Slot<void(const EpisodeAlert&)> presenter{"EpisodeAlerts.presenter"};

  static void setHost(AlertsHost* host);  // not owned
  // Listens for returns to the front (once) and polls.
  static base::Task<> start();
  // One poll; never fails.
  static base::Task<> check();
  // Cancels the timer and the lifecycle listener; the presenter stays.
  static void stop();
  // A title opens through DeepLinks.onTitle; a rating request in the browser.
  static void open(const EpisodeAlert& alert);

  static std::int64_t pollIntervalSeconds();
  // 32 hex digits kept under "bl:alerts:device:v1", made on first use.
  static std::string deviceId();
  static void resetForTest();
};

}  // namespace bl
