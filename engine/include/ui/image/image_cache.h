#pragma once
// The memory cache of decoded pictures: a byte limit and an entry limit, the
// least recently used dropped first. Loads of one key that overlap share one
// decode; a failed load is not kept, so the next ask tries again.
//
//   ui::ImageCache::instance().setMaxBytes(64 << 20);
//   ui::ImageRef img = co_await cache.load(key, [=] { return provider->load(size); });
//
// Pictures still shown keep living after eviction (views hold their ImageRef);
// the cache only stops holding them. A picture larger than the whole limit is
// handed out but not kept.

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/async/task.h"
#include "ui/image/raster_image.h"

namespace ui {

class ImageCache {
 public:
  using Loader = std::function<base::Task<ImageRef>()>;

  static constexpr std::size_t kDefaultMaxBytes = 100u << 20;
  static constexpr std::size_t kDefaultMaxEntries = 1000;

  ImageCache();
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // The process-wide cache every image view uses.
  static ImageCache& instance();

  void setMaxBytes(std::size_t bytes);
  std::size_t maxBytes() const { return _maxBytes; }
  void setMaxEntries(std::size_t entries);
  std::size_t maxEntries() const { return _maxEntries; }

  std::size_t currentBytes() const { return _bytes; }
  std::size_t count() const { return _entries.size(); }
  std::size_t pendingCount() const { return _pending.size(); }

  // The kept picture (now the most recently used), or nullptr.
  ImageRef find(const std::string& key);
  bool contains(const std::string& key) const { return _index.contains(key); }
  // Keeps a picture, dropping older ones past the limits.
  void put(const std::string& key, ImageRef image);
  // The kept picture, or the running load of the key, or a new load by `loader`.
  base::Task<ImageRef> load(std::string key, Loader loader);

  bool evict(const std::string& key);
  // Drops every kept picture; running loads finish for their callers but are not kept.
  void clear();

 private:
  struct Entry {
    std::string key;
    ImageRef image;
    std::size_t bytes;
  };
  struct Pending;
  base::Task<void> run(std::string key, std::shared_ptr<Pending> pending, Loader loader);
  void trim();

  std::size_t _maxBytes = kDefaultMaxBytes;
  std::size_t _maxEntries = kDefaultMaxEntries;
  std::size_t _bytes = 0;
  std::list<Entry> _entries;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> _index;
  std::unordered_map<std::string, std::shared_ptr<Pending>> _pending;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ui
