#pragma once
// Tests of inputs that are small on the wire and huge once read: a PNG whose
// pixels are all one colour, and the peak resident size that reading one costs.
// The PNG needs zlib (link "z").

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace bl::test {

// Growth of the process's peak resident size since it was made (Linux: VmHWM,
// set back to the current size through clear_refs).
class PeakResident {
 public:
  PeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
    _start = field("VmRSS:");
  }
  // Under AddressSanitizer or ThreadSanitizer the resident size holds their shadow memory (and
  // ASan's freed-block quarantine), which say nothing of ours: growth is not measured there (0).
  std::int64_t grownBytes() const {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return 0;
#else
    return field("VmHWM:") - _start;
#endif
  }

 private:
  static std::int64_t field(const std::string& name) {
    std::ifstream in("/proc/self/status");
    std::string key;
    std::int64_t kb = 0;
    while (in >> key) {
      if (key == name && in >> kb) return kb * 1024;
    }
    return 0;
  }
  std::int64_t _start = 0;
};

// A grey PNG of width x height, its rows all black: a few hundred kilobytes
// for pixels that take gigabytes once decoded.
inline std::string blankPng(std::uint32_t width, std::uint32_t height) {
  auto be32 = [](std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    be32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
  };
  z_stream z{};
  deflateInit(&z, Z_BEST_SPEED);
  const std::string row(width + 1, '\0');  // filter byte, then the row
  std::string idat;
  char out[1 << 16];
  for (std::uint32_t y = 0; y <= height; ++y) {
    const bool last = y == height;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      idat.append(out, sizeof out - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  std::string header;
  be32(header, width);
  be32(header, height);
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", idat);
  chunk(png, "IEND", "");
  return png;
}

}  // namespace bl::test
