// The line-up: reading the file leniently, its day rules, and the copy in
// force (saved, built-in, site).
#include "features/home/data/home_plan.h"

#include "base/log/log.h"
#include "features/home/data/home_test_fixture.h"
#include "testing/big_inputs.h"

namespace bl {
namespace {

using base::Json;

HomePlan planOf(const char* text) { return HomePlan::fromJson(Json::parse(text)); }

// A refused row is reported and replaced by a default one, so the caller never reads an empty
// optional.
PlanRow rowOf(const char* text) {
  auto row = PlanRow::fromJson(Json::parse(text));
  EXPECT_TRUE(row) << text;
  return row.value_or(PlanRow{});
}

// In UTC+3 this is the first instant of Thursday, so even one millisecond less still belongs to
// Wednesday.
constexpr std::int64_t kThursdayEat = 1'797'454'800'000;  // 2026-12-16 21:00:00 UTC

TEST(HomePlanFormat, RefusesOnlyWithoutHeroOrAllTab) {
  struct Case {
    const char* json;
    const char* error;
  };
  // A part of the wrong JSON type counts as absent: a hero that is a list, or an "all" tab that is
  // an object, gives the same error as none.
  for (const Case& c : {Case{R"({"tabs":{"all":[]}})", "home plan: no hero"},
                        Case{R"({"hero":[],"tabs":{"all":[]}})", "home plan: no hero"},
                        Case{R"({"hero":{},"tabs":{}})", "home plan: no tabs.all"},
                        Case{R"({"hero":{},"tabs":{"all":{}}})", "home plan: no tabs.all"},
                        Case{R"({"hero":{},"tabs":[]})", "home plan: no tabs.all"}}) {
    try {
      planOf(c.json);
      // Reaching this line means the plan was accepted. An exception of another type isn't caught
      // below and fails the test too.
      ADD_FAILURE() << c.json;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.error) << c.json;
    }
  }
  // Outside those two parts, bad values give way to defaults. A hero whose source lacks its slug
  // falls back to trending by day, and a "personal" that is a number is read as if it weren't
  // there.
  HomePlan p = planOf(R"({"hero":{"source":{"kind":"watch_type"}},"tabs":{"all":[]},"personal":7})");
  EXPECT_EQ(p.hero.source.kind, PlanSourceKind::trending);
  EXPECT_EQ(p.hero.source.window, "day");
  EXPECT_EQ(p.personal.max, 3);
  EXPECT_FALSE(p.closing);
}

TEST(HomePlanFormat, CountsAndRowRules) {
  for (const char* count : {"-1", "\"6\"", "null", "true"}) {
    HomePlan p = planOf((std::string(R"({"hero":{"count":)") + count + R"(},"tabs":{"all":[]}})").c_str());
    // A negative number, text, null and a boolean all give the default count. They are not
    // converted, so "6" in quotes passes only because the default is also 6.
    EXPECT_EQ(p.hero.count, 6) << count;
  }
  // A fraction is cut off, not rounded.
  EXPECT_EQ(planOf(R"({"hero":{"count":4.9},"tabs":{"all":[]}})").hero.count, 4);

  HomePlan p = planOf(R"({"hero":{},"tabs":{"all":[
      {"style":"section","source":{"kind":"watch_type","slug":"korean"}},
      {"style":"poster","source":{"kind":"watch_type"}},
      {"style":"wide","source":{"kind":"latest"}},
      {"style":"section","source":{"kind":"latest"},"id":"kept-1"},
      {"style":"top10","source":{"kind":"trending","window":"year"},"id":"kept-2"}]}})");
  // Three rows are dropped: a section can't show a watch type, a watch type needs a slug, and
  // "wide" is no known style. Unlike the hero, a row with a bad source gets no substitute.
  ASSERT_EQ(p.rowsFor("all").size(), 2u);
  EXPECT_EQ(p.rowsFor("all")[0].id, "kept-1");
  const PlanRow& top = p.rowsFor("all")[1];
  // A ranking row that states no limit holds ten titles, and its unknown window "year" is read as
  // "day".
  EXPECT_EQ(top.limit, 10);
  EXPECT_EQ(top.source.window, "day");
  // A tab without rows of its own shares those of "all". Comparing addresses proves it is the same
  // list and not an equal copy.
  EXPECT_EQ(&p.rowsFor("movie"), &p.rowsFor("all"));

  struct Rotate {
    const char* row;
    const char* mode;
  };
  // A poster row from a watch type turns its tail unless told otherwise. A list with its own sort
  // order and a ranking stay still, since turning them would break the order they promise.
  for (const Rotate& r :
       {Rotate{R"({"style":"poster","source":{"kind":"watch_type","slug":"k"}})", "tail"},
        Rotate{R"({"style":"poster","source":{"kind":"watch_type","slug":"k","params":{"sort_by":"year"}}})", "none"},
        Rotate{R"({"style":"top10","source":{"kind":"watch_type","slug":"k"}})", "none"},
        Rotate{R"({"style":"poster","rotate":"spin","source":{"kind":"latest"}})", "none"},
        Rotate{R"({"style":"poster","rotate":"daily","source":{"kind":"latest"}})", "daily"}})
    EXPECT_EQ(rowOf(r.row).rotate(), r.mode) << r.row;

  PlanRow params = rowOf(
      R"({"style":"poster","source":{"kind":"watch_type","slug":"korean","params":{"sort_by":"year","genre":"drama","n":2,"b":true,"z":null}}})");
  // Params are put in name order and null ones are left out, so two rows that write the same
  // params in a different order share one key and one fetch.
  EXPECT_EQ(sourceKey(params.source), "korean?b=true&genre=drama&n=2&sort_by=year");
}

TEST(HomePlanDays, WeekdaysAlternatesAndTheDayBoundary) {
  struct Days {
    const char* days;
    bool shownOnThursday;
  };
  const std::int64_t thursday = addisDayNumber(kThursdayEat);
  ASSERT_EQ(weekdayOf(thursday), "thu");
  // Without a day list a row shows daily, but an empty list or a bare string hides it always.
  // Unknown names are ignored beside a valid one, and "Thu" with a capital is unknown.
  for (const Days& d : {Days{"null", true}, Days{"[\"thu\",\"xyz\"]", true}, Days{"[]", false}, Days{"\"thu\"", false},
                        Days{"[\"Thu\"]", false}, Days{"[\"mon\"]", false}}) {
    std::string text =
        std::string(R"({"hero":{},"tabs":{"all":[{"style":"poster","source":{"kind":"latest"},"days":)") + d.days +
        "}]}}";
    EXPECT_EQ(activeRowsFor(planOf(text.c_str()), "all", thursday).size(), d.shownOnThursday ? 1u : 0u) << d.days;
  }
  PlanRow sorted = rowOf(R"({"style":"poster","source":{"kind":"latest"},"days":["sun","mon","xyz","thu"]})");
  // The days come out in week order from Monday, whatever order the file uses.
  EXPECT_EQ(*sorted.days, (std::vector<std::string>{"mon", "thu", "sun"}));

  // A Thursday-only row: hidden at Wednesday 20:59:59 UTC, shown at 21:00:00 (midnight in UTC+3).
  HomePlan thu = planOf(R"({"hero":{},"tabs":{"all":[{"style":"poster","source":{"kind":"latest"},"days":["thu"]}]}})");
  EXPECT_TRUE(activeRowsFor(thu, "all", addisDayNumber(kThursdayEat - 1000)).empty());
  EXPECT_EQ(activeRowsFor(thu, "all", addisDayNumber(kThursdayEat)).size(), 1u);
  // The epoch is 03:00 in UTC+3, which is still day 0.
  EXPECT_EQ(addisDayNumber(0), 0);
  // 75,600,000 ms is 21 hours; the 3 hours of UTC+3 make it exactly 24, the start of day 1.
  EXPECT_EQ(addisDayNumber(75'600'000), 1);  // 21:00 UTC on day 0

  // Two alternates: index 0 shows the base row on days 0, 3, 6 and alternate 1 on days 1, 4;
  // a row hidden on the day still counts for the index of the rows after it.
  HomePlan alts = planOf(R"({"hero":{},"tabs":{"all":[
      {"id":"a","title":"A","style":"poster","source":{"kind":"latest"},
       "alternates":[{"title":"A1","source":{"kind":"trending","window":"week"}},{"title":"A2","source":{"kind":"latest"}},7]},
      {"id":"hidden","style":"poster","source":{"kind":"latest"},"days":[]},
      {"id":"c","title":"C","tagline":"t","style":"poster","source":{"kind":"latest"},
       "alternates":[{"title":"C1","source":{"kind":"latest"}},{"source":{"kind":"latest"}}]}]}})");
  // The turn is (day + index) % 3, for the row and its two alternates; the stray 7 isn't counted.
  // Row "c" has index 2: day 0 gives 2, its untitled second alternate, day 1 gives 0, the base
  // row, and day 2 gives 1, "C1".
  struct Turn {
    std::int64_t day;
    const char* first;
    const char* third;
  };
  for (const Turn& t : {Turn{0, "A", ""}, Turn{1, "A1", "C"}, Turn{2, "A2", "C1"}, Turn{3, "A", ""}, Turn{4, "A1", "C"},
                        Turn{6, "A", ""}}) {
    auto rows = activeRowsFor(alts, "all", t.day);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, t.first) << t.day;
    EXPECT_EQ(rows[1].title, t.third) << t.day;
    // A row that became an alternate has lost its own alternates, so it can't be turned a second
    // time.
    EXPECT_TRUE(rows[0].title == "A" || rows[0].alternates.empty());
  }
  EXPECT_EQ(activeRowsFor(alts, "all", 0)[1].tagline, "");  // an empty alternate tagline replaces the row's
  // No day is passed, so a window used only by an alternate is listed even on days when that
  // alternate doesn't show.
  EXPECT_EQ(alts.extraTrendingWindows("all"), std::vector<std::string>{"week"});
}

TEST(HomePlanDays, WatchTypeRequestsOnePerListInOrder) {
  HomePlan p = planOf(R"({"hero":{"source":{"kind":"watch_type","slug":"hero"}},"tabs":{"all":[
      {"style":"poster","source":{"kind":"watch_type","slug":"korean"}},
      {"style":"backdrop","source":{"kind":"watch_type","slug":"korean"}},
      {"style":"poster","source":{"kind":"watch_type","slug":"mine"},"audience":{"signedIn":true}},
      {"style":"poster","source":{"kind":"watch_type","slug":"korean","params":{"sort_by":"year"}}}]}})");
  std::vector<std::string> keys;
  for (const auto& r : planWatchTypeRequests(p, "all", 0)) keys.push_back(r.key);
  // The hero's list comes first and a list used by two rows is asked for once. The row with an
  // audience is left out, and the params make a separate list of the same slug.
  EXPECT_EQ(keys, (std::vector<std::string>{"hero", "korean", "korean?sort_by=year"}));
}

class HomePlanLoading : public HomeDataTest {
 protected:
  // The route is returned so that a test can change it further, such as holding back the answer.
  fake::Route& site(const std::string& text) { return svc.on("GET", "/home-plan.json").body(text, "application/json"); }
  std::shared_ptr<const HomePlan> load() { return base::runUntil(loadHomePlan()); }
  void refresh(bool force) { base::runUntil(refreshHomePlan(force)); }
  std::size_t fetches() { return svc.requests("GET", "/home-plan.json").size(); }
};

TEST_F(HomePlanLoading, FirstRunUsesTheBuiltInCopyAndSavesTheSiteCopyAsFetched) {
  // The uneven spacing and line breaks are deliberate: they would be lost if the plan were written
  // out again from its parsed form.
  const std::string siteText =
      "{\"hero\": {\"count\": 2},\n \"tabs\": {\"all\": []},\n \"telemetry\": {\"trail\": false}}\n";
  site(siteText);
  writeFile(assets / "home_plan.json", R"({"hero":{"count":3},"tabs":{"all":[]},"telemetry":{"hangWatchdog":false}})");
  auto first = load();
  EXPECT_EQ(first->hero.count, 3);
  // The built-in copy's switches are never applied, so the stored switches stay as they were.
  EXPECT_TRUE(TelemetryFlags::hangWatchdog());
  EXPECT_FALSE(AppStorage::prefs()->getString(TelemetryFlags::kPrefKey));

  // The site's copy arrives after load has returned, so the test waits for both signs of it, the
  // new revision and the saved file.
  ASSERT_TRUE(base::runUntil([&] { return homePlanRevision().get() == 1 && readFile(savedPath()); }));
  EXPECT_EQ(homePlanInForce()->hero.count, 2);
  EXPECT_EQ(readFile(savedPath()), siteText);
  EXPECT_FALSE(std::filesystem::exists(savedPath().string() + ".part"));
  // Unlike the built-in copy, the site's copy does apply its switches.
  EXPECT_FALSE(TelemetryFlags::trail());

  auto req = svc.requests("GET", "/home-plan.json").at(0);
  EXPECT_EQ(req.header("user-agent"), kHomePlanUserAgent);
  EXPECT_EQ(req.header("accept"), "application/json");
  EXPECT_FALSE(req.header("cookie"));

  // An unforced refresh finds that this run has already fetched and sends no second request.
  refresh(false);  // once per run
  EXPECT_EQ(fetches(), 1u);
}

TEST_F(HomePlanLoading, SiteCopyDifferingInSpacingIsNoChangeButKeyOrderIs) {
  writeFile(savedPath(), R"({"hero":{"count":4},"tabs":{"all":[]}})");
  site("{ \"hero\" : { \"count\" : 4 },\n\n \"tabs\" : { \"all\" : [ ] } }");
  EXPECT_EQ(load()->hero.count, 4);
  ASSERT_TRUE(base::runUntil([&] { return fetches() == 1; }));
  // The request has been seen but its answer may still be on the way, so this waits for the end
  // before checking that nothing changed.
  refresh(false);
  EXPECT_EQ(homePlanRevision().get(), 0);
  EXPECT_EQ(readFile(savedPath()), R"({"hero":{"count":4},"tabs":{"all":[]}})");

  const std::string reordered = R"({"tabs":{"all":[]},"hero":{"count":4}})";
  site(reordered);
  // Forcing fetches again within the same run. The same values in another key order count as a new
  // plan, so the revision rises and the file is replaced.
  refresh(true);
  EXPECT_EQ(homePlanRevision().get(), 1);
  EXPECT_EQ(readFile(savedPath()), reordered);
}

TEST_F(HomePlanLoading, SavedCopyAppliesItsSwitchesAndBadCopiesFallBack) {
  writeFile(savedPath(), R"({"hero":{"count":5},"tabs":{"all":[]},"telemetry":{"apiFailureReports":false}})");
  svc.on("GET", "/home-plan.json").status(500);
  EXPECT_EQ(load()->hero.count, 5);
  EXPECT_FALSE(TelemetryFlags::apiFailureReports());
  refresh(false);
  // A failed fetch leaves the copy in force as it was.
  EXPECT_EQ(homePlanInForce()->hero.count, 5);

  // The plan in force is dropped so that the next load reads the files again, as a new run would.
  resetHomePlanForTest();
  writeFile(savedPath(), R"({"hero":{"count":5}})");  // breaks the format: the built-in copy is used
  site(R"({"tabs":{"all":[]}})");                     // as does the site's: kept silently
  EXPECT_EQ(load()->hero.count, 3);
  refresh(false);
  EXPECT_EQ(homePlanInForce()->hero.count, 3);
  // The unusable saved file is neither deleted nor overwritten by a site copy that is refused as
  // well.
  EXPECT_EQ(readFile(savedPath()), R"({"hero":{"count":5}})");

  resetHomePlanForTest();
  writeFile(assets / "home_plan.json", "{");
  std::filesystem::remove(savedPath());
  // With no saved copy and a broken built-in one there is nothing to show, so the load fails
  // instead of returning an empty plan.
  EXPECT_THROW(load(), std::exception);
}

// A site copy of 77 003 rows inside the size limit keeps the rows a home can
// show; a saved copy past the limit is not read, and the built-in copy serves.
TEST_F(HomePlanLoading, AHugeLineUpKeepsTheRowsAHomeShowsAndAnOversizedSavedCopyIsNotRead) {
  std::string huge = R"({"hero":{"count":2},"tabs":{"all":[)";
  for (int i = 0; i < 77'003; ++i)
    huge += std::string(i ? "," : "") + R"({"style":"poster","source":{"kind":"latest"}})";
  huge += "]}}";
  // Each row takes 46 bytes with its comma, so the text is about 3.5 million bytes, under the
  // 4,194,304 allowed.
  ASSERT_LT(huge.size(), 4u << 20);
  site(huge);
  {
    bl::test::PeakResident peak;
    load();
    // The file is saved whole although only part of its rows are kept in memory.
    ASSERT_TRUE(base::runUntil([&] { return homePlanRevision().get() == 1 && readFile(savedPath()) == huge; }));
    EXPECT_LT(peak.grownBytes(), 96 << 20);
  }
  EXPECT_EQ(homePlanInForce()->hero.count, 2);
  // Rows past the sixtieth are not kept, which bounds the plan however long the list is.
  EXPECT_EQ(homePlanInForce()->rowsFor("all").size(), 60u);

  std::vector<std::string> lines;
  base::setLogSink([&](const std::string& line) { lines.push_back(line); });
  resetHomePlanForTest();
  // The JSON is valid and only padded, so nothing but its size can refuse it: 38 bytes of text and
  // 5,242,880 spaces make the 5,242,918 in the log line.
  writeFile(savedPath(), R"({"hero":{"count":5},"tabs":{"all":[]}})" + std::string(5 << 20, ' '));
  svc.on("GET", "/home-plan.json").status(500);
  EXPECT_EQ(load()->hero.count, 3);
  // The sink refers to a local vector, so it is removed before that vector goes away.
  base::setLogSink({});
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("[home] line-up copy of 5242918 bytes not read: over 4194304") != std::string::npos;
  })) << testing::PrintToString(lines);
}

TEST_F(HomePlanLoading, SiteTimeLimitsAndStaleRefresh) {
  site(R"({"hero":{"count":1},"tabs":{"all":[]}})").hold();
  // The held answer doesn't delay the load, which returns the built-in copy at once.
  load();
  auto refreshing = refreshHomePlan(false);  // shares the fetch in flight
  ASSERT_TRUE(base::runUntil([&] { return fetches() == 1; }));
  // The fetch is given up after 8000 ms. One millisecond earlier the refresh must still be
  // waiting.
  clock->advance(7999);
  base::drainLoop();
  EXPECT_FALSE(refreshing.done());
  clock->advance(1);
  base::runUntil(refreshing);
  EXPECT_EQ(homePlanInForce()->hero.count, 3);

  site(R"({"hero":{"count":1},"tabs":{"all":[]}})");
  base::runUntil(refreshHomePlanIfStale());
  // The fetch that timed out still counts as recent, so no new request goes out yet, although the
  // site would now answer.
  EXPECT_EQ(fetches(), 1u);
  // 14,400,000 ms is four hours, after which the plan counts as stale and is fetched again.
  clock->advance(14'400'000);
  base::runUntil(refreshHomePlanIfStale());
  EXPECT_EQ(fetches(), 2u);
  EXPECT_EQ(homePlanInForce()->hero.count, 1);
}

}  // namespace
}  // namespace bl
