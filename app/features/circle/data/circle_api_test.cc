// The social endpoints against the fake service: paths, queries, bodies and answer shapes.
#include "features/circle/data/circle_api.h"

#include "core/api/api_exception.h"
#include "features/circle/data/circle_test_fixture.h"
#include "features/profile/data/social_api.h"

namespace bl {
namespace {

using base::Json;
using CircleApiTest = CircleTest;

// List reads keep the entries that are objects and drop the rest: the array holds a circle and the
// bare number 5, so one circle comes back. A null where the list belongs reads as an empty list,
// not as a failure.
TEST_F(CircleApiTest, ReadsAndTheirShapes) {
  svc.on("GET", "/svc/api/social/circles").json(Json::array({{{"id", 1}, {"name", "A"}}, 5}));
  EXPECT_EQ(base::runUntil(CircleApi::circles()).size(), 1u);
  svc.on("GET", "/svc/api/social/activity").json({{"items", nullptr}});
  EXPECT_TRUE(base::runUntil(CircleApi::activity()).empty());

  svc.on("GET", "/svc/api/social/circles/7/messages")
      .json({{"items", {{{"id", 1}}, {{"id", 2}}}}, {"hasMore", true}, {"seenBy", {{{"id", "p"}}}}});
  // `before` travels as a query parameter in decimal text. The call further down leaves it unset
  // and the parameter is then absent, which the fake service reports as no value.
  const MessagePage page = base::runUntil(CircleApi::messages(7, {.before = 120}));
  EXPECT_EQ(page.items.size(), 2u);
  EXPECT_TRUE(page.hasMore);
  EXPECT_EQ(page.seenBy.at(0).id, "p");
  EXPECT_EQ(svc.requests().back().param("before"), "120");
  base::runUntil(CircleApi::messages(7, {.fresh = true}));
  EXPECT_FALSE(svc.requests().back().param("before"));

  // A page answered with a bare array reads as an empty page. Circle 8 is used so that nothing
  // already answered for circle 7 can stand in for it.
  svc.on("GET", "/svc/api/social/circles/8/messages").json(Json::array());
  EXPECT_TRUE(base::runUntil(CircleApi::messages(8)).items.empty());

  // A single circle is stricter than the lists: with no object there is nothing to show, so the
  // call throws with a text fit for the screen. Reaching ADD_FAILURE means the array was accepted.
  svc.on("GET", "/svc/api/social/circles/9").json(Json::array());
  try {
    base::runUntil(CircleApi::detail(9));
    ADD_FAILURE() << "an array is not a circle";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), "That circle could not be opened.");
  }
  // An object whose id is the text "10" fails in decoding with a different exception type. Ids are
  // not converted from text, so a caller that catches only ApiException would miss this one.
  svc.on("GET", "/svc/api/social/circles/10").json({{"id", "10"}});
  EXPECT_THROW(base::runUntil(CircleApi::detail(10)), base::JsonTypeError);

  // A whole number written as 3.0 still counts as 3.
  svc.on("GET", "/svc/api/social/unread").json({{"unread", 3.0}});
  EXPECT_EQ(base::runUntil(CircleApi::unread()), 3);
  svc.on("GET", "/svc/api/social/unread").json(Json::array());
  // Without this the client could answer from its memory with the 3 read just before, and the
  // array would never be seen. An array then gives a total of 0.
  api().clearCache();
  EXPECT_EQ(base::runUntil(CircleApi::unread()), 0);

  svc.on("GET", "/svc/api/social/share-targets").json(Json::array());
  EXPECT_TRUE(base::runUntil(CircleApi::shareTargets()).items.empty());
}

// Bodies are compared whole where possible, so a field sent by mistake fails the test as much as a
// missing one.
TEST_F(CircleApiTest, WritesSendTheirBodies) {
  svc.on("*", "/svc/api/social/*").json({{"ok", true}});
  svc.on("PATCH", "/svc/api/social/messages/*").json({{"ok", true}});
  // Looks only at the newest request, so each call has to be checked before the next one is made.
  auto lastBody = [&] { return svc.requests().back().json(); };

  // The text is trimmed at both ends, and with no reply the body has no replyToId member at all,
  // not even a null one.
  base::runUntil(CircleApi::send(3, "  word  ", std::nullopt));
  EXPECT_EQ(svc.requests().back().path, "/svc/api/social/circles/3/messages");
  EXPECT_EQ(lastBody(), (nlohmann::json{{"body", "word"}}));
  base::runUntil(CircleApi::send(3, "x", 44));
  EXPECT_EQ(lastBody()["replyToId"], 44);
  // A share and a watch go out through the same circle id and title id; the watch is told apart by
  // its `watch` flag.
  base::runUntil(CircleApi::sendShare(3, 9));
  EXPECT_EQ(lastBody(), (nlohmann::json{{"refType", "content"}, {"refId", 9}}));
  base::runUntil(CircleApi::sendWatch(3, 9));
  EXPECT_EQ(lastBody()["watch"], true);
  // The question and the options are trimmed and options left blank are dropped, so four options
  // go in and two are sent. An option's index in the sent poll can therefore differ from its index
  // in the caller's list.
  base::runUntil(CircleApi::sendPoll(3, " Which? ", {" one ", "", "two", "   "}));
  EXPECT_EQ(lastBody(), (nlohmann::json{{"poll", {{"question", "Which?"}, {"options", {"one", "two"}}}}}));

  // The service's plain ok carries no edit time, which gives none instead of failing. The answer
  // is then replaced by one with editedAt to show that its text comes back unchanged.
  EXPECT_EQ(base::runUntil(CircleApi::editMessage(5, " new ")), std::nullopt);
  EXPECT_EQ(svc.requests().back().method, "PATCH");
  EXPECT_EQ(lastBody(), (nlohmann::json{{"body", "new"}}));
  svc.on("PATCH", "/svc/api/social/messages/*").json({{"editedAt", "2026-01-01T00:00:00Z"}});
  EXPECT_EQ(base::runUntil(CircleApi::editMessage(5, "n")), "2026-01-01T00:00:00Z");

  base::runUntil(CircleApi::deleteMessage(5));
  EXPECT_EQ(svc.requests().back().method, "DELETE");
  EXPECT_EQ(svc.requests().back().path, "/svc/api/social/messages/5");
  // Taking a reaction back is the same call with `on` false; the emoji is still named so the
  // service knows which one.
  base::runUntil(CircleApi::react(5, "🔥", false));
  EXPECT_EQ(lastBody(), (nlohmann::json{{"emoji", "🔥"}, {"on", false}}));
  // No option reads back as null, not as 0, which would be a valid first option.
  base::runUntil(CircleApi::votePoll(5, std::nullopt));
  EXPECT_EQ(svc.requests().back().path, "/svc/api/social/messages/5/poll-vote");
  EXPECT_TRUE(lastBody()["optionIdx"].is_null());
  base::runUntil(CircleApi::markRead(3));
  EXPECT_EQ(svc.requests().back().path, "/svc/api/social/circles/3/read");
  // Marking as read sends no body whatsoever, not an empty object.
  EXPECT_TRUE(svc.requests().back().body.empty());

  // The space becomes %20 and the slash %2F, so the id stays one path segment.
  base::runUntil(SocialApi::follow("a b/c"));
  EXPECT_EQ(svc.requests().back().path, "/svc/api/social/follow/a%20b%2Fc");
}

// ---------------------------------------------------------------- the unread total

using CircleUnreadTest = CircleTest;

// Three refreshes started while the answer is held share one request. They are awaited in another
// order than they were started, since each must finish whichever caller is resumed first.
TEST_F(CircleUnreadTest, OneRequestForCallsInFlightAndNoNewsNoNotice) {
  signIn("a");
  auto& held = svc.on("GET", "/svc/api/social/unread").json({{"unread", 2}}).hold();
  int notices = 0;
  // Counts notices, not values, so that telling listeners again about an unchanged total would
  // show.
  auto sub = CircleUnread::instance().count.listen([&] { ++notices; });
  auto one = CircleUnread::instance().refresh();
  auto two = CircleUnread::instance().refresh();
  auto three = CircleUnread::instance().refresh();
  // Waits until the request is out before releasing it; otherwise the three calls might not
  // overlap and the test would prove nothing.
  ASSERT_TRUE(reached("GET", "/svc/api/social/unread", 1));
  held.release();
  base::runUntil(std::move(three));
  base::runUntil(std::move(one));
  base::runUntil(std::move(two));
  EXPECT_EQ(svc.requests("GET", "/svc/api/social/unread").size(), 1u);
  EXPECT_EQ(CircleUnread::instance().count.get(), 2);
  EXPECT_EQ(notices, 1);

  // Asked again at once, the client's remembered answer ends the fetch before refresh returns.
  base::runUntil(CircleUnread::instance().refresh());
  EXPECT_EQ(svc.requests("GET", "/svc/api/social/unread").size(), 1u);
  EXPECT_EQ(notices, 1);

  svc.on("GET", "/svc/api/social/unread").json({{"unread", 2}});
  // Forgetting the remembered answer forces a real request, so it is the unchanged total of 2 that
  // keeps listeners quiet and not the lack of a fetch.
  api().clearCache();
  base::runUntil(CircleUnread::instance().refresh());  // the same total: nobody is told
  EXPECT_EQ(notices, 1);
  // A failed refresh does not throw to its caller and leaves the last known total standing.
  svc.on("GET", "/svc/api/social/unread").status(404);
  api().clearCache();
  base::runUntil(CircleUnread::instance().refresh());
  EXPECT_EQ(CircleUnread::instance().count.get(), 2);
  // The first fetch, the repeat and the failing one make three; the bound is a lower one, so
  // further tries are allowed.
  EXPECT_GE(svc.requests("GET", "/svc/api/social/unread").size(), 3u);

  signOut();
  // Taken after sign-out, so only the refresh below could raise it. With nobody signed in, the
  // total drops to 0 without asking the service.
  const std::size_t asked = svc.requests().size();
  base::runUntil(CircleUnread::instance().refresh());
  EXPECT_EQ(CircleUnread::instance().count.get(), 0);
  EXPECT_EQ(svc.requests().size(), asked);
}

// A refresh under way at sign-out must not bring the old account's badge back.
TEST_F(CircleUnreadTest, AnAnswerCountsOnlyForTheViewerItWasAskedFor) {
  signIn("a");
  // Holding the answer lets the account change between the question and its reply. The release has
  // to come after clear(), or the 5 would be stored and then wiped, which also ends at 0.
  auto& held = svc.on("GET", "/svc/api/social/unread").json({{"unread", 5}}).hold();
  auto refreshing = CircleUnread::instance().refresh();
  ASSERT_TRUE(reached("GET", "/svc/api/social/unread", 1));
  signOut();
  CircleUnread::instance().clear();
  held.release();
  base::runUntil(std::move(refreshing));
  EXPECT_EQ(CircleUnread::instance().count.get(), 0);

  // Signed in as someone else while the first answer is still out: only the new one counts.
  signIn("a");
  // Drops what the client remembers so that the second sign-in sends a request of its own; the
  // count of 2 waited for below includes the one from the first half.
  api().clearCache();
  auto& late = svc.on("GET", "/svc/api/social/unread").json({{"unread", 5}}).hold();
  auto first = CircleUnread::instance().refresh();
  ASSERT_TRUE(reached("GET", "/svc/api/social/unread", 2));
  CircleUnread::instance().clear();
  // Someone is signed in when the late 5 lands, so checking merely for a signed-in viewer would
  // not be enough: the answer belongs to "a" and must not become the total of "b".
  signIn("b");
  late.release();
  base::runUntil(std::move(first));
  EXPECT_EQ(CircleUnread::instance().count.get(), 0);
}

}  // namespace
}  // namespace bl
