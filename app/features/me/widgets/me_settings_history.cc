// The clear-history card and the app card.
#include <memory>
#include <utility>

#include "core/api/catalogue_endpoints.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/version.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/desktop_selectable.h"
#include "core/widgets/settings_kit.h"
#include "features/content/data/interactions_store.h"
#include "features/download/telegram_downloads.h"
#include "features/home/data/continue_watching.h"
#include "features/me/widgets/me_settings_cards.h"
#include "features/me/widgets/settings_icons.h"
#include "features/shell/update_card.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

// What this program calls the surface it runs on.
constexpr const char* kSurface = "linux";

// Untranslated English source strings for one kind of clear; clear() passes each through tr()
// where it is shown. The members are bare pointers, which can be held across a co_await because
// textsOf fills them from string literals, and those last as long as the program. A member pointed
// at a temporary string would dangle there.
struct ClearTexts {
  const char *title, *message, *failure, *success;
};

// An empty kind stands for the download history throughout this card, since downloads are not an
// Interaction. It has to be answered before the switch, because dereferencing an empty optional is
// undefined. The default branch carries the liked texts, so an Interaction without a case of its
// own would be worded as likes.
ClearTexts textsOf(std::optional<Interaction> kind) {
  if (!kind)
    return {"Clear your download history?",
            "Everything you opened in Telegram is removed from Downloads. Files already in Telegram stay there. It "
            "cannot be recovered afterwards.",
            "Couldn't clear download history", "Download history cleared"};
  switch (*kind) {
    case Interaction::watchlist:
      return {"Clear your watchlist?",
              "Every title on your watchlist is removed from your account. It cannot be recovered afterwards.",
              "Couldn't clear your watchlist", "Watchlist cleared"};
    case Interaction::watched:
      return {"Clear watched history?",
              "Every title marked watched on your account is unmarked, and this device's Continue watching is emptied. "
              "Neither can be recovered afterwards.",
              "Couldn't clear watched history", "Watched history cleared"};
    default:
      return {"Clear liked titles?", "Every like on your account is removed. It cannot be recovered afterwards.",
              "Couldn't clear likes", "Likes cleared"};
  }
}

// Builds the second line of the success message. Watched always gets one, because that clear also
// empties a list on this device: with 0 marks only the device is mentioned, with 1 it starts "1
// watched mark removed", with 5 "5 watched marks removed". For the other kinds a count of 0 gives
// nullopt, so the message is its title alone, and 3 on the watchlist gives "3 titles removed from
// your account."
std::optional<std::string> successDetail(std::optional<Interaction> kind, std::int64_t count) {
  // Comparing an empty optional with a value is false, so the downloads case passes this test
  // without being dereferenced.
  if (kind == Interaction::watched) {
    if (count == 0) return tr("Continue watching is empty on this device.");
    const std::string marks = count == 1 ? tr("1 watched mark") : trf("{0} watched marks", {count});
    return trf("{0} removed from your account, and this device's Continue watching is empty.", {marks});
  }
  if (count == 0) return std::nullopt;
  const char* noun = !kind                           ? (count == 1 ? "download" : "downloads")
                     : kind == Interaction::watchlist ? (count == 1 ? "title" : "titles")
                                                      : (count == 1 ? "like" : "likes");
  return trf("{0} {1} removed from your account.", {count, noun});
}

// Sends the clear to whichever service owns the kind and returns the count successDetail words.
// Nothing is caught here: an exception travels through the co_await into the try block of clear().
base::Task<std::int64_t> clearAtService(std::optional<Interaction> kind) {
  if (!kind) co_return co_await TelegramDownloads::clear();
  switch (*kind) {
    case Interaction::watchlist: co_return co_await clearWatchlistHistory();
    case Interaction::watched: co_return co_await clearWatchedHistory();
    default: co_return co_await clearLikedHistory();
  }
}

class ClearHistoryView : public ui::StatefulView {
 public:
  ClearHistoryView() : StatefulView(ui::Key("settings-clear-history")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

class ClearHistoryState : public ui::State<ClearHistoryView> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    // One divider is built and pushed wherever it is needed: four rows end up with three dividers,
    // two from the loop and one before Downloads.
    const ui::Ref line = ui::Box({.height = 1, .decoration = {.color = c.line.withOpacity(0.6)}});
    ui::Refs rows;
    const std::pair<Interaction, const char*> kinds[] = {
        {Interaction::watchlist, "Watchlist"}, {Interaction::watched, "Watched"}, {Interaction::liked, "Liked"}};
    for (const auto& [kind, label] : kinds) {
      if (!rows.empty()) rows.push_back(line);
      rows.push_back(row(c, label, kind, _clearing == kind));
    }
    rows.push_back(line);
    rows.push_back(row(c, "Downloads", std::nullopt, _clearingDownloads));
    return SettingsCard({.title = tr("Clear history"),
                         .icon = SettingsIcons::clock,
                         .child = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows))});
  }

 private:
  // True while any clear is under way. row() asks this, not its own busy flag, so one running
  // clear takes the tap away from all four rows while only its own row is shown busy.
  bool running() const { return _clearing.has_value() || _clearingDownloads; }

  // The handler is left empty while a clear runs and comes back with the rebuild that
  // setRunning(kind, false) causes. The button's key uses the untranslated label, as in
  // "clear-Watchlist", so it stays the same in every interface language.
  ui::Ref row(const AppColors& c, const char* label, std::optional<Interaction> kind, bool busy) {
    std::function<void()> tap;
    if (!running()) tap = [this, kind] { base::spawn(clear(kind)); };
    return ui::Box({.height = 52, .alignment = ui::Alignment::centerLeft},
                   ui::Row({ui::Expanded(ui::Text(tr(label), {.style = AppTypography::prose(c.text, 14, {.weight = 500})})),
                            ui::Gap(12),
                            SettingsButton({.label = tr("Clear"),
                                            .onTap = tap,
                                            .kind = SettingsButtonKind::danger,
                                            .busy = busy},
                                           ui::Key(std::string("clear-") + label))}));
  }

  // Sets the flag that belongs to the kind: watched switched on stores watched in _clearing,
  // switched off empties it, and an empty kind moves _clearingDownloads instead. It tests
  // mounted() itself, so callers only have to make sure the state object still exists.
  void setRunning(std::optional<Interaction> kind, bool on) {
    if (!mounted()) return;
    setState([&] {
      if (kind) _clearing = on ? kind : std::nullopt;
      else _clearingDownloads = on;
    });
  }

  // Runs one clear from question to message: confirm, mark the row busy, clear at the service,
  // bring this device in line, then report. The kind is taken by value because the coroutine
  // outlives the tap that started it. After a wait, alive is tested ahead of mounted(), since
  // mounted() is itself a member of a state that may be gone.
  base::Task<> clear(std::optional<Interaction> kind) {
    auto alive = _alive.guard();
    const ClearTexts texts = textsOf(kind);
    auto asking = confirmDestructive(context(), tr(texts.title), tr(texts.message), tr("Clear"));
    const bool go = co_await asking;
    // Declining leaves everything as it was, since the row is marked busy only after this point.
    if (!go || !alive || !mounted()) co_return;
    setRunning(kind, true);
    // Declared outside the try block because the success message needs it after the block has
    // ended.
    std::int64_t count = 0;
    try {
      auto clearing = clearAtService(kind);
      count = co_await clearing;
    } catch (const std::exception&) {
      if (!alive) co_return;
      setRunning(kind, false);
      if (mounted())
        showAppSnackBar(context(), tr(texts.failure),
                        {.detail = tr("The server refused. Nothing was changed — try again."), .kind = AppSnackKind::error});
      co_return;
    }
    // The service has cleared: this device follows whether or not the card still shows.
    if (kind) InteractionsStore::instance().clearKind(*kind);
    // The watched clear has a second half on this device, the Continue watching list. It is
    // awaited before the success message, which tells the viewer that list is empty.
    if (kind == Interaction::watched) {
      auto local = ContinueWatching::clearLocal();
      co_await local;
    }
    if (!alive || !mounted()) co_return;
    setRunning(kind, false);
    showAppSnackBar(context(), tr(texts.success), {.detail = successDetail(kind, count), .kind = AppSnackKind::success});
  }

  // Empty means that no Interaction is being cleared. An empty kind therefore cannot also stand
  // for a running download clear here, which is why that has a flag of its own.
  std::optional<Interaction> _clearing;
  bool _clearingDownloads = false;
  base::AliveFlag _alive;
};

// Defined after the state class because make_unique needs the complete type.
std::unique_ptr<ui::StateBase> ClearHistoryView::createState() const { return std::make_unique<ClearHistoryState>(); }

class AppCardView : public ui::StatefulView {
 public:
  AppCardView() : StatefulView(ui::Key("settings-app")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

class AppCardState : public ui::State<AppCardView> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    const std::string surface = kSurface;
    // kSurface is "linux", so the first test holds and the monitor is drawn. A value outside the
    // four named here would get the phone.
    const IconData& icon = surface == "macos" || surface == "windows" || surface == "linux" ? SettingsIcons::monitor
                           : surface == "tv"                                               ? SettingsIcons::monitor
                                                                                           : SettingsIcons::phone;
    ui::Ref version = ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
        {ui::Text(tr("Version"), {.style = AppTypography::body(12.5, {.color = c.mutedText})}), ui::Gap(2),
         DesktopSelectable({.text = appVersion(), .style = AppTypography::body(14, {.color = c.text, .weight = 600})})});
    ui::Ref check = SettingsButton(
        {.label = tr("Check for updates"), .onTap = [this] { base::spawn(checkNow()); }, .busy = _checking},
        ui::Key("settings-check-updates"));
    return SettingsCard({.title = tr("App"),
                         .subtitle = trf("Brisalune for {0}", {surfaceName()}),
                         .icon = icon,
                         .child = ui::Wrap({.spacing = 12, .runSpacing = 14, .alignment = ui::WrapAlignment::spaceBetween,
                                            .crossAxis = ui::CrossAxisAlignment::center},
                                           {version, check})});
  }

 private:
  // Keeps the button busy for the length of the check. The guard is handed on together with the
  // context, and is tested here again after the wait before _checking is touched.
  base::Task<> checkNow() {
    auto alive = _alive.guard();
    setState([&] { _checking = true; });
    auto checking = checkForUpdatesNow(context(), alive);
    co_await checking;
    if (alive && mounted()) setState([&] { _checking = false; });
  }

  bool _checking = false;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> AppCardView::createState() const { return std::make_unique<AppCardState>(); }

}  // namespace

// Kept outside the unnamed namespace because the sessions card also uses it, to title the current
// session's row.
std::string surfaceName() { return "Linux"; }

ui::Ref ClearHistoryCard() { return ui::make<ClearHistoryView>(); }

ui::Ref AppCard() { return ui::make<AppCardView>(); }

}  // namespace bl
