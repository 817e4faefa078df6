#pragma once
// Pictures from the network, for the engine's image views:
//
//   ui::ImageSource poster = platform::networkImage(cdnUrl);
//   ui::ImageRef img = co_await ui::loadImage(poster, {.width = 320});
//
// The engine keeps decoded pictures in its memory cache and decodes on a worker
// at the wanted size; this layer fetches the encoded bytes over the HTTP client
// and keeps them in a disk cache: one file per address, named by the SHA-256 of
// the address, the least recently used files removed once the folder passes its
// byte bound. Loads of one address that overlap share one request.

#include <cstdint>
#include <filesystem>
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

  // The encoded picture at url: from the disk cache, or fetched and then kept.
  // Throws ui::ImageError for an answer that is not 200 or too large, HttpError
  // for a failed exchange.
  base::Task<ui::Bytes> fetch(const std::string& url);

  // Removes the least recently used files until the folder is within its bounds.
  base::Task<void> trim();
  // Removes every cached file.
  base::Task<void> clear();

  std::int64_t diskBytes() const { return _bytes; }
  std::int64_t networkFetches() const { return _fetches; }
  const std::filesystem::path& folder() const { return _folder; }
  // The cache file of an address (whether or not it exists).
  std::filesystem::path fileFor(const std::string& url) const;

 private:
  struct Pending {
    base::Event done;
    std::optional<ui::Bytes> bytes;
    std::exception_ptr error;
  };
  struct Entry {
    std::int64_t size = 0;
    std::int64_t usedAt = 0;  // order of use; larger is more recent
    std::int64_t fetchedAt = 0;  // seconds since the epoch
  };

  base::Task<void> ensureIndex();
  base::Task<void> run(std::string url, std::shared_ptr<Pending> pending);
  base::Task<ui::Bytes> load(std::string url);
  base::Task<ui::Bytes> fetchAndKeep(std::string url, std::filesystem::path path, std::string name);
  std::vector<std::string> victims(const std::string& keep) const;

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
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// An image source for the engine; key "network:" followed by the address.
ui::ImageSource networkImage(std::string url, NetworkImageLoader* loader = nullptr);

}  // namespace platform
