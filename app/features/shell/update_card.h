#pragma once
// The views of an offered update: the card that shows the release in each
// stage of its download and install with two actions, the sheet that shows it
// over the page, the banner at the top of the home screen on the narrow layout
// (a one-line strip while the download runs in the background), and the check
// on demand.
//
//   base::spawn(checkForUpdatesNow(context(), _alive.guard()));
//   ui::make<UpdateBanner>()

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "core/update/update_check.h"
#include "ui/view.h"

namespace bl {

class UpdateCard : public ui::StatefulView {
 public:
  UpdateCard(UpdateInfo release, bool framed, std::function<void()> onClose = nullptr)
      : StatefulView(ui::Key("update-card")),
        release(std::move(release)),
        framed(framed),
        onClose(std::move(onClose)) {}
  const UpdateInfo release;
  // Draws its own rounded background (the banner's form).
  const bool framed;
  // Runs after an action that should close the sheet.
  const std::function<void()> onClose;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class UpdateBanner : public ui::StatefulView {
 public:
  UpdateBanner() : StatefulView(ui::Key("update-banner")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The update sheet over the current page; completes when it closes.
base::Task<> showUpdateSheet(ui::Context& cx, UpdateInfo release);

// Checks now, then opens the sheet or says why not; completes when the check and any sheet are done.
// alive is the caller's: nothing is shown once it has gone.
base::Task<> checkForUpdatesNow(ui::Context& cx, base::AliveGuard alive);

// A byte count for display: "512 B", "1.5 KB", "146 KB", "12.3 MB".
std::string updateBytes(std::int64_t count);

}  // namespace bl
