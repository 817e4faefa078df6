/*
 * Answers who is signed in by asking AuthService on every call, so no copy here can go stale after
 * a sign-out. The same file adapts the service client and the app lifecycle to AlertsHost, so that
 * alert code can fetch, report and listen for a resume through that interface alone.
 */
#include "features/auth/session_doors.h"

#include <utility>

#include "core/api/api_client.h"
#include "core/app_lifecycle.h"
#include "features/auth/auth_service.h"

namespace bl {

namespace {

class ServiceAlertsHost final : public AlertsHost {
 public:
  base::Task<base::Json> fetchAlerts(Query query) override {
    auto call = api().getJson("/api/me/alerts", {.fresh = true, .query = std::move(query)});
    Decoded answer = co_await call;
    // An answer without a value becomes a default Json, so callers must be ready for one that
    // holds no alerts.
    co_return answer.value_or(base::Json());
  }
  base::Task<> postShown(base::Json body) override {
    auto call = api().postJsonQuiet("/api/me/alerts/shown", std::move(body));
    co_await call;
  }
  // The bl:: prefix is needed: a bare signedIn() would find this member first and call itself
  // without end.
  bool signedIn() override { return bl::signedIn(); }
  base::Subscription onReturnToFront(std::function<void()> fn) override {
    return AppLifecycle::onResume(std::move(fn));
  }
};

}  // namespace

bool signedIn() { return AuthService::instance().user() != nullptr; }

std::optional<std::string> signedInId() {
  if (const auto& user = AuthService::instance().user()) return user->id;
  return std::nullopt;
}

bool signedInBetaTester() {
  const auto& user = AuthService::instance().user();
  return user && user->isBetaTester();
}

AlertsHost& serviceAlertsHost() {
  // Built on the first call and then shared, so callers may keep the reference.
  static ServiceAlertsHost host;
  return host;
}

}  // namespace bl
