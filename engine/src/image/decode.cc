/*
 * Turns encoded bytes into premultiplied Cairo surfaces, telling SVG from raster data by its first
 * bytes. Raster data goes through a GdkPixbufLoader, whose size-prepared signal picks the target
 * size and can refuse the picture before its pixels are decoded; SVG is drawn by librsvg straight
 * at the target size. Both paths take that size from decodedSize() and report failure as
 * ImageError. The asynchronous calls run the same work on worker threads, with a process-wide set
 * of slots limiting how many run at once.
 */
#include "ui/image/decode.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <string_view>
#include <thread>

#include "base/async/event.h"
#include "base/async/worker.h"

namespace ui {

namespace {

// Larger pictures are refused rather than risking memory for one decode.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;
constexpr int kMaxSide = 32767;  // Cairo's limit

// Takes the pointer by reference and leaves it null, so the same error can't be freed twice; the
// fallback serves when no error was set.
std::string takeMessage(GError*& e, const char* fallback) {
  std::string m = e ? e->message : fallback;
  g_clear_error(&e);
  return m;
}

void checkSize(PixelSize s) {
  if (s.width <= 0 || s.height <= 0 || s.width > kMaxSide || s.height > kMaxSide ||
      static_cast<long long>(s.width) * s.height > kMaxPixels) {
    throw ImageError("image too large to decode: " + std::to_string(s.width) + "x" + std::to_string(s.height));
  }
}

ImageRef fromPixbuf(GdkPixbuf* pb) {
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  const int n = gdk_pixbuf_get_n_channels(pb);
  const bool alpha = gdk_pixbuf_get_has_alpha(pb);
  if (gdk_pixbuf_get_bits_per_sample(pb) != 8 || (n != 3 && n != 4)) throw ImageError("unsupported pixel layout");
  const int srcStride = gdk_pixbuf_get_rowstride(pb);
  const guint8* src = gdk_pixbuf_read_pixels(pb);
  cairo_surface_t* s = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return RasterImage::adopt(s);  // throws
  std::uint8_t* dst = cairo_image_surface_get_data(s);
  const int dstStride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    const guint8* p = src + static_cast<std::size_t>(y) * srcStride;
    auto* row = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::size_t>(y) * dstStride);
    for (int x = 0; x < w; ++x, p += n) {
      const std::uint32_t a = alpha ? p[3] : 255;
      // Cairo wants colour premultiplied; adding 127 rounds to nearest, so c = 200 at a = 128
      // gives (25600 + 127) / 255 = 100.
      const auto pm = [a](std::uint32_t c) { return a == 255 ? c : (c * a + 127) / 255; };
      row[x] = (a << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
    }
  }
  // Cairo must be told that its pixels were written directly, or it may go on using what it had
  // cached.
  cairo_surface_mark_dirty(s);
  return RasterImage::adopt(s);
}

bool ownSizeTooLarge(int w, int h) { return w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxPixels; }

// What the loader's signal handlers note down for feed() and its caller; it must outlive the
// loader's last write and close.
struct Prepared {
  DecodeSize wanted;
  std::optional<PixelSize> own;
  bool tooLarge = false;
  int bottom = 0;  // lowest row the loader filled in
};

// Hands bytes to the loader a small piece at a time until the picture's own size
// is known, then the rest at once; stops when stop() says so (a picture refused
// at its header never has its pixels set aside, whatever the format's loader does).
bool feed(GdkPixbufLoader* loader, std::span<const std::uint8_t> bytes, const Prepared& prep,
          const std::function<bool()>& stop, GError** error) {
  constexpr std::size_t kHeadPiece = 4096;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // Asked before each piece, since the handlers run inside the write below. True therefore means
    // that the loader raised no error, not that it took all the bytes.
    if (stop()) return true;
    const std::size_t n = prep.own ? bytes.size() - at : std::min(kHeadPiece, bytes.size() - at);
    if (!gdk_pixbuf_loader_write(loader, bytes.data() + at, n, error)) return false;
    at += n;
  }
  return true;
}

ImageRef decodeRaster(std::span<const std::uint8_t> bytes, DecodeSize size) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  Prepared prep{size};
  // The loader tells the natural size before decoding; asking for the target
  // size there lets JPEG and others decode small instead of scaling afterwards.
  g_signal_connect(loader, "size-prepared", G_CALLBACK(+[](GdkPixbufLoader* l, int w, int h, gpointer data) {
                     auto* p = static_cast<Prepared*>(data);
                     p->own = PixelSize(w, h);
                     const PixelSize t = decodedSize(w, h, p->wanted);
                     // The picture's own size counts too: most loaders hold it whole before scaling.
                     if (ownSizeTooLarge(w, h) || t.width <= 0 || t.height <= 0 || t.width > kMaxSide ||
                         t.height > kMaxSide || static_cast<long long>(t.width) * t.height > kMaxPixels) {
                       p->tooLarge = true;
                       // A size of nothing makes the loaders that heed it stop before allocating.
                       gdk_pixbuf_loader_set_size(l, 0, 0);
                       return;
                     }
                     if (t.width != w || t.height != h) gdk_pixbuf_loader_set_size(l, t.width, t.height);
                   }),
                   &prep);
  // A cut-off file can still close without an error; the rows it filled tell.
  g_signal_connect(loader, "area-updated", G_CALLBACK(+[](GdkPixbufLoader*, int, int y, int, int h, gpointer data) {
                     auto* p = static_cast<Prepared*>(data);
                     p->bottom = std::max(p->bottom, y + h);
                   }),
                   &prep);
  GError* error = nullptr;
  const auto refused = [&] { return prep.tooLarge; };
  bool ok = feed(loader, bytes, prep, refused, &error);
  if (ok && !prep.tooLarge) {
    ok = gdk_pixbuf_loader_close(loader, &error);
  } else {
    // The loader has to be closed before its last reference goes; the null argument leaves the
    // message from feed() in error.
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  if (prep.tooLarge) {
    g_clear_error(&error);
    g_object_unref(loader);
    throw ImageError("image too large to decode: " + std::to_string(prep.own->width) + "x" +
                     std::to_string(prep.own->height));
  }
  // The pixbuf still belongs to the loader, so the loader is released only after the oriented one,
  // with a reference of its own, has been made.
  GdkPixbuf* pb = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (!pb) {
    std::string msg = takeMessage(error, "not a picture");
    g_object_unref(loader);
    throw ImageError("cannot decode image: " + msg);
  }
  g_clear_error(&error);
  // Rows filled up to number 49 of a picture 100 high leave bottom at 50, and 50 < 100 refuses it.
  if (prep.bottom < gdk_pixbuf_get_height(pb)) {
    g_object_unref(loader);
    throw ImageError("cannot decode image: the data ends early");
  }
  // Camera pictures carry their orientation apart from the pixels.
  GdkPixbuf* oriented = gdk_pixbuf_apply_embedded_orientation(pb);
  g_object_unref(loader);
  try {
    ImageRef img = fromPixbuf(oriented);
    g_object_unref(oriented);
    return img;
  } catch (...) {
    g_object_unref(oriented);
    throw;
  }
}

ImageRef decodeSvg(std::span<const std::uint8_t> bytes, DecodeSize size) {
  GError* error = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_data(bytes.data(), bytes.size(), &error);
  if (!h) throw ImageError("cannot decode SVG: " + takeMessage(error, "invalid document"));
  // Set before the size is asked for, as lengths in inches or millimetres become pixels through
  // it: 1in is 96.
  rsvg_handle_set_dpi(h, 96);
  double w = 0, hh = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hh) || w <= 0 || hh <= 0) {
    gboolean hasW = false, hasH = false, hasBox = false;
    RsvgLength lw, lh;
    RsvgRectangle box{};
    rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasBox, &box);
    if (hasBox && box.width > 0 && box.height > 0) {
      w = box.width;
      hh = box.height;
    } else {
      w = 300;  // the size browsers give a picture with no size at all
      hh = 150;
    }
  }
  // Raised to at least 1 first, because a width of 0.3 would round to 0 and decodedSize() would
  // answer 0 x 0.
  const PixelSize t = decodedSize(static_cast<int>(std::lround(std::max(1.0, w))),
                                  static_cast<int>(std::lround(std::max(1.0, hh))), size, true);
  try {
    checkSize(t);
  } catch (...) {
    g_object_unref(h);
    throw;
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t.width, t.height);
  cairo_t* cr = cairo_create(s);
  RsvgRectangle viewport{0, 0, static_cast<double>(t.width), static_cast<double>(t.height)};
  const bool ok = rsvg_handle_render_document(h, cr, &viewport, &error);
  cairo_destroy(cr);
  g_object_unref(h);
  if (!ok) {
    cairo_surface_destroy(s);
    throw ImageError("cannot draw SVG: " + takeMessage(error, "render failed"));
  }
  return RasterImage::adopt(s);
}

}  // namespace

// A wanted side of zero or less is free and follows the picture's shape; with both free the
// natural size is kept. Sides worked out here never fall below 1, and 0 x 0 comes back only for a
// picture without a size.
PixelSize decodedSize(int nw, int nh, DecodeSize wanted, bool vector) {
  if (nw <= 0 || nh <= 0) return {0, 0};
  const bool up = vector || wanted.allowUpscaling;
  int w = wanted.width, h = wanted.height;
  if (w <= 0 && h <= 0) return {nw, nh};
  if (w > 0 && h > 0) {
    if (!up && (w > nw || h > nh)) {
      // Keep the wanted shape, shrunk to fit the picture.
      const double k = std::min(static_cast<double>(nw) / w, static_cast<double>(nh) / h);
      return {std::max(1, static_cast<int>(std::lround(w * k))), std::max(1, static_cast<int>(std::lround(h * k)))};
    }
    return {w, h};
  }
  if (w > 0) {
    if (!up) w = std::min(w, nw);
    return {w, std::max(1, static_cast<int>(std::lround(static_cast<double>(nh) * w / nw)))};
  }
  if (!up) h = std::min(h, nh);
  return {std::max(1, static_cast<int>(std::lround(static_cast<double>(nw) * h / nh))), h};
}

// Allows for a byte order mark, blanks and an XML prologue before the root tag, which must appear
// within the first 1024 bytes. Plain text that merely mentions the tag fails at the check for a
// leading '<'.
bool looksLikeSvg(std::span<const std::uint8_t> bytes) {
  std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 1024));
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || head[first] != '<') return false;
  return head.find("<svg") != std::string_view::npos;
}

// Runs the loader just far enough for size-prepared to fire. Empty data, SVG and bytes no loader
// recognises give nullopt.
std::optional<PixelSize> pictureSize(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || looksLikeSvg(bytes)) return std::nullopt;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  Prepared prep;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(+[](GdkPixbufLoader* l, int w, int h, gpointer data) {
                     static_cast<Prepared*>(data)->own = PixelSize(w, h);
                     gdk_pixbuf_loader_set_size(l, 0, 0);  // the header was all we wanted
                   }),
                   &prep);
  GError* error = nullptr;
  const auto sized = [&] { return prep.own.has_value(); };
  feed(loader, bytes, prep, sized, &error);
  gdk_pixbuf_loader_close(loader, nullptr);
  g_clear_error(&error);
  g_object_unref(loader);
  return prep.own;
}

void refuseOversized(std::span<const std::uint8_t> bytes) {
  const std::optional<PixelSize> own = pictureSize(bytes);
  if (own && ownSizeTooLarge(own->width, own->height)) {
    throw ImageError("image too large to decode: " + std::to_string(own->width) + "x" + std::to_string(own->height));
  }
}

ImageRef decodeImage(std::span<const std::uint8_t> bytes, DecodeSize size) {
  if (bytes.empty()) throw ImageError("cannot decode image: no data");
  if (looksLikeSvg(bytes)) return decodeSvg(bytes, size);
  return decodeRaster(bytes, size);
}

namespace {

// Decode slots, handed from one decode to the next waiting one.
struct Slots {
  int max = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 2, 4);
  int busy = 0;
  std::deque<base::Event> waiting;
};
Slots& slots() {
  static Slots* s = new Slots();
  return *s;
}

struct SlotHold {
  ~SlotHold() {
    Slots& s = slots();
    // A slot handed on leaves busy as it is. After the limit drops from 4 to 2 with 4 busy, the
    // first two to finish lower the count to 2, and only then do waiting decodes get a turn.
    if (!s.waiting.empty() && s.busy <= s.max) {
      base::Event next = s.waiting.front();
      s.waiting.pop_front();
      next.set();  // the slot passes on
    } else {
      --s.busy;
    }
  }
};

}  // namespace

// Wakes no waiting decode and stops no running one; the new limit tells as decodes start and
// finish.
void setDecodeConcurrency(int n) { slots().max = std::max(1, n); }

base::Task<ImageRef> onDecodeWorker(std::function<ImageRef()> work) {
  Slots& s = slots();
  if (s.busy < s.max) {
    ++s.busy;
  } else {
    base::Event turn;
    s.waiting.push_back(turn);
    co_await turn.wait();
  }
  // Made only once the slot is held; its destructor gives the slot back when the work throws, too.
  // The waiting branch leaves busy alone because its slot came already counted.
  SlotHold hold;
  auto running = base::onWorker(std::move(work));
  co_return co_await running;
}

// Takes the bytes by value so they live until the worker is done with them.
base::Task<ImageRef> decodeImageAsync(std::vector<std::uint8_t> bytes, DecodeSize size) {
  // Made outside the co_await: GCC 12 destroys a lambda written inside one twice.
  std::function<ImageRef()> work = [b = std::move(bytes), size] { return decodeImage(b, size); };
  auto decoding = onDecodeWorker(std::move(work));
  co_return co_await decoding;
}

}  // namespace ui
