#pragma once
// UpdateDownload fetches the artefact of an offered release into the staging
// folder and checks it against the manifest's SHA-256 digest; one download at
// a time, its progress in state(). The staging folder is the user's own
// ("updates" under the user's cache folder, mode 0700, owned by this user):
// nothing found there is trusted unless it is ours and its digest matches,
// and an artefact without a valid digest is never staged.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "base/observe/value.h"
#include "core/update/update_check.h"

namespace bl {

enum class UpdateStage { idle, running, ready, failed };
enum class UpdateInstall { started, failed };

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
  // The viewer sends the download to the background, or brings its card back.
  static void minimise();
  static void expand();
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

  // Installs the staged artefact the way this build was installed: a package
  // through pkexec and the system's package tool, an AppImage by a swap after
  // the program has exited (the new file renamed over the old one within its
  // folder). The staged file must still match the digest of the offered release, or of the
  // release given (the silent install's, which stays staged when the viewer skips its offer).
  static base::Task<UpdateInstall> install(bool relaunch = true, std::optional<UpdateInfo> release = std::nullopt);
  // What tells the viewer why the last install failed, when they can act on it.
  static const std::optional<std::string>& installFailure();
  // An installer was started in this process.
  static bool installLaunched();

  // The package tool's command line for a staged package: the first candidate
  // whose program exists, or none.
  static std::optional<std::vector<std::string>> linuxPackageCommand(
      const std::string& kind, const std::string& path, const std::function<bool(const std::string&)>& exists);
  // The AppImage to replace: $APPIMAGE, else the executable when it ends in ".AppImage".
  static std::optional<std::filesystem::path> appImageTargetOf(const std::map<std::string, std::string>& env,
                                                               const std::filesystem::path& executable);
  // Whether the target's folder refuses the new file beside it (the swap renames within the folder).
  static bool appImageCannotSwapAt(const std::filesystem::path& target);
  // A note left by a failed swap is reported (severity 13) and removed.
  static base::Task<void> reportInstallFault();
  // The swap script: $1 the process to wait for, $2 the new file, $3 the file to replace, $4 "1" to relaunch.
  static const char* swapScript();

  // Settings: the administrator prompt, the folder of the package tools, how the
  // process ends once an installer runs, and the process the swap waits for.
  static inline std::string pkexec = "/usr/bin/pkexec";
  static inline std::string toolFolder = "/usr/bin";
  // Empty: the error box is written out and the process ends at once.
  static base::Slot<void(int code)> endProcess;
  static inline int waitForPid = 0;  // 0: this process

  static void resetForTest();
  static void resetInstallForTest();
};

}  // namespace bl
