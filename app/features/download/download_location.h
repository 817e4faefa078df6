#pragma once
// DownloadLocation: where downloads go on disk. Films lie in the root, a
// series' episodes in a folder named after the title. The viewer may pick
// another root; finished downloads then move to where they belong.
//
//   std::string folder = co_await DownloadLocation::instance().resolveFor(true, "The Show");
//   if (!DownloadLocation::folderReady(folder)) ...
//
// - The default root is "Brisalune" in the downloads folder, else in the
//   documents folder, else in "$HOME/Downloads".
// - A move never replaces a file already in the new folder: the moved file
//   takes a free name (" (2)") and its task follows it. A copy across devices
//   that fails leaves no partial file behind.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "base/observe/notifier.h"

namespace bl {

enum class FolderPickOutcome { chosen, cancelled, unusable };

class DownloadLocation : public base::Notifier {
 public:
  static constexpr const char* kRootKey = "bl:downloadRoot:v2";
  static constexpr const char* kMigratedKey = "bl:downloadMigrated:v2";

  static DownloadLocation& instance();
  static void resetForTest();

  base::Task<> load();
  base::Task<std::string> resolveRoot();
  base::Task<std::string> resolveFor(bool isSeries, std::optional<std::string> title);

  static std::optional<std::string> sanitizeFolderName(std::optional<std::string_view> title);
  static std::string sanitizeFileName(std::string_view name);
  // The same cleaning with another name for an empty result.
  static std::string cleanFileName(std::string_view name, std::string_view whenEmpty);
  static bool isWindowsReservedName(std::string_view name);
  static bool folderReady(const std::string& path);
  static bool ensureAccess() { return true; }
  // "Downloads/Brisalune" of "/home/u/Downloads/Brisalune".
  static std::string shortLabel(std::string_view path);

  std::string displayLabel() const;
  std::string displayPath() const;
  std::string defaultLabel() const;
  const std::optional<std::string>& chosenRoot() const { return _chosen; }

  base::Task<FolderPickOutcome> pickFolder();
  base::Task<> choose(std::optional<std::string> path);
  base::Task<> migrateIfNeeded();
  base::Task<int> migrateCompletedDownloads(std::optional<std::string> fromHint = std::nullopt);

 private:
  DownloadLocation() = default;
  std::string _defaultRoot();
  std::string _defaultRootSync() const;
  static bool _canCreateFilesIn(const std::string& folder);

  std::optional<std::string> _chosen;
  bool _loaded = false;
  std::optional<std::string> _resolvedDefault;
  std::optional<base::Task<>> _migration;
};

}  // namespace bl
