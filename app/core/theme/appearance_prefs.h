#pragma once
// The viewer's chosen look and accent, kept in the preferences store and in
// step with the account ("/api/me/appearance"), so a look picked on one device
// follows the viewer to another. A pick that cannot reach the service leaves
// "appearance.pending" set; the next start's sync sends it again.
//
//   co_await AppearancePrefs::instance().load();        // start-up, before the first frame
//   base::spawn(AppearancePrefs::instance().syncFromServer());   // once, when the shell starts
//   AppearancePrefs::instance().pickAccent("teal");      // the settings screen

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "base/observe/notifier.h"

namespace bl {

class AppearancePrefs : public base::Notifier {
 public:
  static AppearancePrefs& instance();
  // Back to "dark", "auto" and a zero counter (tests).
  static void resetForTest();

  static constexpr std::string_view kLookKey = "appearance.look";
  static constexpr std::string_view kAccentKey = "appearance.accent";
  static constexpr std::string_view kPendingKey = "appearance.pending";
  static constexpr std::string_view kPath = "/api/me/appearance";

  // "system" or a look id.
  const std::string& look() const { return _look; }
  // "auto" or an accent id.
  const std::string& accent() const { return _accent; }

  // Applies the stored look and accent; unknown or missing values leave the state as it is.
  base::Task<void> load();
  // The settings screen's choices: applied at once, stored and sent (without waiting) in the
  // loop's idle turn after, so the frame that shows them does neither.
  base::Task<void> pickLook(std::string look);
  base::Task<void> pickAccent(std::string accent);
  // A pending change is sent; otherwise the account's values are read and adopted.
  // Never fails.
  base::Task<void> syncFromServer();

 private:
  AppearancePrefs() = default;
  bool _apply(std::optional<std::string> accent, std::optional<std::string> look);
  base::Task<void> _pick(std::optional<std::string> look, std::optional<std::string> accent);
  base::Task<bool> _push(std::optional<std::string> accent, std::optional<std::string> look);

  std::string _look = "dark";
  std::string _accent = "auto";
  std::int64_t _changes = 0;
};

}  // namespace bl
