#include "app_wiring.h"

#include "app_main.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "core/account_pause.h"
#include "core/api/api_client.h"
#include "core/api/hls_links.h"
#include "core/app_lifecycle.h"
#include "core/episode_alerts.h"
#include "core/i18n/tr.h"
#include "core/telemetry/error_box.h"
#include "core/theme/appearance_prefs.h"
#include "core/update/update_check.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/content_card.h"
#include "core/widgets/support_link.h"
#include "features/auth/auth_service.h"
#include "features/auth/login_screen.h"
#include "features/content/content_detail_screen.h"
#include "features/content/data/content_detail.h"
#include "features/content/data/interactions_store.h"
#include "features/content/detail_links.h"
#include "features/content/download_sheet.h"
#include "features/content/download_sheets/subtitles_sheet.h"
#include "features/content/download_sheets/telegram_route.h"
#include "features/content/lists/list_membership_sheet.h"
#include "features/download/download_count_badge.h"
#include "features/download/download_feedback.h"
#include "features/download/download_guards.h"
#include "features/download/download_manager.h"
#include "features/download/download_subtitles.h"
#include "features/download/local_copy.h"
#include "features/download/screen/downloads_screen.h"
#include "features/fast_download/fast_link.h"
#include "features/home/data/continue_watching.h"
#include "features/home/data/watched_episodes.h"
#include "features/home/screen/home_actions.h"
#include "features/home/screen/home_screen.h"
#include "features/home/widgets/follow_picks.h"
#include "features/home/widgets/offline_home.h"
#include "features/player/data/subtitle_language_prefs.h"
#include "features/player/launch/external_video.h"
#include "features/player/launch/open_player.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/player/launch/start_over_dialog.h"
#include "features/player/launch/stream_launch.h"
#include "features/player/native_video.h"
#include "features/player/screen/screen_hooks.h"
#include "features/player/sheets/episode_browser.h"
#include "features/player/sheets/title_details_panel.h"
#include "features/player/widgets/cannot_play_sheet.h"
#include "features/player/widgets/free_episode_end_sheet.h"
#include "features/premium/account_pause_notice.h"
#include "features/profiles/profiles.h"
#include "features/shell/app_sheet.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/shell_links.h"
#include "features/shell/shell_navigator.h"
#include "features/shell/title_bar.h"
#include "features/watch_party/data/party_episode.h"
#include "ui/navigation/navigator.h"
#include "ui/view.h"

namespace bl {

namespace {

base::Subscriptions& fills() {
  static auto* all = new base::Subscriptions();
  return *all;
}

bool signedIn() { return AuthService::instance().user() != nullptr; }

std::optional<std::string> signedInId() {
  if (auto user = AuthService::instance().user()) return user->id;
  return std::nullopt;
}

// The session restore starts the launch update check first; reports name the viewer, and
// beta testers also read the beta feed.
void wireSignIn() {
  fills() += AuthService::launchUpdateCheck.fill([] { base::spawn(UpdateCheck::checkOnLaunch()); });
  fills() += ShellLinks::signInScreen.fill([] { return ui::make<LoginScreen>(); });
  fills() += ErrorBox::userId.fill(signedInId);
  fills() += UpdateCheck::betaTester.fill([] {
    auto user = AuthService::instance().user();
    return user && user->isBetaTester();
  });
}

// The viewer who left takes the local watch progress along.
void wireWatchProgress() {
  auto wipe = [] {
    base::spawn(ContinueWatching::clearLocal());
    base::spawn(WatchedEpisodes::clearLocal());
  };
  fills() += AuthService::instance().readerForgotten.connect(wipe);
  fills() += AuthService::instance().signedOut.connect(wipe);
}

// The reader of this device went away: the profiles forget what kids mode kept.
void wireProfiles() {
  fills() += AuthService::instance().onForgetReader.fill([] { Profiles::instance().forgetReader(); });
}

// A pause of the account is told above every screen.
void wireAccountPause() { fills() += AccountPauses::onPause.fill(showAccountPauseFromRoot); }

// What episode alerts need of the service client, the sign-in state and the lifecycle.
class ServiceAlertsHost final : public AlertsHost {
 public:
  base::Task<base::Json> fetchAlerts(Query query) override {
    auto call = api().getJson("/api/me/alerts", {.fresh = true, .query = std::move(query)});
    Decoded answer = co_await call;
    co_return answer.value_or(base::Json());
  }
  base::Task<> postShown(base::Json body) override {
    auto call = api().postJsonQuiet("/api/me/alerts/shown", std::move(body));
    co_await call;
  }
  bool signedIn() override { return AuthService::instance().user() != nullptr; }
  base::Subscription onReturnToFront(std::function<void()> fn) override {
    return AppLifecycle::onResume(std::move(fn));
  }
};

void wireEpisodeAlerts() {
  static ServiceAlertsHost host;
  EpisodeAlerts::setHost(&host);
}

// A video file from outside opens on the player, one launch at a time; the account's
// subtitle languages and look are pulled (or a look picked offline pushed) when the shell starts.
void wireShellLinks() {
  fills() += ShellLinks::syncAccountPreferences.fill([] {
    base::spawn(SubtitleLanguagePrefs::syncFromServer());
    base::spawn(AppearancePrefs::instance().syncFromServer());
  });
  fills() +=
      ShellLinks::openExternalVideo.fill([](LaunchView view, std::string path, std::optional<std::string> title) {
        return openExternalVideo(std::move(view), std::move(path), std::move(title));
      });
  fills() +=
      ShellLinks::runLaunch.fill([](std::function<base::Task<>()> launch, bool takeOver, std::function<bool()> alive) {
        return PlayerLaunchGate::run(std::move(launch), std::move(alive), takeOver);
      });
}

Interaction interactionOf(PosterMark mark) {
  return mark == PosterMark::watchlist ? Interaction::watchlist : Interaction::watched;
}

base::Task<> toggleMark(PosterMark mark, std::int64_t id) {
  auto toggling = InteractionsStore::instance().toggle(interactionOf(mark), id);
  co_await toggling;
}

base::Task<> streamFromPoster(ui::Context& cx, base::AliveGuard alive, PosterStreamRequest r,
                              std::function<void()> onSettled) {
  StreamLaunchOptions options{.onSettled = std::move(onSettled)};
  if (r.runtimeMinutes) options.runtimeMinutes = *r.runtimeMinutes;
  return startStream(LaunchView(&cx, std::move(alive)), r.contentId, r.posterUrl.value_or(""), r.title,
                     std::move(options));
}

// The poster card's actions: the stream launcher, the viewer's marks and the download sheet.
void wirePosterCards() {
  fills() += PosterHooks::signedIn.fill(signedIn);
  fills() += PosterHooks::startStream.fill(streamFromPoster);
  fills() += PosterHooks::hasMark.fill(
      [](PosterMark mark, std::int64_t id) { return InteractionsStore::instance().has(interactionOf(mark), id); });
  fills() += PosterHooks::toggleMark.fill(toggleMark);
  fills() += InteractionsStore::instance().listen([] { PosterHooks::marksChanged.emit(); });
  fills() += PosterHooks::showDownloadSheet.fill([](ui::Context& cx, PosterDownloadRequest r) {
    base::spawn(showDownloadSheet(cx, r.contentId, r.isSeries, r.posterUrl, r.runtimeMinutes, r.title));
  });
}

base::Task<bool> signInFromLaunch(LaunchView view) {
  if (ui::Context* cx = view.context()) {
    auto route = ui::pageRoute({.builder = [](ui::Context&) { return ShellLinks::signInScreen(); }});
    auto shown = ui::Navigator::rootOf(*cx).push(std::move(route));
    co_await shown;
  }
  co_return signedIn();
}

// What a launch tells the viewer and asks: snack bars, the start-over question, sign-in, support.
void wireLaunchFeedback() {
  fills() += LaunchHooks::snackBar.fill([](LaunchView view, SnackMessage m) {
    if (ui::Context* cx = view.context())
      showAppSnackBar(*cx, m.title, {.detail = m.detail, .kind = m.kind, .onTap = m.onTap});
  });
  fills() += LaunchHooks::askStartOver.fill(askStartOverDialog);
  fills() += LaunchHooks::signIn.fill(signInFromLaunch);
  fills() += LaunchHooks::tapVerb.fill([](LaunchView view) {
    ui::Context* cx = view.context();
    return cx && !DesktopShell::of(*cx) ? tr("Tap") : tr("Click");
  });
  fills() += LaunchHooks::openSupport.fill([](LaunchView view) {
    if (ui::Context* cx = view.context()) base::spawn(SupportLinks::open(*cx));
  });
}

// A title's page opens on the shell's navigator, playing a linked place once.
void wireTitlePage() {
  fills() += ShellLinks::openContentDetail.fill([](ui::Context& cx, std::int64_t id, std::optional<WatchPlace> play) {
    ui::NavigatorState* nav = ShellNavigator::of(cx);
    if (!nav) return;
    auto route = ui::pageRoute({.builder = [id, play](ui::Context&) {
      return ui::make<ContentDetailScreen>(ContentDetailScreen::Args{.contentId = id, .play = play});
    }});
    base::spawn(nav->push(std::move(route)));
  });
  // The title page's sections: the list sheet.
  fills() += DetailLinks::showListMembershipSheet.fill(showListMembershipSheet);
  fills() += DetailLinks::partyEpisode.fill(partyEpisode);
}

void wirePlayback() { fills() += HlsLinks::onNote.fill(NativeVideo::noteLink); }

// The Home tab, and the marks it reloads after new follows.
void wireHome() {
  fills() += ShellLinks::homeScreen.fill([] { return ui::make<HomeScreen>(); });
  fills() += FollowPicks::reloadMarks.fill([] { base::spawn(InteractionsStore::instance().load()); });
}

// The offline home shows what the finished downloads on this device can play.
base::Task<OfflineHomeShelf> offlineHomeShelf(std::vector<ContinueEntry> entries) {
  auto reading = readOfflineShelf(std::move(entries));
  OfflineShelf shelf = co_await reading;
  OfflineHomeShelf out;
  for (OfflineResume& r : shelf.resumes)
    out.resumes.push_back({.entry = std::move(r.entry), .copy = std::move(r.copy), .exact = r.exact});
  for (OfflineTitle& t : shelf.titles)
    out.titles.push_back({.title = t.group.title,
                          .isSeries = t.group.isSeries,
                          .poster = t.group.poster,
                          .fileCount = t.fileCount,
                          .bytes = t.bytes,
                          .copy = std::move(t.copy)});
  co_return out;
}

// Downloads around the engine: the sidebar's count badge and the toast on the root overlay.
void wireDownloads() {
  fills() +=
      ShellLinks::downloadCountBadge.fill([](std::optional<ui::Color> ring) { return DownloadCountBadge(ring); });
  fills() += DownloadFeedback::rootOverlay.fill(appRootOverlay);
  fills() += DownloadHooks::fastLinkCurrent.fill(currentFastLink);
  // The player's library subtitles kept beside downloads.
  fills() += PlayerScreenHooks::keptSubtitles.fill(DownloadSubtitles::saved);
  fills() += PlayerScreenHooks::keepSubtitle.fill(DownloadSubtitles::keepForDownload);
  // A continue-watching entry plays its finished download in place of the stream.
  fills() += HomeActionHooks::resumeFromDownload.fill(resumeFromDownload);
  fills() += OfflineHome::readShelf.fill(offlineHomeShelf);
}

// The player's episode browser downloads an episode through the download engine.
void wireEpisodeDownloads() {
  fills() += EpisodeBrowserHooks::isOnDevice.fill(
      [](std::string fileName, std::int64_t size, std::string title) -> base::Task<bool> {
        OnDeviceQuery q{.fileName = std::move(fileName), .isSeries = true, .size = size, .title = std::move(title)};
        auto asking = DownloadManager::isOnDevice(std::move(q));
        co_return co_await asking;
      });
  fills() += EpisodeBrowserHooks::confirmMeteredStart.fill(
      [](ui::Context* cx, std::function<bool()> alive, std::int64_t bytes) -> base::Task<bool> {
        MeteredStart ask{.context = cx, .alive = std::move(alive), .bytes = bytes};
        auto asking = confirmMeteredStart(std::move(ask));
        co_return co_await asking;
      });
  fills() += EpisodeBrowserHooks::start.fill([](EpisodeDownloadAsk a) -> base::Task<EpisodeDownloadAnswer> {
    DownloadRequest r{.channelId = a.channelId,
                      .messageId = a.messageId,
                      .contentId = a.contentId,
                      .fileName = a.fileName,
                      .isSeries = true,
                      .posterUrl = a.posterUrl,
                      .size = a.sizeBytes,
                      .title = a.seriesTitle,
                      .episodeLabel = a.episodeLabel};
    auto starting = DownloadManager::start(std::move(r));
    DownloadResult result = co_await starting;
    co_return EpisodeDownloadAnswer{.id = result.id, .message = result.message};
  });
}

// The Downloads screen: the shell's destination, the root page of the narrow
// layout (never a second one on stage) and the toasts' quiet while it is in front.
void wireDownloadsScreen() {
  fills() += ShellLinks::downloadsScreen.fill([] { return ui::make<DownloadsScreen>(); });
  fills() += ShellLinks::openDownloadsOnRoot.fill([](ui::NavigatorState& root) {
    if (DownloadsScreen::shownCount() >= 1) return;
    base::spawn(root.push(ui::pageRoute({.builder = [](ui::Context&) { return ui::make<DownloadsScreen>(); }})));
  });
  fills() += DownloadFeedback::downloadsInFront.fill([] { return DownloadsScreen::frontCount(); });
  // A Telegram history row opens its link, short-link hosts rewritten, outside a sheet.
  fills() += DownloadsScreenHooks::openTelegram.fill(
      [](ui::Context& cx, base::AliveGuard alive, std::string link) -> base::Task<> {
        TelegramRouteOptions options{.inSheet = false};
        auto taking = TelegramRoute::take(cx, std::move(alive), toRudevoziVor(link), std::move(options));
        co_await taking;
      });
}

}  // namespace

// ---- the download sheets: the title page's subtitles sheet.
void wireDownloadSheets() {
  fills() += DetailLinks::showSubtitlesSheet.fill([](ui::Context& cx, DetailTitleRef ref) {
    base::spawn(showSubtitlesSheet(
        cx,
        {.contentId = ref.contentId, .title = ref.title, .isSeries = ref.isSeries, .backdropUrl = ref.backdropUrl}));
  });
}

// ---- The player's end sheets, shown by the shell's sheet presenter.
base::Task<> showCannotPlayFromLaunch(LaunchView view, std::string path, std::string title) {
  ui::Context* cx = view.context();
  if (!cx) co_return;
  std::optional<std::string> named = title.empty() ? std::nullopt : std::optional(title);
  SheetBuilder sheet = [path, named, messenger = ui::GlobalKey()](ui::Context& inner) {
    return ui::make<SheetMessenger>(
        messenger, CannotPlaySheetView({.path = path, .title = named, .dialog = AppSheet::isDialog(inner)}));
  };
  auto shown = showAppSheetAny(std::move(sheet), *cx, {.isScrollControlled = true});
  co_await shown;
}

base::Task<bool> showFreeEpisodeEndFromLaunch(LaunchView view, std::int64_t next, std::optional<std::string> price,
                                              std::optional<std::string> still) {
  ui::Context* cx = view.context();
  if (!cx) co_return false;
  SheetBuilder sheet = [next, price, still](ui::Context& inner) {
    return FreeEpisodeEndSheetView(
        {.episode = next, .price = price, .still = still, .dialog = AppSheet::isDialog(inner)});
  };
  auto shown = showAppSheet<bool>(std::move(sheet), *cx,
                                  {.barrierColor = ui::Color::black.withOpacity(0.6), .isScrollControlled = true});
  const std::optional<bool> unlock = co_await shown;
  co_return unlock.value_or(false);
}

void wirePlayerEndSheets() {
  fills() += PlayerPageHooks::showCannotPlay.fill(showCannotPlayFromLaunch);
  fills() += LaunchHooks::showFreeEpisodeEnd.fill(showFreeEpisodeEndFromLaunch);
}
// ---- end of the player's end sheets

// A person or studio tapped in a player's title details opens its page on the shell.
void wireTitleLinks() {
  fills() += TitleDetailsHooks::openLink.fill(
      [](ui::Context& cx, TitleLink l, std::function<base::Task<bool>()> leave) -> base::Task<> {
        TitleLinkTarget target{
            .imageUrl = l.imageUrl, .name = l.name, .personId = l.personId, .roles = l.roles, .studioId = l.studioId};
        auto opening = openTitleLink(cx, std::move(target), std::move(leave));
        co_await opening;
      });
}

void wireApp() {
  wireSignIn();
  wireWatchProgress();
  wireProfiles();
  wireAccountPause();
  wireEpisodeAlerts();
  wireShellLinks();
  wirePosterCards();
  wireLaunchFeedback();
  wirePlayback();
  wireTitlePage();
  wireHome();
  wireDownloads();
  wireEpisodeDownloads();
  wireDownloadSheets();
  wireDownloadsScreen();
  wirePlayerEndSheets();
  wireTitleLinks();
}

void unwireAppForTest() {
  fills().clear();
  EpisodeAlerts::setHost(nullptr);
}

}  // namespace bl
