// The downloads cards: the folder downloads go to, and the load of the
// download preferences (Wi-Fi only, the remembered quality).
#include <memory>
#include <utility>

#include "base/async/alive.h"
#include "core/i18n/tr.h"
#include "core/telemetry/error_box.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/liquid_menu.h"
#include "core/widgets/settings_kit.h"
#include "core/widgets/tactile.h"
#include "features/download/download_location.h"
#include "features/download/download_prefs.h"
#include "features/me/widgets/me_settings_cards.h"
#include "features/me/widgets/settings_icons.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"
#include "ui/tooltip/tooltip.h"

namespace bl {

// Returns a path of at most two segments whole and cuts a longer one to "…/" plus the label.
// "/home/ana" has two segments and stays; "/home/ana/Videos" has three, so with the label "Videos"
// it becomes "…/Videos". An empty path has no segments and comes back empty.
std::string downloadTailPath(std::string path, const std::string& label) {
  // The parameter is a copy, so rewriting it leaves the caller's string alone. A short path with
  // backslashes is returned with forward slashes.
  for (char& ch : path)
    if (ch == '\\') ch = '/';
  int segments = 0;
  std::size_t i = 0;
  while (i < path.size()) {
    const std::size_t next = path.find('/', i);
    const std::size_t end = next == std::string::npos ? path.size() : next;
    // Empty stretches are not counted, so a leading, doubled or trailing slash adds nothing:
    // "C:/Media/" has two segments.
    if (end > i) ++segments;
    // After the last segment end is path.size(), so i passes the size and the loop stops.
    i = end + 1;
  }
  return segments <= 2 ? path : "…/" + label;
}

namespace {

// These ids share one string field with real folder paths in the menu, so they must never equal a
// path. change() tests for both before it takes the picked value as a folder.
constexpr const char* kDefaultItem = "__default__";
constexpr const char* kPickItem = "__pick__";

class LocationView : public ui::StatefulView {
 public:
  LocationView() : StatefulView(ui::Key("settings-download-location")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

class LocationState : public ui::State<LocationView> {
 public:
  void initState() override {
    // The listener captures this, so its subscription has to be held and dropped with the state.
    // The empty setState only asks for a rebuild; build() reads the current values from
    // DownloadLocation itself.
    _changes = DownloadLocation::instance().listen([this] {
      if (mounted()) setState([] {});
    });
    // Listening begins before the load, so a change announced by the load reaches this card.
    base::spawn(DownloadLocation::instance().load());
  }
  void dispose() override { _changes = {}; }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    DownloadLocation& where = DownloadLocation::instance();
    std::function<void()> tap;
    // While a choice is being carried out tap stays empty, and the pill has no handler to start a
    // second one.
    if (!_changing) tap = [this] { base::spawn(change()); };
    ui::Ref pill = Tactile(
        {.onTap = tap, .scale = 0.97, .semanticLabel = tr("Download location")},
        ui::ConstrainedBox(
            {.maxWidth = 280},
            ui::Box({.height = 34,
                     .padding = ui::Insets::symmetric(12, 0),
                     .decoration = {.color = c.background, .radius = 999, .border = ui::Border::all(c.line, 1)}},
                    ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                            {ui::Flexible(ui::Text(where.displayLabel(),
                                                   {.style = AppTypography::body(12.5, {.color = c.text}),
                                                    .maxLines = 1,
                                                    .overflow = ui::TextOverflow::ellipsis})),
                             ui::Gap(6),
                             AppIcon(AppIcons::chevronDown, {.size = 14, .stroke = 1.8, .color = c.mutedText})}))),
        ui::Key("download-location-pill"));
    return ui::Tooltip(
        {.message = where.displayPath(), .waitMs = 400},
        ui::Keyed(_anchor, SettingsCard({.title = tr("Download location"),
                                         .subtitle = downloadTailPath(where.displayPath(), where.displayLabel()),
                                         .subtitleMaxLines = 1,
                                         .icon = SettingsIcons::folder,
                                         .child = ui::Align({.alignment = ui::Alignment::centerLeft}, pill)})));
  }

 private:
  // Opens the menu, waits for an item and carries it out: the default clears the chosen root, the
  // pick item goes through pick(), and anything else is a folder path. A menu closed without a
  // pick changes nothing.
  base::Task<> change() {
    if (_changing) co_return;
    const auto rect = _anchor.rect();
    if (!rect) co_return;
    // Taken before the first wait, because the state can be destroyed while the menu is open.
    // After each wait alive is tested before mounted(), which would otherwise be called on a dead
    // object.
    auto alive = _alive.guard();
    DownloadLocation& where = DownloadLocation::instance();
    const std::optional<std::string> chosen = where.chosenRoot();
    std::vector<MenuItem> items = {{kDefaultItem, where.defaultLabel()}};
    // The chosen folder's own path serves as its item id, so the menu can mark it as current and
    // hand it back unchanged. Without a chosen folder there are two items and the default is the
    // current one.
    if (chosen) items.emplace_back(*chosen, DownloadLocation::shortLabel(*chosen));
    items.emplace_back(kPickItem, tr("Choose folder…"));
    auto menu = showLiquidMenu(context(), *rect, std::move(items), chosen.value_or(kDefaultItem));
    const std::optional<std::string> picked = co_await menu;
    if (!picked || !alive || !mounted()) co_return;
    setState([&] { _changing = true; });
    if (*picked == kDefaultItem) {
      auto choosing = where.choose(std::nullopt);
      co_await choosing;
    } else if (*picked == kPickItem) {
      auto picking = pick();
      co_await picking;
    } else {
      auto choosing = where.choose(*picked);
      co_await choosing;
    }
    if (alive && mounted()) setState([&] { _changing = false; });
  }

  // Catches what the folder picker throws, so change() still goes on to lower _changing. A thrown
  // error and an unusable folder each show a snack bar; other outcomes end without a message.
  base::Task<> pick() {
    auto alive = _alive.guard();
    std::optional<FolderPickOutcome> outcome;
    std::exception_ptr failure;
    try {
      auto picking = DownloadLocation::instance().pickFolder();
      outcome = co_await picking;
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      // The error is recorded even when the card is gone; only the snack bar needs a live, mounted
      // state for its context.
      ErrorBox::recordError(failure, "download_folder_pick");
      if (alive && mounted())
        showAppSnackBar(context(), tr("Could not open the folder picker"),
                        {.detail = tr("Your downloads folder has not changed."), .kind = AppSnackKind::error});
    } else if (outcome == FolderPickOutcome::unusable && alive && mounted()) {
      showAppSnackBar(context(), tr("Could not use that folder"),
                      {.detail = tr("Pick a folder inside your own storage that opens as a normal path."),
                       .kind = AppSnackKind::error});
    }
  }

  bool _changing = false;
  ui::GlobalKey _anchor;
  base::Subscription _changes;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> LocationView::createState() const { return std::make_unique<LocationState>(); }

}  // namespace

ui::Ref DownloadLocationCard() { return ui::make<LocationView>(); }

ui::Ref DownloadNetworkCard() {
  // The load is passed as a function, so it starts when the loader calls it, not when the card is
  // made.
  return PreferenceLoader([] { return DownloadPrefs::instance().load(); }, ui::Key("settings-download-network"));
}

}  // namespace bl
