/*
 * Drives the download engine against a fake file server and a clock the tests move by hand, then
 * checks the requests sent, the files left on disk, the events published, the stored task rows and
 * the log lines. A test usually queues server plans, enqueues a file, waits in real time for the
 * loop to reach some state, and calls advance to pass a reconnect delay or a silence limit.
 * Waiting for that state before advancing matters, because a delay that has not been set yet
 * cannot be passed. The last test feeds the watchdog directly, without a server.
 */
#include "features/download/engine/transfer.h"

#include "features/download/engine/engine_test_fixture.h"
#include "testing/fake_service/fake_service.h"

namespace bl::test {
namespace {

using Kind = FilePlan::Kind;

// Progress events repeat the running status, so neighbours that are equal are folded into one:
// enqueued, running, running, complete gives three entries. A status that comes back after another
// one is still listed again.
std::vector<TransferStatus> statusesOf(const std::vector<DesktopDownloadEvent>& events, const std::string& id) {
  std::vector<TransferStatus> out;
  for (const auto& e : events) {
    if (e.taskId == id && (out.empty() || out.back() != e.status)) out.push_back(e.status);
  }
  return out;
}

// With no plan set the server sends the whole file, so one request without a Range header is
// enough. The bytes must end up under the final name with the ".part" gone, and the last event and
// the stored row must agree on 100 percent.
TEST_F(EngineTest, AFileArrivesWholeUnderItsNameWithNoPartLeft) {
  std::string id = enqueue("Film.mkv", {.expectedBytes = kFileBytes});
  ASSERT_TRUE(waitFor(id, TransferStatus::complete));
  EXPECT_EQ(readFile(dir() / "Film.mkv"), server.content);
  EXPECT_FALSE(std::filesystem::exists(dir() / "Film.mkv.part"));
  EXPECT_EQ(statusesOf(events, id),
            (std::vector<TransferStatus>{TransferStatus::enqueued, TransferStatus::running, TransferStatus::complete}));
  EXPECT_EQ(lastEvent(id)->progress, 100);
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_FALSE(server.requests[0].header("range"));
  EXPECT_EQ(server.requests[0].header("user-agent"), kTransferUserAgent);
  auto row = task(id);
  EXPECT_EQ(row->status, TransferStatus::complete);
  EXPECT_EQ(row->progress, 100);
}

// Each case cuts the first connection after 1,300,000 bytes, so the second request must ask for
// exactly the bytes from there on. When the server then sends the whole file instead, the result
// must still equal the content, with nothing doubled. In the last case the 206 starts at byte
// 1000, so the third request carries no range.
TEST_F(EngineTest, ABreakResumesFromThePartAndTheFileIsByteIdentical) {
  struct Case {
    const char* what;
    std::vector<FilePlan> plans;
    std::vector<std::optional<std::string>> ranges;
    std::vector<std::int64_t> waits;  // the reconnect delays, in turn
  };
  const std::int64_t cut = 1'300'000;
  const Case cases[] = {
      {"a connection closed midway", {{.dropAfter = cut}, {}}, {std::nullopt, "bytes=1300000-"}, {2'000}},
      {"a server that ignores the range",
       {{.dropAfter = cut}, {.kind = Kind::ignoreRange}},
       {std::nullopt, "bytes=1300000-"},
       {2'000}},
      // A 206 from the wrong place starts the file over.
      {"a range answered from elsewhere",
       {{.dropAfter = cut}, {.startAt = 1000}, {}},
       {std::nullopt, "bytes=1300000-", std::nullopt},
       {2'000, 5'000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.requests.clear();
    server.plans = c.plans;
    // Clears the finished file of the case before, so that the first request of this one again has
    // nothing on disk to resume from.
    std::filesystem::remove_all(dir());
    std::string id = enqueue("Film.mkv", {.expectedBytes = kFileBytes});
    for (std::size_t i = 0; i < c.waits.size(); ++i) {
      // Each break writes one log line, so request i + 1 together with line i + 1 means the engine
      // has noticed the break and the delay can be passed. The equality holds only because
      // requests and logs are emptied for each case.
      ASSERT_TRUE(base::runUntil([&] { return server.requests.size() == i + 1 && logs.size() == i + 1; }, 20000));
      advance(c.waits[i]);
    }
    ASSERT_TRUE(waitFor(id, TransferStatus::complete));
    EXPECT_EQ(server.ranges(), c.ranges);
    // Compared as a bool, so a mismatch does not print two strings of three megabytes.
    EXPECT_TRUE(readFile(dir() / "Film.mkv") == server.content);
    EXPECT_FALSE(std::filesystem::exists(dir() / "Film.mkv.part"));
    logs.clear();
  }
}

// The ".part" already holds all 3,145,728 bytes, so the range asked for starts just past the last
// byte and the server has nothing to send. The 416 gives the same total as the part's length,
// which proves the part whole, and it becomes the file.
TEST_F(EngineTest, AWholePartMeets416AndFinishesWithoutABody) {
  writeFile(dir() / "Film.mkv.part", server.content);
  std::string id = enqueue();
  ASSERT_TRUE(waitFor(id, TransferStatus::complete));
  EXPECT_EQ(server.ranges(), (std::vector<std::optional<std::string>>{"bytes=3145728-"}));
  EXPECT_TRUE(readFile(dir() / "Film.mkv") == server.content);

  // A 416 that names another total is a refusal.
  writeFile(dir() / "Other.mkv.part", server.content + "extra");
  // Five bytes too many make the part 3,145,733 long while the server's total is 3,145,728. The
  // task fails with the 416 as its refused status, and the part stays on disk.
  std::string other = enqueue("Other.mkv");
  ASSERT_TRUE(waitFor(other, TransferStatus::failed));
  EXPECT_EQ(lastEvent(other)->refusedStatus, 416);
  EXPECT_TRUE(std::filesystem::exists(dir() / "Other.mkv.part"));
}

// The body stops at 512 KiB with the connection left open, so only the clock can reveal the loss.
// At 29 s there must still be a single request; one second later the limit of 30,000 ms is
// reached. The usual 2 s delay follows before the range request from byte 524,288.
TEST_F(EngineTest, SilenceIsReplacedAfterThirtySecondsByANewRangeRequest) {
  server.plans = {{.stallAfter = 512 * 1024}, {}};
  std::string id = enqueue();
  const auto part = dir() / "Film.mkv.part";
  ASSERT_TRUE(base::runUntil([&] { return fileLength(part) == 512 * 1024; }, 20000));
  advance(29'000);
  EXPECT_EQ(server.requests.size(), 1u);
  advance(1'000);
  ASSERT_TRUE(base::runUntil([&] { return logged("connection replaced: no bytes for 30000 ms"); }, 5000));
  // While it waits to connect again the task says so; the next answer clears it.
  ASSERT_TRUE(base::runUntil([&] { return lastEvent(id)->reconnecting; }, 5000));
  EXPECT_EQ(lastEvent(id)->status, TransferStatus::running);
  advance(2'000);
  ASSERT_TRUE(waitFor(id, TransferStatus::complete));
  EXPECT_FALSE(lastEvent(id)->reconnecting);
  const auto lost = std::find_if(events.begin(), events.end(),
                                 [&](const DesktopDownloadEvent& e) { return e.taskId == id && e.reconnecting; });
  ASSERT_NE(lost, events.end());
  // The search begins at the reconnecting event, since running events from before the silence
  // would match as well and prove nothing.
  const auto back = std::find_if(lost, events.end(), [&](const DesktopDownloadEvent& e) {
    return e.taskId == id && e.status == TransferStatus::running && !e.reconnecting;
  });
  EXPECT_NE(back, events.end()) << "running again before it completes";
  EXPECT_EQ(server.ranges(), (std::vector<std::optional<std::string>>{std::nullopt, "bytes=524288-"}));
  EXPECT_TRUE(readFile(dir() / "Film.mkv") == server.content);
}

// An HTTP refusal ends the task after one request, with no reconnect delay. Retry-After is
// understood as whole seconds with blanks around them, so " 120 " becomes 120,000 ms; the date
// form and a missing header both leave the delay empty.
TEST_F(EngineTest, RefusalsFailAtOnceWithTheirStatusAndRetryAfter) {
  struct Case {
    int status;
    platform::Headers headers;
    std::optional<std::int64_t> retryAfterMs;
  };
  const Case cases[] = {
      {503, {{"retry-after", " 120 "}}, 120'000},
      {503, {{"retry-after", "Wed, 21 Oct 2026 07:28:00 GMT"}}, std::nullopt},
      {404, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    server.requests.clear();
    server.plans = {{.kind = Kind::status, .status = c.status, .headers = c.headers, .body = "no"}};
    // The event count grows with each case, so every task gets a file name of its own and cannot
    // meet a file or part from an earlier one.
    std::string id = enqueue("F" + std::to_string(events.size()) + ".mkv");
    ASSERT_TRUE(waitFor(id, TransferStatus::failed));
    EXPECT_EQ(lastEvent(id)->refusedStatus, c.status);
    EXPECT_EQ(lastEvent(id)->retryAfterMs, c.retryAfterMs);
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(task(id)->status, TransferStatus::failed);
  }
  EXPECT_TRUE(logged("failed: download responded 404"));
}

TEST_F(EngineTest, AnErrorPageOfItsOwnLengthIsNotTheFinishedFile) {
  server.plans = {{.kind = Kind::status, .status = 200, .body = "<html>try later</html>"}};
  // Length unknown to the record: the server's word is all there is.
  std::string trusted = enqueue("Trusted.mkv");
  ASSERT_TRUE(waitFor(trusted, TransferStatus::complete));

  // Length known: a body of another size never becomes the film, and a
  // ".part" already on disk keeps its bytes.
  writeFile(dir() / "Film.mkv.part", server.content.substr(0, 1000));
  std::string id = enqueue("Film.mkv", {.expectedBytes = kFileBytes});
  // A declared length that differs from the record leads to another attempt, not to a failure. The
  // 1000 bytes in the part are checked while the task waits, to show that the short page was
  // neither appended nor written over them.
  ASSERT_TRUE(base::runUntil([&] { return logged("Film.mkv reconnecting"); }, 20000));
  EXPECT_FALSE(std::filesystem::exists(dir() / "Film.mkv"));
  EXPECT_EQ(fileLength(dir() / "Film.mkv.part"), 1000);

  // A body without a declared length that ends at another size fails the task
  // with no progress, so the next claim starts it afresh.
  server.plans = {{.kind = Kind::status, .status = 200, .headers = {{"transfer-encoding", "chunked"}}, .body = "x"}};
  std::string chunked = enqueue("Chunked.mkv", {.expectedBytes = kFileBytes});
  ASSERT_TRUE(waitFor(chunked, TransferStatus::failed));
  EXPECT_EQ(lastEvent(chunked)->progress, 0);
  // The answer was a 200, so there is no refused status to report even though the task failed.
  EXPECT_EQ(lastEvent(chunked)->refusedStatus, std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(dir() / "Chunked.mkv"));
  EXPECT_FALSE(std::filesystem::exists(dir() / "Chunked.mkv.part"));
}

// A server that sends no length and never ends: the ".part" stops at the size
// the record expects, or at the room left on the folder's disk, and the task
// fails once instead of trying again.
TEST_F(EngineTest, AnEndlessBodyWithNoLengthStopsAtTheExpectedSizeOrTheRoomLeft) {
  struct Case {
    const char* what;
    std::optional<std::int64_t> expectedBytes;
    std::int64_t room;
    std::string logLine;
    bool partKept;
  };
  const std::int64_t mib = 1 << 20;
  const Case cases[] = {
      {"an expected size", 2 * mib, 1LL << 40, "Film0.mkv failed: download went past its 2097152 bytes", false},
      {"no expected size", std::nullopt, 3 * mib, "Film1.mkv failed: not enough free space in the download folder",
       true},
  };
  fake::FakeService service;
  auto& route = service.on("GET", "/endless.mkv").repeat(std::string(4096, 'z'));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    // Replaces the engine's reading of free disk space with the case's own figure, so the limit is
    // met without filling a disk. The override outlives the loop body and refers to the current
    // case, so it is cleared after the loop.
    setDiskRoomForTest([&](const std::filesystem::path&) { return c.room; });
    const std::string name = "Film" + std::to_string(i) + ".mkv";
    const auto part = dir() / (name + ".part");
    const int hitsBefore = route.hits();
    auto enqueued =
        engine().enqueue(name, dir().string(), service.origin() + "/endless.mkv", {.expectedBytes = c.expectedBytes});
    std::string id = base::runUntil(enqueued);
    // Without a stop the file grows for ever: give up on it well past the limit.
    base::runUntil([&] { return statusOf(id) == TransferStatus::failed || fileLength(part) > 64 * mib; }, 30000);
    ASSERT_EQ(statusOf(id), TransferStatus::failed);
    EXPECT_TRUE(logged(c.logLine)) << testing::PrintToString(logs);
    // Passing the expected 2,097,152 bytes deletes the part, while running out of room keeps it.
    EXPECT_EQ(std::filesystem::exists(part), c.partKept);
    EXPECT_LE(fileLength(part), c.room);
    // A minute is longer than the longest reconnect delay of 30 s, so a second attempt would show
    // up as another hit on the route. Hits are counted from hitsBefore because both cases share
    // that route.
    advance(60'000);
    EXPECT_EQ(route.hits() - hitsBefore, 1);
  }
  setDiskRoomForTest({});
}

// Every answer breaks off after 1000 bytes, too little progress to start the count of attempts
// again. Six delays lie between seven requests, growing from 2 s to 30 s and then staying there,
// and the seventh break fails the task.
TEST_F(EngineTest, PoorAnsweredAttemptsGiveUpAfterSevenInARow) {
  server.plans = {{.dropAfter = 1000}};
  std::string id = enqueue();
  const std::int64_t waits[] = {2'000, 5'000, 10'000, 20'000, 30'000, 30'000};
  for (std::size_t i = 0; i < std::size(waits); ++i) {
    ASSERT_TRUE(base::runUntil([&] { return server.requests.size() == i + 1 && logs.size() >= i + 1; }, 10000)) << i;
    advance(waits[i]);
  }
  ASSERT_TRUE(waitFor(id, TransferStatus::failed));
  EXPECT_EQ(server.requests.size(), 7u);
  EXPECT_EQ(lastEvent(id)->refusedStatus, std::nullopt);
  EXPECT_TRUE(logged("Film.mkv failed: ")) << testing::PrintToString(logs);
}

// Unlike a server that answers poorly, one that never answers is limited by time and not by the
// number of attempts. The first four delays add up to 37 s; after 59 more of 30 s the clock stands
// at 1,807 s, the first attempt past the 1,800 s limit and inside the range checked below.
TEST_F(EngineTest, AServerNeverReachedIsTriedEveryThirtySecondsForHalfAnHour) {
  auto unreachable = engine().enqueue("Gone.mkv", dir().string(), "http://127.0.0.1:1/f");
  std::string id = base::runUntil(unreachable);
  const std::int64_t start = clock->nowMs();
  const std::int64_t waits[] = {2'000, 5'000, 10'000, 20'000, 30'000};
  auto reconnects = [&] {
    return std::count_if(logs.begin(), logs.end(),
                         [](const auto& l) { return l.find("reconnecting") != std::string::npos; });
  };
  for (long k = 1; statusOf(id) != TransferStatus::failed; ++k) {
    ASSERT_TRUE(base::runUntil([&] { return reconnects() == k || statusOf(id) == TransferStatus::failed; }, 5000)) << k;
    // The wait above also ends when the task fails. Advancing once more would add 30 s to the
    // elapsed time, giving 1,837 s and breaking the upper bound of 1,830 s.
    if (statusOf(id) == TransferStatus::failed) break;
    // From the fifth attempt on the index stays at 4, so every later delay is 30 s.
    advance(waits[std::min<long>(k - 1, 4)]);
  }
  const std::int64_t elapsed = clock->nowMs() - start;
  EXPECT_GE(elapsed, 30 * 60'000);
  EXPECT_LT(elapsed, 30 * 60'000 + 30'000);
  EXPECT_EQ(lastEvent(id)->refusedStatus, std::nullopt);
}

TEST_F(EngineTest, PauseKeepsThePartForResumeAndCancelDeletesIt) {
  server.plans = {{.stallAfter = 600'000}, {}};
  std::string id = enqueue();
  const auto part = dir() / "Film.mkv.part";
  ASSERT_TRUE(base::runUntil([&] { return fileLength(part) == 600'000; }, 20000));
  base::runUntil(engine().pause(id));
  ASSERT_TRUE(base::runUntil([&] { return statusOf(id) == TransferStatus::paused; }, 5000));
  // Lets work already queued on the loop finish, so that a late write or deletion would show in
  // the part's length.
  base::drainLoop();
  EXPECT_EQ(fileLength(part), 600'000);

  // Resuming replaces the task: a new id comes back and the row of the old id is gone, so the wait
  // below must use the new one. The part is shared through the file name, which is why the request
  // continues from byte 600,000.
  auto next = base::runUntil(engine().resume(id));
  ASSERT_TRUE(next);
  EXPECT_FALSE(task(id));
  ASSERT_TRUE(waitFor(*next, TransferStatus::complete));
  EXPECT_EQ(server.ranges().back(), "bytes=600000-");
  EXPECT_TRUE(readFile(dir() / "Film.mkv") == server.content);

  server.plans = {{.stallAfter = 600'000}};
  std::string other = enqueue("Other.mkv");
  ASSERT_TRUE(base::runUntil([&] { return fileLength(dir() / "Other.mkv.part") == 600'000; }, 20000));
  base::runUntil(engine().cancel(other));
  ASSERT_TRUE(waitFor(other, TransferStatus::canceled));
  EXPECT_FALSE(std::filesystem::exists(dir() / "Other.mkv.part"));

  // Paused while waiting to reconnect: the wait ends the run, no request follows.
  server.plans = {{.dropAfter = 600'000}};
  std::string third = enqueue("Third.mkv");
  ASSERT_TRUE(base::runUntil([&] { return logged("Third.mkv reconnecting"); }, 20000));
  const std::size_t asked = server.requests.size();
  base::runUntil(engine().pause(third));
  // Goes past the 2 s reconnect delay. Had the pause not ended that wait, a new request would be
  // counted here.
  advance(5'000);
  base::drainLoop();
  EXPECT_EQ(server.requests.size(), asked);
  EXPECT_EQ(task(third)->status, TransferStatus::paused);
  EXPECT_EQ(fileLength(dir() / "Third.mkv.part"), 600'000);
}

TEST_F(EngineTest, FailuresInTheLogCarryNoSignedAddressOrToken) {
  server.plans = {{.kind = Kind::status, .status = 403}};
  std::string id = enqueue();
  ASSERT_TRUE(waitFor(id, TransferStatus::failed));
  EXPECT_EQ(lastEvent(id)->refusedStatus, 403);

  // An address that cannot be reached fails with the client's own words, which name it.
  std::string token(40, 'k');
  // The token sits in the query of an address that refuses connections, so the client's error text
  // is the likely way for it to reach the log. The loop below checks every line for both the value
  // and the parameter name.
  auto unreachable = engine().enqueue("Gone.mkv", dir().string(), "http://127.0.0.1:1/f?sig=" + token);
  std::string gone = base::runUntil(unreachable);
  ASSERT_TRUE(base::runUntil([&] { return logged("Gone.mkv reconnecting"); }, 20000));
  for (const auto& line : logs) {
    EXPECT_EQ(line.find(token), std::string::npos) << line;
    EXPECT_EQ(line.find("sig="), std::string::npos) << line;
  }
  // This task would otherwise keep reconnecting, so it is removed before the test ends.
  base::runUntil(engine().remove(gone, true));
}

// A flow of bytes second by second, and what the watchdog says of it.
TEST(TransferWatchdogTest, RecyclesSilenceAndACollapseButNotASteadySlowLine) {
  struct Phase {
    std::int64_t untilS;
    std::int64_t bytesPerS;
  };
  struct Case {
    const char* what;
    std::vector<Phase> flow;
    std::optional<std::int64_t> recycledAtS;
    std::string reason;
  };
  // The expected seconds fit windows of 45 s: a drop at 90 s is reported at 135 s, when a full
  // slow window has passed, and a drop at 45 s is reported at 90 s. A line that was never fast has
  // no better speed to fall from, and 1,000,000 B/s is above 524,288 B/s, so neither is replaced.
  const Case cases[] = {
      {"silence for 30 s", {{10, 1'000'000}, {100, 0}}, 40, "no bytes for 30500 ms"},
      {"4 MB/s falling to 100 kB/s for a window",
       {{90, 4'000'000}, {300, 100'000}},
       135,
       "slowed to 100000 B/s from a best of 4000000 B/s"},
      {"a collapse in the second window",
       {{45, 4'000'000}, {300, 100'000}},
       90,
       "slowed to 100000 B/s from a best of 4000000 B/s"},
      {"slow from the start", {{300, 100'000}}, std::nullopt, ""},
      {"a fall that stays above 512 KiB/s", {{45, 10'000'000}, {300, 1'000'000}}, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TransferWatchdog dog;
    std::optional<std::int64_t> at;
    std::string reason;
    for (std::int64_t s = 1; s <= c.flow.back().untilS && !at; ++s) {
      auto phase = std::find_if(c.flow.begin(), c.flow.end(), [&](const Phase& p) { return s <= p.untilS; });
      // Bytes arrive in the middle of a second and the tick comes at its end. In the silence case
      // the last bytes come at 9,500 ms, so the tick at 39 s sees 29,500 ms and passes, and the
      // tick at 40 s sees 30,500 ms.
      if (phase->bytesPerS > 0) dog.received(phase->bytesPerS, s * 1000 - 500);
      if (auto r = dog.tick(s * 1000)) {
        at = s;
        reason = *r;
      }
    }
    EXPECT_EQ(at, c.recycledAtS);
    EXPECT_EQ(reason, c.reason);
  }
}

}  // namespace
}  // namespace bl::test
