/*
 * Keeps decoded pictures by key in a list ordered from most to least recently used, with an index
 * into it and a running byte total; these three must change together. load() answers from the
 * list, joins a load already under way for the key, or starts run(), which stores a successful
 * result and then wakes those waiting. Failures reach the waiting callers but aren't stored, so
 * the next load() tries again.
 */
#include "ui/image/image_cache.h"

#include "base/async/event.h"

namespace ui {

struct ImageCache::Pending {
  base::Event done;
  ImageRef image;
  std::exception_ptr error;
};

ImageCache::ImageCache() = default;
// Tells loads still running that the cache is gone, so run() leaves its members alone.
ImageCache::~ImageCache() { *_alive = false; }

ImageCache& ImageCache::instance() {
  static ImageCache* cache = new ImageCache();  // lives as long as the process
  return *cache;
}

void ImageCache::setMaxBytes(std::size_t bytes) {
  _maxBytes = bytes;
  trim();
}

void ImageCache::setMaxEntries(std::size_t entries) {
  _maxEntries = entries;
  trim();
}

ImageRef ImageCache::find(const std::string& key) {
  auto it = _index.find(key);
  if (it == _index.end()) return nullptr;
  // Splicing moves the node without invalidating the iterator held in _index.
  _entries.splice(_entries.begin(), _entries, it->second);
  return it->second->image;
}

void ImageCache::put(const std::string& key, ImageRef image) {
  if (!image) return;
  evict(key);
  const std::size_t bytes = image->byteSize();
  // Tested before inserting, as one oversized picture would make trim() drop everything else.
  if (bytes > _maxBytes || _maxEntries == 0) return;
  _entries.push_front(Entry{key, std::move(image), bytes});
  _index[key] = _entries.begin();
  _bytes += bytes;
  trim();
}

bool ImageCache::evict(const std::string& key) {
  auto it = _index.find(key);
  if (it == _index.end()) return false;
  _bytes -= it->second->bytes;
  _entries.erase(it->second);
  _index.erase(it);
  return true;
}

void ImageCache::clear() {
  _entries.clear();
  _index.clear();
  _bytes = 0;
  _pending.clear();
}

void ImageCache::trim() {
  while (!_entries.empty() && (_bytes > _maxBytes || _entries.size() > _maxEntries)) {
    Entry& last = _entries.back();
    _bytes -= last.bytes;
    // Erased from the index first, because last.key dies with the entry.
    _index.erase(last.key);
    _entries.pop_back();
  }
}

base::Task<ImageRef> ImageCache::load(std::string key, Loader loader) {
  if (ImageRef hit = find(key)) co_return hit;
  std::shared_ptr<Pending> pending;
  if (auto it = _pending.find(key); it != _pending.end()) {
    pending = it->second;
  } else {
    pending = std::make_shared<Pending>();
    // Registered before the load starts, since run() looks for itself in _pending.
    _pending[key] = pending;
    base::spawn(run(key, pending, std::move(loader)));
  }
  co_await pending->done.wait();
  if (pending->error) std::rethrow_exception(pending->error);
  co_return pending->image;
}

base::Task<void> ImageCache::run(std::string key, std::shared_ptr<Pending> pending, Loader loader) {
  std::weak_ptr<bool> alive = _alive;
  try {
    pending->image = co_await loader();
    if (!pending->image) throw ImageError("image load gave no picture");
  } catch (...) {
    pending->error = std::current_exception();
  }
  auto a = alive.lock();
  if (a && *a) {
    // Kept only when this is still the load of record (clear() may have dropped it).
    auto it = _pending.find(key);
    if (it != _pending.end() && it->second == pending) {
      _pending.erase(it);
      if (!pending->error) put(key, pending->image);
    }
  }
  // Set last, so a waiter that wakes finds the cache already up to date.
  pending->done.set();
}

}  // namespace ui
