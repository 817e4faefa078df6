#pragma once
// The observer of every service request: request ids, and the record of how
// each request ended. The reports themselves (de-duplication, the outage rule,
// uploads) come with the telemetry; until then finished requests are only
// handed to an optional listener, which tests use.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace bl {

struct FinishedRequest {
  std::optional<int> status;
  std::string method;
  std::int64_t elapsedMs = 0;
  std::string route;
  std::optional<std::string> requestId;
  std::exception_ptr error;  // null on success
};

class ApiFailureReport {
 public:
  // A fresh UUID v4.
  static std::string newRequestId();
  static void finished(FinishedRequest request);

  static inline std::function<void(const FinishedRequest&)> listener;
};

}  // namespace bl
