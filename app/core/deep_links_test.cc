/*
 * Drives the link router through its static entry points and checks which hook receives what. The
 * fixture fills the hooks with lambdas that turn a delivery into a line of text, so a test
 * compares plain strings and an empty list means the text was ignored. Later tests add a fake host
 * end of the platform channel to cover the initial link, display names and links sent while
 * running. Hooks, launch arguments and messenger are process-wide, so the teardown has to clear
 * them between tests.
 */
#include "core/deep_links.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "ui/channels/method_channel.h"

#include <string>
#include <vector>

namespace bl {
namespace {

// What the hooks received, one line per delivery.
class DeepLinksTest : public ::testing::Test {
 protected:
  // Filling a slot gives a subscription, and collecting these in hooks keeps the lambdas connected
  // for the length of the test. The lambdas capture this, so they must be gone before the fixture
  // is.
  void SetUp() override {
    hooks += DeepLinks::onTitle.fill([this](std::int64_t id, std::optional<WatchPlace> p) {
      got.push_back("title " + std::to_string(id) + (p ? " " + p->toString() : ""));
    });
    hooks += DeepLinks::onWatch.fill(
        [this](std::int64_t id, WatchPlace p) { got.push_back("watch " + std::to_string(id) + " " + p.toString()); });
    hooks += DeepLinks::onParty.fill([this](const std::string& c) { got.push_back("party " + c); });
    hooks += DeepLinks::onPair.fill([this](const std::string& c) { got.push_back("pair [" + c + "]"); });
    hooks += DeepLinks::onCast.fill([this](const std::string& c) { got.push_back("cast [" + c + "]"); });
    hooks += DeepLinks::onFamilyInvite.fill([this](const std::string& c) { got.push_back("family " + c); });
    hooks += DeepLinks::onFile.fill([this](const std::string& path, std::optional<std::string> name) {
      got.push_back("file " + path + (name ? " as " + *name : ""));
    });
  }
  // The hooks go first, so nothing more is recorded while the rest is taken down. The empty
  // argument list is there so that a launch link noted by one test does not carry over to the
  // next.
  void TearDown() override {
    hooks.clear();
    DeepLinks::stop();
    DeepLinks::noteLaunchArguments({});
    ui::Messenger::resetInstance();
  }
  // Delivery is expected to finish without the event loop turning, hence the check on done before
  // the task is read. Reading the result makes an exception inside the delivery fail the test
  // instead of being lost.
  void deliver(const std::string& text) {
    auto t = DeepLinks::deliver(text);
    ASSERT_TRUE(t.done());
    t.result();
  }
  std::vector<std::string> got;
  base::Subscriptions hooks;
};

// Party codes are strict: a capital letter, a 0 or 1, or an eleventh character makes the link
// vanish. Pair and cast links are still delivered with a bad code, replaced by "?", so the hook
// can tell it from a missing code, which arrives empty.
TEST_F(DeepLinksTest, DeliversEachKindToItsHook) {
  struct Case {
    const char* text;
    const char* want;  // "" when ignored
  };
  // Scheme and host match in any letter case, and a slug counts by its trailing number, so
  // "the-night-manager-1009" gives 1009, while zero, negative and overflowing ids give nothing.
  // With play=1 a missing or negative season becomes 1 if the episode is valid, and a negative
  // time becomes 0. A missing or zero episode drops the season too, which leaves "snull enull".
  const Case cases[] = {
      {"brisalune://content/42", "title 42"},
      {"brisalune://CONTENT/42", "title 42"},
      {"https://brisalune.app/content/42", "title 42"},
      {"HTTPS://WWW.Brisalune.App/content/42", "title 42"},
      {"http://brisalune.app/content/42", "title 42"},
      {"https://www.brisalune.app./content/42/", "title 42"},
      {"https://brisalune.link//content//42", "title 42"},
      {"  https://brisalune.app/content/42  ", "title 42"},
      {"https://brisalune.app/content/the-night-manager-1009", "title 1009"},
      {"https://example.com/content/42", ""},
      {"https://brisalune.app.example.com/content/42", ""},
      {"ftp://brisalune.app/content/42", ""},
      {"brisalune:content/42", ""},
      {"https://brisalune.app/content/0", ""},
      {"https://brisalune.app/content/abc", ""},
      {"https://brisalune.app/content/slug-0", ""},
      {"https://brisalune.app/content/-42", ""},
      {"https://brisalune.app/content/42/extra", ""},
      {"https://brisalune.app/content/99999999999999999999", ""},
      {"brisalune://content/42?play=1&e=3", "watch 42 WatchPlace(s1 e3 t0)"},
      {"brisalune://content/42?play=1&s=2&e=4&t=95", "watch 42 WatchPlace(s2 e4 t95)"},
      {"brisalune://content/42?play=1&s=-1&e=4&t=-5", "watch 42 WatchPlace(s1 e4 t0)"},
      {"brisalune://content/42?play=1&s=2", "watch 42 WatchPlace(snull enull t0)"},
      {"brisalune://content/42?play=1&e=0&t=30", "watch 42 WatchPlace(snull enull t30)"},
      {"brisalune://content/42?play=2&e=3", "title 42"},
      {"brisalune://content/42?play=1&e=%zz", "title 42"},
      {"brisalune://party/abcdefgh23", "party abcdefgh23"},
      {"https://brisalune.app/party/abcdefgh23", "party abcdefgh23"},
      {"brisalune://party/Abcdefgh23", ""},
      {"brisalune://party/abcdefgh21", ""},
      {"brisalune://party/abcdefgh0", ""},
      {"brisalune://party/abcdefgh234", ""},
      {"brisalune://party/abcd%2Fefgh2", ""},
      {"brisalune://pair", "pair []"},
      {"brisalune://pair?code=ABC234", "pair [ABC234]"},
      {"brisalune://pair?code=abc-234", "pair [abc-234]"},
      {"brisalune://cast?code=XYZ789", "cast [XYZ789]"},
      {"brisalune://cast?code=%zz", "cast [?]"},
      {"brisalune://cast?code=..%2F..%2Fdevices", "cast [?]"},
      {"brisalune://pair?code=ABCI23", "pair [?]"},
      {"brisalune://pair/extra?code=ABC234", ""},
      {"https://brisalune.app/family/join/ABCD-EFGH-JKMN-PQRS", "family ABCD-EFGH-JKMN-PQRS"},
      {"brisalune://family/join/0123456789abcdef", "family 0123456789abcdef"},
      {"brisalune://family/join/..%2F..%2Fadmin", ""},
      {"brisalune://family/join/SHORT", ""},
      {"brisalune://family/join/0123456789ABCDEF/more", ""},
      {"brisalune://family/0123456789ABCDEF", ""},
      {"/home/me/Films/clip.mkv", "file /home/me/Films/clip.mkv"},
      {"file:///home/me/My%20Clip.mkv", "file /home/me/My Clip.mkv"},
      {"FILE:///tmp/a.mp4", "file /tmp/a.mp4"},
      {"just words", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The rows share one fixture, so a line left from the previous row would count against this
    // one.
    got.clear();
    deliver(c.text);
    if (*c.want) {
      EXPECT_EQ(got, std::vector<std::string>{c.want}) << c.text;
    } else {
      EXPECT_TRUE(got.empty()) << c.text << " gave " << (got.empty() ? "" : got[0]);
    }
  }
}

// Empties single slots while the others stay filled. A watch link degrades to the title hook and
// loses its place; a party link has no such fallback and disappears.
TEST_F(DeepLinksTest, AMatchWithoutItsHookIsDropped) {
  DeepLinks::onWatch.reset();
  deliver("brisalune://content/42?play=1&e=3");
  EXPECT_EQ(got, std::vector<std::string>{"title 42"});  // falls back to the plain title
  got.clear();
  DeepLinks::onParty.reset();
  deliver("brisalune://party/abcdefgh23");
  EXPECT_TRUE(got.empty());
}

TEST_F(DeepLinksTest, FileLocations) {
  struct Case {
    const char* text;
    bool file;
  };
  // Absolute Unix paths, file and content URIs, drive paths and network shares count as files; web
  // links, the app's own scheme and relative paths do not.
  const Case cases[] = {
      {"/tmp/x.mkv", true},
      {"file:///x", true},
      {"content://media/1", true},
      {"C:\\Films\\x.mkv", true},
      {"\\\\server\\share", true},
      {"https://brisalune.app/x", false},
      {"brisalune://content/1", false},
      {"relative/x.mkv", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DeepLinks::isFileLocation(c.text), c.file) << c.text;
  EXPECT_FALSE(DeepLinks::isFileLocation(std::nullopt));
}

// The flag and the file path are passed over, so the third argument becomes the launch link and
// the party link after it is ignored. The text is kept as typed, capitals included.
TEST_F(DeepLinksTest, LaunchLinkFromTheCommandLineIsDeliveredOnceAtStart) {
  DeepLinks::noteLaunchArguments(
      {"--verbose", "/home/me/clip.mkv", "brisalune://CONTENT/42?play=1&e=3", "brisalune://party/abcdefgh23"});
  ASSERT_EQ(DeepLinks::launchLink(), "brisalune://CONTENT/42?play=1&e=3");
  auto t = DeepLinks::start();
  ASSERT_TRUE(t.done());
  EXPECT_EQ(got, std::vector<std::string>{"watch 42 WatchPlace(s1 e3 t0)"});
  EXPECT_FALSE(DeepLinks::launchLink());
  got.clear();
  auto again = DeepLinks::start();
  EXPECT_TRUE(got.empty());
}

TEST_F(DeepLinksTest, PartyLinkWithABadCodeIsIgnoredAtLaunch) {
  DeepLinks::noteLaunchArguments({"brisalune://party/BAD-CODE"});
  EXPECT_FALSE(DeepLinks::launchLink());
  auto t = DeepLinks::start();
  EXPECT_TRUE(got.empty());
}

// The platform's side of "brisalune/links", on the host end of the messenger.
class FakePlatform {
 public:
  FakePlatform() : _channel(ui::Messenger::instance().host(), "brisalune/links") {
    // Without an initial link the answer is a success with no value. A display name request falls
    // through to the error at the end when failName is set, as does a method not named here.
    _channel.setMethodCallHandler([this](const ui::MethodCall& call, ui::MethodResult result) {
      asked.push_back(call.method);
      if (call.method == "initial") return initialLink ? result.success(*initialLink) : result.success();
      if (call.method == "displayName" && !failName) return result.success("Nice name");
      result.error("unavailable");
    });
  }
  base::Task<ui::Encodable> call(std::string method, ui::Encodable argument) {
    return _channel.invokeMethod(std::move(method), std::move(argument));
  }
  std::optional<std::string> initialLink;
  bool failName = false;
  std::vector<std::string> asked;

 private:
  ui::MethodChannel _channel;
};

// No FakePlatform exists here, so the channel has nobody to answer. Start must still finish and
// deliver the launch link, and a file must still arrive, just without a display name.
TEST_F(DeepLinksTest, WithoutAPlatformSideEveryQuestionIsUnanswered) {
  DeepLinks::noteLaunchArguments({"brisalune://content/7"});
  auto t = DeepLinks::start();
  ASSERT_TRUE(t.done());
  EXPECT_EQ(got, std::vector<std::string>{"title 7"});
  got.clear();
  deliver("/tmp/a.mkv");
  EXPECT_EQ(got, std::vector<std::string>{"file /tmp/a.mkv"});
}

TEST_F(DeepLinksTest, StartDeliversThePlatformsInitialLinkThenTheLaunchLink) {
  FakePlatform platform;
  // Both sources hold a link, which pins the order: the platform's comes before the command
  // line's.
  platform.initialLink = "brisalune://party/abcdefgh23";
  DeepLinks::noteLaunchArguments({"brisalune://content/7"});
  auto t = DeepLinks::start();
  ASSERT_TRUE(t.done());
  EXPECT_EQ(got, (std::vector<std::string>{"party abcdefgh23", "title 7"}));

  got.clear();
  deliver("/tmp/a.mkv");
  EXPECT_EQ(got, std::vector<std::string>{"file /tmp/a.mkv as Nice name"});
  got.clear();
  platform.failName = true;  // a failing platform answer counts as none
  deliver("/tmp/a.mkv");
  EXPECT_EQ(got, std::vector<std::string>{"file /tmp/a.mkv"});
}

TEST_F(DeepLinksTest, PlatformCallsDeliverLinksAndArguments) {
  FakePlatform platform;
  auto started = DeepLinks::start();
  auto run = [&](const char* method, ui::Encodable arg) {
    auto t = platform.call(method, std::move(arg));
    ASSERT_TRUE(base::runUntil([&] { return t.done(); }));
    EXPECT_EQ(t.result(), ui::Encodable());  // every call answers success with no value
  };
  // The list mixes a number and plain words with two links; the first link wins and content 6 is
  // not delivered.
  run("args", ui::EncodableList{1, "-x", "nothing", "brisalune://content/5", "brisalune://content/6"});
  EXPECT_EQ(got, std::vector<std::string>{"title 5"});
  got.clear();
  run("args", "brisalune://content/5");  // not a list
  run("link", nullptr);
  run("other", "brisalune://content/5");
  EXPECT_TRUE(got.empty());
  run("link", "brisalune://content/8");
  EXPECT_EQ(got, std::vector<std::string>{"title 8"});

  DeepLinks::stop();  // the handler goes with the hooks
  auto after = platform.call("link", "brisalune://content/9");
  ASSERT_TRUE(after.done());
  EXPECT_THROW(after.result(), ui::MissingHandlerError);
}

// Equal places must hash alike to serve as keys in hashed containers. An absent season or episode
// prints as null, which keeps it apart from 0.
TEST(WatchPlace, EqualityHashAndText) {
  WatchPlace a{1, 3, 0}, b{1, 3, 0}, c{std::nullopt, std::nullopt, 0};
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(std::hash<WatchPlace>()(a), std::hash<WatchPlace>()(b));
  EXPECT_EQ(a.toString(), "WatchPlace(s1 e3 t0)");
  EXPECT_EQ(c.toString(), "WatchPlace(snull enull t0)");
}

}  // namespace
}  // namespace bl
