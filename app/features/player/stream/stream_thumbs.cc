/*
 * Turns a playback position into a small preview picture cut out of a larger sheet of tiles.
 * load() reads the manifest and, if it names one, a coarse strip; before that no preview is given.
 * A preview asks tileNow() in each build and gets a tile from a held sheet, or else from the strip
 * while the sheet is requested. A sheet that arrives is stored and announced to the listeners,
 * which makes the preview build and ask again. Once disposed, load() and fetchSheet() store and
 * announce nothing more.
 */
#include "features/player/stream/stream_thumbs.h"

#include <algorithm>
#include <cstdio>

#include "core/api/hls_links.h"
#include "platform/http/http_client.h"
#include "ui/canvas.h"
#include "ui/decoration.h"
#include "ui/image/decode.h"

namespace bl {

namespace {

constexpr std::int64_t kConnectMs = 6'000;
constexpr std::int64_t kHeadMs = 10'000;
// The most that is read of one response, manifest and pictures alike: 32 MiB.
constexpr std::int64_t kMaxBytes = 32 * 1024 * 1024;

// Draws one part of the image, stretched over the whole paint area.
class CropPainter final : public ui::Painter {
 public:
  CropPainter(ui::ImageRef image, ui::Rect rect) : _image(std::move(image)), _rect(rect) {}
  void paint(ui::Canvas& canvas, ui::Size size) const override {
    if (!_image) return;
    // The crop is cut to the image's edges. In an image 320 wide, a tile from 240 to 400 is drawn
    // from 240 to 320; one that lies wholly outside has no width left and draws nothing.
    const double l = std::clamp(_rect.left(), 0.0, double(_image->width()));
    const double t = std::clamp(_rect.top(), 0.0, double(_image->height()));
    const double r = std::clamp(_rect.right(), 0.0, double(_image->width()));
    const double b = std::clamp(_rect.bottom(), 0.0, double(_image->height()));
    if (r <= l || b <= t) return;
    canvas.drawImage(_image->surface(), {0, 0, size.width, size.height}, ui::Rect::fromLTRB(l, t, r, b));
  }
  bool shouldRepaint(const ui::Painter& old) const override {
    const auto* o = dynamic_cast<const CropPainter*>(&old);
    return !o || o->_image != _image || !(o->_rect == _rect);
  }

 private:
  ui::ImageRef _image;
  ui::Rect _rect;
};

// The tile under a position; rebuilds whenever the thumbnails notify.
class Preview final : public ui::StatefulView {
 public:
  Preview(std::shared_ptr<StreamThumbs> thumbs, std::int64_t at) : thumbs(std::move(thumbs)), at(at) {}
  const std::shared_ptr<StreamThumbs> thumbs;
  const std::int64_t at;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class PreviewState final : public ui::State<Preview> {
 public:
  void initState() override { listen(); }
  // Only another thumbnails object needs a new subscription; a new position is picked up by the
  // build.
  void didUpdateView(const Preview& old) override {
    if (old.thumbs != view().thumbs) listen();
  }
  void dispose() override { _sub = {}; }
  ui::Ref build(ui::Context&) override {
    // Asking for the tile can also start the fetch of its sheet, whose arrival then leads to
    // another build. Until there is something to show, the box is black.
    std::optional<std::pair<ui::ImageRef, ui::Rect>> tile = view().thumbs->tileNow(view().at);
    if (!tile) return ui::ColoredBox(ui::Color::black);
    return ThumbCrop(tile->first, tile->second);
  }

 private:
  void listen() {
    // Assigning the new subscription drops the one held before, so a swapped thumbnails object no
    // longer reaches this state.
    _sub = view().thumbs->listen([this] {
      if (mounted()) setState();
    });
  }
  base::Subscription _sub;
};

std::unique_ptr<ui::StateBase> Preview::createState() const { return std::make_unique<PreviewState>(); }

}  // namespace

// A missing key and a value that is no number both read as 0, which the tile functions take as
// "not usable". Fractions are cut off: 2.9 gives 2.
std::int64_t thumbsInt(const base::Json& manifest, const char* key) {
  auto it = manifest.find(key);
  if (it == manifest.end() || !it->is_number()) return 0;
  return static_cast<std::int64_t>(it->get<double>());
}

// Intervals are in seconds, tiles run row by row and sheets count from 1. With interval 10, 5
// columns, 4 rows and tiles of 160 by 90, 275 s is tile 27; at 20 a sheet that is sheet 2, tile 7,
// so column 2, row 1 and a crop at 320, 90.
std::optional<ThumbTile> sheetTileFor(const base::Json& m, std::int64_t positionMs) {
  const std::int64_t interval = thumbsInt(m, "interval"), cols = thumbsInt(m, "cols"), rows = thumbsInt(m, "rows"),
                     w = thumbsInt(m, "w"), h = thumbsInt(m, "h");
  if (interval <= 0 || cols <= 0 || rows <= 0 || w <= 0 || h <= 0) return std::nullopt;
  const std::int64_t sheets = std::max<std::int64_t>(1, thumbsInt(m, "sheets"));
  const std::int64_t i = (positionMs / 1000) / interval;
  const std::int64_t per = cols * rows;
  // Kept between 1 and the manifest's sheet count, so a position beyond the last sheet asks for no
  // file the manifest does not count.
  const std::int64_t n = std::clamp<std::int64_t>(i / per + 1, 1, sheets);
  const std::int64_t k = i - per * (n - 1);
  return ThumbTile{.sheet = int(n), .rect = {double(w * (k % cols)), double(h * (k / cols)), double(w), double(h)}};
}

// The strip is a single picture, so its tiles are never split over sheets and the sheet number is
// just 0. With an interval of 30 and 10 columns, 375 s is tile 12: column 2, row 1.
std::optional<ThumbTile> stripTileFor(const base::Json& m, std::int64_t positionMs) {
  const std::int64_t interval = thumbsInt(m, "miniInterval"), cols = thumbsInt(m, "miniCols"),
                     w = thumbsInt(m, "miniW"), h = thumbsInt(m, "miniH");
  if (interval < 1 || cols < 1 || w < 1 || h < 1) return std::nullopt;
  const std::int64_t j = (positionMs / 1000) / interval;
  return ThumbTile{.sheet = 0, .rect = {double(w * (j % cols)), double(h * (j / cols)), double(w), double(h)}};
}

// Padded to four digits: sheet 7 is "s0007.jpg".
std::string thumbSheetName(int sheet) {
  char name[32];
  std::snprintf(name, sizeof name, "s%04d.jpg", sheet);
  return name;
}

ui::Ref ThumbCrop(ui::ImageRef image, ui::Rect rect) {
  return ui::CustomPaint({.painter = std::make_shared<CropPainter>(std::move(image), rect), .overflow = 0},
                         ui::Expand());
}

StreamThumbs::StreamThumbs(std::string base)
    : _base(std::move(base)),
      _client(std::make_unique<platform::HttpClient>(platform::ClientOptions{.limits = {.connectMs = kConnectMs}})) {}

StreamThumbs::~StreamThumbs() { dispose(); }

base::Task<> StreamThumbs::load() {
  auto a = _alive.guard();
  try {
    auto reading = bytes(_base + "/thumbs.json");
    const std::string text = co_await reading;
    // The guard is asked first, because _disposed is itself a member and cannot be read once the
    // object is gone.
    if (!a || _disposed) co_return;
    base::Json manifest = base::Json::parse(text);
    if (!manifest.is_object()) co_return;
    // Stored before the strip is fetched, so sheets can be served while the strip is still on its
    // way.
    _manifest = std::move(manifest);
    if (auto mini = _manifest->find("mini"); mini != _manifest->end() && mini->is_string()) {
      auto fetching = image(_base + "/thumbs/" + mini->get<std::string>());
      ui::ImageRef strip = co_await fetching;
      if (!a || _disposed) co_return;
      _strip = std::move(strip);
    }
  } catch (...) {
    // No manifest: no previews. A manifest without its strip still serves the sheets.
    co_return;
  }
  if (a && !_disposed) notify();
}

// The pointer leads into the manifest held here, so it must not be kept longer than this object.
const base::Json* StreamThumbs::measured() const {
  if (!_manifest) return nullptr;
  auto it = _manifest->find("active");
  return it != _manifest->end() && it->is_object() ? &*it : nullptr;
}

// The preview shares ownership, so this object has to be held by a shared_ptr already. Null means
// there is no manifest yet.
ui::Ref StreamThumbs::previewFor(std::int64_t positionMs) {
  if (!_manifest) return nullptr;
  return ui::make<Preview>(shared_from_this(), positionMs);
}

// A held sheet wins. Otherwise the sheet is requested and the strip's coarser tile fills in;
// nothing is returned only when neither has one.
std::optional<std::pair<ui::ImageRef, ui::Rect>> StreamThumbs::tileNow(std::int64_t positionMs) {
  if (!_manifest) return std::nullopt;
  if (std::optional<ThumbTile> tile = sheetTileFor(*_manifest, positionMs)) {
    for (const auto& [n, img] : _sheets) {
      if (n == tile->sheet) return std::pair(img, tile->rect);
    }
    want(tile->sheet);
  }
  if (_strip) {
    if (std::optional<ThumbTile> tile = stripTileFor(*_manifest, positionMs)) return std::pair(_strip, tile->rect);
  }
  return std::nullopt;
}

bool StreamThumbs::holds(int sheet) const {
  return std::any_of(_sheets.begin(), _sheets.end(), [sheet](const auto& s) { return s.first == sheet; });
}

std::vector<int> StreamThumbs::heldSheets() const {
  std::vector<int> out;
  for (const auto& s : _sheets) out.push_back(s.first);
  return out;
}

// Does nothing for a sheet that is held or on its way, so it can be called from every build. A new
// timer replaces the waiting one, but a fetch that has begun goes on.
void StreamThumbs::want(int sheet) {
  if (_disposed || holds(sheet) || _inFlight.count(sheet)) return;
  // While the viewer scrubs, only the sheet asked for last is fetched.
  _pending = base::Timer::once(kWantDelayMs, [this, sheet] {
    if (!_disposed && !_inFlight.count(sheet)) base::spawn(fetchSheet(sheet));
  });
}

base::Task<> StreamThumbs::fetchSheet(int sheet) {
  auto a = _alive.guard();
  // Marked before the first wait, so that builds in the meantime do not start a second fetch of
  // the same sheet.
  _inFlight.insert(sheet);
  ui::ImageRef img;
  try {
    auto fetching = image(_base + "/thumbs/" + thumbSheetName(sheet));
    img = co_await fetching;
  } catch (...) {
    // Nothing held: a later ask tries again.
  }
  if (!a) co_return;
  // Unmarked after success and failure alike; left in, a failed sheet would never be asked for
  // again.
  _inFlight.erase(sheet);
  if (_disposed || !img) co_return;
  _sheets.emplace_back(sheet, std::move(img));
  // The sheet that arrived first goes first, however recently it was shown.
  if (_sheets.size() > kMaxSheets) _sheets.erase(_sheets.begin());
  notify();
}

// The address is taken by value, since callers pass a temporary and the coroutine goes on after
// its first wait. Any status but 200 throws, and load() and fetchSheet() catch it.
base::Task<std::string> StreamThumbs::bytes(std::string url) {
  platform::Request request{.url = HlsLinks::fresh(url), .limits = {.headMs = kHeadMs}};
  auto sending = _client->send(request);
  platform::Response response = co_await sending;
  if (response.status() != 200) throw std::runtime_error(std::to_string(response.status()));
  auto reading = response.readAll(0, kMaxBytes);
  co_return co_await reading;
}

base::Task<ui::ImageRef> StreamThumbs::image(std::string url) {
  auto reading = bytes(std::move(url));
  const std::string body = co_await reading;
  std::vector<std::uint8_t> data(body.begin(), body.end());
  auto decoding = ui::decodeImageAsync(std::move(data));
  co_return co_await decoding;
}

// Can be called more than once, and the destructor calls it too. The flag is set before the
// requests are aborted, so a fetch that resumes because of the abort already finds it set.
void StreamThumbs::dispose() {
  if (_disposed) return;
  _disposed = true;
  _pending.cancel();
  if (_client) _client->abortAll();
}

}  // namespace bl
