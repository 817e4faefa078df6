// Moving finished downloads to the folder they belong in now.
#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/log/log.h"
#include "core/telemetry/qoe_fault.h"
#include "features/download/data/download_meta.h"
#include "features/download/download_location.h"
#include "features/download/engine/desktop_download_engine.h"

namespace bl {

namespace fs = std::filesystem;

namespace {

enum class Moved { yes, occupied, failed };

// Renames without ever replacing what is at `to`.
int renameNoReplace(const fs::path& from, const fs::path& to) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

// Across devices: a copy beside the target, put in place without replacing, then
// the source goes. A failed copy leaves nothing behind in the new folder.
Moved copyAcross(const fs::path& from, const fs::path& to) {
  fs::path temp = to.parent_path() / ("." + to.filename().string() + ".moving");
  std::error_code ec;
  fs::remove(temp, ec);
  bool copied = fs::copy_file(from, temp, fs::copy_options::none, ec) && !ec;
  int err = copied ? renameNoReplace(temp, to) : EIO;
  if (err != 0) {
    fs::remove(temp, ec);
    return err == EEXIST ? Moved::occupied : Moved::failed;
  }
  fs::remove(from, ec);
  return Moved::yes;
}

Moved moveFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (fs::exists(to, ec)) return Moved::occupied;
  int err = renameNoReplace(from, to);
  if (err == 0) return Moved::yes;
  if (err == EEXIST) return Moved::occupied;
  if (err == EXDEV) return copyAcross(from, to);
  return Moved::failed;
}

std::string trimmedFolder(std::string f) {
  if (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

}  // namespace

base::Task<int> DownloadLocation::migrateCompletedDownloads(std::optional<std::string> fromHint) {
  auto& engine = DesktopDownloadEngine::instance();
  std::vector<TransferTask> tasks = co_await engine.loadTasks();
  std::string root = co_await resolveRoot();
  int moved = 0;
  if (!tasks.empty()) {
    auto records = DownloadMetaStore::all();
    for (const TransferTask& task : tasks) {
      if (task.status != TransferStatus::complete || !task.fileName || task.fileName->empty()) continue;
      auto record = records.find(task.id);
      bool series = record != records.end() && record->second.isSeries;
      std::optional<std::string> title = record != records.end() ? record->second.title : std::nullopt;
      std::string target = co_await resolveFor(series, title);
      if (trimmedFolder(task.folder) == trimmedFolder(target)) continue;
      fs::path from = fs::path(task.folder) / *task.fileName;
      if (!fs::exists(from)) continue;  // a failing check ends the migration
      // A file of that name already in the new folder is the viewer's: it is never
      // replaced, and this download stays where it is (its task names its file).
      Moved result = moveFile(from, fs::path(target) / *task.fileName);
      if (result != Moved::yes) {
        base::debugLog("download", result == Moved::occupied ? "not moved, the new folder has a file of that name"
                                                             : "not moved, the file could not be moved");
        continue;
      }
      bool followed = false;
      try {
        co_await engine.updateSavedDir(task.id, target);
        followed = true;
        ++moved;
      } catch (const std::exception& e) {
        base::debugLog("download", std::string("moved file's task not updated: ") + QoeFault::scrub(e.what()));
      }
      // The task still names the old folder: the file goes back there.
      if (!followed) moveFile(fs::path(target) / *task.fileName, from);
    }
  }
  if (fromHint && trimmedFolder(*fromHint) != trimmedFolder(root)) {
    std::error_code ec;
    if (fs::is_directory(*fromHint, ec) && fs::is_empty(*fromHint, ec)) fs::remove(*fromHint, ec);
  }
  co_return moved;
}

}  // namespace bl
