#include "layer_pool.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace ui::detail {

namespace {

constexpr std::size_t kMaxBytes = 48u << 20;
constexpr std::size_t kMaxSeenSizes = 8;

std::size_t pixelBytes(cairo_surface_t* s) {
  return std::size_t(cairo_image_surface_get_stride(s)) * std::size_t(cairo_image_surface_get_height(s));
}

cairo_user_data_key_t kBuffer;

// What a free surface keeps in memory: over a buffer the pool made, all its room, which a bigger
// layer may have filled before.
std::size_t bytesOf(cairo_surface_t* s) {
  if (const auto* b = static_cast<const LayerBuffer*>(cairo_surface_get_user_data(s, &kBuffer))) return b->capacity;
  return pixelBytes(s);
}

bool hasSize(cairo_surface_t* s, int w, int h) {
  return cairo_image_surface_get_width(s) == w && cairo_image_surface_get_height(s) == h;
}

// Marks a surface made ahead whose pixels are still all clear.
cairo_user_data_key_t kClear;

void freeBuffer(void* p) {
  auto* b = static_cast<LayerBuffer*>(p);
  std::free(b->data);
  delete b;
}

// Room for so many bytes: a large layer's rounds up to a power of two, so one that grows a little
// still fits the buffer it had. Pages past what is painted are never touched.
std::size_t capacityFor(std::size_t bytes) { return bytes < (128u << 10) ? bytes : std::bit_ceil(bytes); }

// An ARGB32 surface of w×h over b, which it frees when it goes.
cairo_surface_t* surfaceOver(LayerBuffer* b, int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create_for_data(b->data, CAIRO_FORMAT_ARGB32, w, h,
                                                           cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &kBuffer, b, freeBuffer) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    freeBuffer(b);
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  }
  return s;
}

std::size_t bytesFor(int w, int h) {
  return std::size_t(std::max(0, cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w))) * std::size_t(std::max(0, h));
}

// A clear surface over fresh memory (the system zeroes its pages as they are first touched).
cairo_surface_t* makeFresh(int w, int h) {
  const std::size_t capacity = capacityFor(bytesFor(w, h));
  void* data = capacity ? std::calloc(capacity, 1) : nullptr;
  if (!data) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  return surfaceOver(new LayerBuffer{static_cast<unsigned char*>(data), capacity}, w, h);
}

}  // namespace

struct LayerPool::Spares {
  std::mutex mutex;
  std::condition_variable done;
  std::condition_variable wake;  // the worker waits here for the next size
  bool busy = false;             // a spare is asked for or being made
  bool closed = false;           // the pool is gone: the worker frees what it made and ends
  bool working = false;          // the worker thread is there
  std::optional<std::pair<int, int>> asked;
  std::vector<cairo_surface_t*> ready;
};

namespace {
cairo_surface_t* makeClear(int w, int h) {
  cairo_surface_t* s = makeFresh(w, h);
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    // Touch every page here rather than on the frame that first paints it.
    cairo_surface_flush(s);
    std::memset(cairo_image_surface_get_data(s), 0, pixelBytes(s));
    cairo_surface_mark_dirty(s);
    cairo_surface_set_user_data(s, &kClear, s, nullptr);
  }
  return s;
}
}  // namespace

// One worker kept for the pool's life: starting a thread for each spare cost the frame more than
// handing it the size does.
void LayerPool::work(std::shared_ptr<Spares> spares) {
  std::unique_lock lock(spares->mutex);
  for (;;) {
    spares->wake.wait(lock, [&] { return spares->asked || spares->closed; });
    if (spares->closed) break;
    const auto [w, h] = *std::exchange(spares->asked, std::nullopt);
    lock.unlock();
    cairo_surface_t* s = makeClear(w, h);
    lock.lock();
    spares->busy = false;
    if (spares->closed || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
    } else {
      spares->ready.push_back(s);
    }
    spares->done.notify_all();
  }
  spares->working = false;
  spares->done.notify_all();
}

LayerPool& LayerPool::instance() {
  static LayerPool pool;
  return pool;
}

LayerPool::LayerPool() : _spares(std::make_shared<Spares>()) {}

LayerPool::~LayerPool() {
  for (cairo_surface_t* s : _free) cairo_surface_destroy(s);
  std::lock_guard lock(_spares->mutex);
  _spares->closed = true;
  for (cairo_surface_t* s : _spares->ready) cairo_surface_destroy(s);
  _spares->ready.clear();
  _spares->wake.notify_all();
}

cairo_surface_t* LayerPool::take(int w, int h, bool* clear) {
  adoptSpares();
  const std::pair size{w, h};
  const bool seen = std::find(_seen.begin(), _seen.end(), size) != _seen.end();
  if (!seen) {
    if (_seen.size() == kMaxSeenSizes) _seen.erase(_seen.begin());
    _seen.push_back(size);
  }
  cairo_surface_t* s = nullptr;
  if (auto it = std::find_if(_free.begin(), _free.end(), [&](cairo_surface_t* f) { return hasSize(f, w, h); });
      it != _free.end()) {
    s = *it;
    _bytes -= bytesOf(s);
    _free.erase(it);
    if (clear) *clear = cairo_surface_get_user_data(s, &kClear) != nullptr;
    cairo_surface_set_user_data(s, &kClear, nullptr, nullptr);
  } else if (LayerBuffer* b = takeBuffer(bytesFor(w, h))) {
    std::memset(b->data, 0, bytesFor(w, h));
    s = surfaceOver(b, w, h);
    if (clear) *clear = true;
  } else {
    s = makeFresh(w, h);
    if (clear) *clear = true;
  }
  if (seen && std::none_of(_free.begin(), _free.end(), [&](cairo_surface_t* f) { return hasSize(f, w, h); })) {
    prepareSpare(w, h);
  }
  return s;
}

LayerBuffer* LayerPool::takeBuffer(std::size_t bytes) {
  auto best = _free.end();
  std::size_t least = 0;
  for (auto it = _free.begin(); it != _free.end(); ++it) {
    const auto* b = static_cast<const LayerBuffer*>(cairo_surface_get_user_data(*it, &kBuffer));
    // Not one that would hold much more than the layer needs: that memory would stay unused.
    if (!b || b->capacity < bytes || b->capacity > 2 * capacityFor(bytes)) continue;
    if (best == _free.end() || b->capacity < least) {
      best = it;
      least = b->capacity;
    }
  }
  if (best == _free.end()) return nullptr;
  cairo_surface_t* s = *best;
  _bytes -= bytesOf(s);
  _free.erase(best);
  auto* b = static_cast<LayerBuffer*>(cairo_surface_get_user_data(s, &kBuffer));
  auto* out = new LayerBuffer{std::exchange(b->data, nullptr), b->capacity};
  cairo_surface_destroy(s);  // its pixels go on in out
  return out;
}

namespace {
bool clearOfSize(cairo_surface_t* s, int w, int h) {
  return hasSize(s, w, h) && cairo_surface_get_user_data(s, &kClear) != nullptr;
}
}  // namespace

cairo_surface_t* LayerPool::takeClear(int w, int h) {
  adoptSpares();
  auto it = std::find_if(_free.begin(), _free.end(), [&](cairo_surface_t* f) { return clearOfSize(f, w, h); });
  if (it == _free.end()) return nullptr;
  cairo_surface_t* s = *it;
  _bytes -= bytesOf(s);
  _free.erase(it);
  cairo_surface_set_user_data(s, &kClear, nullptr, nullptr);
  return s;
}

void LayerPool::prepareClear(int w, int h) {
  adoptSpares();
  if (std::none_of(_free.begin(), _free.end(), [&](cairo_surface_t* f) { return clearOfSize(f, w, h); })) {
    prepareSpare(w, h);
  }
}

void LayerPool::give(cairo_surface_t* s) {
  // A surface someone else still holds is theirs to free.
  if (cairo_surface_get_reference_count(s) != 1 || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  _free.insert(_free.begin(), s);
  _bytes += bytesOf(s);
  trim();
}

void LayerPool::trim() {
  while (_bytes > kMaxBytes && !_free.empty()) {
    _bytes -= bytesOf(_free.back());
    cairo_surface_destroy(_free.back());
    _free.pop_back();
  }
}

void LayerPool::adoptSpares() {
  std::vector<cairo_surface_t*> ready;
  {
    std::lock_guard lock(_spares->mutex);
    ready.swap(_spares->ready);
  }
  // Behind the recycled ones: those are already in the cache.
  for (cairo_surface_t* s : ready) {
    _free.push_back(s);
    _bytes += bytesOf(s);
  }
  if (!ready.empty()) trim();
}

void LayerPool::prepareSpare(int w, int h) {
  std::lock_guard lock(_spares->mutex);
  if (_spares->busy) return;
  if (!_spares->working) {
    try {
      std::thread(&LayerPool::work, _spares).detach();
    } catch (const std::system_error&) {
      return;  // no thread to be had: layers are made on the frame, as without spares
    }
    _spares->working = true;
  }
  _spares->busy = true;
  _spares->asked = std::pair{w, h};
  _spares->wake.notify_one();
}

void LayerPool::waitForSpare() {
  {
    std::unique_lock lock(_spares->mutex);
    _spares->done.wait(lock, [&] { return !_spares->busy; });
  }
  adoptSpares();
}

}  // namespace ui::detail
