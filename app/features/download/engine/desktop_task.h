#pragma once
// The engine's own record of a task, its stored form, and the file names of a
// task (the finished file and its ".part").

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "features/download/engine/transfer_task.h"

namespace bl {

// A stored task that cannot be read (a missing or mistyped key, an unknown status).
class DesktopTaskError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DesktopTask {
  std::string id;
  std::string url;
  std::string dir;
  std::string name;
  TransferStatus status = TransferStatus::enqueued;
  int progress = 0;
  std::int64_t createdAt = 0;
  std::optional<int> refused;
  // The size the finished file must have; stored under "bytes" only when known.
  std::optional<std::int64_t> expectedBytes;
  // Not stored: the transfer lost its connection and waits to connect again.
  bool reconnecting = false;

  // Throws DesktopTaskError.
  static DesktopTask fromJson(const base::Json& j);
  base::Json toJson() const;
  TransferTask row() const;

  std::filesystem::path targetFile() const;
  std::filesystem::path partFile() const;
};

// The folder and the name, with one "/" between them.
std::string joinPath(std::string_view dir, std::string_view name);
// Deletes a file when it exists; every error is ignored.
void deleteQuietly(const std::filesystem::path& file);
// The file's length, or 0 when it does not exist.
std::int64_t fileLength(const std::filesystem::path& file);

// What was read of a stored task list.
struct StoredTaskList {
  std::vector<DesktopTask> tasks;
  // Every element was read.
  bool intact = true;
  // Why elements were not read, one line each.
  std::vector<std::string> problems;
};

// Reads the stored list's text: each readable task is kept, each unreadable
// element is skipped and named in `problems`.
StoredTaskList readTaskList(std::string_view text);
std::string writeTaskList(const std::vector<DesktopTask>& tasks);

// The longest file name the folder's file system takes, in bytes (255 when unknown).
std::size_t nameLimitOf(const std::filesystem::path& dir);
// The name cut to maxBytes at a character boundary, keeping its extension.
std::string fitFileName(std::string_view name, std::size_t maxBytes);
// The n-th free variant of a name: "Film (2).mkv" for n = 2, cut to maxBytes.
std::string numberedFileName(std::string_view name, int n, std::size_t maxBytes);

}  // namespace bl
