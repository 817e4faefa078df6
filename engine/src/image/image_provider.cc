/*
 * Describes where a picture comes from (bytes in memory, a file, an asset) and brings it into the
 * cache. A provider gives a key, the raw bytes and a decode at a given size; loadImage() joins key
 * and size into the cache key and hands the cache a loader that calls back into the provider. File
 * reads and decodes run on workers, which get copied paths or shared bytes and don't touch the
 * provider itself.
 */
#include "ui/image/image_provider.h"

#include <dlfcn.h>
#include <glib.h>

#include <cstdio>

#include "base/async/worker.h"

namespace ui {

namespace {

Bytes readFile(const std::string& path) {
  gchar* data = nullptr;
  gsize len = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(path.c_str(), &data, &len, &error)) {
    std::string msg = error ? error->message : "unreadable";
    g_clear_error(&error);
    throw ImageError("cannot read image " + path + ": " + msg);
  }
  Bytes out(reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + len);
  g_free(data);
  return out;
}

// The length is appended to the hash, so data of different lengths never shares a key: 300 bytes
// give sixteen hex digits and "-300".
std::string hashHex(const Bytes& b) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (std::uint8_t c : b) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%016llx-%zu", static_cast<unsigned long long>(h), b.size());
  return buf;
}

class MemoryImage final : public ImageProvider {
 public:
  explicit MemoryImage(Bytes b)
      : _bytes(std::make_shared<const Bytes>(std::move(b))), _key("memory:" + hashHex(*_bytes)) {}
  std::string key() const override { return _key; }
  base::Task<Bytes> fetch() const override { co_return *_bytes; }
  base::Task<ImageRef> load(DecodeSize size) const override {
    auto bytes = _bytes;  // no copy of the data for the worker
    std::function<ImageRef()> work = [bytes, size] { return decodeImage(*bytes, size); };
    auto decoded = onDecodeWorker(std::move(work));
    co_return co_await decoded;
  }

 private:
  // Has to stay declared before _key, whose initialiser hashes *_bytes.
  std::shared_ptr<const Bytes> _bytes;
  std::string _key;
};

class FileImage final : public ImageProvider {
 public:
  explicit FileImage(std::string path) : _path(std::move(path)) {}
  std::string key() const override { return "file:" + _path; }
  base::Task<Bytes> fetch() const override {
    // A copy for the worker, so the provider may go away while the file is being read.
    std::string path = _path;
    auto read = base::onWorker([path] { return readFile(path); });
    co_return co_await read;
  }
  base::Task<ImageRef> load(DecodeSize size) const override {
    std::string path = _path;
    // Read and decode in one trip to the worker.
    std::function<ImageRef()> work = [path, size] { return decodeImage(readFile(path), size); };
    auto decoded = onDecodeWorker(std::move(work));
    co_return co_await decoded;
  }

 private:
  std::string _path;
};

class AssetImage final : public ImageProvider {
 public:
  explicit AssetImage(std::string name) : _name(std::move(name)) {}
  std::string key() const override { return "asset:" + _name; }
  base::Task<Bytes> fetch() const override {
    std::string path = pathOf();
    auto read = base::onWorker([path] { return readFile(path); });
    co_return co_await read;
  }
  base::Task<ImageRef> load(DecodeSize size) const override {
    // Worked out here and not on the worker, which keeps the shared root setting off that thread;
    // a refused name fails the task.
    std::string path = pathOf();
    std::function<ImageRef()> work = [path, size] { return decodeImage(readFile(path), size); };
    auto decoded = onDecodeWorker(std::move(work));
    co_return co_await decoded;
  }

 private:
  std::string pathOf() const {
    // Asset names are relative paths inside the assets folder; nothing may climb out of it.
    bool climbs = _name.empty() || _name.front() == '/';
    // Looks at the name part by part: "flags/../x" gives "flags" and then "..", which stops the
    // loop, while "a..b" is a single part and passes.
    for (std::size_t start = 0; !climbs && start <= _name.size();) {
      std::size_t end = _name.find('/', start);
      if (end == std::string::npos) end = _name.size();
      climbs = _name.compare(start, end - start, "..") == 0;
      start = end + 1;
    }
    if (climbs) throw ImageError("not an asset name: " + _name);
    return assetRoot() + "/" + _name;
  }
  std::string _name;
};

std::string& rootSetting() {
  static std::string* root = new std::string();
  return *root;
}

std::string defaultRoot() {
  // Starts from the binary that holds this function: /opt/app/lib/libui.so leads to /opt/app/lib,
  // then /opt/app, and so to /opt/app/assets.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&defaultRoot), &info) && info.dli_fname) {
    gchar* libDir = g_path_get_dirname(info.dli_fname);
    gchar* bundle = g_path_get_dirname(libDir);
    std::string root = std::string(bundle) + "/assets";
    g_free(libDir);
    g_free(bundle);
    return root;
  }
  return "assets";
}

}  // namespace

base::Task<ImageRef> ImageProvider::load(DecodeSize size) const {
  Bytes bytes = co_await fetch();
  co_return co_await decodeImageAsync(std::move(bytes), size);
}

namespace {
// Shares the inner source's key; what keeps its pictures apart in the cache is fixedSize(), which
// takes the place of the asked size in the cache key. The size given to load() is ignored.
class ResizedImage final : public ImageProvider {
 public:
  ResizedImage(ImageSource inner, DecodeSize size) : _inner(std::move(inner)), _size(size) {}
  std::string key() const override { return _inner->key(); }
  base::Task<Bytes> fetch() const override { return _inner->fetch(); }
  base::Task<ImageRef> load(DecodeSize) const override { return _inner->load(_size); }
  std::optional<DecodeSize> fixedSize() const override { return _size; }

 private:
  ImageSource _inner;
  DecodeSize _size;
};
}  // namespace

ImageSource resizedImage(ImageSource source, DecodeSize size) {
  return std::make_shared<ResizedImage>(std::move(source), size);
}

ImageSource memoryImage(Bytes bytes) { return std::make_shared<MemoryImage>(std::move(bytes)); }
ImageSource fileImage(std::string path) { return std::make_shared<FileImage>(std::move(path)); }
ImageSource assetImage(std::string name) { return std::make_shared<AssetImage>(std::move(name)); }

void setAssetRoot(std::string folder) { rootSetting() = std::move(folder); }
std::string assetRoot() {
  // Worked out on first use and kept until setAssetRoot() replaces it.
  if (rootSetting().empty()) rootSetting() = defaultRoot();
  return rootSetting();
}

// A file /a.png at 100 x 50 with upscaling allowed gives file:/a.png@100x50+; without the sign the
// two ways of sizing would share one entry.
std::string imageCacheKey(const ImageProvider& source, DecodeSize size) {
  return source.key() + "@" + std::to_string(size.width) + "x" + std::to_string(size.height) +
         (size.allowUpscaling ? "+" : "");
}

ImageRef cachedImage(const ImageSource& source, DecodeSize size, ImageCache& cache) {
  if (!source) return nullptr;
  return cache.find(imageCacheKey(*source, source->fixedSize().value_or(size)));
}

base::Task<ImageRef> loadImage(ImageSource source, DecodeSize asked, ImageCache& cache) {
  if (!source) throw ImageError("no image source");
  // cachedImage() resolves the size the same way; if the two differed, it would look under a key
  // nothing is stored by.
  const DecodeSize size = source->fixedSize().value_or(asked);
  const std::string key = imageCacheKey(*source, size);
  // The loader holds its own reference to source, which keeps the provider alive through the load.
  auto loading = cache.load(key, [source, size] { return source->load(size); });
  co_return co_await loading;
}

}  // namespace ui
