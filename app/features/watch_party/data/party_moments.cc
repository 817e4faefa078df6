/*
 * Holds the arithmetic behind moment pictures: which ten-second bucket a position falls in,
 * whether it lies in a scene window, how bright a frame is, and what its subtitle cue reads. The
 * PartyMoments functions keep no state, and the JPEG decode runs on a worker. Only MomentTally
 * remembers anything, namely the reaction counts and the buckets already chosen.
 */
#include "features/watch_party/data/party_moments.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cmath>

#include "base/async/worker.h"
#include "features/watch_party/data/party_log.h"

namespace bl::party {

namespace {

// Removes every "<" + at least one character + ">" and every "{" ... "}".
std::string stripMarkup(const std::string& line) {
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '<') {
      // Searching from i + 2 requires a character between the brackets, so a bare "<>" is kept. An
      // opening bracket with no closing one is kept as well.
      const std::size_t close = line.find('>', i + 2);
      if (close != std::string::npos) {
        i = close + 1;
        continue;
      }
    } else if (c == '{') {
      const std::size_t close = line.find('}', i + 1);
      if (close != std::string::npos) {
        i = close + 1;
        continue;
      }
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

std::string trimmed(const std::string& text) {
  gchar* copy = g_strdup(text.c_str());
  std::string out = g_strstrip(copy);
  g_free(copy);
  return out;
}

void scaleTo32(GdkPixbufLoader* loader, int width, int height, gpointer) {
  if (width <= 0 || height <= 0) return;
  // Keeps the proportions: 1280 x 720 becomes 32 x 18. The minimum of 1 keeps a very wide picture
  // from being rounded to no height.
  gdk_pixbuf_loader_set_size(loader, 32, std::max(1, static_cast<int>(std::lround(height * 32.0 / width))));
}

std::optional<double> decodeLight(const std::string& jpeg) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  g_signal_connect(loader, "size-prepared", G_CALLBACK(scaleTo32), nullptr);
  GError* error = nullptr;
  const bool fed = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(jpeg.data()), jpeg.size(), &error);
  // The loader has to be closed even after a failed write. In that case error is already set and
  // must not be passed again, hence the null.
  const bool closed = gdk_pixbuf_loader_close(loader, fed ? &error : nullptr);
  std::optional<double> light;
  GdkPixbuf* frame = fed && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (frame) {
    GdkPixbuf* rgba =
        gdk_pixbuf_get_has_alpha(frame) ? g_object_ref(frame) : gdk_pixbuf_add_alpha(frame, FALSE, 0, 0, 0);
    const int w = gdk_pixbuf_get_width(rgba), h = gdk_pixbuf_get_height(rgba), stride = gdk_pixbuf_get_rowstride(rgba);
    const guchar* px = gdk_pixbuf_read_pixels(rgba);
    std::string packed;
    packed.reserve(static_cast<std::size_t>(w) * h * 4);
    // Rows may be padded to the stride, so only the w * 4 pixel bytes of each are copied; padding
    // would count as pixels in meanLight.
    for (int y = 0; y < h; ++y)
      packed.append(reinterpret_cast<const char*>(px + y * stride), static_cast<std::size_t>(w) * 4);
    if (!packed.empty()) light = PartyMoments::meanLight(packed);
    g_object_unref(rgba);
  }
  if (error) g_error_free(error);
  g_object_unref(loader);
  return light;
}

}  // namespace

std::int64_t PartyMoments::bucketOf(double pos) {
  if (!std::isfinite(pos) || pos <= 0) return 0;
  return static_cast<std::int64_t>(std::floor(pos / 10));
}

std::optional<std::int64_t> PartyMoments::sceneBucket(double pos) {
  if (!std::isfinite(pos) || pos < 60) return std::nullopt;
  double m = std::fmod(pos - 60, 240);
  if (m < 0) m += 240;
  // A window is open for the first 25 s of each 240 s, counted from 60 s. At 310 s, m is 250 - 240
  // = 10, so the window began at 300 s and its bucket is 30. Each position in a window gives that
  // same bucket.
  if (m >= 25) return std::nullopt;
  return bucketOf(pos - m);
}

base::Task<std::optional<double>> PartyMoments::lightOf(std::string jpeg) {
  auto decoding = base::onWorker([jpeg = std::move(jpeg)] { return decodeLight(jpeg); });
  co_return co_await decoding;
}

double PartyMoments::meanLight(std::string_view rgba) {
  const std::size_t n = rgba.size() / 4;
  if (n == 0) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(rgba.data());
  double sum = 0;
  // The Rec. 709 luma weights add up to 1, so dividing by 255 keeps the mean within 0 to 1. Alpha
  // is ignored.
  for (std::size_t i = 0; i < n; ++i) sum += 0.2126 * p[i * 4] + 0.7152 * p[i * 4 + 1] + 0.0722 * p[i * 4 + 2];
  return sum / static_cast<double>(n) / 255.0;
}

std::optional<std::string> PartyMoments::cueOf(const std::vector<std::string>& lines) {
  std::string joined;
  bool any = false;
  for (const auto& line : lines) {
    std::string clean = trimmed(stripMarkup(line));
    // Lines that held only markup or spaces are dropped here, so they leave no blank line in the
    // cue.
    if (clean.empty()) continue;
    if (any) joined.push_back('\n');
    joined += clean;
    any = true;
  }
  if (!any) return std::nullopt;
  return cutUtf16(joined, kMaxCueUnits);
}

std::string PartyMoments::titleKey(const PartyItem& item) {
  // A missing season or episode leaves its field empty but keeps the colons: content 42 alone
  // gives "42::".
  auto text = [](const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : std::string(); };
  return std::to_string(item.contentId) + ":" + text(item.season) + ":" + text(item.episode);
}

bool MomentTally::add(std::int64_t bucket) {
  const int count = ++_counts[bucket];
  // A bucket needs two reactions and at least as many as the best so far, so a tie also qualifies.
  if (count < 2 || count < _best) return false;
  _best = count;
  // The insert succeeds once per bucket; a chosen bucket that keeps gaining raises _best but is
  // not reported again.
  return _chosen.insert(bucket).second;
}

}  // namespace bl::party
