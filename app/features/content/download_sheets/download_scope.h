#pragma once
// The scope around each download sheet: which title it serves and by which
// way (Telegram or the app). Rows and buttons below read it to start the
// right download and to pick the routes a file offers.

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "features/player/launch/launch_services.h"
#include "ui/view.h"

namespace bl {

enum class DownloadWay { telegram, app };

struct DownloadScopeData {
  std::optional<std::string> backdropUrl;
  std::optional<std::string> unlockPosterUrl;
  std::int64_t contentId = 0;
  std::string title;
  bool isSeries = false;
  std::optional<DownloadWay> way;  // none above the subtitles sheet
  bool operator==(const DownloadScopeData&) const = default;
};

class DownloadScope : public ui::InheritedView {
 public:
  DownloadScope(DownloadScopeData data, ui::Ref child) : InheritedView(std::move(child)), data(std::move(data)) {}
  const DownloadScopeData data;
  bool updateShouldNotify(const ui::InheritedView& old) const override {
    return static_cast<const DownloadScope&>(old).data != data;
  }
  // The nearest scope, rebuilding the caller when it changes.
  static std::optional<DownloadScopeData> of(ui::Context& cx);
  // The nearest scope, without a dependency.
  static std::optional<DownloadScopeData> peek(ui::Context& cx);
};

bool telegramWay(ui::Context& cx);
// Whether the viewer has Premium, reading the membership first when it is not known yet.
base::Task<bool> entitledToFastDownload();
// Never under the Telegram way (nothing is asked), else entitledToFastDownload.
base::Task<bool> entitledHere(ui::Context& cx);
// The Premium offer of the title in scope; none without a scope.
std::optional<PremiumUnlock> fullSpeedUnlock(ui::Context& cx);

}  // namespace bl
