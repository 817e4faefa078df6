#pragma once
// What the shell opens of the rest of the app: the tab screens, the library
// destinations and the flows behind links. Each is a slot that its screen's
// owner fills when it exists; until then a plain titled page stands in, so the
// frame can be used and tested end to end.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "core/deep_links.h"
#include "ui/navigation/navigator.h"
#include "ui/view.h"

namespace bl {

struct TitleLinkTarget;

class ShellLinks {
 public:
  // Tab screens.
  static inline std::function<ui::Ref()> homeScreen;
  static inline std::function<ui::Ref()> browseScreen;
  static inline std::function<ui::Ref()> listsScreen;
  static inline std::function<ui::Ref()> meScreen;
  // Library destinations.
  static inline std::function<ui::Ref()> circlesScreen;
  static inline std::function<ui::Ref()> downloadsScreen;
  static inline std::function<ui::Ref()> gamesScreen;
  static inline std::function<ui::Ref()> signInScreen;
  // Person and studio pages of title links.
  static inline std::function<ui::Ref(std::int64_t id, const std::string& name, const std::optional<std::string>& image,
                                      const std::vector<std::string>& roles)>
      personScreen;
  static inline std::function<ui::Ref(std::int64_t id, const std::string& name,
                                      const std::optional<std::string>& image)>
      studioScreen;

  // The search panel; completes when it closes.
  static inline std::function<base::Task<>(ui::Context&)> showSearchOverlay;
  // A title's detail page on the shell's navigator, playing from the place when given.
  static inline std::function<void(ui::Context&, std::int64_t id, std::optional<WatchPlace> play)> openContentDetail;
  // A video file from outside the library.
  static inline std::function<base::Task<>(ui::Context&, std::string path, std::optional<std::string> title)>
      openExternalVideo;
  // Runs a launch when no other one is held (or in its place with takeOver).
  static inline std::function<base::Task<bool>(std::function<base::Task<>()> launch, bool takeOver,
                                               std::function<bool()> alive)>
      runLaunch;
  // The Downloads screen on the root navigator (the narrow layout has no shell navigator).
  static inline std::function<void(ui::NavigatorState& root)> openDownloadsOnRoot;
  static inline std::function<void(const std::string& code)> openWatchParty;
  static inline std::function<void(const std::string& code)> openConnectTv;
  static inline std::function<void(const std::string& code)> openCastLink;
  static inline std::function<void(const std::string& code)> openFamilyInvite;
  // The Me screen opens on its settings tab at its next build.
  static inline std::function<void()> requestMeSettings;
  // Preferences pulled from the account when the shell starts.
  static inline std::function<void()> syncAccountPreferences;

  // Fills every empty slot with its stand-in.
  static void ensureStandIns();
  static void resetForTest();
};

// A plain page with a title: what stands in for a screen not built yet.
ui::Ref StandInScreen(const std::string& title, const std::string& key);

}  // namespace bl
