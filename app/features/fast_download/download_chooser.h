#pragma once
// The first question of a download: free on Telegram, or in the app (a
// Premium feature). The chooser opens the sheet that does the work: the
// Telegram files sheet, the fast download sheet (when the title has fast
// download) or the in-app release files sheet, or the Premium page for a
// viewer who is not a member. The Amharic edition asks nothing and goes to
// the fast download sheet.
//
//   co_await showDownloadChooser(cx, {.contentId = 42, .available = probe, .known = fastDownloadKnown(42), ...});

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "features/fast_download/fast_download_sheet.h"
#include "features/player/launch/launch_services.h"
#include "ui/view.h"

namespace bl {

enum class DownloadPick { telegram, files, hls };

class DownloadChooserHooks {
 public:
  static base::Slot<base::Task<>(ui::Context& cx, FastSheetArgs args)> openFast;
  static base::Slot<base::Task<>(LaunchView view, PremiumUnlock unlock)> openPremiumPage;
  static base::Slot<base::Task<>()> refreshPremium;
  static base::Slot<bool()> isPremium;
};

struct DownloadChooserArgs {
  std::int64_t contentId = 0;
  // Whether the title has fast download; never fails (a failure is false).
  std::function<base::Task<bool>()> available;
  std::optional<bool> known;  // the remembered answer, if any
  std::function<base::Task<>()> openFiles;
  bool isSeries = false;
  std::function<bool()> isNative;
  std::optional<std::string> imageUrl;
  std::function<base::Task<>()> openTelegram;
  std::string title;
  std::optional<std::string> unlockPosterUrl;
};

// Completes when the follow-up sheet or page has closed, or at once when the chooser is dismissed.
base::Task<> showDownloadChooser(ui::Context& cx, DownloadChooserArgs args);

// The availability answer as the chooser waits for it: arrived or not, shared by the sheet and its picks.
struct ChooserAnswer {
  std::optional<bool> value;
  base::Event arrived;
};

class DownloadChooser : public ui::StatefulView {
 public:
  DownloadChooser(std::string title, std::optional<std::string> imageUrl, std::function<bool()> isNative,
                  std::shared_ptr<ChooserAnswer> answer)
      : title(std::move(title)),
        imageUrl(std::move(imageUrl)),
        isNative(std::move(isNative)),
        answer(std::move(answer)) {}
  const std::string title;
  const std::optional<std::string> imageUrl;
  const std::function<bool()> isNative;
  const std::shared_ptr<ChooserAnswer> answer;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
