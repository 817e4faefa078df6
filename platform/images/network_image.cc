/*
 * Serves encoded pictures by address or cache key, from a folder of hashed files or over HTTP. A
 * load joins one already running for the same key; otherwise it consults an in-memory index of the
 * folder and, on a miss, downloads, checks, writes and evicts. The index and its byte total come
 * from one folder scan and are then updated by the coroutines themselves, while file work runs on
 * workers that hold copies and never touch the loader. The loader may be destroyed while a
 * coroutine is suspended, so the alive flag is copied first and tested before members are used
 * again.
 */
#include "platform/images/network_image.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <system_error>

#include "base/async/worker.h"
#include "base/log/log.h"
#include "platform/folders/folders.h"
#include "ui/image/decode.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// A cache file's last use is its access time (set on each read); its modification
// time is when it was fetched.
struct ScannedFile {
  std::string name;
  std::int64_t size = 0;
  std::int64_t usedNs = 0;
  std::int64_t fetchedS = 0;
};

std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Lists the cache files (oldest use first) and removes leftovers of interrupted writes.
std::vector<ScannedFile> scanFolder(const fs::path& folder) {
  std::vector<ScannedFile> out;
  std::error_code ec;
  // Errors land in ec instead of being thrown, so a folder that cannot be made or read gives an
  // empty list and loads go to the network.
  fs::create_directories(folder, ec);
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    std::error_code fe;
    if (!e.is_regular_file(fe)) continue;
    std::string name = e.path().filename().string();
    // Kept files are named by bare hex digests, so they cannot match; the temporary names of
    // writeAtomically do.
    if (name.find(".tmp") != std::string::npos) {
      fs::remove(e.path(), fe);
      continue;
    }
    struct stat st {};
    if (::stat(e.path().c_str(), &st) != 0) continue;
    // Whole nanoseconds keep uses within one second apart: 5 s and 20 ns become 5,000,000,020.
    out.push_back({name, static_cast<std::int64_t>(st.st_size),
                   std::int64_t(st.st_atim.tv_sec) * 1'000'000'000 + st.st_atim.tv_nsec,
                   std::int64_t(st.st_mtim.tv_sec)});
  }
  // ensureIndex numbers the files in this order, so the oldest use must come first.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.usedNs < b.usedNs; });
  return out;
}

// Gives nullopt only when the file cannot be opened; an empty file gives empty bytes.
std::optional<ui::Bytes> readAndTouch(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  ui::Bytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Keeps the use order across restarts, and the fetch time as it was.
  const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  return out;
}

// A kept file: its bytes, none when it went away; a picture too large to
// decode is no use to anyone, so it goes and says why.
struct Kept {
  std::optional<ui::Bytes> bytes;
  std::optional<std::string> refused;
};

// Keeps two outcomes apart for load: no bytes and no reason means the file is missing and may be
// fetched again, while a reason means it was oversized and has been deleted here. The caller still
// has to drop the index entry.
Kept readUsable(const fs::path& path) {
  Kept kept{readAndTouch(path), std::nullopt};
  try {
    if (kept.bytes) ui::refuseOversized(*kept.bytes);
  } catch (const ui::ImageError& e) {
    std::error_code ec;
    fs::remove(path, ec);
    return {std::nullopt, e.what()};
  }
  return kept;
}

// Writes beside the target and renames over it, so a reader meets the old file or the complete new
// one, not half a picture. A temporary file left by a failed write is cleared by the next
// scanFolder.
bool writeAtomically(const fs::path& path, const ui::Bytes& bytes) {
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out buffered write errors, such as a full disk, before the rename can
    // replace a good file.
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

// Falls back to the temporary directory when the support folder is unknown or asking for it
// throws, so a loader can still be built.
fs::path defaultFolder() {
  try {
    if (auto support = folders().support()) return *support / "image_cache";
  } catch (const std::exception&) {
  }
  return fs::temp_directory_path() / "brisalune-image-cache";
}

class NetworkImage final : public ui::ImageProvider {
 public:
  NetworkImage(std::string url, NetworkImageLoader* loader, std::optional<std::string> cacheKey)
      : _url(std::move(url)), _loader(loader), _cacheKey(std::move(cacheKey)) {}
  // Sources with the same cache key are one picture to the engine, whatever their addresses.
  std::string key() const override { return "network:" + _cacheKey.value_or(_url); }
  base::Task<ui::Bytes> fetch() const override {
    // A null loader is resolved at each fetch, not at construction, so a later setDefault also
    // applies to sources made earlier.
    NetworkImageLoader& loader = _loader ? *_loader : NetworkImageLoader::instance();
    auto bytes = loader.fetch(_url, _cacheKey);
    co_return co_await bytes;
  }

 private:
  std::string _url;
  NetworkImageLoader* _loader;
  std::optional<std::string> _cacheKey;
};

}  // namespace

// With a resolver the folder starts out empty and haveFolder asks for it at the first load; the
// folder option is then ignored.
NetworkImageLoader::NetworkImageLoader(NetworkImageOptions options)
    : _options(std::move(options)),
      _folder(_options.resolveFolder    ? fs::path()
              : _options.folder.empty() ? defaultFolder()
                                        : _options.folder),
      _client(ClientOptions{.userAgent = _options.userAgent, .limits = _options.limits}) {}

// Suspended coroutines share this flag and outlive the loader; they see false when they resume and
// leave its members alone.
NetworkImageLoader::~NetworkImageLoader() { *_alive = false; }

namespace {
NetworkImageLoader* g_default = nullptr;
}  // namespace

NetworkImageLoader& NetworkImageLoader::instance() {
  if (g_default) return *g_default;
  // Never deleted, so no destructor runs for it at exit.
  static NetworkImageLoader* loader = new NetworkImageLoader();
  return *loader;
}

void NetworkImageLoader::setDefault(NetworkImageLoader* loader) { g_default = loader; }

// The digest has a fixed length and no separators, so no key can name a path outside the folder.
// Until a resolver has found a folder, the result is the bare file name.
fs::path NetworkImageLoader::fileFor(const std::string& key) const {
  gchar* hex = g_compute_checksum_for_string(G_CHECKSUM_SHA256, key.c_str(), static_cast<gssize>(key.size()));
  fs::path p = _folder / hex;
  g_free(hex);
  return p;
}

// A resolving folder is asked for again when it is not known yet or, before a
// write (checkExists), when it went away.
bool NetworkImageLoader::haveFolder(bool checkExists) {
  // A fixed folder is not checked here: if it is gone, the write fails and the picture is served
  // without being kept.
  if (!_options.resolveFolder) return true;
  std::error_code ec;
  if (!_folder.empty() && (!checkExists || fs::is_directory(_folder, ec))) return true;
  auto found = _options.resolveFolder();
  _folder = found ? *found : fs::path();
  return !_folder.empty();
}

// Takes a free slot at once or waits in line. With a bound of 2 and five downloads, two pass and
// three queue. The slot is counted even without a bound, because endFetchTurn gives one back
// either way.
base::Task<void> NetworkImageLoader::takeFetchTurn() {
  if (!_options.maxFetches || _fetching < _options.maxFetches) {
    ++_fetching;
    co_return;
  }
  base::Event turn;
  // The queue holds a copy of the event; setting that copy wakes the wait below.
  _queued.push_back(turn);
  co_await turn.wait();  // the ending fetch handed its turn over
}

void NetworkImageLoader::endFetchTurn() {
  if (_queued.empty()) {
    --_fetching;
    return;
  }
  // The count stays as it is, since the slot passes straight to the longest waiter. Lowering it
  // first would let a newcomer slip in ahead and exceed the bound.
  base::Event next = _queued.front();
  _queued.pop_front();
  next.set();
}

// Scans the folder once per loader. The first caller does the work, callers during the scan wait
// for its event, and later ones return at once.
base::Task<void> NetworkImageLoader::ensureIndex() {
  if (_indexed && _indexed->isSet()) co_return;
  if (_indexing) {
    // Waits on a copy, because the member goes away with the loader.
    auto wait = *_indexed;
    co_await wait.wait();
    co_return;
  }
  _indexing = true;
  _indexed.emplace();
  auto alive = _alive;
  fs::path folder = _folder;
  auto scan = base::onWorker([folder] { return scanFolder(folder); });
  std::vector<ScannedFile> files = co_await scan;
  if (!*alive) co_return;
  for (const auto& f : files) {
    // The clock continues from the scanned order: three files get 1, 2 and 3, and the next use
    // gets 4. Only the order counts from here on, not the access times.
    _index[f.name] = {f.size, ++_clock, f.fetchedS};
    _bytes += f.size;
  }
  _indexing = false;
  base::Event done = *_indexed;
  done.set();
}

// Picks files to evict, least recently used first, without changing anything; the caller updates
// the index and total. The kept name is not a candidate but still counts towards the bounds. With
// a bound of 9,000 and four files of 3,000, the total of 12,000 drops one file and stops at 9,000,
// as reaching a bound is allowed.
std::vector<std::string> NetworkImageLoader::victims(const std::string& keep) const {
  std::vector<std::pair<std::int64_t, std::string>> byUse;
  for (const auto& [name, e] : _index)
    if (name != keep) byUse.emplace_back(e.usedAt, name);
  std::sort(byUse.begin(), byUse.end());
  std::vector<std::string> out;
  std::int64_t total = _bytes;
  std::size_t files = _index.size();
  const auto over = [&] { return total > _options.maxDiskBytes || (_options.maxFiles && files > _options.maxFiles); };
  for (const auto& [used, name] : byUse) {
    if (!over()) break;
    total -= _index.at(name).size;
    --files;
    out.push_back(name);
  }
  return out;
}

// The load runs as a task of its own, and callers only wait on the shared Pending. When
// overlapping calls use one cache key with different addresses, the first caller's address is the
// one requested.
base::Task<ui::Bytes> NetworkImageLoader::fetch(std::string url, std::optional<std::string> cacheKey) {
  auto alive = _alive;
  std::string key = cacheKey.value_or(url);
  std::shared_ptr<Pending> pending;
  if (auto it = _inFlight.find(key); it != _inFlight.end()) {
    pending = it->second;
  } else {
    pending = std::make_shared<Pending>();
    // Registered before run is spawned, so that the erase at its end finds the entry.
    _inFlight.emplace(key, pending);
    base::spawn(run(url, key, pending));
  }
  base::Event done = pending->done;
  co_await done.wait();
  // From here only pending is read, as the loader may be gone. Each waiter receives its own copy
  // of the bytes.
  if (pending->error) std::rethrow_exception(pending->error);
  co_return *pending->bytes;
}

// Catches whatever load throws and stores it, so waiters are woken on failure as well.
base::Task<void> NetworkImageLoader::run(std::string url, std::string key, std::shared_ptr<Pending> pending) {
  auto alive = _alive;
  try {
    auto loaded = load(url, key);
    pending->bytes = co_await loaded;
  } catch (...) {
    pending->error = std::current_exception();
  }
  // Erased before waking the waiters; otherwise one that fetches again at once would join this
  // finished load.
  if (*alive) _inFlight.erase(key);
  pending->done.set();
}

base::Task<ui::Bytes> NetworkImageLoader::load(std::string url, std::string key) {
  auto alive = _alive;
  if (!haveFolder(false)) throw ui::ImageError(_options.noFolderMessage);
  co_await ensureIndex();
  if (!*alive) throw ui::ImageError("image loader closed");
  fs::path path = fileFor(key);
  std::string name = path.filename().string();

  auto held = _index.find(name);
  // With a limit of 30 days (2,592,000 s), a file of 31 days is stale and one of 29 is not.
  // Exactly the limit is still fresh.
  const bool stale = held != _index.end() && _options.maxAgeSeconds > 0 &&
                     nowSeconds() - held->second.fetchedAt > _options.maxAgeSeconds;
  if (held != _index.end() && !stale) {
    auto read = base::onWorker([path] { return readUsable(path); });
    Kept kept = co_await read;
    if (!*alive) throw ui::ImageError("image loader closed");
    std::optional<ui::Bytes>& cached = kept.bytes;
    // The file is already deleted. The load fails without a request; the next one finds no entry
    // and goes to the network.
    if (kept.refused) {
      forget(name);
      throw ui::ImageError(*kept.refused);
    }
    if (cached) {
      // Looked up again because the index may have changed during the read, which could leave the
      // earlier iterator dangling.
      if (auto again = _index.find(name); again != _index.end()) again->second.usedAt = ++_clock;
      co_return std::move(*cached);
    }
    // The file went away under us: forget it and fetch again.
    forget(name);
  }

  // A stale file is fetched again; it still serves when the fetch fails.
  std::exception_ptr failed;
  try {
    auto fetching = fetchAndKeep(url, path, name);
    ui::Bytes bytes = co_await fetching;
    co_return bytes;
  } catch (...) {
    // A handler cannot contain co_await, so the error is saved and the fallback read happens after
    // it.
    failed = std::current_exception();
  }
  // The entry keeps its old fetch time, so the next load tries the network again.
  if (stale && *alive) {
    auto read = base::onWorker([path] { return readUsable(path); });
    Kept kept = co_await read;
    if (kept.refused && *alive) forget(name);
    if (kept.bytes) co_return std::move(*kept.bytes);
  }
  std::rethrow_exception(failed);
}

base::Task<ui::Bytes> NetworkImageLoader::download(std::string url) {
  auto alive = _alive;
  co_await takeFetchTurn();
  if (!*alive) throw ui::ImageError("image loader closed");
  // Counts attempts, so failed fetches are included.
  ++_fetches;
  std::string body;
  try {
    Request req{.url = url, .headers = {{"accept", _options.accept}}};
    Response r = co_await _client.send(req);
    if (r.status() != 200) {
      r.close();
      throw ui::ImageError("image " + url + " answered HTTP " + std::to_string(r.status()));
    }
    // A declared length over the limit is refused before the body is read; the limit given to
    // readAll covers answers that declare none.
    if (auto len = r.contentLength(); len && *len > _options.maxImageBytes) {
      r.close();
      throw ui::ImageError("image " + url + " is larger than " + std::to_string(_options.maxImageBytes) + " bytes");
    }
    body = co_await r.readAll(0, _options.maxImageBytes);
  } catch (...) {
    // The turn must be given back on failure too, or the slot would stay taken and the queue could
    // stall.
    if (*alive) endFetchTurn();
    throw;
  }
  if (*alive) endFetchTurn();
  co_return ui::Bytes(body.begin(), body.end());
}

base::Task<ui::Bytes> NetworkImageLoader::fetchAndKeep(std::string url, fs::path path, std::string name) {
  auto alive = _alive;
  auto downloading = download(url);
  ui::Bytes bytes = co_await downloading;
  // A picture larger than the whole cache is served but not written, since evicting all the others
  // would still leave it over the bound.
  if (!*alive || static_cast<std::int64_t>(bytes.size()) > _options.maxDiskBytes) co_return bytes;
  // The folder may have gone since the load began (a cleaner emptied the cache).
  if (!haveFolder(true)) co_return bytes;
  // Rebuilt because the resolver may just have named a different folder.
  path = _folder / name;

  auto shared = std::make_shared<const ui::Bytes>(bytes);
  // A picture too large to decode is refused here, before it reaches the disk.
  auto write = base::onWorker([path, shared] {
    ui::refuseOversized(*shared);
    return writeAtomically(path, *shared);
  });
  bool written = co_await write;
  if (!*alive || !written) co_return bytes;
  // A refreshed file replaces its entry, so the old size comes off first: 3,000 replaced by 5,000
  // adds 2,000 in total.
  if (auto old = _index.find(name); old != _index.end()) _bytes -= old->second.size;
  _index[name] = {static_cast<std::int64_t>(bytes.size()), ++_clock, nowSeconds()};
  _bytes += static_cast<std::int64_t>(bytes.size());

  std::vector<fs::path> gone;
  // The victims are copied names, so erasing entries inside the loop is fine. Entries go before
  // their files do, so a load starting meanwhile does not count on a file about to vanish.
  for (const std::string& v : victims(name)) {
    _bytes -= _index[v].size;
    _index.erase(v);
    gone.push_back(_folder / v);
  }
  if (!gone.empty()) {
    auto remove = base::onWorker([gone] {
      for (const auto& p : gone) {
        std::error_code ec;
        fs::remove(p, ec);
      }
    });
    co_await remove;
  }
  co_return bytes;
}

// Adjusts only the index and total, not the disk; an unknown name changes nothing.
void NetworkImageLoader::forget(const std::string& name) {
  if (auto it = _index.find(name); it != _index.end()) {
    _bytes -= it->second.size;
    _index.erase(it);
  }
}

// Loads evict only after a write, so a folder scanned in over its bounds stays that way until this
// or the next kept download.
base::Task<void> NetworkImageLoader::trim() {
  auto alive = _alive;
  if (!haveFolder(false)) co_return;
  co_await ensureIndex();
  if (!*alive) co_return;
  std::vector<fs::path> gone;
  // File names are never empty, so the empty name spares no file.
  for (const std::string& v : victims({})) {
    _bytes -= _index[v].size;
    _index.erase(v);
    gone.push_back(_folder / v);
  }
  auto remove = base::onWorker([gone] {
    for (const auto& p : gone) {
      std::error_code ec;
      fs::remove(p, ec);
    }
  });
  co_await remove;
}

base::Task<void> NetworkImageLoader::clear() {
  auto alive = _alive;
  if (!haveFolder(false)) co_return;
  // The scan comes first so that files from earlier runs are removed as well.
  co_await ensureIndex();
  if (!*alive) co_return;
  std::vector<fs::path> gone;
  for (const auto& [name, e] : _index) gone.push_back(_folder / name);
  _index.clear();
  _bytes = 0;
  auto remove = base::onWorker([gone] {
    for (const auto& p : gone) {
      std::error_code ec;
      fs::remove(p, ec);
    }
  });
  co_await remove;
}

// The source keeps a plain pointer: a loader passed here must outlive its fetches.
ui::ImageSource networkImage(std::string url, NetworkImageLoader* loader, std::optional<std::string> cacheKey) {
  return std::make_shared<NetworkImage>(std::move(url), loader, std::move(cacheKey));
}

}  // namespace platform
