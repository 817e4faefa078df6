#include "core/telemetry/api_failure_report.h"

#include <glib.h>

namespace bl {

std::string ApiFailureReport::newRequestId() {
  gchar* id = g_uuid_string_random();
  std::string out(id);
  g_free(id);
  return out;
}

void ApiFailureReport::finished(FinishedRequest request) {
  if (listener) listener(request);
}

}  // namespace bl
