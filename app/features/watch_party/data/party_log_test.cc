// The diagnostics log's batching and tidying, on the fake clock.
#include "features/watch_party/data/party_log.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"

namespace bl::party {
namespace {

using base::Json;

// Stands in for the service: it records each batch before it may throw, so failed posts are
// counted in batches too.
struct Posts {
  std::vector<Json> batches;
  bool fail = false;
  PartyLog log() {
    // The callbacks capture this Posts object, so it has to outlive the log made from it.
    return PartyLog(
        [this](Json entries) -> base::Task<> {
          batches.push_back(entries);
          if (fail) throw std::runtime_error("offline");
          co_return;
        },
        [] { return base::clock().nowMs(); });
  }
};

TEST(PartyLog, AQuietQueueWaitsFourSecondsAndErrorsOrTheTwentyFifthGoAtOnce) {
  base::ScopedFakeClock clock;
  Posts posts;
  PartyLog log = posts.log();
  // This first entry, at 0 ms, arms the timer. The five clicks bring the clock to 2500 ms and do
  // not move the deadline.
  log.log("sync", "joined", Json{{"clockKnown", true}});
  for (int i = 0; i < 5; ++i) {
    clock->advance(500);
    log.log("click", "c" + std::to_string(i));
  }
  // 2500 + 1499 = 3999 ms, one short of the delay; the next millisecond reaches 4000 and sends all
  // six entries.
  clock->advance(1499);
  base::drainLoop();
  EXPECT_TRUE(posts.batches.empty());
  clock->advance(1);
  base::drainLoop();
  ASSERT_EQ(posts.batches.size(), 1u);
  EXPECT_EQ(posts.batches[0].size(), 6u);
  EXPECT_EQ(posts.batches[0][0].dump(), R"({"kind":"sync","name":"joined","at":0,"detail":{"clockKnown":true}})");
  // An entry logged without a detail has no "detail" key at all.
  EXPECT_EQ(posts.batches[0][1].dump(), R"({"kind":"click","name":"c0","at":500})");

  posts.batches.clear();
  // Stops one short of kBatch, so the entries wait until the error goes out with them as the last
  // of 25.
  for (int i = 0; i < 24; ++i) log.log("sync", "s");
  EXPECT_EQ(log.queued(), 24u);
  log.log("error", "join_failed");
  base::drainLoop();
  ASSERT_EQ(posts.batches.size(), 1u);
  EXPECT_EQ(posts.batches[0].size(), 25u);
  EXPECT_EQ(posts.batches[0][24]["name"], "join_failed");

  posts.batches.clear();
  posts.fail = true;
  // Sixty entries make two full batches of 25 and leave ten queued. The posts fail, yet their
  // entries do not return to the queue, so it stays at 24 or fewer.
  for (int i = 0; i < 60; ++i) {
    log.log("sync", "s");
    EXPECT_LE(log.queued(), 24u);
  }
  base::drainLoop();
  EXPECT_EQ(posts.batches.size(), 2u);
  EXPECT_EQ(posts.batches[0].size(), 25u);

  log.close();
  log.log("error", "after");
  EXPECT_EQ(log.queued(), 0u);
  base::drainLoop();
  EXPECT_EQ(posts.batches.size(), 3u);  // the ten left at close, nothing after
}

TEST(PartyLog, DetailsAreTidied) {
  const std::string long301(301, 'x');
  // 299 letters and a character of two UTF-16 units: it does not fit in 300 and is not split.
  const std::string wide = std::string(299, 'y') + "\xF0\x9F\x8E\xAC" + "z";
  Json detail = Json::object();
  detail["real"] = 0.123456;
  // 0.125 * 100 is exactly 12.5 and std::round takes halves away from zero, which gives 0.13.
  detail["half"] = 0.125;
  detail["gone"] = nullptr;
  detail["text"] = long301;
  detail["wide"] = wide;
  detail["int"] = 7;
  detail["flag"] = false;
  detail["nested"] = Json{{"a", 1}};
  detail["nan"] = std::nan("");
  detail["inf"] = -INFINITY;
  Json tidy = PartyLog::tidy(detail);
  EXPECT_EQ(tidy["real"], 0.12);
  EXPECT_EQ(tidy["half"], 0.13);
  EXPECT_FALSE(tidy.contains("gone"));
  EXPECT_EQ(tidy["text"], std::string(300, 'x') + "…");
  EXPECT_EQ(tidy["wide"], std::string(299, 'y') + "…");
  EXPECT_EQ(tidy["int"], 7);
  EXPECT_EQ(tidy["flag"], false);
  EXPECT_EQ(tidy["nested"], R"({"a":1})");
  EXPECT_EQ(tidy["nan"], "NaN");
  EXPECT_EQ(tidy["inf"], "-Infinity");
  // A text of exactly 300 units is not cut and so gets no "…".
  EXPECT_EQ(std::string(300, 'x'), PartyLog::tidy(Json{{"t", std::string(300, 'x')}})["t"]);
}

}  // namespace
}  // namespace bl::party
