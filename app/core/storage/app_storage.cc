/*
 * Looks up and creates the app's folders and opens the preferences store, turning exceptions into
 * empty results. The folder functions go through root() and ensureSync(), and prefs() builds on
 * support(). Failures meet in refuse(), which shares one process-wide set of kinds already
 * reported. prefs() calls PrefsRepair::mend(), which itself needs support() but never prefs(), so
 * the two do not loop.
 */
#include "core/storage/app_storage.h"

#include <mutex>
#include <set>
#include <string>

#include "base/async/worker.h"
#include "base/log/log.h"
#include "core/storage/prefs_repair.h"
#include "core/telemetry/error_box.h"
#include "platform/folders/folders.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace fs = std::filesystem;

namespace {

// Guards gReported.
std::mutex gReportedMutex;
std::set<std::string, std::less<>> gReported;

// Logs every refusal; reports each kind once per process.
void refuse(std::string_view kind, std::string_view error) {
  base::debugLog("storage", std::string(kind) + ": " + std::string(error));
  {
    std::lock_guard lock(gReportedMutex);
    // Only the kind is the key: a second "directory" refusal for another path is logged but not
    // reported. The lock ends with this block, so the error box is called without it.
    if (!gReported.emplace(kind).second) return;
  }
  ErrorBox::record("storage_refused/" + std::string(kind) + ": " + std::string(error), "storage");
}

// Both fields empty means that nothing was thrown and yet the folder is not there; callers then
// return none without logging.
struct Ensured {
  std::optional<fs::path> folder;
  std::optional<std::string> error;
};

// The folder, created when missing; the file system's refusal is handed back.
Ensured ensureQuietly(const fs::path& folder) {
  try {
    std::error_code ec;
    // The overload taking ec does not throw, so a failed check falls through to creation, whose
    // exception carries the reason.
    if (fs::is_directory(folder, ec)) return {folder, {}};
    fs::create_directories(folder);
    if (fs::is_directory(folder, ec)) return {folder, {}};
    return {};
  } catch (const std::exception& e) {
    return {std::nullopt, e.what()};
  }
}

std::optional<fs::path> root(platform::Folder which) {
  std::optional<fs::path> path;
  try {
    path = platform::folders().path(which);
  } catch (const std::exception& e) {
    // The folder's name is part of the kind, so a refusal of one folder does not silence the
    // report for another.
    refuse("root/" + std::string(platform::folderName(which)), e.what());
    return std::nullopt;
  }
  // A folder the platform does not have is no refusal, so nothing is logged.
  if (!path) return std::nullopt;
  return AppStorage::ensureSync(*path);
}

}  // namespace

std::shared_ptr<platform::Prefs> AppStorage::prefs() {
  auto folder = support();
  if (!folder) {
    refuse("prefs", "no application-support folder");
    return nullptr;
  }
  fs::path file = *folder / std::string(platform::kPrefsFileName);
  std::string firstError;
  try {
    return platform::Prefs::open(file);
  } catch (const platform::PrefsFormatError& e) {
    // Kept because a failed second open is reported with this first error.
    firstError = e.what();
    PrefsRepairOutcome outcome = PrefsRepair::mend();
    // Only these outcomes changed the file; after any other, a second open would meet the same
    // content.
    if (outcome == PrefsRepairOutcome::restored || outcome == PrefsRepairOutcome::startedEmpty) {
      try {
        return platform::Prefs::open(file);
      } catch (const std::exception&) {
        // reported below with the first error
      }
    }
  } catch (const std::exception& e) {
    firstError = e.what();
  }
  refuse("prefs", firstError);
  return nullptr;
}

std::optional<fs::path> AppStorage::support() { return root(platform::Folder::support); }
std::optional<fs::path> AppStorage::temporary() { return root(platform::Folder::temporary); }
std::optional<fs::path> AppStorage::documents() { return root(platform::Folder::documents); }
std::optional<fs::path> AppStorage::downloads() { return root(platform::Folder::downloads); }

std::optional<fs::path> AppStorage::supportDir(std::string_view name) {
  auto base = support();
  if (!base) return std::nullopt;
  // The name must be relative, since joining an absolute path would replace the base.
  return ensureSync(*base / std::string(name));
}

// The folder is taken by value because the coroutine may outlive the caller's argument. File work
// runs on the worker, and the refusal is handled after the co_await.
base::Task<std::optional<fs::path>> AppStorage::ensure(fs::path folder) {
  Ensured result;
  try {
    // Named: GCC 12 destroys a capturing lambda made inside co_await twice.
    auto work = [folder] { return ensureQuietly(folder); };
    result = co_await base::onWorker(work);
  } catch (const std::exception& e) {
    result = {std::nullopt, e.what()};
  }
  if (result.error) refuse("directory", *result.error);
  co_return result.folder;
}

std::optional<fs::path> AppStorage::ensureSync(const fs::path& folder) {
  Ensured result = ensureQuietly(folder);
  if (result.error) refuse("directory", *result.error);
  return result.folder;
}

void AppStorage::noteRefusal(std::string_view error) { refuse("subtitle_file", error); }

void AppStorage::resetForTest() {
  std::lock_guard lock(gReportedMutex);
  gReported.clear();
}

}  // namespace bl
