/*
 * Paints a tester's frame to a PNG, reads it back and compares it pixel by pixel with the
 * committed picture. Control runs through matches: paint, then either overwrite the committed file
 * or load both, check their sizes and count the changed pixels. Files go to a name holding the
 * process id first and are then renamed, except the committed picture, which is copied over in
 * place.
 */
#include "testing/pictures.h"

#include <cairo.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ui/image/png.h"
#include "ui/image/raster_image.h"
#include "ui/tester.h"

namespace testing_pictures {

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Surface load(const std::filesystem::path& file) {
  // Cairo answers a failed read with a surface in an error state, not with null; the status check
  // turns it into an empty pointer the callers can test.
  Surface s(cairo_image_surface_create_from_png(file.c_str()), &cairo_surface_destroy);
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) s.reset();
  return s;
}

// The frame's file under the gallery: the committed path without its "docs/pictures/".
std::filesystem::path frameFile(const std::string& committed) {
  std::filesystem::path relative(committed);
  constexpr std::string_view kDocs = "docs/pictures/";
  if (committed.starts_with(kDocs)) relative = committed.substr(kDocs.size());
  return galleryDir() / relative;
}

// Rows may be padded, so the row is found by the stride in bytes and not by the width. Needs
// four-byte pixels and x, y inside the surface; neither is checked.
std::uint32_t pixelAt(cairo_surface_t* s, int x, int y) {
  const auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const std::uint32_t*>(row)[x];
}

// The largest difference among the four bytes, not their sum: 0xFF102030 against 0xFF142010 differ
// by 0, 4, 0 and 32, which gives 32.
int channelDistance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // The bytes become int before the subtraction, since an unsigned difference would wrap below
    // zero.
    worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  }
  return worst;
}

// changed counts only pixels beyond the tolerance, while worst covers every pixel, also those
// within it.
struct Difference {
  long changed = 0;
  int worst = 0;
};

// Counts the changed pixels and paints the difference picture into diff.
Difference compare(cairo_surface_t* frame, cairo_surface_t* want, cairo_surface_t* diff, int channel) {
  Difference d;
  // The size comes from want alone, so frame and diff must be at least as large; matches checks
  // the first and creates the second to fit.
  const int w = cairo_image_surface_get_width(want), h = cairo_image_surface_get_height(want);
  auto* out = cairo_image_surface_get_data(diff);
  const int stride = cairo_image_surface_get_stride(diff);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(out + y * stride);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t a = pixelAt(frame, x, y), b = pixelAt(want, x, y);
      const int distance = channelDistance(a, b);
      d.worst = std::max(d.worst, distance);
      // Strictly more: at the default tolerance of 24, a distance of 24 passes and 25 counts.
      if (distance > channel) {
        ++d.changed;
        row[x] = 0xFFFF0000;
      } else {
        // The committed picture at a quarter of its brightness, so the red stands out.
        const std::uint32_t grey = (((b >> 16) & 0xFF) + ((b >> 8) & 0xFF) + (b & 0xFF)) / 12;
        // The divisor 12 is three channels times four: white gives 765 / 12 = 63.
        row[x] = 0xFF000000 | (grey << 16) | (grey << 8) | grey;
      }
    }
  }
  // Cairo must be told of pixels written behind its back before the surface is used again.
  cairo_surface_mark_dirty(diff);
  return d;
}

// The temporary name stays in the target's folder, so the rename does not cross file systems.
std::filesystem::path aside(const std::filesystem::path& file) {
  return file.string() + "." + std::to_string(getpid()) + ".tmp";
}

// Unset, empty and "0" mean no; other values, even "false", mean yes.
bool updating() {
  const char* v = std::getenv("BL_UPDATE_PICTURES");
  return v && *v && std::string(v) != "0";
}

}  // namespace

std::filesystem::path galleryDir() { return std::filesystem::path(BL_TEST_BUILD_DIR) / "gallery"; }

::testing::AssertionResult matches(ui::Tester& t, const std::string& committed, Tolerance tolerance) {
  const std::filesystem::path framePath = frameFile(committed);
  std::filesystem::create_directories(framePath.parent_path());
  // Written aside and then moved into place: a case and its program's one-process run may paint
  // the same picture at once.
  const std::filesystem::path painted = aside(framePath);
  if (!t.paintPng(painted.string())) return ::testing::AssertionFailure() << "no frame painted for " << committed;
  // Read before the rename, while the name is still this process's own; afterwards another run may
  // replace the file at framePath.
  Surface frame = load(painted);
  std::filesystem::rename(painted, framePath);
  const std::filesystem::path wantPath = std::filesystem::path(BL_TEST_SOURCE_DIR) / committed;
  // Leaves before any comparison, so an updating run passes whatever the frame looks like.
  if (updating()) {
    std::filesystem::create_directories(wantPath.parent_path());
    std::filesystem::copy_file(framePath, wantPath, std::filesystem::copy_options::overwrite_existing);
    return ::testing::AssertionSuccess();
  }
  Surface want = load(wantPath);
  if (!want) {
    return ::testing::AssertionFailure() << committed << " is not committed; scripts/update-pictures paints it ("
                                         << framePath.string() << " is this frame)";
  }
  if (!frame) return ::testing::AssertionFailure() << "the frame " << framePath.string() << " does not read back";
  const int w = cairo_image_surface_get_width(want.get()), h = cairo_image_surface_get_height(want.get());
  if (w != cairo_image_surface_get_width(frame.get()) || h != cairo_image_surface_get_height(frame.get())) {
    return ::testing::AssertionFailure() << framePath.string() << " is " << cairo_image_surface_get_width(frame.get())
                                         << "x" << cairo_image_surface_get_height(frame.get()) << ", " << committed
                                         << " is " << w << "x" << h;
  }
  // Pending drawing has to reach memory before compare reads the pixels directly.
  cairo_surface_flush(frame.get());
  cairo_surface_flush(want.get());
  Surface diff(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), &cairo_surface_destroy);
  cairo_surface_flush(diff.get());
  const Difference d = compare(frame.get(), want.get(), diff.get(), tolerance.channel);
  const auto diffPath = std::filesystem::path(framePath).replace_extension(".diff.png");
  // The fraction is cut off: 1280x720 at 0.002 is 1843.2, so 1843 pixels may change and 1844 fail.
  const long allowed = long(tolerance.share * double(w) * double(h));
  if (d.changed <= allowed) {
    // A difference picture from an earlier failure would mislead after a pass, so it goes; an
    // error while removing it does not fail the test.
    std::error_code ignored;
    std::filesystem::remove(diffPath, ignored);
    return ::testing::AssertionSuccess();
  }
  const std::filesystem::path diffAside = aside(diffPath);
  cairo_surface_write_to_png(diff.get(), diffAside.c_str());
  std::filesystem::rename(diffAside, diffPath);
  // The failing frame itself, kept apart: a later passing run of the same case replaces the frame.
  const auto failedPath = std::filesystem::path(framePath).replace_extension(".failed.png");
  const std::filesystem::path failedAside = aside(failedPath);
  cairo_surface_write_to_png(frame.get(), failedAside.c_str());
  std::filesystem::rename(failedAside, failedPath);
  return ::testing::AssertionFailure() << d.changed << " pixels of " << framePath.string() << " differ from "
                                       << committed << " (at most " << allowed << " may, by more than "
                                       << tolerance.channel << "; the largest difference is " << d.worst << "): see "
                                       << diffPath.string();
}

// Each cast keeps the low eight bits: 0xbf0000 becomes the bytes bf, 00, 00, ff in every pixel,
// and bits above the 24 of the colour are dropped.
std::string solidPng(unsigned rgb, int width, int height) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = std::uint8_t(rgb >> 16);
    rgba[i + 1] = std::uint8_t(rgb >> 8);
    rgba[i + 2] = std::uint8_t(rgb);
    rgba[i + 3] = 0xFF;
  }
  std::vector<std::uint8_t> png = ui::encodePng(*ui::RasterImage::fromRgba(rgba, width, height));
  return std::string(png.begin(), png.end());
}

}  // namespace testing_pictures
