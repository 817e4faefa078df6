#pragma once
// The observer of every service request. It makes the request ids the service
// client sends, adds each finished request to the trail, attaches the request's
// facts to a failure, and files server-side failures to the error box:
// once per endpoint and failure kind in 60 s, at most 10 a run, and folded
// into one "api outage" report (then 600 s of silence) when three or more
// endpoints fail within 60 s. The error box's own uploads and "/healthz"
// probes are never looked at.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "base/json/json.h"
#include "base/observe/slot.h"

namespace bl {

class ApiException;

struct FinishedRequest {
  std::optional<int> status;
  std::string method;
  std::int64_t elapsedMs = 0;
  std::string route;  // the request path below the API prefix
  std::optional<std::string> requestId;
  std::exception_ptr error;  // the ApiException of a failed request; null on success
};

// The facts of one failed request.
struct ApiRequestFacts {
  std::string method;
  std::string route;  // the route template
  std::optional<std::string> requestId;
  std::optional<int> status;
  std::optional<std::string> failure;

  // "request_id", "http_method", "route", "http_status", "failure", "culprit".
  base::Json reportFields() const;
};

class ApiFailureReport {
 public:
  static constexpr std::int64_t kWindowMs = 60'000;
  static constexpr std::int64_t kOutageQuietMs = 600'000;
  static constexpr int kOutageRoutes = 3;
  static constexpr int kRunBudget = 10;

  // A fresh random (version 4) UUID, 36 characters.
  static std::string newRequestId();
  // The end of one request; never fails.
  static void finished(FinishedRequest request);

  // The facts attached to an ApiException, or none for anything else.
  static std::optional<ApiRequestFacts> factsOf(std::exception_ptr error);
  // True when the error is an ApiException that was already filed.
  static bool wasReported(std::exception_ptr error);
  // "4xx", "5xx", "timeout", "offline", "tls", "parse" or "unknown".
  static std::string failureKindOf(const ApiException& error);
  // Statuses the service's edge proxy answers when the service behind it is unreachable.
  static bool isEdgeStatus(int status);

  // Sees every finished request before the rules (tests).
  static inline base::Slot<void(const FinishedRequest&)> listener{"ApiFailureReport.listener", base::testSeam()};

  static void resetForTest();
};

}  // namespace bl
