#pragma once
// One running task of the desktop engine: the requests that fill its ".part",
// resuming by byte range after every break, the watchdog that replaces a
// stalled or collapsing connection, and the rename onto the finished name.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/async/task.h"
#include "features/download/engine/desktop_task.h"
#include "platform/http/http_client.h"

namespace bl {

// What a transfer needs of its engine.
class TransferHost {
 public:
  virtual ~TransferHost() = default;
  // Writes the task list (awaited; its failure reaches the caller).
  virtual base::Task<void> persist() = 0;
  // Emits the task's current state.
  virtual void emitTask(const DesktopTask& task, std::optional<std::int64_t> retryAfterMs = std::nullopt) = 0;
  // The transfer's run ended.
  virtual void transferEnded(const std::string& taskId, const void* transfer) = 0;
};

// A connection that broke in a way the next attempt may mend (a body cut
// short, a range answered from the wrong place, a watchdog recycle).
class TransferBroken : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The watchdog ended an attempt.
class TransferRecycled : public TransferBroken {
 public:
  explicit TransferRecycled(const std::string& reason);
};

// The finished file does not have the size the download must have.
class TransferWrongSize : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Judges one attempt's flow of bytes, on the attempt's own clock (milliseconds
// since its body began): a reason to replace the connection after 30 s without
// a chunk, or after a 45 s window whose rate fell below 15 % of the attempt's
// best window and below 512 KiB/s.
class TransferWatchdog {
 public:
  void received(std::int64_t bytes, std::int64_t atMs);
  // The reason to recycle, once; none while the flow is fine.
  std::optional<std::string> tick(std::int64_t atMs);

 private:
  std::int64_t _lastChunk = 0;
  std::int64_t _windowStart = 0;
  std::int64_t _windowBytes = 0;
  int _windows = 0;
  double _bestRate = 0;
};

inline constexpr const char* kTransferUserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0 Safari/537.36";

class Transfer : public std::enable_shared_from_this<Transfer> {
 public:
  Transfer(std::shared_ptr<DesktopTask> task, std::shared_ptr<TransferHost> host);

  // Runs the transfer in the background until it finishes, gives up or is aborted.
  void start();
  // Ends the transfer quietly: the connection drops at once; the status is the caller's.
  void abort();
  bool aborted() const { return _aborted; }

 private:
  struct Refusal {
    std::optional<int> status;
    std::optional<std::int64_t> retryAfterMs;
  };
  struct Attempt;

  base::Task<void> run();
  base::Task<void> attempt(Refusal& refusal);
  bool judge(platform::Response& response, Attempt& at, Refusal& refusal);
  base::Task<void> receive(platform::Response& response, Attempt& at, int fd);
  void setLimit(Attempt& at) const;
  [[noreturn]] void overrun(const Attempt& at) const;
  base::Task<void> finish();
  base::Task<void> fail(const std::string& error, const Refusal& refusal);
  void closeClient();

  std::shared_ptr<DesktopTask> _task;
  std::shared_ptr<TransferHost> _host;
  std::unique_ptr<platform::HttpClient> _client;
  bool _aborted = false;
  bool _answered = false;
};

// The total from a "content-range" of the form "bytes */N", else none.
std::optional<std::int64_t> completeLength(const platform::Response& response);
// The first byte of a "content-range" of the form "bytes A-B/N" (or "/*"), else none.
std::optional<std::int64_t> rangeStart(const platform::Response& response);
// A "retry-after" of whole seconds, 0 or more, in milliseconds; none otherwise.
std::optional<std::int64_t> retryAfterOf(const platform::Response& response);
// Errors as they go to the log: addresses and tokens scrubbed.
std::string logSafe(std::string_view error);
// Tests: the room a folder's disk has for a body of unknown size (none: the real one).
void setDiskRoomForTest(std::function<std::int64_t(const std::filesystem::path&)> probe);

}  // namespace bl
