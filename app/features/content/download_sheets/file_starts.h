#pragma once
// What the sheets do with one chosen file: start it in the download engine
// (after the mobile-data question when it is not on the device yet), or claim
// its address for an outside download manager; and the Premium offer.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "features/content/data/download_file.h"
#include "features/player/launch/launch_services.h"
#include "ui/navigation/snack_bar.h"

namespace ui {
class Context;
}

namespace bl {

struct SingleStart {
  DownloadFile file;
  std::int64_t contentId = 0;
  std::string title;
  std::optional<std::string> posterUrl;
  bool isSeries = false;
  std::optional<std::string> seasonLabel;
};

struct StartOutcome {
  bool declined = false;               // the mobile-data question was refused
  std::optional<std::string> refusal;  // the engine's reason when it did not start
  std::optional<std::string> id;
};

// cx: where the question is asked (the root navigator's context).
base::Task<StartOutcome> startOneFile(ui::Context& cx, std::function<bool()> alive, SingleStart start);
// Claims the file's address and puts it on the clipboard; answers the failure, if any.
base::Task<std::exception_ptr> copyFileLink(DownloadFile file);
// "Link copied" on the root, whose notices outlive the sheet.
void tellLinkCopied(ui::Context& root);
// "Could not download" with the reason, when there is one.
void tellStartRefused(ui::Context& root, const std::optional<std::string>& refusal);
// "Could not prepare that link" with the failure's detail, on that host (the nearest one when null).
void showCopyFailure(ui::Context& cx, ui::SnackBarMessengerState* host, std::exception_ptr failure);
// The Premium screen on the root navigator, unlocking this title when given.
base::Task<> openPremiumOffer(ui::Context& root, std::optional<PremiumUnlock> unlock);

}  // namespace bl
