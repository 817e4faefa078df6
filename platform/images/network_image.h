#pragma once
// Pictures from the network, for the engine's image views:
//
//   ui::ImageSource poster = platform::networkImage(cdnUrl);
//   ui::ImageRef img = co_await ui::loadImage(poster, {.width = 320});
//
// The engine keeps decoded pictures in its memory cache and decodes on a worker
// at the wanted size; this layer fetches the encoded bytes over the HTTP client
// and keeps them in a disk cache: one file per address (or per cache key, so that
// one picture under several addresses is kept once), named by its SHA-256, the
// least recently used files removed once the folder passes its bounds. Loads of
// one file that overlap share one request; a bound on fetches at a time queues the rest.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/async/event.h"
#include "base/async/task.h"
#include "platform/http/http_client.h"
#include "ui/image/image_provider.h"

namespace platform {

struct NetworkImageOptions {
  std::filesystem::path folder;  // empty: "image_cache" in the application-support folder
  // Where the files go, instead of folder: asked at the first load and again
  // whenever the folder is gone; none fails loads with ImageError(noFolderMessage).
  std::function<std::optional<std::filesystem::path>()> resolveFolder;
  std::string noFolderMessage = "no cache directory for images";
  std::size_t maxFetches = 0;  // network fetches at a time; 0: no bound
  std::int64_t maxDiskBytes = 256LL << 20;
  std::int64_t maxImageBytes = 32LL << 20;  // larger answers are refused
  std::size_t maxFiles = 0;                 // 0: no bound on the number of files
  std::int64_t maxAgeSeconds = 0;           // a file fetched longer ago is fetched again; 0: kept until evicted
  std::string accept = "image/webp,image/*,*/*;q=0.8";
  std::string userAgent;
  Limits limits = {.connectMs = 20'000, .headMs = 20'000, .bodyIdleMs = 20'000};
};

class NetworkImageLoader {
 public:
  explicit NetworkImageLoader(NetworkImageOptions options = {});
  ~NetworkImageLoader();
  NetworkImageLoader(const NetworkImageLoader&) = delete;
  NetworkImageLoader& operator=(const NetworkImageLoader&) = delete;

  // The process-wide loader: the one set with setDefault, else one made on first use.
  static NetworkImageLoader& instance();
  // Makes loader (owned by the caller, living until the process ends) the default; nullptr undoes it.
  static void setDefault(NetworkImageLoader* loader);

  // The encoded picture at url: from the disk cache (under cacheKey when given,
  // else under url), or fetched and then kept. Throws ui::ImageError for an
  // answer that is not 200 or too large, or a picture too large to decode (never
  // kept, and dropped when the disk held it), HttpError for a failed exchange.
  base::Task<ui::Bytes> fetch(std::string url, std::optional<std::string> cacheKey = std::nullopt);

  // Removes the least recently used files until the folder is within its bounds.
  base::Task<void> trim();
  // Removes every cached file.
  base::Task<void> clear();

  std::int64_t diskBytes() const { return _bytes; }
  std::int64_t networkFetches() const { return _fetches; }
  // Fetches waiting for their turn.
  std::size_t queuedFetches() const { return _queued.size(); }
  // Empty until a resolving folder was found.
  const std::filesystem::path& folder() const { return _folder; }
  // The cache file of an address or cache key (whether or not it exists).
  std::filesystem::path fileFor(const std::string& key) const;

 private:
  struct Pending {
    base::Event done;
    std::optional<ui::Bytes> bytes;
    std::exception_ptr error;
  };
  struct Entry {
    std::int64_t size = 0;
    std::int64_t usedAt = 0;     // order of use; larger is more recent
    std::int64_t fetchedAt = 0;  // seconds since the epoch
  };

  bool haveFolder(bool checkExists);
  base::Task<void> ensureIndex();
  base::Task<void> takeFetchTurn();
  void endFetchTurn();
  base::Task<void> run(std::string url, std::string key, std::shared_ptr<Pending> pending);
  base::Task<ui::Bytes> load(std::string url, std::string key);
  base::Task<ui::Bytes> download(std::string url);
  base::Task<ui::Bytes> fetchAndKeep(std::string url, std::filesystem::path path, std::string name);
  std::vector<std::string> victims(const std::string& keep) const;
  void forget(const std::string& name);

  NetworkImageOptions _options;
  std::filesystem::path _folder;
  HttpClient _client;
  std::map<std::string, std::shared_ptr<Pending>> _inFlight;
  std::map<std::string, Entry> _index;  // by file name
  std::optional<base::Event> _indexed;
  bool _indexing = false;
  std::int64_t _bytes = 0;
  std::int64_t _clock = 0;
  std::int64_t _fetches = 0;
  std::size_t _fetching = 0;
  std::deque<base::Event> _queued;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// An image source for the engine; key "network:" followed by the cache key, or by the address without one.
ui::ImageSource networkImage(std::string url, NetworkImageLoader* loader = nullptr,
                             std::optional<std::string> cacheKey = std::nullopt);

}  // namespace platform
