/*
 * Gives failures one form and sorts them into kinds. Errors from the network, from JSON reading
 * and from the service are rethrown inside the helpers, so that the catch clauses can tell them
 * apart by type. Status and kind are separate: an error may carry either one.
 */
#include "core/api/api_exception.h"

#include "base/json/json.h"
#include "platform/http/http_client.h"

namespace bl {

const char* apiFailureName(ApiFailure f) {
  switch (f) {
    case ApiFailure::none:
      return "none";
    case ApiFailure::offline:
      return "offline";
    case ApiFailure::timeout:
      return "timeout";
    case ApiFailure::tls:
      return "tls";
    case ApiFailure::malformed:
      return "malformed";
    case ApiFailure::server:
      return "server";
    case ApiFailure::unknown:
      return "unknown";
  }
  return "unknown";
}

std::string toString(ApiFailure f) { return std::string("ApiFailure.") + apiFailureName(f); }

// The base class is built before the members, so the text is composed from message and fields
// before they are moved away. "HTTP 503" with status 503 gives "ApiException(HTTP 503, 503)".
ApiException::ApiException(std::string message, Fields fields)
    : std::runtime_error(fields.status ? "ApiException(" + message + ", " + std::to_string(*fields.status) + ")"
                                       : "ApiException(" + message + ")"),
      _message(std::move(message)),
      _f(std::move(fields)) {}

std::string ApiException::toString() const { return what(); }

std::string ApiException::faultClass() const {
  if (_f.status) return "status=" + std::to_string(*_f.status);
  return std::string("reason=") + apiFailureName(_f.failure);
}

ApiFailure apiFailureOf(std::exception_ptr error) {
  // Rethrowing a null pointer is undefined, so it is answered first.
  if (!error) return ApiFailure::unknown;
  try {
    std::rethrow_exception(error);
  } catch (const platform::HttpError& e) {
    // Timeouts are asked about before the kind, so they win over it.
    if (e.isTimeout()) return ApiFailure::timeout;
    switch (e.kind()) {
      case platform::HttpFailure::tls:
        return ApiFailure::tls;
      case platform::HttpFailure::offline:
        return ApiFailure::offline;
      case platform::HttpFailure::malformed:
        return ApiFailure::malformed;
      default:
        return ApiFailure::unknown;
    }
  } catch (const base::JsonTypeError&) {
    return ApiFailure::malformed;
  } catch (const ApiException& e) {
    // A status of 500 or more counts as server, whatever kind the exception carries.
    if (e.status() && *e.status() >= 500) return ApiFailure::server;
    if (e.failure() != ApiFailure::none) return e.failure();
    return ApiFailure::unknown;
  } catch (...) {
    return ApiFailure::unknown;
  }
}

std::string errorText(std::exception_ptr error) {
  if (!error) return "unknown error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace bl
