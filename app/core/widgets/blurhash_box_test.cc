// BlurHash decoding and the shared cache of decoded fields.
#include "core/widgets/blurhash_box.h"

#include <gtest/gtest.h>

#include "ui/layout.h"
#include "ui/tester.h"

namespace bl {
namespace {

// A hash of one component: "0" (1 × 1), any maximum digit, then the colour in four digits.
std::string solid(int rgb) {
  constexpr std::string_view digits =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz#$%*+,-.:;=?@[]^_{|}~";
  // The first "0" asks for one component; the second is the maximum digit, which has nothing to
  // scale here.
  std::string s = "00";
  std::string four(4, '0');
  // Fills from the last digit backwards: 1000 = 12 * 83 + 4 gives "00C4".
  for (int i = 3; i >= 0; --i, rgb /= 83)
    four[static_cast<std::size_t>(i)] = digits[static_cast<std::size_t>(rgb % 83)];
  return s + four;
}

const char* kSample = "LEHV6nWB2yk8pyo0adR*.7kCMdnj";  // 4 × 3 components

// The only component has a cosine factor of 1 at every pixel. The colour also goes to linear light
// and back, so 0x80 must return as exactly 128.
TEST(BlurHash, ASingleComponentIsItsColourEverywhere) {
  auto px = decodeBlurHash(solid(0xFF8000));
  ASSERT_TRUE(px);
  ASSERT_EQ(px->size(), 2304u);
  for (std::size_t i = 0; i < px->size(); i += 4) {
    ASSERT_EQ((*px)[i], 255);
    ASSERT_EQ((*px)[i + 1], 128);
    ASSERT_EQ((*px)[i + 2], 0);
    ASSERT_EQ((*px)[i + 3], 255);
  }
}

TEST(BlurHash, ManyComponentsDecodeToAVaryingField) {
  auto px = decodeBlurHash(kSample);
  ASSERT_TRUE(px);
  ASSERT_EQ(px->size(), 32u * 18u * 4u);
  bool varies = false;
  for (std::size_t i = 0; i < px->size(); i += 4) {
    EXPECT_EQ((*px)[i + 3], 255);
    varies = varies || (*px)[i] != (*px)[0];
  }
  EXPECT_TRUE(varies);
  // The sample's DC digits "HV6n" hold a warm grey: its average stays near it.
  long sum = 0;
  for (std::size_t i = 0; i < px->size(); i += 4) sum += (*px)[i];
  // Those digits are 17, 31, 6 and 49, which make 9934485; shifted by 16 that is a red of 151. The
  // other components are added in linear light, so the sRGB average only comes near it.
  const int dcRed = (17 * 83 * 83 * 83 + 31 * 83 * 83 + 6 * 83 + 49) >> 16;
  EXPECT_NEAR(static_cast<double>(sum) / (32 * 18), dcRed, 30);
}

TEST(BlurHash, TextsThatAreNotHashesDecodeToNothing) {
  // The first two are too short to read. "L" calls for 28 characters, and the next two have 27 and
  // 29. The last has 8 where its "0" calls for 6.
  for (const char* bad : {"", "LEHV6", "LEHV6nWB2yk8pyo0adR*.7kCMdn", "LEHV6nWB2yk8pyo0adR*.7kCMdnj0", "00FF\"(00"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(decodeBlurHash(bad));
  }
  // Six characters fit a single component, so this one passes the length check and fails at the
  // digits.
  EXPECT_FALSE(decodeBlurHash(std::string("00ab") + '"' + '!'));  // not base-83 digits
}

TEST(BlurHashBox, SharesDecodesAndForgetsTheLeastRecentlyUsed) {
  resetBlurHashCacheForTest();
  ui::Tester t({.size = {400, 400}});
  ui::Refs cards;
  for (int i = 0; i < 20; ++i)
    cards.push_back(ui::Sized({.width = 32, .height = 18}, ui::make<BlurHashBox>(kSample, 32, 18)));
  t.mount(ui::Wrap({}, cards));
  // Twenty boxes with the same hash and size cost one decode.
  EXPECT_EQ(blurHashDecodeCount(), 1);

  // With the sample that makes 301 keys, one over the limit, so the sample, used longest ago,
  // goes.
  for (int i = 0; i < 300; ++i) blurHashImage(solid(i), 32, 18);
  EXPECT_EQ(blurHashCacheSize(), 300u);
  EXPECT_FALSE(blurHashCached(kSample, 32, 18));
  EXPECT_TRUE(blurHashCached(solid(0), 32, 18));
  blurHashImage(solid(0), 32, 18);  // used again: now the newest
  // Needs one more place. solid(0) has just been renewed, so solid(1) is now the oldest and
  // leaves.
  blurHashImage(solid(1000), 32, 18);
  EXPECT_TRUE(blurHashCached(solid(0), 32, 18));
  EXPECT_FALSE(blurHashCached(solid(1), 32, 18));
}

TEST(BlurHashBox, ShowsTheNewHashAndNothingForABadOne) {
  resetBlurHashCacheForTest();
  ui::Tester t({.size = {64, 36}});
  auto box = [](std::string hash) {
    // The key is the same in each mount, so the box is updated in place and the change of hash is
    // what gets tested.
    return ui::Sized({.width = 64, .height = 36}, ui::make<BlurHashBox>(std::move(hash), 32, 18, ui::Key("still")));
  };
  t.mount(box(solid(0xFF0000)));
  EXPECT_EQ(t.pixel(32, 18), ui::Color(0xFFFF0000));
  t.mount(box(solid(0x0000FF)));
  t.pump();
  EXPECT_EQ(t.pixel(32, 18), ui::Color(0xFF0000FF));
  t.mount(box("not a hash"));
  t.pump();
  // The blue of the previous hash must not linger after a bad one.
  EXPECT_NE(t.pixel(32, 18), ui::Color(0xFF0000FF));
}

}  // namespace
}  // namespace bl
