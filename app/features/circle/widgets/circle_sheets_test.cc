// The circle settings sheet, the poll composer and the title picker against
// the fake service on the fake clock, in a real Tester.
#include <filesystem>
#include <fstream>

#include "core/file_pick.h"
#include "features/circle/circle_screens_fixture.h"
#include "features/circle/widgets/circle_settings_sheet.h"
#include "features/circle/widgets/pick_title_sheet.h"
#include "features/circle/widgets/poll_composer_sheet.h"
#include "platform/picker/picker.h"
#include "ui/layout.h"

namespace bl {
namespace {

// Answers a file request at once with whatever the test put in file; left empty, it acts like a
// picker closed without a choice.
class OnePick : public platform::FilePicker {
 public:
  std::optional<platform::PickedFile> file;
  base::Task<std::optional<platform::PickedFile>> pickFile(platform::PickFileOptions) override { co_return file; }
  base::Task<std::optional<std::filesystem::path>> pickFolder(std::string) override { co_return std::nullopt; }
};

// One person in the service's JSON form, with a name made from the id: "u2" is called "Nu2". It
// serves for circle members and for search results alike.
json member(const char* id, const char* role = "member") {
  return {{"id", id}, {"name", std::string("N") + id}, {"role", role}};
}

// Opens sheets from a bare page and records how they end. The sheet's coroutine writes settled and
// closed, and the tests poll those while they drive the clock and the fake service.
class CircleSheetsTest : public CircleScreensTest {
 protected:
  static constexpr const char* kCircle = "/svc/api/social/circles/7";
  void SetUp() override {
    CircleScreensTest::SetUp();
    // FilePick keeps state outside the fixture, so it is reset before each test to stop one test's
    // pick from affecting the next.
    FilePick::resetForTest();
    platform::FilePicker::install(&picker);
    // The process id in the name keeps test processes that run side by side out of each other's
    // files.
    dir = std::filesystem::temp_directory_path() / ("bl-circle-sheets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // The installed picker is a member of this fixture, so it is taken out before the fixture is
    // destroyed.
    platform::FilePicker::install(nullptr);
    std::filesystem::remove_all(dir);
    CircleScreensTest::TearDown();
  }
  // A page whose context opens the sheet.
  void openPage() {
    // Mounting an empty view first removes the tree of an earlier pass, so tests that open the
    // sheet repeatedly start from a fresh state.
    t.mount(ui::Nothing());
    t.pump();
    open(ui::Builder([this](ui::Context& cx) {
      // Keeps the address of the page's context, which settings and the other sheets' coroutines
      // use. It is valid while this page is mounted.
      page = &cx;
      return ui::Center(ui::Text("page"));
    }));
  }
  // Stays suspended until the sheet is popped. closed is set after settled, so a test that has
  // seen closed can read the answer.
  base::Task<> settings(CircleDetail detail) {
    auto shown = showCircleSettingsSheet(*page, std::move(detail));
    settled = co_await shown;
    closed = true;
  }
  void openSettings(json detail) {
    openPage();
    base::spawn(settings(CircleDetail::fromJson(detail)));
    t.pumpAndSettle();
  }
  // A missing selected flag counts as not selected.
  bool selected(const char* name) { return t.semanticsOne({.name = name}).data.flags.selected.value_or(false); }
  // A circle with two ordinary members and two films. The top-level keys in more replace the
  // defaults, so {"isOwner", false} turns the same circle into one seen by a member.
  json ownerDetail(json more = json::object()) {
    json d = {{"id", 7},
              {"name", "Film club"},
              {"isOwner", true},
              {"inviteCode", "k1"},
              {"members", {member("me", "owner"), member("u2"), member("u3")}},
              {"films", {{{"id", 41}, {"title", "Heat"}}, {{"id", 42}, {"title", "Ran"}}}},
              {"filmCount", 2}};
    d.update(more);
    return d;
  }
  bool has(const char* key) { return t.exists(ui::find::byKey(ui::Key(key))); }
  void tapKey(const std::string& key) { t.tap(ui::find::byKey(ui::Key(key))); }
  // Writes one byte and then stretches the file to the wanted length, so that even a very large
  // size needs no data written by the test.
  std::filesystem::path fileOf(const std::string& name, std::uintmax_t size) {
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary).put('x');
    std::filesystem::resize_file(path, size);
    return path;
  }

  OnePick picker;
  std::filesystem::path dir;
  ui::Context* page = nullptr;
  std::optional<bool> settled;
  std::optional<PollDraft> draft;
  std::optional<ApiContent> picked;
  // Nothing resets this on opening, so a test that opens several sheets clears it between them.
  bool closed = false;
};

TEST_F(CircleSheetsTest, TheOwnerManagesWhatAMemberOnlySees) {
  struct Case {
    bool owner;
    std::vector<const char*> shown, hidden;
  };
  // The owner's own row, remove-me, has no remove button even for the owner, because its role is
  // "owner". A plain member still gets copy, search and leave.
  const Case cases[] = {
      {true, {"settings-photo", "settings-reset", "cover-auto", "remove-u2", "settings-delete", "settings-copy"},
       {"remove-me"}},
      {false, {"settings-copy", "settings-search", "settings-leave"},
       {"settings-photo", "settings-reset", "cover-auto", "remove-u2", "settings-delete"}},
  };
  for (const Case& c : cases) {
    openSettings(ownerDetail({{"isOwner", c.owner}}));
    ASSERT_TRUE(pumpUntil([&] { return has("settings-leave"); }));
    for (const char* k : c.shown) EXPECT_TRUE(has(k)) << k << " owner " << c.owner;
    for (const char* k : c.hidden) EXPECT_FALSE(has(k)) << k << " owner " << c.owner;
    EXPECT_TRUE(shows("OWNER"));
    EXPECT_TRUE(shows("MEMBERS · 3"));
  }
  // A circle with a photo has no cover strip, even for its owner.
  openSettings(ownerDetail({{"image", "https://img.example/c.png"}}));
  ASSERT_TRUE(pumpUntil([&] { return has("settings-leave"); }));
  EXPECT_FALSE(has("cover-auto"));
}

TEST_F(CircleSheetsTest, APhotoIsCheckedBeforeItIsRead) {
  svc.on("POST", "/svc/api/social/circles/7/photo").json({{"url", "https://img.example/new.png"}});
  struct Case {
    std::string name;
    std::uintmax_t size;
    const char* notice;  // none: uploaded
  };
  // The names cover a refused extension, no extension, and upper-case ones that must be accepted.
  // The sizes sit on both sides of the limit: 5,242,881 bytes are refused and 5,242,880 are
  // uploaded.
  const Case cases[] = {
      {"a.gif", 10, "That kind of image is not supported"},
      {"photo", 10, "That kind of image is not supported"},
      {"exact.PNG", kPhotoLimitBytes + 1, "That image is too large"},
      // Far over the limit: refused by its size alone, never read.
      {"huge.webp", std::uintmax_t(64) << 30, "That image is too large"},
      {"exact.JPG", kPhotoLimitBytes, nullptr},
  };
  for (const Case& c : cases) {
    openSettings(ownerDetail());
    ASSERT_TRUE(pumpUntil([&] { return has("cover-auto"); }));
    // The sheet measures the file on disk and doesn't use the size given here, so the file has to
    // exist with its real length.
    picker.file = platform::PickedFile{.path = fileOf(c.name, c.size), .name = c.name, .size = c.size};
    // The service keeps its requests across the loop's passes, so each case compares with the
    // count from just before its tap.
    const std::size_t uploads = svc.requests("POST", "/svc/api/social/circles/7/photo").size();
    tapKey("settings-photo");
    if (c.notice) {
      ASSERT_TRUE(pumpUntil([&] { return shows(c.notice); })) << c.name;
      EXPECT_EQ(svc.requests("POST", "/svc/api/social/circles/7/photo").size(), uploads) << c.name;
      EXPECT_TRUE(has("cover-auto"));
    } else {
      ASSERT_TRUE(reached("POST", "/svc/api/social/circles/7/photo", uploads + 1)) << c.name;
      // The name ends in ".JPG", so finding image/jpeg in the body shows that the lower-cased
      // extension set the type.
      const std::string body = svc.requests().back().body;
      EXPECT_NE(body.find("image/jpeg"), std::string::npos);
      ASSERT_TRUE(pumpUntil([&] { return !has("cover-auto"); }));  // a photo beats the cover
    }
    std::filesystem::remove(dir / c.name);
  }
}

// Follows a cover pick through its three ends: not sent, refused and rolled back, and answered
// with a different cover. Then it resets the invite link.
TEST_F(CircleSheetsTest, CoverInviteAndTheirFailures) {
  svc.on("PUT", "/svc/api/social/circles/7/cover").status(400).json({{"message", "Not a film of this circle"}});
  openSettings(ownerDetail({{"cover", 41}}));
  ASSERT_TRUE(pumpUntil([&] { return has("cover-41"); }));
  tapKey("cover-41");  // already chosen: nothing sent
  // Gives a request sent by mistake the chance to arrive before the test claims there was none.
  runLoop();
  EXPECT_TRUE(svc.requests("PUT", "/svc/api/social/circles/7/cover").empty());
  tapKey("cover-42");
  ASSERT_TRUE(pumpUntil([&] { return shows("Not a film of this circle"); }));
  // Ran was selected as soon as it was tapped; after the refusal the earlier cover, 41, is
  // selected again.
  EXPECT_TRUE(selected("Use Heat as the cover"));
  // The service may set another cover than the one asked for: its answer is shown.
  svc.on("PUT", "/svc/api/social/circles/7/cover").json({{"cover", 42}});
  // Asks for Auto while the service answers 42, so Ran ends up selected and not Auto. The request
  // itself carries a null contentId.
  tapKey("cover-auto");
  ASSERT_TRUE(pumpUntil([&] { return selected("Use Ran as the cover"); }));
  EXPECT_EQ(svc.requests("PUT", "/svc/api/social/circles/7/cover").back().json(), (json{{"contentId", nullptr}}));

  tapKey("settings-copy");
  ASSERT_TRUE(pumpUntil([&] { return shows("Copied"); }));
  svc.on("POST", "/svc/api/social/circles/7/invite/rotate").json({{"inviteCode", "k2"}});
  tapKey("settings-reset");
  ASSERT_TRUE(pumpUntil([&] { return has("confirm-yes"); }));
  tapKey("confirm-yes");
  ASSERT_TRUE(pumpUntil([&] { return shows("New invite link ready"); }));
  EXPECT_TRUE(t.exists(ui::find::textContaining("/circles/join/k2")));
  // The button had said "Copied"; the new link hasn't been copied, so it goes back.
  EXPECT_TRUE(shows("Copy"));
}

TEST_F(CircleSheetsTest, AddingAndRemovingPeopleOneAtATime) {
  // hold keeps the answer back until release, which leaves the row in its busy state long enough
  // to be checked.
  auto& removing = svc.on("DELETE", "/svc/api/social/circles/7/members/u2").json({{"ok", true}}).hold();
  svc.on("POST", "/svc/api/social/circles/7/members").json({{"ok", true}});
  openSettings(ownerDetail());
  ASSERT_TRUE(pumpUntil([&] { return has("remove-u2"); }));
  tapKey("remove-u2");
  ASSERT_TRUE(reached("DELETE", "/svc/api/social/circles/7/members/u2", 1));
  EXPECT_FALSE(has("remove-u2"));  // busy: a spinner in its place
  removing.release();
  // Three members less u2. The heading counts the sheet's own list, which is updated after the
  // service has answered.
  ASSERT_TRUE(pumpUntil([&] { return shows("MEMBERS · 2"); }));

  // Found people who are members already are left out; an added one moves to the members.
  svc.on("GET", "/svc/api/social/search-users").json({{"items", {member("u3"), member("u9")}}});
  t.enterText(ui::find::byKey(ui::Key("settings-search")), "nu");
  // Matches the 300 ms pause that the sheet waits after the last change before it searches.
  t.pump(300);
  ASSERT_TRUE(pumpUntil([&] { return has("add-u9"); }));
  // u3 came back from the search too, but is still a member.
  EXPECT_FALSE(has("add-u3"));
  tapKey("add-u9");
  // Two members and u9 make three again. The same step takes u9 out of the results, which the next
  // check confirms.
  ASSERT_TRUE(pumpUntil([&] { return shows("MEMBERS · 3"); }));
  EXPECT_FALSE(has("add-u9"));
  EXPECT_EQ(svc.requests("POST", "/svc/api/social/circles/7/members").back().json(), (json{{"userId", "u9"}}));
}

// An answer to a search sent before the field changed or was cleared never fills the list.
TEST_F(CircleSheetsTest, OnlyTheNewestSearchFillsTheList) {
  openSettings(ownerDetail());
  ASSERT_TRUE(pumpUntil([&] { return has("settings-search"); }));
  // The first search is held so that it is still unanswered when the second one finishes;
  // releasing it afterwards makes the older answer arrive last.
  auto& older = svc.on("GET", "/svc/api/social/search-users").json({{"items", {member("old")}}}).hold();
  t.enterText(ui::find::byKey(ui::Key("settings-search")), "ol");
  t.pump(300);
  ASSERT_TRUE(reached("GET", "/svc/api/social/search-users", 1));
  svc.on("GET", "/svc/api/social/search-users").json({{"items", {member("new")}}});
  t.enterText(ui::find::byKey(ui::Key("settings-search")), "ne");
  t.pump(300);
  ASSERT_TRUE(pumpUntil([&] { return has("add-new"); }));
  older.release();
  // Lets the late answer run through the sheet before the list is checked; without it the checks
  // could pass simply by being early.
  runLoop();
  EXPECT_FALSE(has("add-old"));
  EXPECT_TRUE(has("add-new"));

  auto& late = svc.on("GET", "/svc/api/social/search-users").json({{"items", {member("late")}}}).hold();
  t.enterText(ui::find::byKey(ui::Key("settings-search")), "la");
  t.pump(300);
  // The third request in all, after "ol" and "ne". Waiting for it ensures that the search is
  // really under way when the field is cleared.
  ASSERT_TRUE(reached("GET", "/svc/api/social/search-users", 3));
  t.enterText(ui::find::byKey(ui::Key("settings-search")), "");
  late.release();
  runLoop();
  EXPECT_FALSE(has("add-late"));
  // Clearing the field drops the earlier results at once, besides ignoring the answer still to
  // come.
  EXPECT_FALSE(has("add-new"));
}

// Takes the three ways out in turn and checks the answer of each: true after deleting or leaving,
// false after Close.
TEST_F(CircleSheetsTest, LeavingDeletingAndClosing) {
  t.setWindow({1280, 1400});  // the whole sheet in view
  // One member means no others, two mean one other, and five mean four: the three branches of the
  // text.
  EXPECT_EQ(deleteCircleText(1), "Its chat is deleted. This can't be undone.");
  EXPECT_EQ(deleteCircleText(2),
            "Its chat is deleted for everyone, and the other member loses it too. This can't be undone.");
  EXPECT_EQ(deleteCircleText(5),
            "Its chat is deleted for everyone, and the 4 other members lose it too. This can't be undone.");

  // Delete: Cancel changes nothing; a failure says the service's words and stays open.
  svc.on("DELETE", kCircle).status(403).json({{"message", "Only the owner can delete"}});
  openSettings(ownerDetail());
  ASSERT_TRUE(pumpUntil([&] { return has("settings-delete"); }));
  tapKey("settings-delete");
  ASSERT_TRUE(pumpUntil([&] { return has("confirm-no"); }));
  tapKey("confirm-no");
  t.pumpAndSettle();
  // The sheet asks first, so Cancel must leave the service without a DELETE request.
  EXPECT_TRUE(svc.requests("DELETE", kCircle).empty());
  tapKey("settings-delete");
  ASSERT_TRUE(pumpUntil([&] { return has("confirm-yes"); }));
  tapKey("confirm-yes");
  ASSERT_TRUE(pumpUntil([&] { return shows("Only the owner can delete"); }));
  // After the refusal the sheet is still open and its button works again, which the second attempt
  // below relies on.
  EXPECT_FALSE(closed);
  svc.on("DELETE", kCircle).json({{"ok", true}});
  tapKey("settings-delete");
  ASSERT_TRUE(pumpUntil([&] { return has("confirm-yes"); }));
  tapKey("confirm-yes");
  ASSERT_TRUE(pumpUntil([&] { return closed; }));
  EXPECT_EQ(settled, true);

  // Leave: a failure stays open; success closes with true.
  closed = false;
  // The failure carries no message, and none is needed, because the notice for leaving has a fixed
  // text.
  svc.on("POST", "/svc/api/social/circles/7/leave").status(400);
  openSettings(ownerDetail({{"isOwner", false}}));
  ASSERT_TRUE(pumpUntil([&] { return has("settings-leave"); }));
  tapKey("settings-leave");
  ASSERT_TRUE(pumpUntil([&] { return shows("Couldn't leave that circle"); }));
  svc.on("POST", "/svc/api/social/circles/7/leave").json({{"ok", true}});
  tapKey("settings-leave");
  ASSERT_TRUE(pumpUntil([&] { return closed; }));
  EXPECT_EQ(settled, true);

  // Close waits for a changed name; its failure is told on the page as the sheet goes.
  closed = false;
  svc.on("PATCH", kCircle).status(400);
  openSettings(ownerDetail());
  ASSERT_TRUE(pumpUntil([&] { return has("settings-name"); }));
  // The spaces are trimmed before comparing, so this counts as unchanged.
  t.enterText(ui::find::byKey(ui::Key("settings-name")), " Film club ");
  tapKey("settings-close");
  ASSERT_TRUE(pumpUntil([&] { return closed; }));
  EXPECT_TRUE(svc.requests("PATCH", kCircle).empty());  // the same name is not sent
  closed = false;
  openSettings(ownerDetail());
  ASSERT_TRUE(pumpUntil([&] { return has("settings-name"); }));
  t.enterText(ui::find::byKey(ui::Key("settings-name")), "Night club");
  tapKey("settings-close");
  // Asks for both at once: the sheet has gone and the notice is still visible, so it can't have
  // been shown by the sheet's own messenger.
  ASSERT_TRUE(pumpUntil([&] { return closed && shows("That name didn't save"); }));
  // A rename that failed doesn't change the answer; Close gives false either way.
  EXPECT_EQ(settled, false);
  EXPECT_EQ(svc.requests("PATCH", kCircle).back().json(), (json{{"name", "Night club"}}));
}

// Drives the poll composer through blank and filled fields, watching whether the post button is
// enabled, and then checks the draft it returns.
TEST_F(CircleSheetsTest, ThePollComposersValidity) {
  openPage();
  base::spawn(base::launch([this]() -> base::Task<> {
    auto shown = showPollComposer(*page);
    draft = co_await shown;
    closed = true;
  }));
  t.pumpAndSettle();
  ASSERT_TRUE(pumpUntil([&] { return has("poll-question"); }));
  // The composer starts with two options and offers no removal while there are just two.
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("poll-remove-1"))));
  // A missing flag counts as enabled, so the checks for a disabled button pass only if it is
  // explicitly marked as disabled.
  auto postEnabled = [&] { return t.semanticsOne({.name = "Post poll"}).data.flags.enabled.value_or(true); };
  t.enterText(ui::find::byKey(ui::Key("poll-question")), "   ");
  t.enterText(ui::find::byKey(ui::Key("poll-option-1")), "Fri");
  t.enterText(ui::find::byKey(ui::Key("poll-option-2")), "Sat");
  // Both options are filled, so the question of nothing but spaces is what holds the poll back.
  EXPECT_FALSE(postEnabled());
  t.enterText(ui::find::byKey(ui::Key("poll-question")), " When? ");
  t.enterText(ui::find::byKey(ui::Key("poll-option-2")), "  ");
  // Now the question is fine, but one filled option is too few.
  EXPECT_FALSE(postEnabled());
  tapKey("poll-add");
  t.enterText(ui::find::byKey(ui::Key("poll-option-3")), " Sun ");
  // "Fri" and " Sun " are two filled options, which is enough although the second field is still
  // blank.
  EXPECT_TRUE(postEnabled());
  // Three options exist by now, so three taps reach six. The has test skips the remaining passes
  // once the button is gone.
  for (int i = 0; i < 5; ++i)
    if (has("poll-add")) tapKey("poll-add");
  EXPECT_FALSE(has("poll-add"));  // six options
  // Removing the second moves the third up, with its text and a new number.
  tapKey("poll-remove-2");
  EXPECT_TRUE(t.semanticsExists({.name = "Option 2"}));
  tapKey("poll-post");
  ASSERT_TRUE(pumpUntil([&] { return closed; }));
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->question, "When?");
  // The blank options added above are left out, and the remaining text is trimmed.
  EXPECT_EQ(draft->options, (std::vector<std::string>{"Fri", "Sun"}));
}

// Checks which search results the title picker offers, how it waits for typing to pause, and that
// a late answer doesn't refill a cleared field.
TEST_F(CircleSheetsTest, ThePickerLeavesOutFranchisesAndClearedSearches) {
  openPage();
  base::spawn(base::launch([this]() -> base::Task<> {
    auto shown = showPickTitleSheet(*page, "Share a title", {.emptyHint = "Pick one"});
    picked = co_await shown;
    closed = true;
  }));
  t.pumpAndSettle();
  ASSERT_TRUE(pumpUntil([&] { return shows("Pick one"); }));
  // Title 1 is left out for its content type and title 2 for its franchise_slug, which leaves 3 as
  // the one to be offered.
  svc.on("GET", "/svc/api/search*")
      .json({{"results", {{{"content_id", 1}, {"title", "Saga"}, {"content_type", "FRANCHISE"}},
                          {{"content_id", 2}, {"title", "Part of one"}, {"franchise_slug", "saga"}},
                          {{"content_id", 3}, {"title", "Heat"}, {"release_date", "1995-12-15"}}}}});
  t.enterText(ui::find::byKey(ui::Key("pick-title-field")), "h");
  // Shorter than the pause the picker waits for, so "h" must not be sent. The count of one request
  // below, with "hea" as its query, proves it.
  t.pump(100);
  t.enterText(ui::find::byKey(ui::Key("pick-title-field")), "hea");
  EXPECT_TRUE(shows("Searching…"));
  t.pump(300);
  ASSERT_TRUE(pumpUntil([&] { return has("pick-title-3"); }));
  EXPECT_EQ(svc.requests("GET", "/svc/api/search").size(), 1u);
  EXPECT_EQ(svc.requests("GET", "/svc/api/search").back().param("q"), "hea");
  EXPECT_FALSE(has("pick-title-1"));
  EXPECT_FALSE(has("pick-title-2"));
  // Just the year of the release date 1995-12-15 is shown.
  EXPECT_TRUE(t.exists(ui::find::textContaining("  ·  1995")));

  // A search sent before the field was cleared does not fill it again.
  auto& late = svc.on("GET", "/svc/api/search*").json({{"results", {{{"content_id", 4}, {"title", "Late"}}}}}).hold();
  t.enterText(ui::find::byKey(ui::Key("pick-title-field")), "la");
  t.pump(300);
  // Runs the loop before the field is cleared, with the search's answer still held back.
  runLoop();
  t.enterText(ui::find::byKey(ui::Key("pick-title-field")), "");
  late.release();
  runLoop();
  EXPECT_FALSE(has("pick-title-4"));
  EXPECT_TRUE(shows("Pick one"));
  tapKey("pick-title-close");
  ASSERT_TRUE(pumpUntil([&] { return closed; }));
  // Closing without choosing a title gives an empty answer.
  EXPECT_FALSE(picked);
}

}  // namespace
}  // namespace bl
