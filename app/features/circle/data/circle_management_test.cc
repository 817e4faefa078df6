// The management calls, the models' derived texts and the activity feed's rules.
#include "core/api/api_exception.h"
#include "features/circle/data/circle_activity.h"
#include "features/circle/data/circle_api.h"
#include "features/circle/data/circle_test_fixture.h"
#include "features/circle/data/circle_time.h"
#include "core/service_host.h"
#include "features/profile/data/social_api.h"

namespace bl {
namespace {

using base::Json;
using CircleManagementTest = CircleTest;

TEST_F(CircleManagementTest, IdsFromEveryAnswerShape) {
  struct Case {
    Json answer;
    std::optional<std::int64_t> dm, created;
  };
  const Case cases[] = {
      {{{"circle", {{"id", 12}}}}, 12, 12},
      {{{"circleId", 7}, {"id", nullptr}}, 7, std::nullopt},
      {{{"id", 3.9}}, 3, 3},
      {{{"circleId", 5}}, 5, std::nullopt},
      {Json::array({1}), std::nullopt, std::nullopt},
      {{{"id", "4"}}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    svc.on("POST", "/svc/api/social/dm/*").json(c.answer);
    svc.on("POST", "/svc/api/social/circles").json(c.answer);
    EXPECT_EQ(base::runUntil(CircleApi::openDm("u2")), c.dm) << c.answer.dump();
    EXPECT_EQ(base::runUntil(CircleApi::create("  Night  ")), c.created) << c.answer.dump();
  }
  // create is the last call of each round, so the newest request is its own, with the name
  // trimmed.
  EXPECT_EQ(svc.requests().back().json(), (Json{{"name", "Night"}}));
}

// The catch-all ok answer serves the calls whose result is not read; the specific answers below
// are for the calls that return something.
TEST_F(CircleManagementTest, WritesAndTheirAnswers) {
  svc.on("*", "/svc/api/social/*").json({{"ok", true}});
  base::runUntil(CircleApi::rename(4, " New "));
  EXPECT_EQ(svc.requests().back().method, "PATCH");
  EXPECT_EQ(svc.requests().back().json(), (Json{{"name", "New"}}));
  base::runUntil(CircleApi::deleteCircle(4));
  EXPECT_EQ(svc.requests().back().method, "DELETE");
  EXPECT_EQ(svc.requests().back().path, "/svc/api/social/circles/4");
  base::runUntil(CircleApi::addMember(4, "u9"));
  EXPECT_EQ(svc.requests().back().json(), (Json{{"userId", "u9"}}));

  svc.on("PUT", "/svc/api/social/circles/4/cover").json({{"cover", 88}});
  EXPECT_EQ(base::runUntil(CircleApi::setCover(4, 88)), 88);
  // The cover returned is what the answer says, not what was asked for, so an answer without
  // `cover` gives none. Clearing sends contentId as an explicit null: the whole body is compared,
  // and an empty object would not match.
  svc.on("PUT", "/svc/api/social/circles/4/cover").json({{"ok", true}});
  EXPECT_EQ(base::runUntil(CircleApi::setCover(4, std::nullopt)), std::nullopt);
  EXPECT_EQ(svc.requests().back().json(), (Json{{"contentId", nullptr}}));

  svc.on("POST", "/svc/api/social/circles/4/invite/rotate").json({{"inviteCode", "k2"}});
  EXPECT_EQ(base::runUntil(CircleApi::rotateInvite(4)), "k2");
  // A missing code is no failure here; the caller gets none and has to cope without a new link.
  svc.on("POST", "/svc/api/social/circles/4/invite/rotate").json({{"ok", true}});
  EXPECT_EQ(base::runUntil(CircleApi::rotateInvite(4)), std::nullopt);

  // The stray 3 between two users is skipped, so two come back. The query is trimmed before it is
  // sent.
  svc.on("GET", "/svc/api/social/search-users").json({{"items", {{{"id", "a"}}, 3, {{"id", "b"}}}}});
  EXPECT_EQ(base::runUntil(CircleApi::searchUsers("  ann ")).size(), 2u);
  EXPECT_EQ(svc.requests().back().param("q"), "ann");
  // A blank query is still asked, with an empty `q`, and not answered on the device.
  base::runUntil(CircleApi::searchUsers("   "));
  EXPECT_EQ(svc.requests().back().param("q"), "");
}

// The multipart body is searched for its pieces instead of being compared whole, which leaves the
// boundary between the parts free to be any text.
TEST_F(CircleManagementTest, APhotoGoesAsOneFilePartAndNeedsItsAddress) {
  svc.on("POST", "/svc/api/social/circles/4/photo").json({{"url", "https://img/p.png"}});
  EXPECT_EQ(base::runUntil(CircleApi::uploadPhoto(4, "PNGBYTES", "image/png", "p.png")), "https://img/p.png");
  const std::string body = svc.requests().back().body;
  EXPECT_NE(body.find("name=\"file\"; filename=\"p.png\""), std::string::npos);
  EXPECT_NE(body.find("image/png"), std::string::npos);
  EXPECT_NE(body.find("PNGBYTES"), std::string::npos);
  // The upload itself succeeds in these cases, but an empty address, one that is a number and an
  // answer that is no object are each useless to the caller, so all three end in the same message.
  for (Json answer : {Json{{"url", ""}}, Json{{"url", 5}}, Json::array()}) {
    svc.on("POST", "/svc/api/social/circles/4/photo").json(answer);
    try {
      base::runUntil(CircleApi::uploadPhoto(4, "x", "image/png", "p.png"));
      ADD_FAILURE() << answer.dump();
    } catch (const ApiException& e) {
      EXPECT_EQ(e.message(), "The photo uploaded, but no url came back");
    }
  }
}

// An id with "/" or "?" stays one segment; one of dots alone, or none, is not sent at all.
TEST_F(CircleManagementTest, UserIdsStayOneSegment) {
  svc.on("*", "/svc/api/social/*").json({{"ok", true}});
  // The percent sign has to be encoded as well, or "50% off" would be read back wrongly. Dots
  // inside a longer id are harmless and pass unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"a/b", "a%2Fb"}, {"x?y=1", "x%3Fy%3D1"}, {"50% off", "50%25%20off"}, {"a..b", "a..b"}};
  for (const auto& [id, sent] : cases) {
    base::runUntil(CircleApi::removeMember(4, id));
    EXPECT_EQ(svc.requests().back().path, "/svc/api/social/circles/4/members/" + sent) << id;
    base::runUntil(CircleApi::openDm(id));
    EXPECT_EQ(svc.requests().back().path, "/svc/api/social/dm/" + sent) << id;
    base::runUntil(SocialApi::follow(id));
    EXPECT_EQ(svc.requests().back().path, "/svc/api/social/follow/" + sent) << id;
  }
  // URL readers fold a ".." segment into its parent, so members/.. would name the circle itself,
  // and an empty id would name the member list. The unchanged count shows that the calls throw
  // before anything is sent.
  const std::size_t sent = svc.requests().size();
  for (const char* id : {"..", ".", ""}) {
    EXPECT_THROW(base::runUntil(CircleApi::removeMember(4, id)), ApiException) << id;
    EXPECT_THROW(base::runUntil(CircleApi::openDm(id)), ApiException) << id;
    EXPECT_THROW(base::runUntil(SocialApi::follow(id)), ApiException) << id;
  }
  EXPECT_EQ(svc.requests().size(), sent);
}

// An empty displayUsername falls through to the name. Its first letter is two bytes long in UTF-8
// and is raised to a capital as one character; taking the first byte would give broken text. With
// no names at all the initial is "S".
TEST(CircleDerived, TextsOfTheModels) {
  auto user = [](Json j) { return SocialUser::fromJson(j); };
  EXPECT_EQ(user({{"displayUsername", ""}, {"name", "émile"}}).initial(), "É");
  EXPECT_EQ(user(Json::object()).initial(), "S");

  struct Row {
    Json j;
    std::string subtitle;
  };
  // A request puts its label before the preview, and stands alone without one. The author is named
  // in a circle but not in a one-to-one chat, where it would be plain who wrote. With no message
  // the fallback text depends on the kind.
  const Row rows[] = {
      {{{"kind", "dm"}, {"dmStatus", "request"}}, "Message request"},
      {{{"kind", "dm"}, {"dmStatus", "request"}, {"lastMessage", {{"preview", " hi "}}}}, "Message request · hi"},
      {{{"kind", "circle"}, {"lastMessage", {{"author", "Ann"}, {"preview", "yo"}}}}, "Ann: yo"},
      {{{"kind", "dm"}, {"lastMessage", {{"author", "Ann"}, {"preview", "yo"}}}}, "yo"},
      {{{"kind", "circle"}}, "No messages yet"},
      {{{"kind", "dm"}, {"dmStatus", "open"}}, "Say something"},
  };
  for (const Row& r : rows) EXPECT_EQ(CircleListItem::fromJson(r.j).subtitle(), r.subtitle) << r.j.dump();
  // The request status counts only in a one-to-one chat; on a circle it is ignored.
  EXPECT_FALSE(CircleListItem::fromJson({{"kind", "circle"}, {"dmStatus", "request"}}).isRequest());
  EXPECT_EQ(CircleListItem::fromJson({{"name", ""}}).initial(), "?");

  // A content reference needs an id other than 0 to be opened, and a watch party needs a code that
  // is not empty.
  EXPECT_FALSE(MessageRef::fromJson({{"type", "content"}, {"id", 0}}).openable());
  EXPECT_TRUE(MessageRef::fromJson({{"type", "content"}, {"id", 3}}).openable());
  EXPECT_FALSE(MessageRef::fromJson({{"type", "watch_party"}, {"code", ""}}).isParty());
  EXPECT_TRUE(MessageRef::fromJson({{"type", "watch_party"}, {"code", "ABC"}}).isParty());

  // An empty code is treated like a missing one, so no link ending in a bare "/circles/join/" is
  // ever offered.
  EXPECT_EQ(CircleDetail::fromJson({{"inviteCode", "k1"}}).inviteUrl(), siteRoot() + "/circles/join/k1");
  EXPECT_EQ(CircleDetail::fromJson({{"inviteCode", ""}}).inviteUrl(), std::nullopt);
  EXPECT_EQ(CircleDetail::fromJson(Json::object()).inviteUrl(), std::nullopt);
}

// Fixes both the moment and the zone, so the expected texts do not depend on the machine or the
// day the tests run.
class CircleClockTest : public ::testing::Test {
 protected:
  // Monday 28 December 2026, 15:00 in Paris (14:00 UTC).
  void SetUp() override { setCircleZoneForTest("Europe/Paris"); }
  // The zone is set for the whole process and would otherwise leak into later tests; the fake
  // clock ends with the fixture object.
  void TearDown() override { setCircleZoneForTest(std::nullopt); }
  base::ScopedFakeClock clock{1'798'466'400'000};
};

TEST_F(CircleClockTest, TimeLabelsAgesAndDays) {
  // Paris is one hour ahead in December: 23:07 UTC is 00:07 there, shown as 12:07 AM, and 11:30
  // UTC is 12:30 PM. Times that do not read give an empty label.
  const std::pair<const char*, const char*> times[] = {{"2026-12-27T23:07:00Z", "12:07 AM"},
                                                        {"2026-12-28T11:30:00Z", "12:30 PM"},
                                                        {"2026-12-28T20:05:00Z", "9:05 PM"},
                                                        {"", ""},
                                                        {"yesterday", ""}};
  for (const auto& [at, label] : times) {
    CircleMessage m;
    m.createdAt = at;
    EXPECT_EQ(m.timeLabel(), label) << at;
  }
  // Units are cut, never rounded up: 59 minutes stay minutes, six days stay days, seven become 1w
  // and twenty are still 2w. A time ahead of the clock, even by a day, reads "now" and not as a
  // negative age.
  const std::pair<const char*, const char*> ages[] = {
      {"2026-12-28T14:00:30Z", "now"}, {"2026-12-29T14:00:00Z", "now"}, {"2026-12-28T13:01:00Z", "59m"},
      {"2026-12-28T11:00:00Z", "3h"},  {"2026-12-27T14:00:00Z", "1d"},  {"2026-12-22T14:00:00Z", "6d"},
      {"2026-12-21T14:00:00Z", "1w"},  {"2026-12-08T14:00:00Z", "2w"},  {"", ""},
      {"soon", ""}};
  for (const auto& [at, ago] : ages) EXPECT_EQ(agoText(at), ago) << at;

  // Six days back still shows the weekday; seven days back shows the date, as "Monday" could be
  // taken for today. The year appears only when it differs from the current one. Tomorrow gets its
  // date, since weekday names are for the past.
  const std::pair<CalendarDay, const char*> days[] = {
      {{2026, 12, 28}, "Today"},     {{2026, 12, 27}, "Yesterday"},       {{2026, 12, 22}, "Tuesday"},
      {{2026, 12, 21}, "21 December"}, {{2025, 12, 28}, "28 December 2025"}, {{2026, 12, 29}, "29 December"},
      {{2027, 1, 2}, "2 January 2027"}};
  for (const auto& [day, label] : days) EXPECT_EQ(dayLabel(day), label) << label;

  // Past local midnight in Paris it is already the next day there.
  CircleMessage late;
  late.createdAt = "2026-12-27T23:30:00Z";
  EXPECT_EQ(late.day(), (CalendarDay{2026, 12, 28}));
}

ActivityItem item(Json j) { return ActivityItem::fromJson(j); }
// The name is derived from the id, "a" becoming "Na", so two actors never share one by accident.
Json actor(const char* id) { return {{"id", id}, {"name", std::string("N") + id}}; }

// Entries of one kind and actor merge even eight days apart, and an entry without a count adds
// one: upvotes of 2, 1 and none given on the same content make 4. Upvotes without content stay
// separate, as nothing shows they belong together. Joins without a circle are merged and counted
// as people, while repeated follows without an actor become one sentence.
TEST_F(CircleClockTest, ActivityGroupsAndTheirSentences) {
  struct Case {
    std::vector<Json> items;
    std::vector<std::string> phrases;  // per group, newest first
  };
  const Case cases[] = {
      {{{{"verb", "watched"}, {"actor", actor("a")}, {"at", "2026-12-20T10:00:00Z"}},
        {{"verb", "watched"}, {"actor", actor("a")}, {"at", "2026-12-28T10:00:00Z"}}},
       {"watched 2 titles"}},
      {{{{"verb", "watched"}, {"actor", actor("a")}, {"count", 3}}}, {"watched 3 titles"}},
      {{{{"verb", "rated"}, {"actor", actor("a")}, {"count", 1}}}, {"rated a title"}},
      {{{{"verb", "upvotes"}, {"id", "1"}, {"content", {{"content_id", 9}}}, {"count", 2}},
        {{"verb", "upvotes"}, {"id", "2"}, {"content", {{"content_id", 9}}}, {"count", 1}},
        {{"verb", "upvotes"}, {"id", "3"}, {"content", {{"content_id", 9}}}}},
       {"got 4 upvotes"}},
      {{{{"verb", "upvotes"}, {"id", "1"}, {"count", 1}}}, {"got 1 upvote"}},
      {{{{"verb", "upvotes"}, {"id", "1"}, {"at", "2"}}, {{"verb", "upvotes"}, {"id", "2"}, {"at", "1"}}},
       {"got 1 upvote", "got 1 upvote"}},
      {{{{"verb", "followed_you"}}, {{"verb", "followed_you"}}}, {"started following you"}},
      {{{{"verb", "circle_joined"}, {"actor", actor("a")}}}, {"joined your circle"}},
      {{{{"verb", "circle_joined"}, {"circle", {{"id", 3}, {"name", "Club"}}}}}, {"joined Club"}},
      {{{{"verb", "circle_joined"}}, {{"verb", "circle_joined"}}}, {"2 people joined your circles"}},
      {{{{"verb", "shared"}, {"actor", actor("a")}}}, {"shared"}},
  };
  for (const Case& c : cases) {
    std::vector<ActivityItem> items;
    for (const Json& j : c.items) items.push_back(item(j));
    const std::vector<ActivityGroup> groups = groupActivity(items);
    std::vector<std::string> phrases;
    for (const ActivityGroup& g : groups) phrases.push_back(g.phrase());
    EXPECT_EQ(phrases, c.phrases) << Json(c.items).dump();
  }
  // A single entry follows its own rule for a missing count: watched takes it as 1, upvotes as 0.
  // A count of 0 that is really given is kept.
  EXPECT_EQ(activityPhrase(item({{"verb", "watched"}})), "watched 1 title");
  EXPECT_EQ(activityPhrase(item({{"verb", "watched"}, {"count", 0}})), "watched 0 titles");
  // Differs from a group, where the same entry without a count reads "got 1 upvote".
  EXPECT_EQ(activityPhrase(item({{"verb", "upvotes"}})), "got 0 upvotes");
}

TEST_F(CircleClockTest, FeedEntriesHeadTheirDays) {
  auto groupAt = [](const char* at, const char* who) {
    return groupActivity({item({{"verb", "watched"}, {"actor", actor(who)}, {"at", at}})}).front();
  };
  // Two groups have no time: "a" before any dated one, and "d" between two days.
  const std::vector<ActivityGroup> groups{groupAt("", "a"), groupAt("2026-12-28T12:00:00Z", "b"),
                                          groupAt("2026-12-28T09:00:00Z", "c"), groupAt("", "d"),
                                          groupAt("2026-12-27T09:00:00Z", "e")};
  std::vector<std::string> shape;
  // A heading is written with "# " and has no group to look at, so the group is read only for the
  // other entries.
  for (const FeedEntry& e : activityEntries(groups))
    shape.push_back(e.heading ? "# " + *e.heading : e.group->actor->id + (e.endsDay ? " ends" : ""));
  // An undated group opens no day. "a" comes first without a heading and closes its run when Today
  // begins; "d" stays under Today and so takes the end mark from "c". The last entry ends its day
  // because the list ends.
  EXPECT_EQ(shape, (std::vector<std::string>{"a ends", "# Today", "b", "c", "d ends", "# Yesterday", "e ends"}));
}

}  // namespace
}  // namespace bl
