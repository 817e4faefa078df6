#pragma once
// The one way the logic reaches the preferences store and the standard
// folders. Nothing here throws: a refusal of the platform answers none, is
// logged with "[storage] " and reported once per kind to the error box.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "base/async/task.h"

namespace platform {
class Prefs;
}

namespace bl {

class AppStorage {
 public:
  using Path = std::filesystem::path;

  // The preferences store, or none. A file that cannot be decoded is repaired
  // once and opened again.
  static std::shared_ptr<platform::Prefs> prefs();

  // The platform's folders, created (with parents) when missing; none when the
  // platform has no such folder, refuses it, or it cannot be created.
  static std::optional<Path> support();
  static std::optional<Path> temporary();
  static std::optional<Path> documents();
  static std::optional<Path> downloads();
  // A folder of that name inside the application-support folder, created when missing.
  static std::optional<Path> supportDir(std::string_view name);

  // The folder, created with its parents when missing; none when it still does
  // not exist afterwards or the file system refuses.
  static base::Task<std::optional<Path>> ensure(Path folder);
  static std::optional<Path> ensureSync(const Path& folder);

  // A refused kept-subtitle file (the download subsystem's).
  static void noteRefusal(std::string_view error);

  // Forgets which refusal kinds were reported (tests).
  static void resetForTest();
};

}  // namespace bl
