/*
 * Checks both header parsers, the eviction plan and the JSON records against fixed inputs. The
 * parser tests set accepted spellings beside near misses that must give none. The eviction test
 * works from a fixed now, with touch times as offsets in milliseconds and entries whose single run
 * holds their whole size. The record test reads damaged JSON, writes it out and reads it back.
 */
#include "features/player/data/byte_range_cache.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

TEST(ByteRanges, RangeHeaderReadsOnePlainRange) {
  struct Case {
    std::optional<std::string> value;
    std::optional<ByteRangeRequest> want;
  };
  // Letter case and spaces around the numbers are forgiven. "200-100" runs backwards, and the long
  // row of nines does not fit in 64 bits.
  const std::vector<Case> cases = {
      {"bytes=0-", ByteRangeRequest{0, std::nullopt}},
      {"  Bytes=100-199 ", ByteRangeRequest{100, 199}},
      {"bytes= 5 - 5", ByteRangeRequest{5, 5}},
      {"bytes=200-100", std::nullopt},
      {"bytes=-500", std::nullopt},
      {"bytes=0-1,5-9", std::nullopt},
      {"items=0-1", std::nullopt},
      {"bytes=abc-", std::nullopt},
      {"bytes=99999999999999999999-", std::nullopt},
      {"bytes=", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = parseRangeHeader(c.value ? std::optional<std::string_view>(*c.value) : std::nullopt);
    EXPECT_EQ(got, c.want) << c.value.value_or("(absent)");
  }
}

TEST(ByteRanges, ContentRangeNeedsAConsistentSatisfiedRange) {
  auto one = parseContentRange("bytes 0-0/1000");
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, (ContentRange{0, 0, 1000}));
  EXPECT_EQ(one->length(), 1);
  EXPECT_EQ(parseContentRange(" BYTES 10-19 / 20 "), (ContentRange{10, 19, 20}));
  // The first text has its end equal to the total, one past the last valid offset of 999.
  for (const char* bad : {"bytes 0-1000/1000", "bytes */1000", "bytes 0-9/0", "bytes 5-4/10", "bytes 0-9/*",
                          "bytes=0-9/10", "bytes -9/10", "bytes 0-9", ""}) {
    EXPECT_FALSE(parseContentRange(bad)) << bad;
  }
  EXPECT_FALSE(parseContentRange(std::nullopt));
}

CacheEntry entry(std::string key, std::int64_t touched, std::int64_t bytes) {
  CacheEntry e;
  e.fileKey = std::move(key);
  e.touchedAtMs = touched;
  e.createdAtMs = touched;
  e.runs.push_back(CachedRun{CachedRunKind::head, 0, bytes, e.fileKey + ".head"});
  return e;
}

TEST(ResumeCacheEviction, AgeAndBudget) {
  // Large enough that taking off five days, 432,000,000 ms, still leaves a positive time.
  constexpr std::int64_t now = 10'000'000'000;
  constexpr std::int64_t MiB = 1 << 20;
  // Exactly five days old goes; a millisecond younger stays; the future goes too.
  EXPECT_EQ(planEviction({entry("old", now - kResumeCacheMaxAgeMs, 1),
                          entry("young", now - kResumeCacheMaxAgeMs + 1, 1), entry("future", now + 1, 1)},
                         now),
            (std::vector<std::string>{"old", "future"}));
  // 300 MiB of fresh entries: the least recently touched goes.
  EXPECT_EQ(
      planEviction({entry("a", now - 10, 100 * MiB), entry("b", now - 30, 100 * MiB), entry("c", now - 20, 100 * MiB)},
                   now),
      (std::vector<std::string>{"b"}));
  // A pinned entry over budget stays and older unpinned ones go instead.
  EXPECT_EQ(planEviction(
                {entry("pinned", now - 100, 200 * MiB), entry("x", now - 50, 40 * MiB), entry("y", now - 40, 40 * MiB)},
                now, {"pinned"}),
            (std::vector<std::string>{"x"}));
  // Pinning does not save a stale entry.
  EXPECT_EQ(planEviction({entry("pinned", now - kResumeCacheMaxAgeMs, 1)}, now, {"pinned"}),
            (std::vector<std::string>{"pinned"}));
  // Exactly 256 MiB is within the budget, as the comparison is inclusive.
  EXPECT_TRUE(planEviction({entry("a", now, 256 * MiB)}, now).empty());
}

TEST(ResumeCacheRecords, ReadLenientlyAndWriteInTheirOrder) {
  // The input mixes fractions to be cut, a number written as text, an unknown kind, a start that
  // is text and a run that is not an object.
  base::Json j = base::parseJsonOrThrow(R"({"fileKey":"7:9","totalBytes":1000.7,"createdAtMs":"12",
      "touchedAtMs":20,"servingSinceMs":30.5,
      "runs":[{"kind":"window","start":10,"length":5,"fileName":"w.bin"},{"kind":"other","start":"x"},3]})");
  CacheEntry e = CacheEntry::fromJson(j);
  EXPECT_EQ(e.fileKey, "7:9");
  EXPECT_EQ(e.totalBytes, 1000);
  EXPECT_EQ(e.createdAtMs, 0);  // a text is not a number here
  EXPECT_EQ(e.servingSinceMs, 30);
  // The bare 3 is dropped, while the object with an unknown kind stays as a run of defaults.
  ASSERT_EQ(e.runs.size(), 2u);
  EXPECT_EQ(e.runs[0], (CachedRun{CachedRunKind::window, 10, 5, "w.bin"}));
  EXPECT_EQ(e.runs[1], (CachedRun{CachedRunKind::head, -1, -1, ""}));
  // 5 from the first run and -1 from the second, whose length was missing.
  EXPECT_EQ(e.bytesOnDisk(), 4);

  // With the field empty, toJson leaves the member out. The order in the expected text is the
  // order in which toJson assigns the members.
  e.servingSinceMs.reset();
  EXPECT_EQ(base::dumpJson(e.toJson()),
            R"({"fileKey":"7:9","totalBytes":1000,"runs":[{"kind":"window","start":10,"length":5,"fileName":"w.bin"},)"
            R"({"kind":"head","start":-1,"length":-1,"fileName":""}],"createdAtMs":0,"touchedAtMs":20})");
  EXPECT_EQ(CacheEntry::fromJson(e.toJson()), e);
}

}  // namespace
}  // namespace bl
