// Borrowing a TV: what each service answer becomes, a call with no answer within its limit,
// and the pair-code and wait-text rules.
#include "features/cast/data/cast_borrow.h"

#include "features/cast/data/cast_test_fixture.h"

namespace bl {
namespace {

using base::Json;

class CastBorrowTest : public CastTest {};

// One table drives both calls. Each row scripts a service answer and the whole BorrowAnswer it
// must become, so a field the row leaves out is checked at its default: premium sent as "yes" must
// leave the flag unset.
TEST_F(CastBorrowTest, EveryAnswerAndRefusalBecomesAnAnswer) {
  const Json den = {{"id", "den"}, {"name", "Den"}};
  struct Case {
    const char* name;
    int status;
    Json body;
    const char* retryAfter;
    bool connecting;
    BorrowAnswer answer;
  };
  const BorrowedTv tv{"den", "Den"};
  // Status alone does not decide: 403 is needsPremium only with the code "premium", and 404 splits
  // into off and unknown by its code. A 200 without a readable device is an error, even when it
  // says premium.
  const Case cases[] = {
      {"open with premium", 200, {{"device", den}, {"premium", true}}, nullptr, false,
       {.kind = BorrowKind::open, .tv = tv, .premium = true}},
      {"premium not exactly true", 200, {{"device", den}, {"premium", "yes"}}, nullptr, false,
       {.kind = BorrowKind::open, .tv = tv}},
      {"own even when connecting", 200, {{"device", den}, {"own", true}}, nullptr, true,
       {.kind = BorrowKind::own, .tv = tv}},
      {"connected", 200, {{"device", den}}, nullptr, true, {.kind = BorrowKind::connected, .tv = tv}},
      {"an empty name counts", 200, {{"device", {{"id", "den"}, {"name", ""}}}}, nullptr, false,
       {.kind = BorrowKind::open, .tv = BorrowedTv{"den", ""}}},
      {"no device", 200, {{"premium", true}}, nullptr, false, {BorrowKind::error}},
      {"a numeric id", 200, {{"device", {{"id", 7}, {"name", "Den"}}}}, nullptr, false, {BorrowKind::error}},
      {"signed out", 401, Json::object(), nullptr, false, {BorrowKind::signedOut}},
      {"needs premium", 403, {{"code", "premium"}}, nullptr, false, {BorrowKind::needsPremium}},
      {"another 403", 403, {{"code", "banned"}}, nullptr, false, {BorrowKind::error}},
      {"switched off", 404, {{"code", "off"}}, nullptr, false, {BorrowKind::off}},
      {"unknown code", 404, {{"code", "gone"}}, nullptr, false, {BorrowKind::unknown}},
      {"too many tries", 429, Json::object(), "30", false, {.kind = BorrowKind::wait, .retryAfter = 30}},
      {"too many, no wait", 429, Json::object(), nullptr, false, {BorrowKind::wait}},
      {"gateway", 503, Json::object(), nullptr, false, {BorrowKind::offline}},
      {"server", 500, Json::object(), nullptr, false, {BorrowKind::error}},
  };
  for (const Case& c : cases) {
    const char* path = c.connecting ? "/svc/api/cast/borrow" : "/svc/api/cast/borrow/look";
    auto& route = svc.on("POST", path).status(c.status).json(c.body);
    // A null retryAfter leaves the header out, and the wait answer then carries no seconds.
    if (c.retryAfter) route.header("retry-after", c.retryAfter);
    auto call = c.connecting ? CastBorrowApi::connect("ABC234") : CastBorrowApi::look("ABC234");
    // The assertion ends the test on a call that never finishes, since result() is read right
    // after it.
    ASSERT_TRUE(base::runUntil([&] { return call.done(); }, 5000)) << c.name;
    EXPECT_EQ(call.result(), c.answer) << c.name;
    // Rows share two paths, so the latest request on the path is the one this row made.
    EXPECT_EQ(svc.requests("POST", path).back().body, R"({"code":"ABC234"})") << c.name;
  }
}

// The answer is held back, so only the clock can finish the call. The first step stops 1 ms short
// of the limit and the second lands on it: the call must end at exactly kTimeoutMs, not after it.
TEST_F(CastBorrowTest, NoAnswerWithinTenSecondsIsOffline) {
  auto& held = svc.on("POST", "/svc/api/cast/borrow").hold();
  auto call = CastBorrowApi::connect("ABC234");
  ASSERT_TRUE(reached("POST", "/svc/api/cast/borrow", 1));
  clock->advance(CastBorrowApi::kTimeoutMs - 1);
  EXPECT_FALSE(call.done());
  clock->advance(1);
  ASSERT_TRUE(call.done());
  EXPECT_EQ(call.result().kind, BorrowKind::offline);
  held.release();
}

// Spaces and hyphens are dropped and letters raised before the code is judged. Six allowed
// characters must remain, so seven are refused rather than cut. Grouping leaves a text of another
// length, such as "ABC23", as it is.
TEST(PairCodes, NormaliseGroupAndWait) {
  EXPECT_EQ(normalisePairCode("  abc-234 "), "ABC234");
  EXPECT_EQ(normalisePairCode("ab c2 34"), "ABC234");
  EXPECT_EQ(normalisePairCode("ABCI23"), std::nullopt);  // no I, O, 0 or 1
  EXPECT_EQ(normalisePairCode("ABC2345"), std::nullopt);
  EXPECT_EQ(normalisePairCode(std::nullopt), std::nullopt);
  EXPECT_EQ(groupPairCode("ABC234"), "ABC 234");
  EXPECT_EQ(groupPairCode("ABC23"), "ABC23");

  struct Wait {
    std::optional<std::int64_t> seconds;
    const char* text;
  };
  // Zero reads like no value at all. Seconds are named up to 89; from 90 on, minutes round up, so
  // 121 s, just over two minutes, reads as 3.
  const Wait waits[] = {{std::nullopt, "Try again in a few minutes."},
                        {0, "Try again in a few minutes."},
                        {1, "Try again in 1 second."},
                        {89, "Try again in 89 seconds."},
                        {90, "Try again in about 2 minutes."},
                        {120, "Try again in about 2 minutes."},
                        {121, "Try again in about 3 minutes."}};
  for (const Wait& w : waits) EXPECT_EQ(borrowWaitText(w.seconds), w.text) << w.seconds.value_or(-1);
}

}  // namespace
}  // namespace bl
