#pragma once
// The record of background faults. This is a stand-in until the spool and
// upload land: it keeps every recorded fault in memory so callers' reports can
// be read back.

#include <string>
#include <string_view>
#include <vector>

namespace bl {

struct ErrorRecordOptions {
  int severity = 17;
};

class ErrorBox {
 public:
  using RecordOptions = ErrorRecordOptions;
  struct Record {
    std::string error;
    std::string context;
    int severity = 17;
  };

  static void init();
  // Records one fault; never fails.
  static void record(std::string_view error, std::string_view context = {}, RecordOptions options = {});
  // Writes waiting reports to disk at once (at window close).
  static void flushToDiskNow();

  // What has been recorded in this process, oldest first.
  static const std::vector<Record>& recorded();
  static void clearRecorded();
};

}  // namespace bl
