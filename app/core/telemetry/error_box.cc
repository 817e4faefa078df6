#include "core/telemetry/error_box.h"

#include "base/log/log.h"

namespace bl {

namespace {
std::vector<ErrorBox::Record> gRecorded;
}

void ErrorBox::init() {}

void ErrorBox::record(std::string_view error, std::string_view context, RecordOptions options) {
  gRecorded.push_back({std::string(error), std::string(context), options.severity});
  base::debugLog("errorbox", "recorded (" + std::to_string(options.severity) + ") " + std::string(context) + ": " +
                                 std::string(error));
}

void ErrorBox::flushToDiskNow() {}

const std::vector<ErrorBox::Record>& ErrorBox::recorded() { return gRecorded; }

void ErrorBox::clearRecorded() { gRecorded.clear(); }

}  // namespace bl
