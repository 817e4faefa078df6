#pragma once
// UpdateDownload fetches the artefact of an offered release into the staging
// folder and checks it against the manifest's SHA-256 digest; one download at
// a time, its progress in state(). The staging folder is the user's own
// ("updates" under the user's cache folder, mode 0700, owned by this user):
// nothing found there is trusted unless it is ours and its digest matches,
// and an artefact without a valid digest is never staged.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/observe/value.h"
#include "core/update/update_check.h"

namespace bl {

enum class UpdateStage { idle, running, ready, failed };

struct UpdateDownloadState {
  UpdateStage stage = UpdateStage::idle;
  std::int64_t received = 0;
  std::int64_t total = 0;
  std::optional<std::string> filePath;
  bool minimised = false;

  std::optional<double> fraction() const;
  bool operator==(const UpdateDownloadState&) const = default;
};

class UpdateDownload {
 public:
  static constexpr std::int64_t kStepMs = 20'000;
  static constexpr std::int64_t kPublishBytes = 262'144;
  static constexpr std::int64_t kPublishMs = 200;

  static base::Value<UpdateDownloadState>& state();

  // Completes when the download has ended in any way.
  static base::Task<void> start(UpdateInfo release, bool background = false);
  static void cancel();
  // Adopts a staged artefact of an earlier run when it is ours and matches.
  static base::Task<void> restore(UpdateInfo release);

  static bool holdsApkFor(const UpdateInfo& release);

  // "brisalune-<code>.deb", ".rpm" or ".AppImage" by install kind.
  static std::string stagedName(std::int64_t code, const std::optional<std::string>& kind);
  // The staging folder, made when missing; none when it cannot be had or is
  // not a folder (no link) of mode 0700 owned by this user.
  static std::optional<std::filesystem::path> stagingFolder();
  // A regular file (not a link) owned by this user.
  static bool ownedByUs(const std::filesystem::path& file);
  // The file's SHA-256 equals the digest; an empty digest never matches.
  static base::Task<bool> matches(std::filesystem::path file, std::string digest);

  static void resetForTest();
};

}  // namespace bl
