// The resolver: hero picks and chips, card rows, rotation, watched titles and
// the viewer's personal rows.
#include "features/home/data/home_plan_resolver.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

using base::Json;

// With backdrop set to false the title carries no picture, and the hero passes over such titles.
// The hero cases use this to leave out a title that is otherwise fit to show.
ApiContent title(std::int64_t id, const char* type = "MOVIE", bool backdrop = true) {
  ApiContent c;
  c.contentId = id;
  c.contentType = type;
  c.title = "T" + std::to_string(id);
  if (backdrop) c.backdrop = "/b" + std::to_string(id) + ".jpg";
  return c;
}
// An anime is a series by type and differs only by its flag, so it counts as a series for a tab
// and as an anime for a mix or a filter.
ApiContent anime(std::int64_t id) {
  ApiContent c = title(id, "SERIES");
  c.isAnime = true;
  return c;
}
// Both ends are included: range(1, 10) gives ten titles whose ids match their places in the list.
TitleList range(std::int64_t from, std::int64_t to, const char* type = "MOVIE") {
  TitleList out;
  for (std::int64_t i = from; i <= to; ++i) out.push_back(title(i, type));
  return out;
}
// The order is kept, so comparing ids checks the order of the titles as well as which ones are
// there.
std::vector<std::int64_t> ids(const TitleList& l) {
  std::vector<std::int64_t> out;
  for (const auto& c : l) out.push_back(c.contentId);
  return out;
}
// The pieces are joined as raw text, so each must be valid JSON by itself. Only the "all" tab is
// filled.
HomePlan plan(const std::string& hero, const std::string& rows, const std::string& personal = "{}") {
  return HomePlan::fromJson(
      Json::parse(R"({"hero":)" + hero + R"(,"tabs":{"all":)" + rows + R"(},"personal":)" + personal + "}"));
}
// A hero without a source of its own reads the "day" window, so this one list is enough to feed
// it.
PlanSources trendingDay(TitleList list) {
  PlanSources s;
  s.trending["day"]["all"] = std::move(list);
  return s;
}
// std::get throws when the row is of another kind, so a marker where cards were expected fails the
// test.
const CardsRow& cards(const ResolvedRow& r) { return std::get<CardsRow>(r); }

TEST(ResolverHero, PicksTurnsAndFallbacks) {
  // No backdrop in the trending lists: the latest lists, and then no rank chips.
  PlanSources s = trendingDay({title(1, "MOVIE", false)});
  // Both latest lists feed the hero once trending has nothing usable: the one film, then the two
  // series.
  s.latest["movie"] = {title(7)};
  s.latest["series"] = {title(8, "SERIES"), title(9, "SERIES")};
  ResolvedHome r = resolveHomePlan(plan("{}", "[]"), "all", s, 0, nullptr, 12, nullptr);
  EXPECT_EQ(ids(r.hero), (std::vector<std::int64_t>{7, 8, 9}));
  // There is one chip for each hero title even when it has no text, so the two lists can be read
  // by the same index.
  EXPECT_EQ(r.chips, (std::vector<std::string>{"", "", ""}));

  // The fallback window early in the UTC day.
  PlanSources w = trendingDay({title(1)});
  w.trending["week"]["all"] = {title(2)};
  HomePlan fb = plan(R"({"fallbackWindow":"week","fallbackBeforeUtcHour":6})", "[]");
  // The bound itself is outside the early hours: hour 5 is before 6 and reads the week list, hour
  // 6 is not and reads the day list again.
  EXPECT_EQ(ids(resolveHomePlan(fb, "all", w, 0, nullptr, 5, nullptr).hero), std::vector<std::int64_t>{2});
  EXPECT_EQ(ids(resolveHomePlan(fb, "all", w, 0, nullptr, 6, nullptr).hero), std::vector<std::int64_t>{1});

  // Mix: A1, M1, M2, A2 gives A1, M1, A2, M2; with one anime, A1, M1, M2.
  HomePlan mix = plan(R"({"mix":"anime","count":4})", "[]");
  EXPECT_EQ(
      ids(resolveHomePlan(mix, "all", trendingDay({anime(1), title(2), title(3), anime(4)}), 0, nullptr, 12, nullptr)
              .hero),
      (std::vector<std::int64_t>{1, 2, 4, 3}));
  // When one kind runs out the rest follow in their own order, and three titles for a count of 4
  // simply give a shorter hero.
  EXPECT_EQ(ids(resolveHomePlan(mix, "all", trendingDay({anime(1), title(2), title(3)}), 0, nullptr, 12, nullptr).hero),
            (std::vector<std::int64_t>{1, 2, 3}));

  // Ensure two series over a full hero of films: the last two films make way.
  TitleList pool = range(1, 4);
  pool.push_back(title(5, "SERIES"));
  // This series has no backdrop, so it can't fill one of the two ensured places although it comes
  // before title 7.
  pool.push_back(title(6, "SERIES", false));
  pool.push_back(title(7, "SERIES"));
  HomePlan ensure = plan(R"({"count":4,"ensure":{"type":"series","count":2,"within":10}})", "[]");
  // The first four picks are the films 1 to 4. Two series are needed, and the first ten titles
  // offer 5 and 7, so 3 and 4 are replaced and 1 and 2 keep their places.
  EXPECT_EQ(ids(resolveHomePlan(ensure, "all", trendingDay(pool), 0, nullptr, 12, nullptr).hero),
            (std::vector<std::int64_t>{1, 2, 5, 7}));

  // Watched titles go last; a pinned hero stays whatever the lists say.
  IdSet watched{1};
  // With 1 watched the order becomes 2, 3, 1, and the count of 2 then cuts off the watched title.
  // With a larger count it would still have a place.
  EXPECT_EQ(ids(resolveHomePlan(plan(R"({"count":2})", "[]"), "all", trendingDay(range(1, 3)), 0, nullptr, 12, &watched)
                    .hero),
            (std::vector<std::int64_t>{2, 3}));
  TitleList pinned = {title(42)};
  EXPECT_EQ(ids(resolveHomePlan(plan("{}", "[]"), "all", trendingDay(range(1, 3)), 0, &pinned, 12, nullptr).hero),
            std::vector<std::int64_t>{42});
}

TEST(ResolverHero, ChipsPreferPinLabelThenNoteThenRank) {
  TitleList list = range(1, 3);
  list[0].pinLabel = "Staff pick";
  PlanSources s = trendingDay(list);
  // This is a separate object with the same id as the second trending title, which has no note
  // itself. The chip is therefore found by id across the lists, not read from the hero's own copy.
  ApiContent noted = title(2);
  noted.updateNote = "  New episode ";
  s.latest["movie"] = {noted};
  ResolvedHome r = resolveHomePlan(plan("{}", "[]"), "all", s, 0, nullptr, 12, nullptr);
  // Title 3 has neither label nor note, so it gets its place in the trending list. The note loses
  // its outer spaces.
  EXPECT_EQ(r.chips, (std::vector<std::string>{"Staff pick", "New episode", "#3 today"}));
}

TEST(ResolverRows, RankingShownIdsWatchedAndMin) {
  PlanSources s = trendingDay(range(1, 10));
  // A source with a slug and no params has the bare slug as its key.
  s.watchTypes["k"] = range(1, 10);
  // The hero takes 1 and 2 first, and the rows are then resolved from top to bottom, each poster
  // row leaving out what was shown before it.
  HomePlan p = plan(R"({"count":2})", R"([
      {"id":"top","style":"top10","source":{"kind":"trending"},"min":1},
      {"id":"posters","style":"poster","source":{"kind":"watch_type","slug":"k"},"min":1,"rotate":"none"},
      {"id":"again","style":"poster","source":{"kind":"watch_type","slug":"k"},"min":1,"rotate":"none"},
      {"id":"cw","style":"poster","source":{"kind":"continue_watching"}},
      {"id":"sec","style":"section","source":{"kind":"latest"}}])");
  ResolvedHome r = resolveHomePlan(p, "all", s, 0, nullptr, 12, nullptr);
  // The ranking row doesn't mark its titles as shown, or "posters" would be left with nothing.
  // "posters" does mark 3 to 10, which uses up the list for "again".
  ASSERT_EQ(r.rows.size(), 4u);                       // "again" has nothing left to show
  EXPECT_EQ(ids(cards(r.rows[0]).items).front(), 1);  // top10 repeats the hero
  EXPECT_EQ(ids(cards(r.rows[1]).items).front(), 3);  // a poster row does not
  // Continue watching and section rows are markers, so they stay although no titles were fetched
  // for them here.
  EXPECT_TRUE(std::holds_alternative<ContinueRow>(r.rows[2]));
  EXPECT_EQ(std::get<SectionRow>(r.rows[3]).kind, "latest");

  struct Watched {
    IdSet watched;
    std::int64_t min;
    std::vector<std::int64_t> shown;
  };
  const IdSet seven{1, 2, 3, 4, 5, 6, 7};
  // Watched titles are dropped only if enough remain. Seven watched of ten leaves 3: under a least
  // of 6 the whole list stays in its order, while a least of 3 is just met and gives 8, 9, 10.
  for (const Watched& w : {Watched{IdSet{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                           Watched{seven, 6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, Watched{seven, 3, {8, 9, 10}}}) {
    // The hero reads the latest lists, which are empty here, so it shows nothing and takes no
    // titles away from the row.
    HomePlan one =
        plan(R"({"source":{"kind":"latest"}})",
             R"([{"id":"k","style":"poster","rotate":"none","source":{"kind":"watch_type","slug":"k"},"min":)" +
                 std::to_string(w.min) + "}]");
    PlanSources only;
    only.watchTypes["k"] = range(1, 10);
    ResolvedHome res = resolveHomePlan(one, "all", only, 0, nullptr, 12, &w.watched);
    ASSERT_EQ(res.rows.size(), 1u);
    EXPECT_EQ(ids(cards(res.rows[0]).items), w.shown) << w.min;
  }
}

TEST(ResolverRows, RotationAndSpotlight) {
  const TitleList ten = range(1, 10);
  EXPECT_EQ(ids(rotateDaily(range(1, 3), 1, "a")), (std::vector<std::int64_t>{3, 1, 2}));  // 'a' = 97: (97 + 1) % 3 = 2
  // An empty key adds nothing to the day, so day 0 leaves the list as it is.
  EXPECT_EQ(ids(rotateTail(ten, 0, "")), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // The first five titles hold their places and only those after them turn: one step moves 6
  // behind 10.
  EXPECT_EQ(ids(rotateTail(ten, 1, "")), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 7, 8, 9, 10, 6}));
  // 'a' and 'b' add up to 97 + 98 = 195 in either order.
  EXPECT_EQ(ids(rotateTail(ten, 3, "ab")), ids(rotateTail(ten, 3, "ba")));  // same code-unit sum, same step
  // Five titles are all head, so there is no tail to turn, whatever the day or key.
  EXPECT_EQ(ids(rotateTail(range(1, 5), 3, "x")), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));

  PlanSources s;
  s.watchTypes["k"] = range(1, 4);
  for (std::int64_t day : {0, 1, 2}) {
    // The two plans differ only in "min": without it, the row's default least is more than this
    // spotlight can meet, and the row is left out on every day tried.
    HomePlan never = plan(R"({"source":{"kind":"latest"}})",
                          R"([{"id":"s","style":"spotlight","source":{"kind":"watch_type","slug":"k"}}])");
    EXPECT_TRUE(resolveHomePlan(never, "all", s, day, nullptr, 12, nullptr).rows.empty());
    HomePlan one = plan(R"({"source":{"kind":"latest"}})",
                        R"([{"id":"s","style":"spotlight","min":1,"source":{"kind":"watch_type","slug":"k"}}])");
    ResolvedHome r = resolveHomePlan(one, "all", s, day, nullptr, 12, nullptr);
    ASSERT_EQ(r.rows.size(), 1u);
    // The day alone picks the title: day 0 gives 1, day 1 gives 2, day 2 gives 3. The row's id and
    // slug don't shift the turn.
    EXPECT_EQ(ids(cards(r.rows[0]).items), std::vector<std::int64_t>{day + 1});
  }
}

TEST(ResolverPersonal, AudiencesZonesAnchorAndPicking) {
  ViewerProfile v;
  v.signedIn = true;
  v.gender = "female";
  // The row asks for "drama" in lower case and still matches, so genres are compared without
  // regard to case.
  v.genres = {"Drama"};
  HomePlan p = plan("{}", R"([
      {"id":"common","style":"poster","source":{"kind":"watch_type","slug":"common"}},
      {"id":"g","style":"poster","audience":{"gender":"female"},"source":{"kind":"watch_type","slug":"a"}},
      {"id":"genre","style":"poster","audience":{"genre":"drama"},"source":{"kind":"watch_type","slug":"a"}},
      {"id":"dup","style":"poster","audience":{"signedIn":true},"source":{"kind":"watch_type","slug":"common"}},
      {"id":"out","style":"poster","audience":{"signedIn":false},"source":{"kind":"watch_type","slug":"b"}},
      {"id":"recs","style":"poster","audience":{"signedIn":true},"source":{"kind":"recommendations"}}])",
                    R"({"afterRowIds":["missing","common"],"max":3})");
  auto rows = personalRowsFor(p, "all", v, 0);
  std::vector<std::string> names;
  // "dup" falls out because the common row already shows its list, and "out" was never a candidate
  // for a signed-in viewer.
  for (const auto& r : withoutCommonLists(p, "all", rows, 0)) names.push_back(r.id);
  EXPECT_EQ(names, (std::vector<std::string>{"recs", "genre"}));  // same list as "g": only the higher score
  v.hasHistory = false;
  v.genres = {};
  names.clear();
  for (const auto& r : personalRowsFor(p, "all", v, 0)) names.push_back(r.id);
  // Without genres the "genre" row no longer competes for list "a", so "g" returns. "dup" is
  // present because this call doesn't compare with the common rows; withoutCommonLists does that
  // afterwards.
  EXPECT_EQ(names, (std::vector<std::string>{"recs", "g", "dup"}));
  v.hasHistory = true;  // gender-only rows are for viewers without a history
  EXPECT_EQ(personalRowsFor(p, "all", v, 0).size(), 2u);

  PlanSources s;
  s.watchTypes["common"] = range(1, 10);
  ResolvedHome r = resolveHomePlan(p, "all", s, 0, nullptr, 12, nullptr);
  // The anchor is the first of the listed ids that is really on the home, so "missing" is passed
  // over.
  EXPECT_EQ(r.anchorRowId, "common");
  // No trending or latest list was given, so 10 can only come from the anchor row itself: its own
  // titles count as shown.
  EXPECT_TRUE(r.anchorShown.contains(10));

  // Eight copies of one row that never resolves show that picking stops after six attempts instead
  // of trying every candidate, and that a failed row adds nothing to the result.
  std::vector<PlanRow> eight(8, p.rowsFor("all")[1]);
  int attempts = 0;
  auto none = pickPersonalRows(p, eight, [&](const PlanRow&) -> std::optional<CardsRow> {
    ++attempts;
    return std::nullopt;
  });
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(attempts, 6);
}

TEST(ResolverPersonal, NameAndShelfFilling) {
  ViewerProfile named, anon;
  named.firstName = "Abebe";
  struct Case {
    const char* text;
    std::optional<std::string> fallback;
    const ViewerProfile* viewer;
    const char* out;
  };
  // Without a name, the placeholder goes together with the space or comma beside it, and a new
  // first letter is made a capital, even a non-ASCII one. A fallback replaces the whole text, but
  // only if the text has the placeholder.
  for (const Case& c : {Case{"Picked for {firstName}", std::nullopt, &anon, "Picked for"},
                        Case{"Picked for {firstName}", "Picked for you", &anon, "Picked for you"},
                        Case{"Picked for {firstName}", std::nullopt, &named, "Picked for Abebe"},
                        Case{"{firstName}, ètonight", std::nullopt, &anon, "Ètonight"},
                        Case{"Hello, {firstName}", std::nullopt, &anon, "Hello"},
                        Case{"No name here", "unused", &anon, "No name here"}})
    EXPECT_EQ(fillName(c.text, c.fallback, *c.viewer), c.out) << c.text;
  // A missing reason becomes empty text, and the space before it goes with the outer spaces.
  EXPECT_EQ(fillShelf(" {shelfLabel} {shelfReason} ", "Because", std::nullopt), "Because");
}

// A because row takes its tray's titles once each, those of the tab, up to its limit, and
// shows nothing under its least; a recommendations row also keeps to its own filter.
TEST(ResolverTrays, BecauseAndRecommendationsRowsFilterTheirTitles) {
  TitleList tray = range(1, 3);
  tray.push_back(title(2));  // twice in the tray
  tray.push_back(title(4, "SERIES"));
  const BecauseTray because{.kind = "watched", .label = "Because you watched Dune", .items = tray};
  struct Case {
    const char* title;
    const char* tab;
    std::int64_t limit, min;
    std::vector<std::int64_t> ids;  // none: no row
    const char* shown;
  };
  // Repeats are removed before the least is checked: the tray has five entries but four titles, so
  // a least of 5 gives no row. On the series tab only title 4 remains, under a least of 2.
  for (const Case& c : {Case{"", "all", 10, 1, {1, 2, 3, 4}, "Because you watched Dune"},
                        Case{" More like {trayLabel} ", "all", 2, 1, {1, 2}, "More like Because you watched Dune"},
                        Case{"", "movie", 10, 1, {1, 2, 3}, "Because you watched Dune"},
                        Case{"", "series", 10, 2, {}, ""}, Case{"", "all", 10, 5, {}, ""}}) {
    const BecauseRow row{.id = "b", .title = c.title, .limit = c.limit, .min = c.min};
    auto cards = resolveBecauseRow(row, because, c.tab);
    ASSERT_EQ(cards.has_value(), !c.ids.empty()) << c.title << " " << c.tab;
    if (!cards) continue;
    EXPECT_EQ(ids(cards->items), c.ids);
    EXPECT_EQ(cards->title, c.shown);
    // A BecauseRow has no source of its own, so the resolver sets the kind on the card row it
    // builds.
    EXPECT_EQ(cards->source.kind, PlanSourceKind::because);
  }

  TitleList shelf = range(1, 2);
  shelf.push_back(anime(3));
  const RecommendationsRow rec{.id = "r", .title = "{shelfLabel}", .limit = 5, .min = 1, .filter = "anime"};
  auto cards = resolveRecommendationsRow(rec, shelf, "Tonight", std::nullopt, "all");
  ASSERT_TRUE(cards);
  EXPECT_EQ(ids(cards->items), std::vector<std::int64_t>{3});
  EXPECT_EQ(cards->title, "Tonight");
  EXPECT_EQ(cards->source.kind, PlanSourceKind::recommendations);
  // The only anime is a series, so the movie tab removes it after the filter removed the films.
  // Nothing is left to meet the least of 1.
  EXPECT_FALSE(resolveRecommendationsRow(rec, shelf, "Tonight", std::nullopt, "movie"));
}

}  // namespace
}  // namespace bl
