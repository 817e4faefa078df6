#pragma once
// What the shell opens of the rest of the app: the tab screens, the library
// destinations and the flows behind links. Each is a slot that the wiring room
// fills once its screen exists; until then a plain titled page stands in, so
// the frame can be used and tested end to end.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "core/deep_links.h"
#include "features/player/launch/launch_services.h"
#include "ui/geometry.h"
#include "ui/navigation/navigator.h"
#include "ui/view.h"

namespace bl {

struct TitleLinkTarget;

// What a list already shows of a title, for its page to show while it loads.
struct TitleHandOver {
  std::optional<std::string> title;
  std::optional<std::string> backdropUrl;
};

class ShellLinks {
 public:
  // Tab screens.
  static base::Slot<ui::Ref()> homeScreen;
  static base::Slot<ui::Ref()> browseScreen;
  // The Amharic-translation edition's Home and Browse tabs.
  static base::Slot<ui::Ref()> amHomeScreen;
  static base::Slot<ui::Ref()> amBrowseScreen;
  static base::Slot<ui::Ref()> listsScreen;
  static base::Slot<ui::Ref()> meScreen;
  // Library destinations.
  static base::Slot<ui::Ref()> circlesScreen;
  static base::Slot<ui::Ref()> downloadsScreen;
  static base::Slot<ui::Ref()> gamesScreen;
  static base::Slot<ui::Ref()> signInScreen;
  // Person and studio pages of title links.
  static base::Slot<ui::Ref(std::int64_t id, const std::string& name, const std::optional<std::string>& image,
                            const std::vector<std::string>& roles, const std::optional<std::string>& heroScope)>
      personScreen;
  static base::Slot<ui::Ref(std::int64_t id, const std::string& name, const std::optional<std::string>& image)>
      studioScreen;

  // The search panel; completes when it closes.
  static base::Slot<base::Task<>(ui::Context&)> showSearchOverlay;
  // A title's detail page on the shell's navigator, playing from the place when given.
  static base::Slot<void(ui::Context&, std::int64_t id, std::optional<WatchPlace> play)> openContentDetail;
  // The same page, shown with the caller's title and backdrop until its detail arrives.
  static base::Slot<void(ui::Context&, std::int64_t id, const TitleHandOver& shown)> openContentDetailWith;
  // A video file from outside the library.
  static base::Slot<base::Task<>(LaunchView view, std::string path, std::optional<std::string> title)>
      openExternalVideo;
  // Runs a launch when no other one is held (or in its place with takeOver).
  static base::Slot<base::Task<bool>(std::function<base::Task<>()> launch, bool takeOver, std::function<bool()> alive)>
      runLaunch;
  // The Downloads screen on the root navigator (the narrow layout has no shell navigator).
  static base::Slot<void(ui::NavigatorState& root)> openDownloadsOnRoot;
  static base::Slot<void(const std::string& code)> openWatchParty;
  static base::Slot<void(const std::string& code)> openConnectTv;
  static base::Slot<void(const std::string& code)> openCastLink;
  static base::Slot<void(const std::string& code)> openFamilyInvite;
  // The body of the shell with what floats over it (the cast bar), gap above the bottom edge.
  static base::Slot<ui::Ref(ui::Ref body, double gap)> overBody;
  // The badge of unfinished downloads on the Downloads entry, ringed in the colour given.
  static base::Slot<ui::Ref(std::optional<ui::Color> ring)> downloadCountBadge;
  // The Me screen opens on its settings tab at its next build.
  static base::Slot<void()> requestMeSettings;
  // Preferences pulled from the account when the shell starts.
  static base::Slot<void()> syncAccountPreferences;
};

// A plain page with a title: what stands in for a screen not built yet.
ui::Ref StandInScreen(const std::string& title, const std::string& key);

}  // namespace bl
