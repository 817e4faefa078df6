/*
 * Drives the link fallbacks and the one-at-a-time file picker with fakes that note what was asked
 * of them. The links fixture installs its own launcher and clipboard before each test and takes
 * them out afterwards, so the platform is not left pointing at destroyed objects. Those fakes
 * answer without waiting, so a link task is done as soon as it is returned. The picker tests move
 * a fake clock instead, which lets ten minutes pass in one call.
 */
#include "core/links.h"

#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "core/file_pick.h"
#include "core/telemetry/error_box.h"
#include "platform/clipboard/clipboard.h"
#include "platform/launcher/launcher.h"

namespace bl {
namespace {

class FakeLauncher : public platform::Launcher {
 public:
  base::Task<bool> openUrl(std::string url, LaunchMode mode) override {
    // Noted before the flags are looked at, so a refused or throwing launch is counted too.
    tried.push_back(mode == LaunchMode::externalApplication ? "external" : "inApp");
    if (throws) throw std::runtime_error("no opener");
    co_return opens;
  }
  bool supportsMode(LaunchMode mode) const override {
    return inAppSupported || mode == LaunchMode::externalApplication;
  }
  base::Task<bool> openPath(std::filesystem::path) override { co_return false; }
  bool opens = false, throws = false, inAppSupported = true;
  std::vector<std::string> tried;
};

class FakeClipboard : public platform::Clipboard {
 public:
  bool setText(std::string_view text) override {
    // Kept even when the copy is made to fail, so a filled copied does not prove success; the
    // outcome does.
    copied = std::string(text);
    return copyWorks;
  }
  base::Task<std::optional<std::string>> getText() override { co_return copied; }
  bool copyWorks = true;
  std::optional<std::string> copied;
};

// The launcher and the clipboard of the platform, faked together.
struct FakeLinks {
  FakeLauncher launcher;
  FakeClipboard clipboard;
  // These references are short names for the fields of the two fakes. A copy of this struct would
  // still refer to the first one's fields.
  std::vector<std::string>& tried = launcher.tried;
  std::optional<std::string>& copied = clipboard.copied;
  bool& opens = launcher.opens;
  bool& throws = launcher.throws;
  bool& inAppSupported = launcher.inAppSupported;
  bool& copyWorks = clipboard.copyWorks;
};

class FakeMessenger : public LinkMessenger {
 public:
  bool shown() override { return isShown; }
  void showError(const std::string& title, const std::string& detail) override {
    said.push_back(title + " | " + detail);
  }
  bool isShown = true;
  std::vector<std::string> said;
};

class LinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Launcher::install(&platform.launcher);
    platform::Clipboard::install(&platform.clipboard);
  }
  void TearDown() override {
    platform::Launcher::install(nullptr);
    platform::Clipboard::install(nullptr);
  }
  LinkOutcome open(const std::string& url, OpenLinkOptions o = {}) {
    auto t = openLink(url, o);
    EXPECT_TRUE(t.done());
    return t.result();
  }
  FakeLinks platform;
};

TEST_F(LinksTest, LaunchableAddresses) {
  EXPECT_TRUE(isLaunchableUrl("https://brisalune.app/x"));
  // Passes because the scheme is put in lower case before it is compared.
  EXPECT_TRUE(isLaunchableUrl("HTTPS://brisalune.app/x"));
  EXPECT_TRUE(isLaunchableUrl("tg://resolve?domain=brisalune"));
  EXPECT_FALSE(isLaunchableUrl("http://brisalune.app/x"));
  EXPECT_FALSE(isLaunchableUrl("mailto:help@brisalune.app"));
  EXPECT_FALSE(isLaunchableUrl("not an address"));
  EXPECT_FALSE(isLaunchableUrl(std::nullopt));
}

TEST_F(LinksTest, FallbackChain) {
  // Refused before the launcher or the clipboard is touched, as the next two checks show.
  EXPECT_EQ(open("http://brisalune.app/x"), LinkOutcome::failed);
  EXPECT_TRUE(platform.tried.empty());
  EXPECT_FALSE(platform.copied);

  platform.opens = true;
  EXPECT_EQ(open("https://brisalune.app/x"), LinkOutcome::opened);
  EXPECT_EQ(platform.tried, std::vector<std::string>{"external"});

  platform.opens = false;
  platform.tried.clear();
  // Both modes refuse, the external one first, and only then is the address copied.
  EXPECT_EQ(open("https://brisalune.app/x"), LinkOutcome::copied);
  EXPECT_EQ(platform.tried, (std::vector<std::string>{"external", "inApp"}));
  EXPECT_EQ(platform.copied, "https://brisalune.app/x");

  platform.tried.clear();
  platform.copied.reset();
  EXPECT_EQ(open("tg://resolve?domain=x"), LinkOutcome::failed);  // only https is retried or copied
  EXPECT_EQ(platform.tried, std::vector<std::string>{"external"});
  EXPECT_FALSE(platform.copied);

  EXPECT_EQ(open("https://brisalune.app/x", {.allowCopy = false}), LinkOutcome::failed);
  platform.copyWorks = false;
  // With both launches and the clipboard failing, nothing is left to offer.
  EXPECT_EQ(open("https://brisalune.app/x"), LinkOutcome::failed);

  platform.tried.clear();
  platform.throws = true;  // a throwing opener counts as not opened
  // Without in-app support the second try is skipped, so only "external" is noted before the copy.
  platform.inAppSupported = false;
  platform.copyWorks = true;
  EXPECT_EQ(open("https://brisalune.app/x"), LinkOutcome::copied);
  EXPECT_EQ(platform.tried, std::vector<std::string>{"external"});
}

TEST_F(LinksTest, TellsTheViewerWhatHappened) {
  FakeMessenger m;
  auto t = openLinkOrSay(&m, "https://t.me/brisalune", "Telegram");
  ASSERT_TRUE(t.done());
  // The fake launcher refuses by default, so an https address ends as copied.
  EXPECT_EQ(t.result(), LinkOutcome::copied);
  auto t2 = openLinkOrSay(&m, "https://www.brisalune.app/help", "help");
  // This scheme is turned away at once, so nothing was copied and the message must not mention a
  // copy.
  auto t3 = openLinkOrSay(&m, "mailto:x@y", "mail");
  EXPECT_EQ(m.said, (std::vector<std::string>{
                        "Could not open Telegram | The link is copied. Paste it into Telegram or your browser.",
                        "Could not open help | The link is copied. Paste it into your browser.",
                        "Could not open mail | No app on this device could open the link."}));
  m.said.clear();
  // Nothing is said in three cases: the address opened, the messenger is no longer shown, or there
  // is none.
  sayCouldNotOpen(LinkOutcome::opened, &m, "x");
  m.isShown = false;
  sayCouldNotOpen(LinkOutcome::failed, &m, "x");
  sayCouldNotOpen(LinkOutcome::failed, nullptr, "x");
  EXPECT_TRUE(m.said.empty());
}

TEST(SupportChannel, PointsAtTheSitesSupportPage) {
  EXPECT_EQ(SupportChannel::url(), "https://brisalune.app/support?app=linux");
  EXPECT_TRUE(SupportChannel::offeredHere());
}

class FilePickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The picker's lock and the error records outlive a test, so both are cleared before the next
    // one starts.
    FilePick::resetForTest();
    ErrorBox::clearRecorded();
  }
  void TearDown() override { FilePick::resetForTest(); }
  base::ScopedFakeClock clock;
};

// A picker that answers when the test says so.
struct HeldPicker {
  // delayMs and answer are read through this, the answer after the wait, so the picker object must
  // live until its task ends.
  base::Task<std::optional<std::string>> operator()() {
    co_await base::delay(delayMs);
    co_return answer;
  }
  std::int64_t delayMs;
  std::optional<std::string> answer;
};

TEST_F(FilePickTest, OnePickerAtATime) {
  auto first = FilePick::once(HeldPicker{1000, "/tmp/a.srt"});
  EXPECT_TRUE(FilePick::isOpen());
  int calls = 0;
  // While the first picker is open, this one is answered with none and its function is never
  // called, so calls stays 0.
  auto second = FilePick::once([&]() -> base::Task<std::optional<std::string>> {
    ++calls;
    co_return "never";
  });
  ASSERT_TRUE(second.done());
  EXPECT_EQ(second.result(), std::nullopt);
  EXPECT_EQ(calls, 0);
  clock->advance(1000);
  ASSERT_TRUE(first.done());
  EXPECT_EQ(first.result(), std::optional<std::optional<std::string>>("/tmp/a.srt"));
  EXPECT_FALSE(FilePick::isOpen());
}

TEST_F(FilePickTest, AStuckPickerIsReleasedAfterTenMinutesWithOneRecord) {
  // Answers one second after the safety limit, so the lock is released while this picker is still
  // waiting.
  auto stuck = FilePick::once(HeldPicker{FilePick::kSafetyMs + 1000, "/late"});
  clock->advance(FilePick::kSafetyMs - 1);
  EXPECT_TRUE(FilePick::isOpen());
  clock->advance(1);
  EXPECT_FALSE(FilePick::isOpen());
  ASSERT_EQ(ErrorBox::recorded().size(), 1u);
  EXPECT_EQ(ErrorBox::recorded()[0].error, "file_pick_lock_expired: a chooser did not answer within 10 minutes");
  EXPECT_EQ(ErrorBox::recorded()[0].context, "file_pick");

  // A new picker opens; the stuck one answering late must not close it.
  auto fresh = FilePick::once(HeldPicker{FilePick::kSafetyMs - 1, "/fresh"});
  // Uses up the stuck picker's last second. Its answer still reaches its own caller, but the lock
  // now belongs to the fresh picker and must stay closed.
  clock->advance(1000);
  ASSERT_TRUE(stuck.done());
  EXPECT_EQ(stuck.result(), std::optional<std::optional<std::string>>("/late"));
  EXPECT_TRUE(FilePick::isOpen());
  // The fresh picker waits kSafetyMs - 1 and 1000 ms have passed, which leaves kSafetyMs - 1001.
  // It answers one millisecond before its own limit, so no second record appears.
  clock->advance(FilePick::kSafetyMs - 1001);
  EXPECT_TRUE(fresh.done());
  EXPECT_FALSE(FilePick::isOpen());
  EXPECT_EQ(ErrorBox::recorded().size(), 1u);
}

TEST_F(FilePickTest, FailuresReleaseThePicker) {
  auto busy = FilePick::once([]() -> base::Task<std::optional<std::string>> {
    throw PickerError("already_active", "a chooser is open");
    // Never reached, but a co_return is what makes the lambda a coroutine, so the exception is
    // raised inside the task.
    co_return std::nullopt;
  });
  ASSERT_TRUE(busy.done());
  // "already_active" is treated like a refused second picker and gives none; the other error code
  // below reaches the caller as an exception.
  EXPECT_EQ(busy.result(), std::nullopt);
  EXPECT_FALSE(FilePick::isOpen());

  auto broken = FilePick::once([]() -> base::Task<std::optional<std::string>> {
    throw PickerError("portal_failed", "no portal");
    co_return std::nullopt;
  });
  ASSERT_TRUE(broken.done());
  EXPECT_THROW(broken.result(), PickerError);
  EXPECT_FALSE(FilePick::isOpen());
  // A failure must also cancel the safety timer, or it would still be pending here.
  EXPECT_EQ(clock->pendingTimers(), 0u);
}

}  // namespace
}  // namespace bl
