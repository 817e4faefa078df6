// Another member of the circle, signed in on the same fake service with their own token,
// posts, reacts and votes: the viewer's open chat shows it at its next poll, and each one's
// reactions and vote stay their own.
#include "base/async/run_until.h"
#include "features/circle/circle_screens_fixture.h"
#include "platform/http/http_client.h"
#include "testing/fake_service/circle_routes.h"

namespace bl {
namespace {

constexpr const char* kToken = "member-bruno";

json memberState() {
  json hello = message(1, "Hello all", "ana");
  hello["reactions"] = json::array({{{"emoji", "🔥"}, {"count", 1}, {"mine", true}}});
  json poll = message(2, "", "ana");
  poll["poll"] = {
      {"question", "Which night?"},
      {"options", json::array({{{"label", "Friday"}, {"votes", 1}}, {{"label", "Saturday"}, {"votes", 0}}})},
      {"myVote", 0},
      {"totalVotes", 1}};
  return {{"inbox", json::array({{{"id", 7}, {"name", "Film club"}, {"unread", 0}}})},
          {"details", {{"7", {{"id", 7}, {"name", "Film club"}, {"members", json::array()}}}}},
          {"messages", {{"7", json::array({hello, poll})}}},
          {"otherAccounts", json::array({{{"token", kToken}, {"user", {{"id", "bruno"}, {"name", "Bruno"}}}}})}};
}

class CircleMemberTest : public CircleScreensTest {
 protected:
  void SetUp() override {
    CircleScreensTest::SetUp();
    fake::installCircleRoutes(svc, memberState(), {{"id", "me"}, {"name", "Me"}},
                              [](const fake::RecordedRequest& r) { return !r.header("authorization"); });
  }
  // A request as Bruno, from his own client.
  platform::FullResponse asBruno(const std::string& method, const std::string& path, json body = nullptr,
                                 const std::string& token = kToken) {
    platform::Request r{.method = method, .url = svc.origin() + "/svc/api/social" + path};
    r.headers = {{"Authorization", std::string("Bearer ") + token}};
    if (!body.is_null()) r.body = platform::Body::json(body);
    return base::runUntil(bruno.fetch(r));
  }
  platform::HttpClient bruno;
};

TEST_F(CircleMemberTest, AnotherMembersPostReactionAndVoteReachTheOpenChatAtItsNextPoll) {
  openChat();
  ASSERT_TRUE(pumpUntil([&] { return shows("Hello all") && reads("Friday · 1"); }));
  EXPECT_EQ(asBruno("POST", "/circles/7/messages", {{"body", "Popcorn's on me"}}).status, 200);
  EXPECT_EQ(asBruno("POST", "/messages/1/react", {{"emoji", "🔥"}, {"on", true}}).status, 200);
  EXPECT_EQ(asBruno("POST", "/messages/1/react", {{"emoji", "🎉"}, {"on", true}}).status, 200);
  EXPECT_EQ(asBruno("POST", "/messages/2/poll-vote", {{"optionIdx", 1}}).status, 200);
  EXPECT_FALSE(shows("Popcorn's on me"));

  nextPoll();
  EXPECT_TRUE(shows("Popcorn's on me"));
  EXPECT_TRUE(shows("Bruno"));  // the run's author above the bubble
  EXPECT_TRUE(reads("Bruno: Popcorn's on me"));
  EXPECT_TRUE(reads("🔥 2"));
  EXPECT_TRUE(reads("🎉 1"));
  EXPECT_TRUE(reads("Friday · 1"));
  EXPECT_TRUE(reads("Saturday · 1"));
  // Bruno's reaction is not the viewer's, and the viewer's vote is still theirs alone.
  for (const ui::SemanticsNode* chip : t.semanticsAll({.name = "🎉 1"})) EXPECT_EQ(chip->data.flags.toggled, false);
  for (const ui::SemanticsNode* chip : t.semanticsAll({.name = "🔥 2"})) EXPECT_EQ(chip->data.flags.toggled, true);
  for (const ui::SemanticsNode* option : t.semanticsAll({.name = "Friday · 1"}))
    EXPECT_EQ(option->data.flags.selected, true);
}

TEST_F(CircleMemberTest, EachAccountSeesItsOwnReactionsAndVoteAndOnlyOthersPostsAreUnread) {
  EXPECT_EQ(asBruno("POST", "/messages/1/react", {{"emoji", "🔥"}, {"on", true}}).status, 200);
  EXPECT_EQ(asBruno("POST", "/messages/1/react", {{"emoji", "🔥"}, {"on", true}}).status, 200);  // once each
  EXPECT_EQ(asBruno("POST", "/messages/2/poll-vote", {{"optionIdx", 1}}).status, 200);
  EXPECT_EQ(asBruno("POST", "/messages/2/poll-vote", {{"optionIdx", 5}}).status, 400);
  const json his = asBruno("GET", "/circles/7/messages").json()["items"];
  EXPECT_EQ(his[0]["reactions"], json::parse(R"([{"emoji":"🔥","count":2,"mine":true}])"));
  EXPECT_EQ(his[1]["poll"]["myVote"], 1);
  EXPECT_EQ(his[1]["poll"]["totalVotes"], 2);

  // Taken back by him: the viewer's own reaction stays.
  EXPECT_EQ(asBruno("POST", "/messages/1/react", {{"emoji", "🔥"}, {"on", false}}).status, 200);
  EXPECT_EQ(asBruno("POST", "/messages/2/poll-vote", {{"optionIdx", nullptr}}).status, 200);
  platform::HttpClient viewer;
  auto read = [&](const std::string& path) {
    return base::runUntil(viewer.fetch({.url = svc.origin() + "/svc/api/social" + path})).json();
  };
  const json mine = read("/circles/7/messages")["items"];
  EXPECT_EQ(mine[0]["reactions"], json::parse(R"([{"emoji":"🔥","count":1,"mine":true}])"));
  EXPECT_EQ(mine[1]["poll"]["myVote"], 0);
  EXPECT_EQ(mine[1]["poll"]["options"][1]["votes"], 0);

  // What he posts is unread for the viewer; his read mark is not the viewer's.
  asBruno("POST", "/circles/7/messages", {{"body", "Popcorn's on me"}});
  asBruno("POST", "/circles/7/read");
  EXPECT_EQ(read("/unread")["unread"], 1);
  const json posted = read("/circles/7/messages")["items"].back();
  EXPECT_EQ(posted["userId"], "bruno");
  EXPECT_EQ(posted["author"]["name"], "Bruno");
  // An unknown token is nobody.
  EXPECT_EQ(asBruno("GET", "/circles/7/messages", nullptr, "guessed").status, 401);
}

}  // namespace
}  // namespace bl
