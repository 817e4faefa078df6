/*
 * Keeps one downloaded release ready and launches its installer when the window closes. stage()
 * fetches or adopts the download, records it and registers a close task; that task runs apply(),
 * which waits for the install attempt or for the patience to run out. Both share one process-wide
 * state, and apply() does nothing until stage() has recorded a release.
 */
#include "core/update/silent_update.h"

#include <memory>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/log/log.h"
#include "core/mac_window.h"
#include "core/update/update_download.h"

namespace bl {

namespace {

void log(std::string_view line) { base::debugLog("update", line); }

struct State {
  std::optional<UpdateInfo> staged;
  bool armed = false;
  std::optional<base::Event> applied;
  std::shared_ptr<base::Timer> patience;
};

State& s() {
  static State state;
  return state;
}

// Registers the close task once per process state, however many releases are staged; apply() reads
// the staged release only when it runs.
void arm() {
  if (s().armed) return;
  s().armed = true;
  MacWindow::addCloseTask([] { return SilentUpdate::apply(); });
}

}  // namespace

bool SilentUpdate::supported() { return !UpdateCheck::linuxPackage(); }

base::Task<void> SilentUpdate::stage(UpdateInfo release) {
  try {
    if (!supported() || release.latestVersionCode <= UpdateCheck::currentBuildNumber()) co_return;
    auto restoring = UpdateDownload::restore(release);
    co_await restoring;
    const UpdateStage now = UpdateDownload::state().get().stage;
    if (now == UpdateStage::running) co_return;  // the viewer's own download
    if (now != UpdateStage::ready) {
      auto downloading = UpdateDownload::start(release, true);
      co_await downloading;
    }
    // A ready download may belong to another release, so the stage alone is not enough.
    if (UpdateDownload::state().get().stage == UpdateStage::ready && UpdateDownload::holdsApkFor(release)) {
      s().staged = release;
      arm();
    }
  } catch (const std::exception& e) {
    log(std::string("silent stage skipped: ") + e.what());
  }
}

base::Task<void> SilentUpdate::apply() {
  // A repeated or concurrent call waits on the first call's event instead of installing twice.
  if (s().applied) {
    base::Event done = *s().applied;
    co_await done.wait();
    co_return;
  }
  if (!s().staged || UpdateDownload::installLaunched() || !UpdateDownload::holdsApkFor(*s().staged)) co_return;
  const UpdateInfo release = *s().staged;
  // Set before the first suspension, so a second call cannot slip past the check above.
  s().applied.emplace();
  base::Event done = *s().applied;
  // Ends the wait after 4000 ms even if the installer has not been launched. The install task
  // keeps its own copies of the release and event, since it may outlast this call.
  s().patience = std::make_shared<base::Timer>(base::Timer::once(kSpawnPatienceMs, [done]() mutable { done.set(); }));
  base::spawn(base::launch([release, done]() mutable -> base::Task<void> {
    // A skipped version is installed all the same: skipping only hides the offer.
    try {
      auto installing = UpdateDownload::install(false, release);
      co_await installing;
    } catch (const std::exception& e) {
      log(std::string("silent install refused: ") + e.what());
    }
    // Reached after a refusal too, so a failed install does not hold the close for the full
    // patience.
    done.set();
  }));
  co_await done.wait();
}

const std::optional<UpdateInfo>& SilentUpdate::staged() { return s().staged; }
bool SilentUpdate::armed() { return s().armed; }

void SilentUpdate::resetForTest() {
  if (s().patience) s().patience->cancel();
  s() = State{};
}

}  // namespace bl
