#pragma once
// ErrorBox: the process-wide record of background faults. Each fault becomes a
// report (one JSON envelope) in a bounded queue (200 reports, about 256 KiB)
// mirrored to "error_box/spool.json" in the application-support folder, and
// uploaded in batches of at most 20 to "/api/errors/ingest" with the install
// id in "X-BL-Install": 5 s after the first waiting report, at once from 20,
// never sooner than 120 s after a failed upload or 10 s after a spool of the
// previous run was loaded. Nothing here shows anything or throws.
//
//   ErrorBox::init();                                   // once, early at start
//   ErrorBox::record("storage_refused/prefs: ...", "storage", {.severity = 13});

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "base/observe/slot.h"

namespace bl {

struct ErrorRecordOptions {
  int severity = 17;
  std::optional<std::string> stackTrace;
  // Extra envelope fields: "request_id", "http_method", "route", "http_status",
  // "failure", "culprit" and "hang_ms" are taken when not null.
  std::optional<base::Json> fields;
  // A fault of an earlier run: the version that ran and when the fault began
  // (milliseconds since the epoch). Such a report carries no trail.
  std::optional<std::string> pastAppVersion;
  std::optional<std::int64_t> pastAtMs;
};

class ErrorBox {
 public:
  using RecordOptions = ErrorRecordOptions;
  static constexpr const char* kInstallKey = "bl:errorbox:install:v1";
  static constexpr const char* kIngestPath = "/api/errors/ingest";
  static constexpr std::size_t kMaxReports = 200;
  static constexpr std::size_t kMaxWeight = 262'144;
  static constexpr std::size_t kBatch = 20;
  static constexpr std::int64_t kFlushDelayMs = 5'000;
  static constexpr std::int64_t kBackOffMs = 120'000;
  static constexpr std::int64_t kLoadedSpoolFloorMs = 10'000;
  static constexpr std::int64_t kSpoolEveryMs = 2'000;

  // What was handed to the error box, in order (a test aid).
  struct Record {
    std::string error;
    std::string context;
    int severity = 17;
  };

  // The details of an error raised while views were built, laid out or painted.
  struct ViewError {
    std::exception_ptr error;
    std::optional<std::string> stackTrace;
    std::optional<std::string> context;
    bool silent = false;
  };

  // Installs the uncaught-error filter and starts the install-id lookup and the
  // spool load. A second call does nothing.
  static void init();

  // Records one fault; never fails. From another thread the report is made on the loop.
  static void record(std::string_view error, std::string_view context = {}, RecordOptions options = {});
  // The same for an error object: an ApiException with facts attached by the
  // failure report brings its request's fields.
  static void recordError(std::exception_ptr error, std::string_view context = {}, RecordOptions options = {});

  // The engine's view-error hook.
  static void onViewError(const ViewError& details);
  // The uncaught-error filter (installed by init); answers whether the error counts as handled.
  static bool onUncaught(std::exception_ptr error);

  // Writes the queue to the spool synchronously (at window close, after a hang report).
  static void flushToDiskNow();
  // The install id: 32 lower-case hex digits kept under "bl:errorbox:install:v1".
  static base::Task<std::string> installId();
  // The spool folder, created when missing; none when it cannot be had.
  static std::optional<std::filesystem::path> spoolDirectoryPath();

  // The signed-in viewer's id; the sign-in state fills this hook.
  static inline base::Slot<std::optional<std::string>()> userId{"ErrorBox.userId"};

  // The text of any error, as a report's message quotes it.
  static std::string errorText(std::exception_ptr error);
  // Cuts a text longer than limit characters to its first limit characters and "…".
  static std::string clip(std::string_view text, std::size_t limit);

  // Test aids.
  static const std::vector<Record>& recorded();
  static void clearRecorded();
  // The envelopes waiting to be sent, oldest first.
  static std::vector<base::Json> pending();
  // An upload is under way.
  static bool uploading();
  // A spool write is queued or under way.
  static bool spooling();
  static void resetForTest();
};

}  // namespace bl
