// The support screen against the fake service on the fake clock: what a sent
// report carries, files attached and removed, and a failed send that keeps the form.
#include "features/support/support_screen.h"

#include <libsoup/soup.h>

#include <filesystem>
#include <fstream>

#include "core/app_lifecycle.h"
#include "core/version.h"
#include "core/file_pick.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/api/api_test_fixture.h"
#include "core/theme/app_theme.h"
#include "core/widgets/support_link.h"
#include "features/auth/auth_service.h"
#include "features/shell/desktop_shell.h"
#include "platform/picker/picker.h"
#include "testing/pictures.h"
#include "ui/semantics_checks.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl {
namespace {

// Stands in for the system's file dialog: each pick takes the next queued file, and an empty queue
// answers like a dialog closed without a choice.
class QueuedPicks : public platform::FilePicker {
 public:
  std::vector<platform::PickedFile> files;
  base::Task<std::optional<platform::PickedFile>> pickFile(platform::PickFileOptions) override {
    if (files.empty()) co_return std::nullopt;
    // Copied out first, because the erase destroys the front element.
    platform::PickedFile f = files.front();
    files.erase(files.begin());
    co_return f;
  }
  base::Task<std::optional<std::filesystem::path>> pickFolder(std::string) override { co_return std::nullopt; }
};

struct Part {
  std::string disposition, contentType, body;
};

// The parts of a multipart body, read with libsoup's own parser.
std::vector<Part> partsOf(const fake::RecordedRequest& r) {
  std::vector<Part> out;
  SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_MULTIPART);
  // The boundary stands in the request's Content-Type, and libsoup cannot split the body without
  // it.
  soup_message_headers_replace(h, "Content-Type", r.header("content-type").value_or("").c_str());
  // No copy is made, so r.body has to outlive bytes, which it does within this function. The
  // explicit size keeps zero bytes inside the body from ending it early.
  GBytes* bytes = g_bytes_new_static(r.body.c_str(), r.body.size());
  // A body that does not parse gives null and so an empty list, which fails the tests' count of
  // parts.
  if (SoupMultipart* parsed = soup_multipart_new_from_message(h, bytes)) {
    for (int i = 0; i < soup_multipart_get_length(parsed); ++i) {
      SoupMessageHeaders* ph = nullptr;
      GBytes* pb = nullptr;
      // The headers and body still belong to the multipart object: they are not released here, and
      // their contents are copied before it is freed.
      soup_multipart_get_part(parsed, i, &ph, &pb);
      gsize n = 0;
      auto* d = static_cast<const char*>(g_bytes_get_data(pb, &n));
      // A plain field may come without a type, which is recorded as an empty string.
      const char* type = soup_message_headers_get_one(ph, "Content-Type");
      out.push_back({soup_message_headers_get_one(ph, "Content-Disposition"), type ? type : "", std::string(d, n)});
    }
    soup_multipart_free(parsed);
  }
  g_bytes_unref(bytes);
  soup_message_headers_unref(h);
  return out;
}

class SupportScreenTest : public ApiClientTest {
 protected:
  // Route transitions and flights end within 40 frames (text fields keep asking for frames).
  void settle() {
    for (int i = 0; i < 40; ++i) t.pump(16);
  }
  static constexpr const char* kReports = "/svc/api/support/reports";
  void SetUp() override {
    ApiClientTest::SetUp();
    folders = std::make_unique<test::TestFolders>();
    AppStorage::resetForTest();
    AuthService::resetForTest();
    AppLifecycle::resetForTest();
    FilePick::resetForTest();
    // Only the address of the member is installed, so TearDown takes it out again before the
    // fixture is destroyed.
    platform::FilePicker::install(&picker);
    dir = home / "files";
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // The screen is taken down first, so its dispose runs while sign-in, storage and the picker
    // are still in place; running exchanges are settled before those are reset.
    t.mount(ui::Nothing());
    t.pump();
    settleExchanges();
    platform::FilePicker::install(nullptr);
    AuthService::resetForTest();
    AppLifecycle::resetForTest();
    AppStorage::resetForTest();
    folders.reset();
    ApiClientTest::TearDown();
  }
  void signInWithEmail(const std::string& email) {
    AuthUser user;
    user.id = "me";
    user.name = "Viewer";
    user.email = email;
    AuthService::instance().setUser(std::make_shared<const AuthUser>(user));
  }
  // A page that opens support the way every "Contact support" does.
  void openFromPage(bool desktop = true) {
    auto route = ui::pageRoute({.builder = [this](ui::Context&) {
      return ui::Builder([this](ui::Context& cx) {
        // Keeps the page's context for opened(), which needs one below the navigator.
        page = &cx;
        return ui::Center(ui::Text("page"));
      });
    }});
    t.mount(Themed(AppTheme::dark(),
                   ui::make<DesktopShell>(desktop, ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                       ui::NavigatorOptions{.initialRoutes = {route}})))));
    t.pump();
    // Spawned and not awaited, since opened() ends only when the support screen closes.
    base::spawn(opened());
    settle();
  }
  base::Task<> opened() {
    auto open = SupportLinks::open(*page);
    co_await open;
    // Reached once the open call has completed, which lets a test tell that Done really closed the
    // screen.
    closed = true;
  }
  // Writes a real file and queues it for the picker, so the order of these calls is the order in
  // which files get attached. The path is returned for tests that delete the file later.
  std::filesystem::path fileOf(const std::string& name, const std::string& bytes) {
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    picker.files.push_back({.path = path, .name = name, .size = bytes.size()});
    return path;
  }
  void tapKey(const std::string& key) {
    t.tap(ui::find::byKey(ui::Key(key)));
    settle();
  }
  void type(const std::string& key, const std::string& text) {
    t.enterText(ui::find::byKey(ui::Key(key)), text);
    settle();
  }
  bool sendEnabled() {
    // A button that does not state whether it is enabled counts as enabled.
    return t.semanticsOne({.name = "Send", .role = ui::SemanticsRole::button}).data.flags.enabled.value_or(true);
  }
  SupportScreenState& screen() { return t.state<SupportScreenState>(ui::find::byType<SupportScreen>()); }
  bool shows(const std::string& text) { return t.exists(ui::find::text(text)); }

  // Members are destroyed in reverse order, so the tester, declared last, goes before the clock,
  // the picker and the slot it may still use.
  base::ScopedFakeClock clock;
  std::unique_ptr<test::TestFolders> folders;
  QueuedPicks picker;
  std::filesystem::path dir;
  ui::Context* page = nullptr;
  bool closed = false;
  // Connects SupportLinks::open to the real screen; held as a member so that the connection lasts
  // for the whole test.
  base::Subscription slot = SupportLinks::screen.fill(openSupportScreen);
  ui::Tester t{{.size = {1280, 720}}};
};

TEST_F(SupportScreenTest, AReportArrivesWithItsFieldsAndEachFilesBytes) {
  svc.on("POST", kReports).json({{"ok", true}});
  signInWithEmail("viewer@example.com");
  openFromPage();
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  std::string shot;
  // 13 and 256 share no factor, so the pattern runs through all 256 byte values, zero and line
  // breaks included. Handling the file as text would show in the comparison below.
  for (int i = 0; i < 70'000; ++i) shot += static_cast<char>(i * 13 % 256);
  fileOf("screen.png", shot);
  fileOf("wrong.txt", "not this one");
  // The middle line looks like a multipart delimiter, to show that such content does not split the
  // part.
  fileOf("app.log", "line one\r\n--not-a-boundary\r\nline two");
  for (int i = 0; i < 3; ++i) tapKey("support-attach");
  ASSERT_EQ(screen().attachments().size(), 3u);
  // Index 1 is wrong.txt, the middle one of three; app.log then moves from 2 to 1.
  t.tap(ui::find::byKey(ui::Key("attachment-remove-1")));
  settle();
  ASSERT_EQ(screen().attachments().size(), 2u);
  EXPECT_FALSE(shows("wrong.txt"));

  EXPECT_FALSE(sendEnabled());  // no message yet
  // The outer spaces must be gone from the part that arrives.
  type("support-message", "  The player stalls at 12 minutes.  ");
  ASSERT_TRUE(sendEnabled());
  tapKey("support-send");
  ASSERT_TRUE(t.pumpUntil([&] { return shows("Report sent"); }));
  EXPECT_TRUE(shows("We'll reply to viewer@example.com."));

  const auto sent = svc.requests("POST", kReports);
  ASSERT_EQ(sent.size(), 1u);
  const std::vector<Part> parts = partsOf(sent[0]);
  // Four fields and the two files that were kept.
  ASSERT_EQ(parts.size(), 6u);
  const std::vector<std::pair<std::string, std::string>> fields = {{"message", "The player stalls at 12 minutes."},
                                                                   {"email", "viewer@example.com"},
                                                                   {"app_version", kAppVersion},
                                                                   {"platform", "linux"}};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(parts[i].disposition, "form-data; name=\"" + fields[i].first + "\"");
    EXPECT_EQ(parts[i].body, fields[i].second);
  }
  // Files follow the fields in the order they were attached, under one shared field name.
  EXPECT_EQ(parts[4].disposition, "form-data; name=\"attachments\"; filename=\"screen.png\"");
  EXPECT_EQ(parts[4].contentType, "image/png");
  EXPECT_EQ(parts[4].body, shot);
  EXPECT_EQ(parts[5].disposition, "form-data; name=\"attachments\"; filename=\"app.log\"");
  EXPECT_EQ(parts[5].body, "line one\r\n--not-a-boundary\r\nline two");

  tapKey("support-done");
  EXPECT_TRUE(closed);
}

TEST_F(SupportScreenTest, AFailedSendKeepsTheTextAndTheFilesAndSaysWhy) {
  // The first request to arrive is refused with 503 and the next one accepted.
  svc.on("POST", kReports).status(503).json({{"error", "Support is resting"}}).then().json({{"ok", true}});
  openFromPage(false);
  // Signed out: nothing to reply to until the viewer gives an address.
  type("support-message", "It crashed");
  EXPECT_FALSE(sendEnabled());
  // There is no dot after the @, so the address does not pass yet.
  type("support-email", "me@example");
  EXPECT_FALSE(sendEnabled());
  type("support-email", "me@example.org");
  EXPECT_TRUE(sendEnabled());
  // Attached first, so it has index 0 and kept.txt gets index 1.
  const auto gone = fileOf("gone.txt", "soon gone");
  tapKey("support-attach");
  fileOf("kept.txt", "kept");
  tapKey("support-attach");

  // A file removed from disk after it was picked: that send fails, nothing is lost.
  std::filesystem::remove(gone);
  tapKey("support-send");
  ASSERT_TRUE(t.pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("support-error"))); }));
  EXPECT_TRUE(t.exists(ui::find::textContaining("gone.txt")));
  // The send failed on the missing file before any request reached the service, so the 503 is
  // still to come.
  EXPECT_TRUE(svc.requests("POST", kReports).empty());
  // Takes out gone.txt; kept.txt moves to index 0.
  t.tap(ui::find::byKey(ui::Key("attachment-remove-0")));
  settle();

  // The service refuses once: its message shows and the form stays as it was.
  tapKey("support-send");
  ASSERT_TRUE(t.pumpUntil([&] { return t.exists(ui::find::textContaining("Support is resting")); }));
  EXPECT_EQ(screen().message(), "It crashed");
  ASSERT_EQ(screen().attachments().size(), 1u);
  EXPECT_EQ(screen().attachments()[0].name, "kept.txt");

  tapKey("support-send");
  ASSERT_TRUE(t.pumpUntil([&] { return shows("Report sent"); }));
  const auto sent = svc.requests("POST", kReports);
  // The refused request and the accepted one; the attempt with the missing file is not among them.
  ASSERT_EQ(sent.size(), 2u);
  const auto parts = partsOf(sent[1]);
  // Four fields and one file: the address is part 1 and the file part 4.
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_EQ(parts[1].body, "me@example.org");
  EXPECT_EQ(parts[4].body, "kept");
}

// The form with two files, wide and below 900 (the narrow layout).
TEST_F(SupportScreenTest, TheFormWithFilesAtBothWidths) {
  signInWithEmail("viewer@example.com");
  for (double width : {1280.0, 800.0}) {
    SCOPED_TRACE(width);
    t.setWindow({width, 720});
    // 1280 opens the desktop layout, 800 the narrow one.
    openFromPage(width >= 900);
    type("support-message", "The player stalls at 12 minutes, every time, on the second episode.");
    // Each pass queues two files and picks two, so the queue is empty again for the next width.
    fileOf("screen.png", std::string(70'000, 's'));
    fileOf("app.log", "line one");
    for (int i = 0; i < 2; ++i) tapKey("support-attach");
    ASSERT_EQ(screen().attachments().size(), 2u);
    // The width is part of the picture's name, as in support-files-800x720.png.
    EXPECT_TRUE(testing_pictures::matches(
        t, "docs/pictures/support/support-files-" + std::to_string(int(width)) + "x720.png"));
    // Unmounting drops the screen's state, so the next width starts with an empty form and no
    // files.
    t.mount(ui::Nothing());
    t.pump();
  }
}

}  // namespace
}  // namespace bl
