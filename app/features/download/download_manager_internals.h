/*
 * Gathers the download manager's state in one object, made on first use, and declares the static
 * steps that work on it. Start-up runs once through ready, connects the engine's events and then
 * spawns the pump. Passes of the pump take queue items through claimAndEnqueue, and the engine's
 * final events reach onTerminal. Since reset destroys the object, steps that suspend reach the
 * state through get() afterwards. Background work goes through track, whose counters tell when
 * everything has settled.
 */
#pragma once
// The download manager's state and private steps, shared by its source files
// (start, pump, outcomes, start-up). Not for other features.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/observe/signal.h"
#include "base/observe/subscription.h"
#include "features/download/data/download_queue.h"
#include "features/download/download_manager.h"
#include "features/download/shared_run.h"

namespace bl {

// The result of handling one queue item, shared by the claim step and the steps that defer, wait
// or fail, so that each can hand its verdict straight back to the pump.
enum class PumpOutcome { started, skip, offline, stopQueue };

// Counts a task of the manager as under way while it lives (a local of the coroutine).
struct DownloadWork {
  // Constructor and destructor raise and lower one global count, so leaving a coroutine by return
  // or by exception keeps it balanced.
  DownloadWork();
  ~DownloadWork();
  // A copy would lower the count a second time without having raised it.
  DownloadWork(const DownloadWork&) = delete;
  DownloadWork& operator=(const DownloadWork&) = delete;
};

struct DownloadManager::Internals {
  // Start-up.
  SharedRun ready;
  bool inBackground = false;
  // The last wifi-only value acted on. Start-up fills it before it listens, so the first
  // notification has something to compare with.
  bool wifiOnlySeen = false;
  // Counts work passed to track and not yet ended; onSettled is called when it returns to zero.
  int inFlight = 0;
  // The part of inFlight that was tracked with queue set, so it never exceeds inFlight.
  int queueWork = 0;
  base::Signal<const DownloadProgress&> progress;
  base::Subscriptions listeners;

  // Pump.
  std::vector<std::string> laneWaiters;
  bool pumping = false;
  bool pumpAgain = false;
  // While set, a return to the app does not start the pump.
  bool stopped = false;
  std::optional<int> stopStatus;
  bool handedOff = false;
  base::Timer retryTimer;
  // May be empty, so it is tested before each call.
  std::function<void()> onSettled;

  // Outcomes.
  std::set<std::string> settling;
  // Task ids whose latest engine event said reconnecting; the next event without that mark removes
  // the id.
  std::set<std::string> reconnecting;
  std::set<std::string> holdWhenBack;
  std::map<std::string, std::string> replacedBy;

  // Never null, but the reference is valid only until the next reset.
  static Internals& get();
  static void reset();

  // Steps.
  static base::Task<std::optional<std::vector<TransferTask>>> loadEngineTasks();
  static base::Task<std::optional<int>> activeTransfers();
  static base::Task<bool> startLaneWaiter();
  static base::Task<std::function<bool(const QueuedDownload&)>> seasonOrder();
  static base::Task<PumpOutcome> claimAndEnqueue(QueuedDownload item);
  static base::Task<std::string> addressFor(const QueuedDownload& item);
  static base::Task<PumpOutcome> deferOrFail(QueuedDownload item);
  static base::Task<PumpOutcome> waitForNetwork(QueuedDownload item);
  static base::Task<PumpOutcome> failItem(QueuedDownload item);
  static void armRetry(bool stopped);
  static base::Task<> runPasses();

  static base::Task<> onTerminal(std::string id, TransferStatus status, int progress,
                                 std::optional<int> refusedStatus = std::nullopt,
                                 std::optional<std::int64_t> retryAfterMs = std::nullopt);
  static bool retriable(const QueuedDownload& item, int progress, std::optional<int> refusedStatus,
                        std::optional<std::int64_t> retryAfterMs);
  static base::Task<> settleRetry(QueuedDownload item, std::string id, std::optional<int> refusedStatus,
                                  std::optional<std::int64_t> retryAfterMs);
  static base::Task<> carryBack(QueuedDownload item);
  static base::Task<> keepSubtitles(std::string id);

  static base::Task<> startUp();
  // Takes the list by value, so the coroutine owns it across its suspensions and the caller can go
  // on using its own.
  static base::Task<> adoptOrphanedTransfers(std::vector<TransferTask> tasks);
  static base::Task<> repairMeta();
  static void track(base::Task<> work, bool queue);

  // Side stores, read leniently: a damaged value counts as empty.
  static base::Json sideStore(const char* key);
  // Replaces the stored text as a whole, so pass the complete store and not just the changed
  // entries. Without preferences the write is dropped silently.
  static void writeSideStore(const char* key, const base::Json& store);
  static void rememberIn(const char* key, const std::string& id, base::Json value);
  static void rekeySideStore(const char* key, const std::string& oldId, const std::string& newId);
  // Sizes and posters are keyed by the same id and have to move together when a download gets a
  // new one.
  static void rekeyBothSideStores(const std::string& oldId, const std::string& newId);
};

// The engine's folders compare with one trailing "/" removed.
std::string folderKey(std::string folder);
// Allows for a small shortfall in size, and with no expected size accepts any regular file.
bool wholeOnDisk(const std::string& folder, const std::string& name, std::optional<std::int64_t> expected);
bool isLive(TransferStatus s);
void refreshCount();

}  // namespace bl
