/*
 * Runs the download queue as a background program and tells its host, over a method channel, when
 * nothing is left to do. The entry function sets up the channel, the session and the manager's
 * hooks; from then on each settled download leads to an idle check. That check sends one report,
 * with a notice if the queue was halted. The host can also ask the queue to yield, which makes the
 * manager wind down its work before the answer goes back.
 */
#include "background_queue.h"

#include <algorithm>

#include "base/async/clock.h"
#include "base/log/log.h"
#include "core/api/cookie_jar.h"
#include "core/edition.h"
#include "core/i18n/tr.h"
#include "core/telemetry/qoe_fault.h"
#include "features/download/download_manager.h"
#include "features/download/download_manager_internals.h"
#include "ui/channels/method_channel.h"

namespace bl {

using In = DownloadManager::Internals;

namespace {

constexpr std::int64_t kHandOffCheckMs = 50;
constexpr std::int64_t kHandOffMaxMs = 8'000;

// True from the moment a report is being sent, so later checks return early.
bool& reported() {
  static bool r = false;
  return r;
}

ui::MethodChannel& channel() {
  // Never deleted, so no destructor runs at exit while the channel may still be in use.
  static auto* c = new ui::MethodChannel(ui::Messenger::instance().logic(), BackgroundQueue::kChannel);
  return *c;
}

base::Task<> checkIdle() {
  if (reported() || !co_await DownloadManager::isIdle()) co_return;
  // Set before the send is awaited; a download settling meanwhile would otherwise send a second
  // report.
  reported() = true;
  auto notice =
      BackgroundQueue::haltedNotice(DownloadManager::stopped() ? DownloadManager::stopStatus() : std::nullopt);
  ui::EncodableMap args;
  if (notice) {
    args.emplace_back(ui::Encodable(std::string("title")), ui::Encodable(notice->title));
    args.emplace_back(ui::Encodable(std::string("body")), ui::Encodable(notice->body));
  }
  try {
    co_await channel().invokeMethod("idle", ui::Encodable(std::move(args)));
  } catch (const std::exception& e) {
    // Taken back after a failed send, so the next settled download tries again.
    reported() = false;
    base::debugLog("queue", std::string("idle not reported: ") + QoeFault::scrub(e.what()));
  }
}

}  // namespace

std::optional<HaltedNotice> BackgroundQueue::haltedNotice(std::optional<int> status) {
  // No status means no notice, even for a stopped queue. 401 and 429 have their own words; any
  // other code gets the general text.
  if (!status) return std::nullopt;
  std::string body = *status == 401   ? tr("Sign in to Brisalune to finish your downloads.")
                     : *status == 429 ? tr("You've reached your download limit. The rest are waiting in Downloads.")
                                      : tr("Open Brisalune to see why.");
  return HaltedNotice{tr("Downloads paused"), std::move(body)};
}

void BackgroundQueue::resetForTest() { reported() = false; }

base::Task<bool> DownloadManager::isIdle() {
  auto& s = In::get();
  if (s.pumping || !s.settling.empty() || s.inFlight > 0) co_return false;
  std::optional<int> taken = co_await In::activeTransfers();
  // An unknown count of transfers is treated as busy, so a failed query cannot pass for an idle
  // queue.
  if (!taken || *taken >= 1) co_return false;
  // A stopped queue is idle even with runnable items left, as they wait until it is started again.
  if (In::get().stopped) co_return true;
  co_return !DownloadQueue::instance().hasRunnable() && In::get().laneWaiters.empty();
}

// Marks the queue as handed over, cancels the retry timer, then looks every 50 ms for the pump,
// the settling downloads and the queue work to finish. It returns after about 8 seconds at the
// latest, finished or not.
base::Task<> DownloadManager::handOff() {
  auto& s = In::get();
  s.handedOff = true;
  s.retryTimer.cancel();
  const std::int64_t until = base::clock().nowMs() + kHandOffMaxMs;
  while (base::clock().nowMs() < until) {
    auto& now = In::get();
    if (!now.pumping && now.settling.empty() && now.queueWork == 0) break;
    co_await base::delay(kHandOffCheckMs);
  }
}

void DownloadManager::setInBackground(bool on) { In::get().inBackground = on; }
void DownloadManager::setOnSettled(std::function<void()> fn) { In::get().onSettled = std::move(fn); }
bool DownloadManager::stopped() { return In::get().stopped; }
std::optional<int> DownloadManager::stopStatus() { return In::get().stopStatus; }

base::Task<> downloadQueueMain(std::vector<std::string> args) {
  if (std::find(args.begin(), args.end(), "--amharic") != args.end()) AppEdition::amharic = true;
  // Installed before the first await, so a yield that comes during start-up has a handler. Any
  // other method is refused.
  channel().setAsyncMethodCallHandler([](ui::MethodCall call) -> base::Task<ui::Encodable> {
    if (call.method != "yield") throw ui::NotImplementedError(BackgroundQueue::kChannel, call.method);
    co_await DownloadManager::handOff();
    co_return ui::Encodable();
  });
  try {
    co_await CookieJar::instance().load();
  } catch (const std::exception& e) {
    // A session that can't be loaded is logged and the start goes on without it.
    base::debugLog("queue", std::string("no session: ") + QoeFault::scrub(e.what()));
  }
  // The mode and the hook are set before ensureReady, so a download that settles while it runs is
  // not missed.
  DownloadManager::setInBackground(true);
  DownloadManager::setOnSettled([] { base::spawn(checkIdle()); });
  co_await DownloadManager::ensureReady();
  // Covers a queue that starts with nothing to do, where no download would settle and trigger the
  // check.
  co_await checkIdle();
}

}  // namespace bl
