/*
 * Gives the sheet tests a mounted app with one blank home page, a fake service and a Telegram
 * launcher that only records links. SetUp builds on the download fixture, resets the shared static
 * state and then mounts the app, whose first build stores the page context the sheets open from.
 * Tests queue replies on the service, open a sheet and pump until its loading has ended. TearDown
 * unmounts the app before it resets the same state.
 */
#pragma once
// The download sheets' test room: a real navigator with a snack-bar host in the
// tester, the fake service with the real download engine, the Telegram opener
// recording its links, and a few helpers to open the sheets.
#include <glib.h>

#include <filesystem>

#include "core/api/premium_status.h"
#include "core/theme/app_theme.h"
#include "features/auth/auth_service.h"
#include "features/content/download_sheets/download_batch.h"
#include "features/content/download_sheets/download_choice.h"
#include "features/content/download_sheets/download_entry.h"
#include "features/content/download_sheets/files_sheet.h"
#include "features/content/download_sheets/release_files_sheet.h"
#include "features/content/download_sheets/sheet_sources.h"
#include "features/content/download_sheets/subtitle_saving.h"
#include "features/content/download_sheets/subtitles_sheet.h"
#include "features/content/download_sheets/telegram_route.h"
#include "features/download/download_test_fixture.h"
#include "features/player/data/episode_meta.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl {

using base::Json;

// One release file as the service would send it. The id doubles as message id, position and the
// last part of the link, so file(3, ...) is message 3 at position 3 with a link ending in 7/3.
inline Json file(std::int64_t id, std::string name, std::string quality,
                 std::optional<std::string> source = std::nullopt, std::int64_t size = 300'000) {
  Json f = {{"id", id},
            {"file_name", std::move(name)},
            {"resolution_label", std::move(quality)},
            {"file_size_bytes", size},
            {"channel_id", 7},
            {"message_id", id},
            {"languages", {"English"}},
            {"download_url", "https://t.me/c/7/" + std::to_string(id)},
            {"position", id}};
  // The key is left out altogether when there is no source, rather than sent as null.
  if (source) f["source"] = *source;
  return f;
}

class SheetTest : public test::DownloadTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, because the lines below use its service.
    test::DownloadTest::SetUp();
    AuthService::resetForTest();
    PremiumStatus::resetForTest();
    TelegramRoute::resetForTest();
    ReleaseFilesHooks::resetForTest();
    resetDownloadFlowForTest();
    // Episode titles come from the fake service, never from the outside API.
    g_setenv("BL_TVMAZE_ORIGIN", svc.origin().c_str(), TRUE);
    resetEpisodeMeta();
    // The launcher captures this fixture, so TearDown has to reset the route before the fixture is
    // gone.
    TelegramRoute::launcher() = [this](std::string link) -> base::Task<LinkOutcome> {
      opened.push_back(link);
      co_return LinkOutcome::opened;
    };
    svc.on("POST", "/svc/api/me/telegram-downloads").json({{"ok", true}});
    svc.on("GET", "/svc/api/content/*/buttons").json(Json::array());
    auto home = ui::pageRoute({.builder = [this](ui::Context&) {
      return ui::Builder([this](ui::Context& cx) {
        // Taken inside the navigator and the snack-bar host, so a sheet opened from this context
        // finds both above it. It is null until the home page is first built.
        page = &cx;
        return ui::Nothing();
      });
    }});
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(
                                         ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {home}}))));
    t.pump();
  }
  void TearDown() override {
    // Unmounting and settling come first, so that the sheets are gone while the fake service and
    // the hooks are still in place.
    t.mount(ui::Nothing());
    t.pumpAndSettle();
    TelegramRoute::resetForTest();
    ReleaseFilesHooks::resetForTest();
    AuthService::resetForTest();
    PremiumStatus::resetForTest();
    resetEpisodeMeta();
    g_unsetenv("BL_TVMAZE_ORIGIN");
    test::DownloadTest::TearDown();
  }
  static void resetEpisodeMeta() {
    EpisodeMetaResolver::_reset();
    BrisaluneEpisodeApi::_reset();
    TvMazeApi::_reset();
  }
  // Alternates between the event loop, for service replies, and the tester's frames, for rebuilds,
  // in up to 400 rounds. The inner condition is never true, so the loop gets its full 5 in each
  // round. The result is a last check of done, so false means the rounds ran out.
  bool pumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      base::runUntil([] { return false; }, 5);
      t.pump(16);
    }
    return done();
  }
  static void signIn() {
    AuthUser user;
    user.id = "viewer-1";
    AuthService::instance().setUser(std::make_shared<const AuthUser>(user));
  }
  DownloadSheetArgs film(std::int64_t id) const {
    return {.contentId = id, .isSeries = false, .backdropUrl = "https://img/b.jpg", .title = "Some Film"};
  }
  FilesSheetState& filesSheet() { return t.state<FilesSheetState>(ui::find::byType<FilesSheet>()); }
  void openFiles(std::int64_t id) {
    base::spawn(showFilesDownloadSheet(*page, film(id)));
    // The sheet must exist before its state is looked up, hence the order of the two checks. A
    // failed assertion returns from this helper only, so the calling test carries on.
    ASSERT_TRUE(
        pumpUntil([&] { return t.exists(ui::find::byType<FilesSheet>()) && !filesSheet().listing().loading(); }));
    t.pump(400);
  }
  // Looks for the keys file-row-1 to file-row-4 only; a test that counts rows must give its files
  // ids in that range.
  std::size_t rows() {
    std::size_t n = 0;
    for (int id = 1; id <= 4; ++id) n += t.exists(ui::find::byKey(ui::Key("file-row-" + std::to_string(id))));
    return n;
  }

  ui::Tester t{{.size = {1280, 720}}};
  ui::Context* page = nullptr;
  std::vector<std::string> opened;
};

}  // namespace bl
