// The on-device circle cache: one owner, its bounds, and damaged values.
#include "features/circle/data/circle_cache.h"

#include "features/circle/data/circle_test_fixture.h"

namespace bl {
namespace {

using base::Json;
using CircleCacheTest = CircleTest;

// Both ends are included, so messages(7, 7) is one message; ids rise, which matches the
// oldest-first order the cache trims by.
std::vector<CircleMessage> messages(int from, int to) {
  std::vector<CircleMessage> out;
  for (int id = from; id <= to; ++id) out.push_back({.id = id, .body = "m" + std::to_string(id)});
  return out;
}
std::vector<CircleListItem> rows(std::initializer_list<int> ids) {
  std::vector<CircleListItem> out;
  for (int id : ids) out.push_back({.id = id, .name = "C" + std::to_string(id)});
  return out;
}

// Nothing tells the cache about the new viewer: the same object is asked again after the sign-in,
// and it hides the rows by comparing ids. The first save for "b" then replaces them for good.
TEST_F(CircleCacheTest, AnotherViewerSeesNothingAndTheFirstSaveReplacesIt) {
  signIn("a");
  CircleCache& cache = CircleCache::instance();
  base::runUntil(cache.load());
  cache.saveInbox(rows({1, 2}));
  cache.saveMessages(1, messages(1, 3));
  signIn("b");
  EXPECT_FALSE(cache.inbox());
  EXPECT_FALSE(cache.messagesFor(1));
  cache.saveMessages(2, messages(7, 7));
  EXPECT_FALSE(cache.inbox());
  EXPECT_FALSE(cache.messagesFor(1));
  // Checks the stored text as well as memory, since a chat of "a" left under user "b" would
  // surface at the next start.
  EXPECT_EQ(base::parseJson(*stored())->at("user"), "b");
  EXPECT_FALSE(base::parseJson(*stored())->at("chats").contains("1"));

  // A restart as b finds b's chat; as a, nothing.
  CircleCache::resetForTest();
  base::runUntil(CircleCache::instance().load());
  EXPECT_EQ(CircleCache::instance().messagesFor(2)->size(), 1u);
  CircleCache::resetForTest();
  // The account changes before the load, because loading compares the stored user with the viewer
  // of that moment. The text still belongs to "b", so "a" gets nothing.
  signIn("a");
  base::runUntil(CircleCache::instance().load());
  EXPECT_FALSE(CircleCache::instance().messagesFor(2));
}

// forget of another viewer's cache must not store that viewer's chats under the one signed in.
TEST_F(CircleCacheTest, ForgetWritesOnlyUnderTheOwner) {
  // Chat 2 is the one to watch: forget(1) would not remove it, so it would be written along if the
  // old chats survived the change of viewer.
  signIn("a");
  CircleCache& cache = CircleCache::instance();
  base::runUntil(cache.load());
  cache.saveInbox(rows({1, 2}));
  cache.saveMessages(1, messages(1, 3));
  cache.saveMessages(2, messages(4, 5));
  signIn("b");
  cache.forget(1);
  const Json saved = *base::parseJson(*stored());
  // Either outcome is accepted, the text still belonging to "a" or one for "b" without the chats;
  // only user "b" together with chat 2 is wrong.
  const bool aInB = saved.at("user") == "b" && saved.contains("chats") && saved.at("chats").contains("2");
  EXPECT_FALSE(aInB) << saved.dump();
  CircleCache::resetForTest();
  base::runUntil(CircleCache::instance().load());
  EXPECT_FALSE(CircleCache::instance().messagesFor(2));
  EXPECT_FALSE(CircleCache::instance().inbox());
}

// Saves 41 messages to lose message 1, then fills the eight chat places and adds a ninth.
TEST_F(CircleCacheTest, Bounds) {
  signIn("a");
  CircleCache& cache = CircleCache::instance();
  base::runUntil(cache.load());
  cache.saveMessages(1, messages(1, 41));
  EXPECT_EQ(cache.messagesFor(1)->front().id, 2);
  EXPECT_EQ(cache.messagesFor(1)->size(), 40u);
  // Same millisecond: stamps still rise, so the oldest is the first saved.
  for (int id = 2; id <= 8; ++id) cache.saveMessages(id, messages(id, id));
  cache.saveMessages(1, messages(1, 1));  // refreshes 1's stamp, evicts nothing
  for (int id = 1; id <= 8; ++id) EXPECT_TRUE(cache.messagesFor(id)) << id;
  // Chat 1 was saved first but has been saved again since, so chat 2 now carries the lowest stamp
  // and is the one to go.
  cache.saveMessages(9, messages(9, 9));
  EXPECT_FALSE(cache.messagesFor(2));
  EXPECT_TRUE(cache.messagesFor(1));
  EXPECT_TRUE(cache.messagesFor(9));
  const Json chats = base::parseJson(*stored())->at("chats");
  EXPECT_EQ(chats.size(), 8u);
  // Each save takes the next stamp while the clock stands still: if chat 8 got s, saving chat 1
  // again took s + 1 and chat 9 took s + 2.
  EXPECT_EQ(chats.at("9").at("at").get<std::int64_t>() - chats.at("8").at("at").get<std::int64_t>(), 2);
}

// Circle 2 has an inbox row but no cached chat, so forgetting it changes nothing. Circle 1 has
// both and loses both.
TEST_F(CircleCacheTest, ForgetDropsTheChatAndItsRowOnlyWhenCached) {
  signIn("a");
  CircleCache& cache = CircleCache::instance();
  base::runUntil(cache.load());
  cache.saveInbox(rows({1, 2}));
  cache.saveMessages(1, messages(1, 1));
  cache.forget(2);
  EXPECT_EQ(cache.inbox()->size(), 2u);
  cache.forget(1);
  EXPECT_EQ(cache.inbox()->size(), 1u);
  EXPECT_FALSE(cache.messagesFor(1));
}

// In order: text that is no JSON, an inbox id of the wrong type that spoils the whole value, a bad
// chat key that costs only its own entry, and a sound value of another user.
TEST_F(CircleCacheTest, DamagedValuesLoadEmpty) {
  signIn("a");
  struct Case {
    std::string text;
    bool inbox;
    std::size_t chats;
  } cases[] = {
      {"not json", false, 0},
      {R"({"user":"a","inbox":[{"id":"1"}],"chats":{"1":{"items":[]}}})", false, 0},
      {R"({"user":"a","inbox":[{"id":1}],"chats":{"abc":{"items":[{"id":1}]},"3":{"items":[{"id":2}],"at":5}}})", true,
       1},
      {R"({"user":"z","inbox":[{"id":1}]})", false, 0},
  };
  for (const Case& c : cases) {
    // A load reads the preference once per cache object, so each case needs a new one, made after
    // its text is in place.
    CircleCache::resetForTest();
    AppStorage::prefs()->setString(CircleCache::kKey, c.text);
    base::runUntil(CircleCache::instance().load());
    EXPECT_EQ(CircleCache::instance().inbox().has_value(), c.inbox) << c.text;
    // Chat 3 is the only one a case expects to survive, so asking for it stands for the expected
    // number of chats.
    EXPECT_EQ(CircleCache::instance().messagesFor(3).has_value(), c.chats == 1) << c.text;
  }
}

TEST_F(CircleCacheTest, SignOutRemovesTheStoredValue) {
  signIn("a");
  base::runUntil(CircleCache::instance().load());
  CircleCache::instance().saveInbox(rows({1}));
  ASSERT_TRUE(stored());
  signOut();
  // Neither sign-out nor this call names the circle cache, yet after both its stored value has to
  // be gone.
  CircleUnread::instance().clear();
  EXPECT_FALSE(stored());
  // The same account again, so the owner check cannot be what hides the inbox: the rows in memory
  // must be gone too.
  signIn("a");
  EXPECT_FALSE(CircleCache::instance().inbox());
}

}  // namespace
}  // namespace bl
