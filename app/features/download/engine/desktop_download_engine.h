#pragma once
// DesktopDownloadEngine: downloads one file per task over HTTP into a ".part"
// file beside the target, resumes it with byte ranges after every break, and
// keeps its task list under "bl:desktopDownloads:v1" so tasks survive a restart.
//
//   auto& engine = bl::DesktopDownloadEngine::instance();
//   auto sub = engine.events().connect([](const bl::DesktopDownloadEvent& e) { ... });
//   std::string id = co_await engine.enqueue("Film.mkv", "/home/me/Brisalune", url);
//   co_await engine.pause(id);
//   std::optional<std::string> next = co_await engine.resume(id);  // a new task id
//
// - The name a task gets may differ from the one asked for: it is shortened to
//   the file system's limit (keeping the extension) and, when another task of
//   the list already owns that target or its ".part", made unique (" (2)").
//   Read the task's `fileName` for the file on disk.
// - With `expectedBytes` known, a file of another size is never called
//   complete: an answer that declares another size writes nothing (the attempt
//   counts as a broken connection), and a body that ends at another size fails
//   the task with progress 0 and its ".part" removed.
// - A stored list with unreadable tasks keeps every readable one; the unread
//   value is kept aside under "bl:desktopDownloads:v1:unread" and `listIntact`
//   is false for the rest of the process.
// - Events are delivered on the loop after the change, in the order emitted.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/observe/signal.h"
#include "features/download/engine/transfer_task.h"

namespace bl {

// One change of one task.
struct DesktopDownloadEvent {
  std::string taskId;
  TransferStatus status = TransferStatus::undefined;
  int progress = 0;
  std::optional<int> refusedStatus;          // the HTTP status that refused the last attempt
  std::optional<std::int64_t> retryAfterMs;  // only a failure carries one
  bool reconnecting = false;                 // the connection was lost; another attempt follows
};

// Kept trivially destructible: it is passed inside co_await expressions.
struct EnqueueOptions {
  // The size the finished file must have, when known (0 or less: unknown).
  std::optional<std::int64_t> expectedBytes;
};

class DesktopDownloadEngine {
 public:
  static constexpr const char* kPrefsKey = "bl:desktopDownloads:v1";
  static constexpr const char* kUnreadKey = "bl:desktopDownloads:v1:unread";

  static DesktopDownloadEngine& instance();

  base::Signal<const DesktopDownloadEvent&>& events();

  // Reads and repairs the stored list the first time; later calls share that read.
  base::Task<void> load();
  base::Task<std::vector<TransferTask>> loadTasks();
  // Creates a task and starts its transfer (resuming a ".part" already on disk);
  // answers the new task id.
  base::Task<std::string> enqueue(std::string fileName, std::string folder, std::string url,
                                  EnqueueOptions options = {});
  // Reissues a failed or canceled task under a new id; none for any other.
  base::Task<std::optional<std::string>> retry(std::string taskId);
  // Reissues a paused task under a new id; none for any other.
  base::Task<std::optional<std::string>> resume(std::string taskId);
  // Stops a running task and marks it paused (its ".part" stays).
  base::Task<void> pause(std::string taskId);
  // Stops a running or enqueued task, marks it canceled and deletes its ".part".
  base::Task<void> cancel(std::string taskId);
  // Stops the task, deletes its ".part" (and the finished file when asked) and drops it.
  base::Task<void> remove(std::string taskId, bool deleteFile);
  // The tasks the last exit left running or enqueued; the list empties.
  std::vector<std::string> takeInterrupted();
  base::Task<void> updateSavedDir(std::string taskId, std::string folder);
  // False when the stored list was not read whole.
  bool listIntact() const;

  // Moves a finished ".part" onto the target, atomically replacing a file
  // already there; retries a refused rename for up to 15 s.
  static base::Task<void> fileAway(std::filesystem::path partFile, std::filesystem::path targetFile);

  // Aborts every transfer and forgets the engine (tests).
  static void resetForTest();

  struct Impl;
  ~DesktopDownloadEngine();

 private:
  DesktopDownloadEngine();
  base::Signal<const DesktopDownloadEvent&> _events;
  std::shared_ptr<Impl> _impl;
};

}  // namespace bl
