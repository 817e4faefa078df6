#pragma once
// The three telemetry switches, each on unless the service turns it off
// through the home line-up's "telemetry" object. They are kept under
// "bl:telemetry:flags:v1" for the next start.

#include "base/async/task.h"
#include "base/json/json.h"
#include "base/observe/value.h"

namespace bl {

class TelemetryFlags {
 public:
  static constexpr const char* kPrefKey = "bl:telemetry:flags:v1";

  static bool hangWatchdog();
  static bool apiFailureReports();
  static bool trail();
  // Rises by one whenever any switch changes.
  static base::Value<int>& revision();

  // Reads the stored switches once (after the preferences repair); every call
  // awaits the same read.
  static base::Task<void> load();
  // The line-up's "telemetry" member (nullptr when absent); stored. A stored
  // copy read later is ignored.
  static void applyFrom(const base::Json* value);

  // Applies a value: a switch is off only when its member is exactly false.
  // Storing writes the three switches when they differ from the stored text.
  static void apply(const base::Json& value, bool store);

  static void resetForTest();
};

}  // namespace bl
