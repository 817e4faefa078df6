/*
 * Turns a short base-83 text into a small RGBA picture and shows it stretched over the space
 * given. The box's state asks blurHashImage for its picture when it starts and when its hash or
 * size changes; that function answers from a process-wide cache or runs decodeBlurHash. A text
 * that can't be decoded gives a null picture, and the box then stays empty. The cache pairs a list
 * in order of use with an index into that list, and the two must change together.
 */
#include "core/widgets/blurhash_box.h"

#include <cmath>
#include <list>
#include <numbers>
#include <stdexcept>
#include <unordered_map>

#include "ui/image/image_view.h"
#include "ui/layout.h"

namespace bl {

namespace {

// A character's position is its digit value, so the order must not change.
constexpr std::string_view kDigits =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz#$%*+,-.:;=?@[]^_{|}~";
constexpr std::size_t kCacheKeys = 300;

struct NotABlurHash : std::runtime_error {
  NotABlurHash() : std::runtime_error("not a BlurHash") {}
};

// Reads the most significant digit first: "10" is 1 * 83 + 0 = 83. The longest run read here is
// four digits, at most 83^4 - 1 = 47458320, which fits an int.
int decode83(std::string_view s) {
  int v = 0;
  for (char ch : s) {
    const auto at = kDigits.find(ch);
    if (at == std::string_view::npos) throw NotABlurHash();
    v = v * 83 + static_cast<int>(at);
  }
  return v;
}

double toLinear(int channel) {
  const double v = channel / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

std::uint8_t toSrgb(double linear) {
  // The cosine terms can add up to less than 0 or more than 1, which would not fit a byte.
  const double v = std::clamp(linear, 0.0, 1.0);
  const double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(s * 255));
}

// Raises the size and keeps the sign: -0.5 to the power 2 gives -0.25.
double signPow(double v, double e) { return std::copysign(std::pow(std::abs(v), e), v); }

struct Cache {
  std::list<std::pair<std::string, ui::ImageRef>> order;  // least recently used first
  // List iterators stay valid while other entries come and go, so the index can hold them.
  std::unordered_map<std::string, decltype(order)::iterator> index;
  int decodes = 0;
};

Cache& cache() {
  static Cache c;
  return c;
}

std::string keyOf(const std::string& hash, int width, int height) {
  return hash + "@" + std::to_string(width) + "x" + std::to_string(height);
}

class BlurHashBoxState : public ui::State<BlurHashBox> {
 public:
  void initState() override { load(); }
  void didUpdateView(const BlurHashBox& old) override {
    if (old.hash != view().hash || old.width != view().width || old.height != view().height) load();
  }
  ui::Ref build(ui::Context&) override {
    if (!_image) return ui::Expand();
    return ui::Expand(ui::ClipRect(ui::RawImage(_image, {.fit = ui::BoxFit::cover})));
  }

 private:
  void load() {
    // Cleared first, so a new hash that doesn't decode leaves the box empty instead of showing the
    // old picture.
    _image = nullptr;
    const std::string asked = view().hash;
    ui::ImageRef img = blurHashImage(asked, view().width, view().height);
    if (img && mounted() && view().hash == asked) _image = std::move(img);
  }
  ui::ImageRef _image;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> decodeBlurHash(std::string_view hash) {
  // The shortest hash has six characters: the size digit, the maximum digit and four for the
  // average colour.
  if (hash.size() <= 5) return std::nullopt;
  try {
    const int sizeFlag = decode83(hash.substr(0, 1));
    // "L" is 21, so 21 / 9 + 1 = 3 rows and 21 % 9 + 1 = 4 columns, and the text must have 4 + 2 *
    // 12 = 28 characters.
    const int numY = sizeFlag / 9 + 1, numX = sizeFlag % 9 + 1;
    if (hash.size() != static_cast<std::size_t>(4 + 2 * numX * numY)) return std::nullopt;
    // Scales the components after the first: digit 0 gives 1/166, digit 82 gives 0.5.
    const double maxValue = (decode83(hash.substr(1, 1)) + 1) / 166.0;
    std::vector<double> colors(static_cast<std::size_t>(numX * numY) * 3);
    const int dc = decode83(hash.substr(2, 4));
    colors[0] = toLinear(dc >> 16);
    colors[1] = toLinear((dc >> 8) & 255);
    colors[2] = toLinear(dc & 255);
    for (int i = 1; i < numX * numY; ++i) {
      const int v = decode83(hash.substr(4 + static_cast<std::size_t>(i) * 2, 2));
      // Two digits pack three base-19 steps, with 9 as zero: 3429 = 9 * 361 + 9 * 19 + 9 adds
      // nothing to any channel.
      const int q[3] = {v / (19 * 19), (v / 19) % 19, v % 19};
      for (int ch = 0; ch < 3; ++ch)
        colors[static_cast<std::size_t>(i * 3 + ch)] = signPow((q[ch] - 9) / 9.0, 2) * maxValue;
    }
    constexpr int W = kBlurHashWidth, H = kBlurHashHeight;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(W * H * 4));
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        double rgb[3] = {0, 0, 0};
        for (int j = 0; j < numY; ++j) {
          for (int i = 0; i < numX; ++i) {
            // For i = j = 0 both cosines are 1, so the first colour is the level the others vary
            // around.
            const double basis = std::cos(std::numbers::pi * x * i / W) * std::cos(std::numbers::pi * y * j / H);
            const std::size_t at = static_cast<std::size_t>((i + j * numX) * 3);
            for (int ch = 0; ch < 3; ++ch) rgb[ch] += colors[at + static_cast<std::size_t>(ch)] * basis;
          }
        }
        std::uint8_t* px = &out[static_cast<std::size_t>((y * W + x) * 4)];
        for (int ch = 0; ch < 3; ++ch) px[ch] = toSrgb(rgb[ch]);
        px[3] = 255;
      }
    }
    return out;
  } catch (const NotABlurHash&) {
    return std::nullopt;
  }
}

ui::ImageRef blurHashImage(const std::string& hash, int width, int height) {
  Cache& c = cache();
  const std::string key = keyOf(hash, width, height);
  ui::ImageRef image;
  if (auto it = c.index.find(key); it != c.index.end()) {
    image = it->second->second;
    // A hit drops its old entry and is added again below as the newest. The index points at the
    // erased entry until it is set anew.
    c.order.erase(it->second);
  } else {
    ++c.decodes;
    // A failed decode is stored too, as a null picture, so the same bad text isn't decoded again
    // while it stays cached.
    if (auto px = decodeBlurHash(hash)) image = ui::RasterImage::fromRgba(*px, kBlurHashWidth, kBlurHashHeight);
  }
  c.order.emplace_back(key, image);
  c.index[key] = std::prev(c.order.end());
  while (c.order.size() > kCacheKeys) {
    // The key is read from the front entry, so the index must let go before the entry is popped.
    c.index.erase(c.order.front().first);
    c.order.pop_front();
  }
  return image;
}

std::size_t blurHashCacheSize() { return cache().order.size(); }
bool blurHashCached(const std::string& hash, int width, int height) {
  return cache().index.contains(keyOf(hash, width, height));
}
int blurHashDecodeCount() { return cache().decodes; }
// Also sets the decode count back to 0.
void resetBlurHashCacheForTest() { cache() = Cache{}; }

std::unique_ptr<ui::StateBase> BlurHashBox::createState() const { return std::make_unique<BlurHashBoxState>(); }

}  // namespace bl
