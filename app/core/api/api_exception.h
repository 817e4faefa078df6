#pragma once
// Failures of service calls: every one reaches the caller as an ApiException
// with a failure kind.

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace bl {

enum class ApiFailure { none, offline, timeout, tls, malformed, server, unknown };

// "none", "offline", ... ; toString gives "ApiFailure.<name>".
const char* apiFailureName(ApiFailure f);
std::string toString(ApiFailure f);

struct ApiExceptionFields {
  std::optional<int> status;
  std::optional<std::string> code;
  std::optional<std::string> party;
  std::optional<std::int64_t> retryAfterSeconds;
  ApiFailure failure = ApiFailure::none;
};

class ApiException : public std::runtime_error {
 public:
  using Fields = ApiExceptionFields;
  explicit ApiException(std::string message, Fields fields = {});

  const std::string& message() const { return _message; }
  const std::optional<int>& status() const { return _f.status; }
  const std::optional<std::string>& code() const { return _f.code; }
  const std::optional<std::string>& party() const { return _f.party; }
  const std::optional<std::int64_t>& retryAfter() const { return _f.retryAfterSeconds; }
  ApiFailure failure() const { return _f.failure; }

  // "ApiException(<message>)" or "ApiException(<message>, <status>)".
  std::string toString() const;
  // "status=<status>" or "reason=<failure name>".
  std::string faultClass() const;

 private:
  std::string _message;
  Fields _f;
};

// The failure kind of any error (ApiFailure.of).
ApiFailure apiFailureOf(std::exception_ptr error);
// The text form of any error, as "Network error: " messages quote it.
std::string errorText(std::exception_ptr error);

}  // namespace bl
