// Profiles and follows as the fake service sees them: readings, the failures
// the side reads swallow, and handles that stay inside their own path.
#include "features/profile/data/profile_api.h"

#include "core/api/api_exception.h"
#include "features/content/data/content_test_fixture.h"
#include "features/me/data/me_test_fixture.h"
#include "features/profile/data/social_api.h"

namespace bl {
namespace {

using nlohmann::json;

class ProfileApiTest : public ContentDataTest {
 protected:
  // The recorded requests of one method whose path starts with prefix, taken from the fixture's
  // fake service.
  std::vector<fake::RecordedRequest> under(std::string_view method, std::string_view prefix) const {
    return requestsUnder(svc, method, prefix);
  }
};

TEST_F(ProfileApiTest, AProfileReadsItsUserAndListsAndWithoutAUserIsNotFound) {
  // The four answers are served in order, one to each profile call below, and each call uses a
  // handle of its own: a full profile, one with an empty display name, an answer that is no
  // object, and a user whose id is a number.
  svc.on("GET", "/svc/api/profile/*")
      .json({{"user", {{"id", "u1"}, {"username", "moviefan"}, {"displayUsername", "MovieFan"},
                       {"createdAt", "2024-03-05T23:30:00Z"}, {"premium", true}}},
             {"lists", json::array({7, {{"id", 3}, {"name", "Noir"}}})}})
      .then()
      .json({{"user", {{"id", "u2"}, {"username", "x"}, {"displayUsername", ""}}}})
      .then()
      .json(json::array())
      .then()
      .json({{"user", {{"id", 5}}}});
  const ApiProfile p = base::runUntil(ProfileApi::profile("moviefan"));
  EXPECT_EQ(p.user.handle(), "@MovieFan");
  EXPECT_EQ(p.user.joinedLabel(), "Joined Mar 2024");
  EXPECT_TRUE(p.user.premium);
  // The bare 7 in the lists array is dropped, so only "Noir" remains.
  ASSERT_EQ(p.lists.size(), 1u);
  EXPECT_EQ(p.lists[0].name, "Noir");
  // An empty display name still counts as present and is not replaced by the user name "x", which
  // leaves just the "@".
  EXPECT_EQ(base::runUntil(ProfileApi::profile("x2")).user.handle(), "@");
  try {
    base::runUntil(ProfileApi::profile("x3"));
    ADD_FAILURE();
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), "User not found");
    EXPECT_EQ(e.status(), 404);
  }
  // A number where the id should be text is an error, not converted to "5", and it reaches the
  // caller as a JsonTypeError.
  EXPECT_THROW(base::runUntil(ProfileApi::profile("x4")), base::JsonTypeError);
}

TEST_F(ProfileApiTest, SideReadsAnswerNothingOnFailuresAndReadTheirFields) {
  svc.on("GET", "/svc/api/profile/*/stats")
      .json({{"watched", 12.9}, {"recentlyWatched", json::array({{{"id", 4}, {"title", "T"}}, "x"})}})
      .then()
      .json({{"watched", "12"}})
      .then()
      .status(404);
  auto s = base::runUntil(ProfileApi::stats("a"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->watched, 12);
  EXPECT_EQ(s->liked, 0);
  EXPECT_EQ(s->recentlyWatched.size(), 1u);
  // The count sent as the text "12" fails the whole statistics read, just as the 404 after it
  // does; neither raises anything here.
  EXPECT_FALSE(base::runUntil(ProfileApi::stats("b")));
  EXPECT_FALSE(base::runUntil(ProfileApi::stats("c")));

  svc.on("GET", "/svc/api/reviews/user/*")
      .json({{"items", json::array({{{"id", 1}, {"rating", 7}, {"createdAt", "2024-03-05T01:00:00+03:00"},
                                     {"content", {{"content_type", "SERIES"}, {"title", "Show"}}}},
                                    {{"id", 2}, {"content", {{"content_type", "series"}}}}, 3})}});
  const auto reviews = base::runUntil(ProfileApi::reviews("a"));
  ASSERT_EQ(reviews.size(), 2u);
  EXPECT_EQ(reviews[0].kindLabel, "TV Show");
  EXPECT_EQ(reviews[0].title, "Show");
  // 01:00 on March 5 at +03:00 is 22:00 UTC on March 4, so the label shows the day of the
  // converted moment, not the written one.
  EXPECT_EQ(reviews[0].dateLabel(), "Mar 4, 2024");
  // The lower-case "series" matches no code, so this review has no label but is still listed. The
  // bare 3 after it is dropped.
  EXPECT_FALSE(reviews[1].kindLabel);
  EXPECT_EQ(under("GET", "/svc/api/reviews/user/")[0].param("limit"), "5");

  // Each answer is paired with the expected reading: "following" wins over "isFollowing" even when
  // it is false, and an empty object or an array reads as not following.
  const std::pair<json, bool> relationships[] = {
      {{{"isFollowing", true}}, true},
      {{{"following", false}, {"isFollowing", true}}, false},
      {json::object(), false},
      {json::array({true}), false},
  };
  for (const auto& [answer, want] : relationships) {
    svc.on("GET", "/svc/api/social/relationship/*").json(answer);
    // The same path is read on each pass, so the answer kept from the pass before has to go first,
    // or the new stub would not be seen.
    api().forgetAnswer("/api/social/relationship/u1");
    EXPECT_EQ(base::runUntil(SocialApi::following("u1")), want) << answer.dump();
  }
}

// Handles come from other viewers: none may reach a path of the service other than its own.
TEST_F(ProfileApiTest, HandlesAndIdsStayOneSegmentOfTheirOwnPath) {
  svc.on("GET", "/svc/api/*").json({{"user", {{"id", "u"}}}});
  svc.on("POST", "/svc/api/*").json(json::object());
  svc.on("DELETE", "/svc/api/*").json(json::object());
  // Dot segments, a nested path, a query, a fragment and dots that are already percent-encoded.
  const char* hostile[] = {"..", ".", "a/../../auth/sign-out", "who?admin=1", "x#y", "%2E%2E"};
  for (const char* h : hostile) {
    // Both a refusal and a completed call are fine here; the checks are made afterwards on the
    // requests that were recorded.
    auto quietly = [](auto task) {
      try {
        base::runUntil(std::move(task));
      } catch (const std::invalid_argument&) {
        // refused before sending
      } catch (const ApiException&) {
        // refused before sending (the follow calls say so to the viewer)
      }
    };
    quietly(ProfileApi::profile(h));
    quietly(ProfileApi::stats(h));
    quietly(ProfileApi::reviews(h));
    quietly(SocialApi::following(h));
    quietly(SocialApi::follow(h));
    quietly(SocialApi::unfollow(h));
  }
  const std::pair<const char*, const char*> roots[] = {
      {"GET", "/svc/api/profile/"},       {"GET", "/svc/api/reviews/user/"}, {"GET", "/svc/api/social/relationship/"},
      {"POST", "/svc/api/social/follow/"}, {"DELETE", "/svc/api/social/follow/"}};
  std::size_t seen = 0;
  for (const auto& r : svc.requests()) {
    ++seen;
    // The one query allowed is the limit that reviews adds itself, so "who?admin=1" must not turn
    // into a query.
    EXPECT_TRUE(r.query.empty() || r.query == "limit=5") << r.path << "?" << r.query;
    bool inside = false;
    for (const auto& [m, root] : roots) {
      if (r.method != m || !r.path.starts_with(root)) continue;
      const std::string rest = r.path.substr(std::string(root).size());
      // The statistics path has a fixed ending of six characters, "/stats". Without it, what
      // follows the root must be one non-empty piece with no slash.
      const std::string segment = rest.ends_with("/stats") ? rest.substr(0, rest.size() - 6) : rest;
      inside = !segment.empty() && segment.find('/') == std::string::npos;
    }
    EXPECT_TRUE(inside) << r.method << " " << r.path;
  }
  // The two dot handles send nothing; the other four send all six.
  EXPECT_EQ(seen, 4u * 6);
}

}  // namespace
}  // namespace bl
