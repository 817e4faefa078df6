#pragma once
// Seek thumbnails of a stream, from its own folder: a manifest
// ("/thumbs.json"), sprite sheets of tiles ("/thumbs/s0001.jpg", ...) fetched
// on demand and an optional low-resolution strip for the whole film. Also
// the measured active picture area the screen crops letterboxes with.
//
//   auto thumbs = std::make_shared<StreamThumbs>(playback.base);
//   base::spawn(thumbs->load());
//   ui::Ref tile = thumbs->previewFor(positionMs);   // nullptr until loaded

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "base/observe/notifier.h"
#include "ui/geometry.h"
#include "ui/image/raster_image.h"
#include "ui/view.h"

namespace platform {
class HttpClient;
}

namespace bl {

// Where a position's picture lies: sheet n (from 1) and its tile, or the strip's tile.
struct ThumbTile {
  int sheet = 0;  // 0: the strip
  ui::Rect rect;
  bool operator==(const ThumbTile&) const = default;
};
// A manifest number truncated to an integer; missing or not a number: 0.
std::int64_t thumbsInt(const base::Json& manifest, const char* key);
std::optional<ThumbTile> sheetTileFor(const base::Json& manifest, std::int64_t positionMs);
std::optional<ThumbTile> stripTileFor(const base::Json& manifest, std::int64_t positionMs);
std::string thumbSheetName(int sheet);  // "s0002.jpg"

// Paints rect of image scaled over its whole area; nothing when the rect lies outside it.
ui::Ref ThumbCrop(ui::ImageRef image, ui::Rect rect);

class StreamThumbs : public base::Notifier, public std::enable_shared_from_this<StreamThumbs> {
 public:
  static constexpr std::size_t kMaxSheets = 12;
  static constexpr std::int64_t kWantDelayMs = 250;

  explicit StreamThumbs(std::string base);
  ~StreamThumbs() override;

  // Never fails: without a manifest there are no previews.
  base::Task<> load();
  // The manifest's "active" object, when it is one.
  const base::Json* measured() const;
  // A view of the picture at a time, rebuilt as sheets arrive; nullptr without a manifest.
  ui::Ref previewFor(std::int64_t positionMs);
  void dispose();

  // What the preview shows now: a held sheet's tile, else the strip's, else nothing.
  std::optional<std::pair<ui::ImageRef, ui::Rect>> tileNow(std::int64_t positionMs);
  bool holds(int sheet) const;
  std::vector<int> heldSheets() const;

 private:
  void want(int sheet);
  base::Task<> fetchSheet(int sheet);
  base::Task<std::string> bytes(std::string url);
  base::Task<ui::ImageRef> image(std::string url);

  std::string _base;
  std::optional<base::Json> _manifest;
  ui::ImageRef _strip;
  std::vector<std::pair<int, ui::ImageRef>> _sheets;  // oldest first
  std::set<int> _inFlight;
  std::unique_ptr<platform::HttpClient> _client;
  bool _disposed = false;
  base::Timer _pending;
  base::AliveFlag _alive;
};

}  // namespace bl
