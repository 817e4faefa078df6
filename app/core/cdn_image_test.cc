// Image-host addresses: buckets, renditions, cache keys and the memo.
#include "core/cdn_image.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace bl {
namespace {

// Expected addresses use this host while BL_CDN_ORIGIN is unset.
const std::string kHost = "https://img.brisalune.app";

class CdnImageTest : public ::testing::Test {
 protected:
  // The environment and the remembered answers belong to the process, so both are put back before
  // each test. Without the reset, entries left by one test would upset the counts and drops that
  // the memo tests expect.
  void SetUp() override {
    g_unsetenv("BL_CDN_ORIGIN");
    resetCdnMemoForTest();
  }
};

// The switch lies at the geometric mean of neighbouring widths. 160 * 200 = 32000 falls between
// 178 squared (31684) and 179 squared (32041), so 178 stays with w160 and 179 moves to w200.
TEST_F(CdnImageTest, BucketBoundaries) {
  struct Case {
    double pixels;
    CdnBucket bucket;
  } cases[] = {{0, CdnBucket::w160},    {178, CdnBucket::w160},  {179, CdnBucket::w200}, {252, CdnBucket::w200},
               {253, CdnBucket::w320},  {452, CdnBucket::w320},  {453, CdnBucket::w640}, {905, CdnBucket::w640},
               {906, CdnBucket::w1280}, {5000, CdnBucket::w1280}};
  for (const auto& c : cases) EXPECT_EQ(CdnBuckets::forPixels(c.pixels), c.bucket) << c.pixels;
}

// A poster wanted at 2000 pixels falls in w1280 yet gets the 640 rendition, and a backdrop gets
// 640 even for 200, so the key carries the width served and not the bucket's. A source query is
// dropped from a baked address but stays in the key. An address off the host, a bare path and an
// empty text come back unchanged without a key.
TEST_F(CdnImageTest, Renditions) {
  struct Case {
    std::string address;
    double pixels;
    std::string url;
    std::optional<std::string> key;
  } cases[] = {
      {kHost + "/poster/abc.jpg", 300, kHost + "/d/320/poster/abc.webp", "poster/abc@320"},
      {kHost + "/poster/abc.jpg", 900, kHost + "/d/640/poster/abc.webp", "poster/abc@640"},
      {kHost + "/poster/abc.jpg", 2000, kHost + "/d/640/poster/abc.webp", "poster/abc@640"},
      {kHost + "/poster/abc.jpg?v=3", 150, kHost + "/d/160/poster/abc.webp", "poster/abc?v=3@160"},
      {kHost + "/backdrop/x.y/b.png", 200, kHost + "/d/640/backdrop/x.y/b.webp", "backdrop/x.y/b@640"},
      {kHost + "/d/320/poster/abc.webp", 300, kHost + "/d/320/poster/abc.webp", "poster/abc@320"},
      {kHost + "/misc/a.png?v=2", 300, kHost + "/cdn-cgi/image/width=320,quality=78,format=auto/misc/a.png?v=2",
       "misc/a?v=2@320"},
      {kHost + "/cdn-cgi/image/width=1280,quality=78,format=auto/misc/a.png", 300,
       kHost + "/cdn-cgi/image/width=320,quality=78,format=auto/misc/a.png", "misc/a@320"},
      {kHost + "/plain.jpg", 300, kHost + "/cdn-cgi/image/width=320,quality=78,format=auto/plain.jpg", "plain@320"},
      {"https://elsewhere.example/poster/abc.jpg", 300, "https://elsewhere.example/poster/abc.jpg", std::nullopt},
      {"/poster/abc.jpg", 300, "/poster/abc.jpg", std::nullopt},
      {"", 300, "", std::nullopt},
  };
  for (const auto& c : cases) {
    CdnRef ref = cdnRef(c.address, CdnBuckets::forPixels(c.pixels));
    EXPECT_EQ(ref.url, c.url) << c.address;
    EXPECT_EQ(ref.key, c.key) << c.address;
    // The short form has to pick the same bucket by itself from the raw pixels.
    EXPECT_EQ(cdnImage(c.address, c.pixels), c.url);
  }
}

TEST_F(CdnImageTest, TheImageHostFollowsTheCdnOrigin) {
  g_setenv("BL_CDN_ORIGIN", "http://127.0.0.1:8088", TRUE);
  EXPECT_EQ(cdnImage("http://127.0.0.1:8088/poster/a.jpg", 300), "http://127.0.0.1:8088/d/320/poster/a.webp");
  // With the origin moved, the default host counts as foreign and its address passes through
  // untouched.
  EXPECT_EQ(cdnImage(kHost + "/poster/a.jpg", 300), kHost + "/poster/a.jpg");
  g_unsetenv("BL_CDN_ORIGIN");
}

// 300.4 rounds to 300, 0.2 would round to 0 and is raised to 1, and 900 is cut to the bucket's
// 640.
TEST_F(CdnImageTest, DecodeWidth) {
  EXPECT_EQ(cdnDecodeWidth(CdnBucket::w640), 640);
  EXPECT_EQ(cdnDecodeWidth(CdnBucket::w640, 300.4), 300);
  EXPECT_EQ(cdnDecodeWidth(CdnBucket::w640, 0.2), 1);
  EXPECT_EQ(cdnDecodeWidth(CdnBucket::w640, 900), 640);
  EXPECT_EQ(cdnRef(kHost + "/poster/a.jpg", CdnBucket::w320, 250.6).decodeWidth, 251);
}

// 513 different addresses are one too many, so just number 0 falls out; 1 and 512 are the two ends
// of what stays.
TEST_F(CdnImageTest, TheMemoKeepsThe512Newest) {
  for (int i = 0; i < 513; ++i) cdnRef(kHost + "/poster/" + std::to_string(i) + ".jpg", CdnBucket::w320);
  EXPECT_EQ(cdnRefMemoSize(), 512u);
  EXPECT_FALSE(cdnRefRemembered(kHost + "/poster/0.jpg", CdnBucket::w320));
  EXPECT_TRUE(cdnRefRemembered(kHost + "/poster/1.jpg", CdnBucket::w320));
  EXPECT_TRUE(cdnRefRemembered(kHost + "/poster/512.jpg", CdnBucket::w320));
}

TEST_F(CdnImageTest, OnePictureHasOneProviderPerDecodeWidthWhateverItsAddressForm) {
  const std::string source = kHost + "/poster/abc.jpg";
  ui::ImageSource a = cdnProvider(source, CdnBucket::w320, 300.4);
  EXPECT_EQ(cdnProvider(kHost + "/d/320/poster/abc.webp", CdnBucket::w320, 300.4), a);
  EXPECT_EQ(a->key(), "network:poster/abc@320");
  EXPECT_EQ(a->fixedSize()->width, 300);
  // Without a painted width the same picture decodes at the bucket's full 320 instead of 300, so
  // it cannot share the first provider.
  ui::ImageSource full = cdnProvider(source, CdnBucket::w320);
  EXPECT_NE(full, a);
  EXPECT_EQ(full->fixedSize()->width, 320);
  EXPECT_EQ(cdnProvider("https://elsewhere.example/p.jpg", CdnBucket::w320)->key(),
            "network:https://elsewhere.example/p.jpg");

  // 256 new addresses fill the memo by themselves and push out everything remembered before them.
  for (int i = 0; i < 256; ++i) cdnProvider(kHost + "/poster/" + std::to_string(i) + ".jpg", CdnBucket::w160);
  EXPECT_EQ(cdnProviderMemoSize(), 256u);
  EXPECT_NE(cdnProvider(source, CdnBucket::w320, 300.4), a);  // dropped, so made anew
}

// The width in the address is replaced in either direction: 320 goes up to 960 for 700 pixels, and
// 960 comes down to 320 for 100. An unknown painted width gets 960. A poster, or a still with a
// query, is left alone.
TEST_F(CdnImageTest, SharperStillsAndHeroBackdrops) {
  const std::string still = kHost + "/d/320/still/ep1.webp";
  EXPECT_EQ(hdStill(still, 500), kHost + "/d/640/still/ep1.webp");
  EXPECT_EQ(hdStill(still, 700), kHost + "/d/960/still/ep1.webp");
  EXPECT_EQ(hdStill(still, std::nullopt), kHost + "/d/960/still/ep1.webp");
  EXPECT_EQ(hdStill(kHost + "/d/960/epframe/a/b.webp", 100), kHost + "/d/320/epframe/a/b.webp");
  EXPECT_EQ(hdStill(kHost + "/d/320/poster/a.webp", 700), kHost + "/d/320/poster/a.webp");
  EXPECT_EQ(hdStill(kHost + "/d/320/still/a.webp?x=1", 700), kHost + "/d/320/still/a.webp?x=1");

  // The source's query does not reach the resized address, and a backdrop that is already baked is
  // returned as it is.
  EXPECT_EQ(heroImage(kHost + "/backdrop/b.jpg?v=1", true),
            kHost + "/cdn-cgi/image/width=3840,quality=82,format=auto/backdrop/b.jpg");
  EXPECT_EQ(heroImage(kHost + "/backdrop/b.jpg", false),
            kHost + "/cdn-cgi/image/width=2560,quality=82,format=auto/backdrop/b.jpg");
  EXPECT_EQ(heroImage(kHost + "/d/640/backdrop/b.webp", true), kHost + "/d/640/backdrop/b.webp");
}

}  // namespace
}  // namespace bl
