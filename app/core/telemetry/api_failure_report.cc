/*
 * Takes each finished request through one fixed path: a trail entry, facts attached to its
 * exception, then a row of filters that decide whether a report goes to the error box. All memory
 * of earlier failures sits in one process-wide State without a lock. Code that later meets the
 * same exception finds its facts and its reported mark through the address of the exception
 * object.
 */
#include "core/telemetry/api_failure_report.h"

#include <sys/random.h>

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <set>

#include "base/async/clock.h"
#include "core/api/api_exception.h"
#include "core/telemetry/error_box.h"
#include "core/telemetry/route_template.h"
#include "core/telemetry/telemetry_flags.h"
#include "core/telemetry/trail.h"

namespace bl {

namespace {

// The facts and reported marks live with their exceptions. Exceptions carry no
// slot for them, so the association holds the newest exceptions themselves
// (which keeps their addresses from being reused while they are looked up).
constexpr std::size_t kAssociations = 256;

// The error member keeps the exception alive, which keeps object, the lookup key, valid.
struct Association {
  std::exception_ptr error;
  const ApiException* object = nullptr;
  ApiRequestFacts facts;
  bool reported = false;
};

struct State {
  std::deque<Association> associations;
  // Time and route template of recent failures, oldest first, so expired ones can be dropped from
  // the front.
  std::deque<std::pair<std::int64_t, std::string>> recent;
  std::optional<std::int64_t> quietUntil;
  // When a report was last let through for a key such as "GET /x 5xx".
  std::map<std::string, std::int64_t> lastByKey;
  int filed = 0;
};

State& s() {
  static State state;
  return state;
}

// Rethrowing is how the type behind an exception_ptr is found. The pointer refers to the exception
// object itself and is valid only while some exception_ptr still holds it.
const ApiException* apiExceptionOf(const std::exception_ptr& error) {
  if (!error) return nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return &e;
  } catch (...) {
    return nullptr;
  }
}

Association* associationOf(const ApiException* object) {
  if (!object) return nullptr;
  for (auto& a : s().associations) {
    if (a.object == object) return &a;
  }
  return nullptr;
}

// A known exception gets new facts but keeps its reported mark. A new one goes to the back and
// pushes out the oldest beyond 256; removing from the front leaves the returned reference valid.
Association& associate(const std::exception_ptr& error, const ApiException* object, ApiRequestFacts facts) {
  if (Association* a = associationOf(object)) {
    a->facts = std::move(facts);
    return *a;
  }
  s().associations.push_back({error, object, std::move(facts), false});
  while (s().associations.size() > kAssociations) s().associations.pop_front();
  return s().associations.back();
}

bool startsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Absent values are written as JSON null. The culprit joins method and route, for example "api GET
// /x".
base::Json ApiRequestFacts::reportFields() const {
  base::Json j = base::Json::object();
  j["request_id"] = requestId ? base::Json(*requestId) : base::Json();
  j["http_method"] = method;
  j["route"] = route;
  j["http_status"] = status ? base::Json(*status) : base::Json();
  j["failure"] = failure ? base::Json(*failure) : base::Json();
  j["culprit"] = "api " + method + " " + route;
  return j;
}

std::string ApiFailureReport::newRequestId() {
  unsigned char b[16];
  // An error and a short read are treated alike: both refill the whole array from the fallback
  // generator.
  bool drawn = getrandom(b, sizeof b, 0) == ssize_t(sizeof b);
  if (!drawn) {
    std::minstd_rand fallback(std::random_device{}());
    for (auto& byte : b) byte = static_cast<unsigned char>(fallback() & 0xff);
  }
  // Sets the version bits and, in byte 8, the variant bits: 0xab in byte 6 becomes 0x4b, and 0xff
  // in byte 8 becomes 0xbf.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0x0f];
  }
  return out;
}

std::string ApiFailureReport::failureKindOf(const ApiException& e) {
  // A status outranks the failure value. The test is only against 500, so 404 gives "4xx" and so
  // would 302.
  if (e.status()) return *e.status() < 500 ? "4xx" : "5xx";
  switch (e.failure()) {
    case ApiFailure::timeout:
      return "timeout";
    case ApiFailure::offline:
      return "offline";
    case ApiFailure::tls:
      return "tls";
    case ApiFailure::malformed:
      return "parse";
    case ApiFailure::server:
      return "5xx";
    case ApiFailure::none:
    case ApiFailure::unknown:
      break;
  }
  return "unknown";
}

bool ApiFailureReport::isEdgeStatus(int status) {
  return status == 521 || status == 522 || status == 523 || status == 525 || status == 526 || status == 530;
}

std::optional<ApiRequestFacts> ApiFailureReport::factsOf(std::exception_ptr error) {
  if (Association* a = associationOf(apiExceptionOf(error))) return a->facts;
  return std::nullopt;
}

bool ApiFailureReport::wasReported(std::exception_ptr error) {
  Association* a = associationOf(apiExceptionOf(error));
  return a && a->reported;
}

void ApiFailureReport::finished(FinishedRequest r) {
  try {
    listener(r);
    // These are prefix tests. Without the first, a failed upload of reports would itself produce a
    // report.
    if (startsWith(r.route, "/api/errors/ingest") || startsWith(r.route, "/healthz")) return;
    const ApiException* ex = apiExceptionOf(r.error);
    std::optional<std::string> failure;
    if (ex) failure = failureKindOf(*ex);
    const std::optional<int> status = ex && ex->status() ? ex->status() : r.status;
    Trail::api(r.method, r.route, r.elapsedMs, status, failure, r.requestId);
    if (!ex) return;

    ApiRequestFacts facts{upper(r.method), RouteTemplate::of(r.route), r.requestId, status, failure};
    Association& a = associate(r.error, ex, facts);
    // The other kinds keep their facts but stay unmarked, so the error box can still record them
    // if they surface elsewhere.
    if (*failure != "5xx" && *failure != "parse" && *failure != "unknown") return;
    // Marked before the switch, the quiet time and the budget are consulted, so a failure held
    // back by one of those also counts as reported and is dropped by the error box's handlers.
    a.reported = true;
    if (!TelemetryFlags::apiFailureReports()) return;

    const std::int64_t now = base::clock().nowMs();
    if (s().quietUntil && now < *s().quietUntil) return;
    auto& recent = s().recent;
    while (!recent.empty() && now - recent.front().first > kWindowMs) recent.pop_front();
    recent.emplace_back(now, facts.route);
    // Counts different routes, not failures: A, B, A within the window makes 2, and a failure of C
    // then makes 3, an outage.
    std::set<std::string> routes;
    for (const auto& [at, route] : recent) routes.insert(route);
    const int distinct = int(routes.size());
    const bool outage = distinct >= kOutageRoutes;
    if (outage) {
      s().quietUntil = now + kOutageQuietMs;
      recent.clear();
    } else {
      // Such a failure is not filed alone, but it has already entered the window above and can
      // help to form an outage.
      if (status && isEdgeStatus(*status)) return;
      const std::string key = facts.method + " " + facts.route + " " + *failure;
      auto last = s().lastByKey.find(key);
      // A dropped repeat does not update the time, so a steady failure is let through again: after
      // a report at 0, one at 59,999 is dropped and one at 60,000 passes.
      if (last != s().lastByKey.end() && now - last->second < kWindowMs) return;
      s().lastByKey[key] = now;
    }
    // Outage reports use up the same budget as single ones.
    if (s().filed >= kRunBudget) return;
    ++s().filed;

    base::Json fields = facts.reportFields();
    if (!outage) {
      ErrorBox::recordError(r.error, "api " + facts.method + " " + facts.route, {.fields = fields});
    } else {
      // The route is cleared because several failed; the request id, method and status remain
      // those of the latest failure.
      fields["route"] = nullptr;
      fields["culprit"] = "api outage";
      ErrorBox::record("backend unreachable: " + *failure + " on " + std::to_string(distinct) + " routes", "api",
                       {.fields = fields});
    }
  } catch (...) {
  }
}

void ApiFailureReport::resetForTest() {
  s() = State{};
  listener.reset();
}

}  // namespace bl
