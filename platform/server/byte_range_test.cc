#include "platform/server/byte_range.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/server/range_invariants.h"

namespace platform {
namespace {

using K = RangeAnswer::Kind;

struct Case {
  const char* header;
  std::int64_t size;
  K kind;
  std::int64_t first = 0;
  std::int64_t last = -1;
};

TEST(ResolveRange, FollowsTheRfcForOneRange) {
  const Case cases[] = {
      {"bytes=0-", 1000, K::partial, 0, 999},
      {"bytes=0-0", 1000, K::partial, 0, 0},
      {"  Bytes=100-199 ", 1000, K::partial, 100, 199},
      {"bytes=900-5000", 1000, K::partial, 900, 999},  // an end past the size is cut
      {"bytes=999-", 1000, K::partial, 999, 999},
      {"bytes=-500", 1000, K::partial, 500, 999},  // suffix
      {"bytes=-5000", 1000, K::partial, 0, 999},   // suffix longer than the file
      {"bytes=0-1,", 1000, K::partial, 0, 1},      // empty list elements are allowed
      {"bytes=1000-", 1000, K::unsatisfiable},     // first byte past the end
      {"bytes=1000-2000", 1000, K::unsatisfiable},
      {"bytes=-0", 1000, K::unsatisfiable},
      {"bytes=0-", 0, K::unsatisfiable},  // nothing to serve
      {"bytes=-10", 0, K::unsatisfiable},
      {"bytes=99999999999999999999999-", 1000, K::unsatisfiable},
      {"bytes=0-99999999999999999999999", 1000, K::partial, 0, 999},
      {"bytes=200-100", 1000, K::whole},  // invalid: ignored, the whole file is sent
      {"bytes=0-1,5-9", 1000, K::whole},  // several ranges: ignored
      {"items=0-1", 1000, K::whole},
      {"bytes=", 1000, K::whole},
      {"bytes=-", 1000, K::whole},
      {"bytes=a-b", 1000, K::whole},
      {"bytes=1 -2", 1000, K::whole},
      {"bytes=+1-2", 1000, K::whole},
      {"", 1000, K::whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    RangeAnswer a = resolveRange(c.header, c.size);
    EXPECT_EQ(a.kind, c.kind);
    if (c.kind == K::partial) {
      EXPECT_EQ(a.first, c.first);
      EXPECT_EQ(a.last, c.last);
    }
  }
  EXPECT_EQ(resolveRange(std::nullopt, 10).kind, K::whole);
}

TEST(ResolveRange, ContentRangeTexts) {
  const std::int64_t big = 3LL << 30;
  EXPECT_EQ(resolveRange("bytes=-16", big).contentRange(big), "bytes 3221225456-3221225471/3221225472");
  EXPECT_EQ(resolveRange("bytes=5000000000-", big).contentRange(big), "bytes */3221225472");
}

// Replays the fuzzer's seed corpus (and whatever crash inputs were added to it).
TEST(ResolveRange, CorpusKeepsTheInvariants) {
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(BL_RANGE_CORPUS)) {
    std::ifstream f(e.path(), std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_EQ(rangeInvariantBroken(text.str()), "") << e.path();
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace platform
