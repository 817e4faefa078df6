#pragma once
// The update check: whether a newer build of the desktop client is published
// for this installation, read from the manifest "version.json" on the site
// root (and "version-beta.json" for beta testers), at most once a day at
// launch and on demand. The offered release is UpdateCheck::available().

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "base/observe/value.h"

namespace bl {

// One published release as this installation sees it.
struct UpdateInfo {
  std::int64_t latestVersionCode = 0;
  std::string latestVersionName;
  std::string url;     // always "https://..."
  std::string sha256;  // 64 lower-case hex digits, or empty when the manifest gave none
  std::string notes;
  std::vector<std::string> noteList;

  bool isNewer() const;
  std::vector<std::string> bullets() const;
  bool operator==(const UpdateInfo&) const = default;
};

struct UpdateFetch {
  std::optional<UpdateInfo> info;
  bool answered = false;
};

class UpdateCheck {
 public:
  static constexpr const char* kSkippedKey = "bl:update:skipped:v1";
  static constexpr const char* kCheckedKey = "bl:update:checked:v1";
  static constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
  static constexpr std::int64_t kReadMs = 10'000;

  static base::Value<std::optional<UpdateInfo>>& available();

  static std::string feedUrl();
  static std::string betaFeedUrl();
  static base::Task<UpdateFetch> fetch();
  // A manifest text for an install kind ("deb", "rpm" or none) and block ("linux").
  static std::optional<UpdateInfo> parse(std::string_view body, const std::optional<std::string>& kind,
                                         std::string_view block = "linux");
  // Whether the manifest has no entry for this installation (a definite "no update").
  static bool lacksEntry(std::string_view body, const std::optional<std::string>& kind);

  static base::Task<void> checkOnLaunch();
  static base::Task<bool> claimDailySlot();
  static base::Task<void> offer(UpdateInfo info);
  static base::Task<void> reveal(UpdateInfo info);
  static base::Task<void> skip(std::int64_t code);
  static base::Task<void> unskip();
  static base::Task<bool> isSkipped(std::int64_t code);

  static std::vector<std::string> splitNotes(std::string_view text);
  static std::int64_t currentBuildNumber();
  static const std::optional<std::string>& linuxPackage();
  static std::optional<std::string> linuxPackageOf(const std::map<std::string, std::string>& env,
                                                   const std::filesystem::path& executable);

  // Whether a viewer who is a beta tester is signed in; the sign-in state fills it.
  static inline base::Slot<bool()> betaTester{"UpdateCheck.betaTester"};

  static void resetForTest();
  static void setLinuxPackageForTest(std::optional<std::string> kind);
};

}  // namespace bl
