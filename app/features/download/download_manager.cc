// The download manager's start-up, upkeep, listings and side stores.
#include "download_manager.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "base/log/log.h"
#include "core/app_lifecycle.h"
#include "core/storage/app_storage.h"
#include "core/telemetry/qoe_fault.h"
#include "features/download/data/download_meta.h"
#include "features/download/data/episode_label.h"
#include "features/download/download_count.h"
#include "features/download/download_location.h"
#include "features/download/download_manager_internals.h"
#include "features/download/download_prefs.h"
#include "features/download/download_subtitles.h"
#include "features/download/engine/desktop_download_engine.h"
#include "features/download/engine/desktop_task.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace fs = std::filesystem;
using In = DownloadManager::Internals;

// By default the link's own "url" is the answer, and a missing or non-text one gives an empty
// string. The force flag has no effect here.
base::Slot<base::Task<std::string>(base::Json, bool)> DownloadHooks::fastLinkCurrent{
    "DownloadHooks.fastLinkCurrent", [](base::Json link, bool) -> base::Task<std::string> {
      const base::Json* url = base::member(link, "url");
      co_return url && url->is_string() ? url->get<std::string>() : std::string();
    }};

namespace {

// Kept outside the resettable state, so work begun before a reset still lowers the same counter
// when it ends.
int gUnderWay = 0;

std::unique_ptr<In>& slot() {
  static std::unique_ptr<In> s;
  return s;
}

// Also lives outside Internals, so In::reset has to clear it by hand. The made flag keeps a
// repeated start-up from connecting the resume handler twice.
struct Lifecycle {
  base::Subscription resume;
  bool made = false;
};

Lifecycle& lifecycle() {
  static Lifecycle s;
  return s;
}

}  // namespace

// Creates the state on first use and again after a reset. A reference from here dies with that
// reset, so code that has been suspended should call get() again rather than keep an old one.
In& In::get() {
  auto& s = slot();
  if (!s) s = std::make_unique<In>();
  return *s;
}

void In::reset() {
  slot().reset();
  lifecycle().resume = {};
  lifecycle().made = false;
}

DownloadWork::DownloadWork() { ++gUnderWay; }
DownloadWork::~DownloadWork() { --gUnderWay; }

int DownloadManager::tasksUnderWay() { return gUnderWay; }

void DownloadManager::resetForTest() { In::reset(); }

// Removes one slash at most: "/a/b/" becomes "/a/b", and "/a//" becomes "/a/". An empty folder
// stays empty.
std::string folderKey(std::string folder) {
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

// Judges by size alone, never by content. An unknown or non-positive expected size makes presence
// enough. Otherwise the file may fall short by kWholeSlackBytes: for 5'000'000 expected bytes,
// 3'951'424 are enough. A larger file passes too.
bool wholeOnDisk(const std::string& folder, const std::string& name, std::optional<std::int64_t> expected) {
  std::error_code ec;
  fs::path file = fs::path(folder) / name;
  if (!fs::is_regular_file(file, ec)) return false;
  if (!expected || *expected <= 0) return true;
  // On failure file_size returns the largest unsigned value, which means nothing as a size, so ec
  // is tested before the comparison.
  auto size = fs::file_size(file, ec);
  return !ec && static_cast<std::int64_t>(size) >= *expected - DownloadManager::kWholeSlackBytes;
}

// A paused transfer is not live; callers that want it as well must test for it separately, as
// adoptOrphanedTransfers does.
bool isLive(TransferStatus s) { return s == TransferStatus::running || s == TransferStatus::enqueued; }

void refreshCount() { base::spawn(DownloadCount::refresh()); }

// Side stores.

base::Json In::sideStore(const char* key) {
  auto prefs = AppStorage::prefs();
  if (!prefs) return base::Json::object();
  auto text = prefs->getString(key);
  if (!text) return base::Json::object();
  auto parsed = base::parseJson(*text);
  // Valid JSON of another shape, such as [1,2], counts as damaged too, so callers can index the
  // result by id without checking it.
  if (!parsed || !parsed->is_object()) return base::Json::object();
  return std::move(*parsed);
}

void In::writeSideStore(const char* key, const base::Json& store) {
  if (auto prefs = AppStorage::prefs()) prefs->setString(key, base::dumpJson(store));
}

// Rewrites the whole store around one changed entry. Nothing suspends between the read and the
// write, so no other coroutine on this thread can slip in between. If the stored text was damaged,
// the result holds this entry alone.
void In::rememberIn(const char* key, const std::string& id, base::Json value) {
  base::Json store = sideStore(key);
  store[id] = std::move(value);
  writeSideStore(key, store);
}

// Moves an entry to its new id and overwrites whatever that id held. Without an entry under the
// old id nothing is written.
void In::rekeySideStore(const char* key, const std::string& oldId, const std::string& newId) {
  if (oldId == newId) return;
  base::Json store = sideStore(key);
  auto it = store.find(oldId);
  if (it == store.end()) return;
  // The value is copied out first because erase invalidates the iterator.
  base::Json value = *it;
  store.erase(it);
  store[newId] = std::move(value);
  writeSideStore(key, store);
}

void In::rekeyBothSideStores(const std::string& oldId, const std::string& newId) {
  rekeySideStore(kSizesKey, oldId, newId);
  rekeySideStore(kPostersKey, oldId, newId);
}

std::map<std::string, std::string> DownloadManager::posters() {
  std::map<std::string, std::string> out;
  base::Json store = In::sideStore(kPostersKey);
  // An entry that is not text is skipped and the others are still returned; sizes() is stricter.
  for (auto it = store.begin(); it != store.end(); ++it)
    if (it.value().is_string()) out.emplace(it.key(), it.value().get<std::string>());
  return out;
}

std::map<std::string, std::int64_t> DownloadManager::sizes() {
  std::map<std::string, std::int64_t> out;
  base::Json store = In::sideStore(kSizesKey);
  for (auto it = store.begin(); it != store.end(); ++it) {
    // One entry that is not a number empties the whole result, including entries already read.
    if (!it.value().is_number()) return {};
    // A size stored as a fraction is cut toward zero, so 300000.7 reads as 300000.
    out.emplace(it.key(), it.value().is_number_integer() ? it.value().get<std::int64_t>()
                                                         : static_cast<std::int64_t>(it.value().get<double>()));
  }
  return out;
}

// Parses each store itself instead of calling sideStore, so a damaged one is left untouched rather
// than replaced by an empty object. A store is written back only if at least one id was really in
// it.
base::Task<> DownloadManager::forget(std::vector<std::string> ids) {
  if (ids.empty()) co_return;
  auto prefs = AppStorage::prefs();
  if (!prefs) co_return;
  for (const char* key : {kSizesKey, kPostersKey}) {
    auto text = prefs->getString(key);
    if (!text) continue;
    auto store = base::parseJson(*text);
    if (!store || !store->is_object()) continue;
    std::size_t removed = 0;
    for (const std::string& id : ids) removed += store->erase(id);
    if (removed) In::writeSideStore(key, *store);
  }
}

// Listings.

base::Signal<const DownloadProgress&>& DownloadManager::progress() { return In::get().progress; }

// Returns nullopt when the list could not be read, which differs from an empty list. Start-up
// relies on this: a failed read must not look as if every transfer had vanished, or queued items
// would be reclaimed wrongly.
base::Task<std::optional<std::vector<TransferTask>>> In::loadEngineTasks() {
  try {
    // A stored task that could not be read is kept aside by the engine; the readable ones go on.
    std::vector<TransferTask> tasks = co_await DesktopDownloadEngine::instance().loadTasks();
    co_return tasks;
  } catch (const std::exception& e) {
    base::debugLog("download", std::string("transfer list unreadable: ") + QoeFault::scrub(e.what()));
    co_return std::nullopt;
  }
}

base::Task<std::optional<std::vector<TransferTask>>> DownloadManager::engineTasks() { return In::loadEngineTasks(); }

// Queued items come first, then the engine's transfers. If the engine's list cannot be read, the
// queued items are still returned, so a short result does not prove that there are no transfers.
base::Task<std::vector<TransferTask>> DownloadManager::tasks() {
  co_await DownloadQueue::instance().load();
  std::vector<TransferTask> all = DownloadQueue::instance().asTasks();
  if (auto engine = co_await In::loadEngineTasks()) all.insert(all.end(), engine->begin(), engine->end());
  co_return all;
}

// A label counts only if its transfer is complete, its record names this content and carries a
// label, and the file still exists. A file deleted outside the app therefore drops out. Records
// are looked up by task id, so a transfer without a record is passed over.
base::Task<std::set<std::string>> DownloadManager::downloadedEpisodeLabels(std::int64_t contentId) {
  auto records = DownloadMetaStore::all();
  std::vector<TransferTask> all = co_await tasks();
  std::set<std::string> labels;
  for (const TransferTask& t : all) {
    auto r = records.find(t.id);
    if (t.status != TransferStatus::complete || r == records.end() || r->second.contentId != contentId) continue;
    if (!r->second.episodeLabel || !t.fileName || t.fileName->empty()) continue;
    std::error_code ec;
    if (fs::exists(fs::path(t.folder) / *t.fileName, ec)) labels.insert(*r->second.episodeLabel);
  }
  co_return labels;
}

base::Task<> DownloadManager::applyNetworkPreference() {
  DownloadWork busy;
  // The desktop engine has no per-task mobile-data switch.
  co_await ensureReady();
}

// Start-up.

base::Task<> DownloadManager::ensureReady() {
  auto work = [] { return In::startUp(); };
  co_await In::get().ready.run(work);
}

// Runs work in the background and counts it until it ends. Both counters rise before the spawn, so
// the work is already visible when this call returns. The queue flag adds it to queueWork as well.
void In::track(base::Task<> work, bool queue) {
  auto& s = get();
  ++s.inFlight;
  if (queue) ++s.queueWork;
  // The lambda captures nothing and takes the task and the flag as parameters. Parameters are kept
  // in the coroutine's frame, while captures would be lost with the lambda object when track
  // returns.
  auto run = [](base::Task<> w, bool q) -> base::Task<> {
    DownloadWork busy;
    try {
      co_await w;
    } catch (const std::exception& e) {
      base::debugLog("download", std::string("background work failed: ") + QoeFault::scrub(e.what()));
    }
    // The state is fetched anew because a reset may have replaced it while the work was suspended.
    auto& st = get();
    --st.inFlight;
    if (q) --st.queueWork;
    // Called after both counters have dropped, so the callback sees this work as finished.
    if (st.inFlight == 0 && st.onSettled) st.onSettled();
  };
  base::spawn(run(std::move(work), queue));
}

// The order matters. The engine loads before its events are connected, queue and preferences load
// before they are consulted, and stranded items are sorted out before the pump is spawned, so that
// it does not start a second transfer for an item that already has one.
base::Task<> In::startUp() {
  auto& engine = DesktopDownloadEngine::instance();
  co_await engine.load();
  get().listeners += engine.events().connect([](const DesktopDownloadEvent& e) {
    // Each event rewrites the reconnecting mark before progress is emitted, so a progress listener
    // that asks about the task sees the current answer.
    if (e.reconnecting)
      get().reconnecting.insert(e.taskId);
    else
      get().reconnecting.erase(e.taskId);
    get().progress.emit(DownloadProgress{e.taskId, e.status, e.progress});
    // Settling an outcome is a coroutine and this handler is not, so it is spawned and the event
    // returns at once.
    if (e.status == TransferStatus::complete || e.status == TransferStatus::failed ||
        e.status == TransferStatus::canceled)
      base::spawn(onTerminal(e.taskId, e.status, e.progress, e.refusedStatus, e.retryAfterMs));
  });
  auto& queue = DownloadQueue::instance();
  co_await queue.load();
  co_await DownloadPrefs::instance().load();
  get().wifiOnlySeen = DownloadPrefs::instance().wifiOnly();
  get().listeners += DownloadPrefs::instance().listen([] {
    // Comparing with the last value seen lets only a real change of this preference through; other
    // notifications end here.
    bool now = DownloadPrefs::instance().wifiOnly();
    if (now == get().wifiOnlySeen) return;
    get().wifiOnlySeen = now;
    base::spawn(DownloadManager::applyNetworkPreference());
  });
  if (!queue.active().empty()) {
    try {
      if (auto tasks = co_await loadEngineTasks()) {
        // Adoption goes first so that an item whose transfer already exists carries its task id by
        // the time reclaimStranded is given the engine's ids. The items that come back are then
        // carried back one by one.
        co_await adoptOrphanedTransfers(*tasks);
        std::set<std::string> ids;
        for (const TransferTask& t : *tasks) ids.insert(t.id);
        std::vector<QueuedDownload> back = co_await queue.reclaimStranded(std::move(ids));
        for (const QueuedDownload& item : back) co_await carryBack(item);
      }
    } catch (const std::exception& e) {
      // A failure here is only logged, so the rest of start-up, the pump included, still runs.
      base::debugLog("download", std::string("stranded items not reclaimed: ") + QoeFault::scrub(e.what()));
    }
  }
  if (!get().inBackground) base::spawn(DownloadLocation::instance().migrateIfNeeded());
  track(repairMeta(), true);
  // Interrupted transfers wait for a lane in the order the engine gives them, and an id already
  // waiting is not added twice.
  for (const std::string& id : engine.takeInterrupted())
    if (std::find(get().laneWaiters.begin(), get().laneWaiters.end(), id) == get().laneWaiters.end())
      get().laneWaiters.push_back(id);
  base::spawn(DownloadManager::pump());
  // exchange returns the old value, so the handler is connected on the first start-up and not
  // again until a reset clears the flag.
  if (!std::exchange(lifecycle().made, true))
    lifecycle().resume = AppLifecycle::onResume([] {
      // A stopped queue holds back the pump only; the subtitle backfill runs on each resume.
      if (!get().stopped) base::spawn(DownloadManager::pump());
      DownloadSubtitles::backfill();
    });
}

namespace {

// The names the engine may have given a transfer asked for under `name`: the
// name itself, fitted to the file system, or set apart from another task's (" (2)").
bool engineNameOf(const std::string& taskName, const std::string& name, const std::string& folder) {
  if (taskName == name) return true;
  // Room is kept for the five characters of ".part", so the unfinished file's name fits as well: a
  // limit of 255 would leave 250 for the name itself.
  const std::size_t limit = nameLimitOf(folder) - std::string_view(".part").size();
  const std::string fitted = fitFileName(name, limit);
  if (taskName == fitted) return true;
  // Tries the numbers 2 to 99. They are applied to the fitted name under the same limit, so a
  // shortened name with a number is recognised too.
  for (int n = 2; n < 100; ++n)
    if (taskName == numberedFileName(fitted, n, limit)) return true;
  return false;
}

}  // namespace

// Reunites active queue items that have no task id with engine transfers that match them in folder
// and name. An item without a match is left as it was.
base::Task<> In::adoptOrphanedTransfers(std::vector<TransferTask> tasks) {
  auto& queue = DownloadQueue::instance();
  std::vector<QueuedDownload> stranded;
  // Starts with the task ids that queue items already hold and grows with each match, so two items
  // with the same file name cannot be given the same transfer.
  std::set<std::string> claimed;
  for (const QueuedDownload& q : queue.active()) {
    if (q.taskId)
      claimed.insert(*q.taskId);
    else
      stranded.push_back(q);
  }
  // Walks a copy, because the body suspends and attaches ids to queue items, and the queue's own
  // list could change under the loop.
  for (const QueuedDownload& item : stranded) {
    std::string folder = co_await DownloadLocation::instance().resolveFor(item.isSeries, item.title);
    std::string name = DownloadManager::safeName(item.fileName);
    for (const TransferTask& t : tasks) {
      // A paused transfer still belongs to its item. Finished, failed and canceled ones are not
      // adopted.
      bool live = isLive(t.status) || t.status == TransferStatus::paused;
      if (!live || !t.fileName || !engineNameOf(*t.fileName, name, folder) || t.folder != folder ||
          claimed.contains(t.id))
        continue;
      claimed.insert(t.id);
      co_await queue.attach(item, t.id);
      break;
    }
  }
}

}  // namespace bl
