// The Downloads screen's Telegram history: the titles the viewer opened in
// Telegram, loaded a page at a time under the local rows. Every full load
// raises the generation, so a page or a removal answered for an older load,
// or for another account, never touches the rows shown now.
#include <algorithm>
#include <chrono>

#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/hover_highlight.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/download/screen/downloads_icons.h"
#include "features/download/screen/downloads_rows.h"
#include "features/download/screen/downloads_screen.h"
#include "features/shell/shell_links.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

// Treats an empty string like a missing one, so the fallbacks in TelegramRow work for both.
std::optional<std::string> shown(const std::optional<std::string>& text) {
  return text && !text->empty() ? text : std::nullopt;
}

// The count is left out for the failed face, where no total is known. The larger top gap of 20
// separates the section from local rows above it.
ui::Ref TelegramHeading(std::optional<std::int64_t> count, bool belowDownloads) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs line{
        AppIcon(DownloadsIcons::plane, {.size = 16, .color = c.mutedText}), ui::Gap(8),
        ui::Expanded(ui::Text(tr("Through Telegram"),
                              {.style = AppTypography::head(15, {.color = c.text, .weight = 600}), .maxLines = 1}))};
    if (count)
      line.push_back(ui::Text(std::to_string(*count),
                              {.style = AppTypography::body(12.5, {.color = c.mutedText, .weight = 600})}));
    return ui::Padding({.top = belowDownloads ? 20.0 : 4.0},
                       ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, line));
  });
}

// Everything one history row needs. The row is held by value, so the view stays valid after the
// entry has left the screen's list.
struct TelegramRowSpec {
  TelegramDownload row;
  std::function<void()> open, remove;
  std::function<void()> openTitle;  // none without a title
};

ui::Ref TelegramRow(TelegramRowSpec s) {
  // Must be computed before the builder below, whose capture moves s away.
  const std::string key = "telegram:" + std::to_string(s.row.id);
  return ui::Keyed(
      key, ui::Builder([s = std::move(s)](ui::Context& cx) {
        const AppColors& c = AppColors::of(cx);
        const TelegramDownload& r = s.row;
        auto line = [](std::string text, ui::TextStyle style) {
          return ui::Text(std::move(text), {.style = std::move(style), .maxLines = 1});
        };
        ui::Refs text{shown(r.title) ? line(*r.title, AppTypography::head(15, {.color = c.text}))
                                     : line(tr("Title unavailable"), AppTypography::head(15, {.color = c.mutedText}))};
        // The season label wins over the file name: with "Season 2" and "Night.Rails.S02.mkv" the
        // row shows "Season 2". With neither, the line and its gap are dropped.
        if (auto second = shown(r.seasonLabel) ? r.seasonLabel : shown(r.fileName)) {
          text.push_back(ui::Gap(3));
          text.push_back(line(*second, AppTypography::body(12.5, {.color = c.mutedText})));
        }
        std::string facts = longDate(Moment(std::chrono::milliseconds(r.tappedAtMs)));
        // The quality goes in front of the date, as in "1080p · 1 December 2026"; without one the
        // date stands alone.
        if (auto quality = shown(r.quality)) facts = *quality + " · " + facts;
        text.push_back(ui::Gap(3));
        text.push_back(line(facts, AppTypography::body(12, {.color = c.mutedText})));
        ui::Ref card =
            ui::Box({.padding = ui::Insets::all(10),
                     .decoration = {.color = c.card, .radius = 16, .border = ui::Border::all(c.line, 1)}},
                    ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                            {Thumbnail(r.poster, nullptr, false), ui::Gap(12),
                             ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, text)), ui::Gap(10),
                             DownloadAction({.icon = DownloadsIcons::plane,
                                             .label = tr("Open in Telegram"),
                                             .onTap = s.open,
                                             .primary = true}),
                             ui::Gap(6),
                             DownloadAction({.icon = AppIcons::close,
                                             .label = tr("Remove from downloads"),
                                             .onTap = s.remove,
                                             .danger = true})}));
        // An empty openTitle leaves the card itself without a tap action, while its two buttons
        // keep theirs.
        return ui::make<HoverHighlight>(16, Tactile({.onTap = s.openTitle, .scale = 0.99}, card));
      }));
}

ui::Ref TelegramFailed(std::function<void()> retry) {
  return ui::Builder([retry = std::move(retry)](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    return ui::Padding({.top = 12},
                       ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                                  {ui::Text(tr("Couldn't load what you opened in Telegram."),
                                            {.style = AppTypography::body(13, {.color = c.mutedText})}),
                                   ui::Gap(10), ui::Keyed("telegram-retry", Pill(tr("Try again"), retry))}));
  });
}

}  // namespace

// Returns the id the history belongs to, or nothing when nobody is signed in or when no history is
// kept. loadTelegram uses it both to decide whether to ask and to notice a change of account.
std::optional<std::string> DownloadsScreenState::historyAccount() {
  const auto& user = AuthService::instance().user();
  if (!user || !TelegramDownloads::kept()) return std::nullopt;
  return user->id;
}

// Callers reach this after waiting for an answer, so the screen may have been taken down; then
// there is no context to show the message on.
void DownloadsScreenState::errorSnack(const std::string& title, const std::string& detail) {
  if (mounted()) showAppSnackBar(context(), title, {.detail = detail, .kind = AppSnackKind::error});
}

// Loads the first page anew. Rows of the same account stay visible while the answer is on its way,
// and a change of account empties the section at once.
base::Task<> DownloadsScreenState::loadTelegram() {
  base::AliveGuard alive = _alive.guard();
  // Raised before the account check, so signing out also invalidates answers still on their way.
  const std::int64_t generation = ++_telegram.generation;
  const std::optional<std::string> account = historyAccount();
  setState([&] {
    // The new section must be given the generation just taken. Without it the replacement would
    // lose the number, and the check after the wait would compare against the wrong one.
    if (account != _telegram.account) _telegram = TelegramSection{.account = account, .generation = generation};
    // A page still out will be dropped by its generation check before it can clear this flag
    // itself. Left set, the flag would make moreTelegram return at once from then on.
    _telegram.loadingMore = false;
  });
  if (!account) co_return;
  std::optional<TelegramDownloadPage> page;
  try {
    page = co_await TelegramDownloads::list();
  } catch (const std::exception&) {
  }
  // The guard is tested first because mounted() and _telegram belong to an object that may be gone
  // after the wait.
  if (!alive || !mounted() || generation != _telegram.generation) co_return;
  setState([&] {
    if (!page) {
      // The failure face appears only if this account's history has never loaded. A failed reload
      // leaves the rows as they were.
      if (!_telegram.loaded) _telegram.failed = true;
      return;
    }
    _telegram.rows = std::move(page->items);
    _telegram.total = page->total;
    _telegram.more = page->hasMore;
    _telegram.loaded = true;
    _telegram.failed = false;
  });
}

base::Task<> DownloadsScreenState::moreTelegram() {
  // Ignores a tap while a page is out, so "Loading…" can stay tappable without sending a second
  // request.
  if (_telegram.loadingMore || !_telegram.more) co_return;
  base::AliveGuard alive = _alive.guard();
  const std::int64_t generation = _telegram.generation;
  setState([&] { _telegram.loadingMore = true; });
  // The offset is the number of rows held, not of items received. If 50 rows are followed by a
  // page of 60 with ten repeats, 100 rows are held and the next offset is 100.
  TelegramListOptions next{.offset = static_cast<std::int64_t>(_telegram.rows.size())};
  std::optional<TelegramDownloadPage> page;
  try {
    auto listing = TelegramDownloads::list(next);
    page = co_await listing;
  } catch (const std::exception&) {
  }
  // Leaving without clearing loadingMore is fine here: the load that raised the generation has
  // already cleared it.
  if (!alive || !mounted() || generation != _telegram.generation) co_return;
  setState([&] {
    _telegram.loadingMore = false;
    if (!page) return;
    for (TelegramDownload& item : page->items) {
      // Pages can overlap when the history shifts between requests. A known id keeps its old place
      // and data, which also keeps the row keys unique.
      const bool known = std::any_of(_telegram.rows.begin(), _telegram.rows.end(),
                                     [&](const TelegramDownload& r) { return r.id == item.id; });
      if (!known) _telegram.rows.push_back(std::move(item));
    }
    _telegram.total = page->total;
    _telegram.more = page->hasMore;
  });
  if (!page) errorSnack(tr("Couldn't load more"));
}

// Takes the row off the screen first and asks the service afterwards, putting it back if that
// fails. The row is passed by value because the copy must outlive the erased entry.
base::Task<> DownloadsScreenState::removeTelegram(TelegramDownload row) {
  auto& rows = _telegram.rows;
  auto at = std::find_if(rows.begin(), rows.end(), [&](const TelegramDownload& r) { return r.id == row.id; });
  // A second tap on a row already taken out ends here, without another request.
  if (at == rows.end()) co_return;
  // Kept as an index, since the iterator is no longer valid once the row is erased.
  const std::size_t position = static_cast<std::size_t>(at - rows.begin());
  base::AliveGuard alive = _alive.guard();
  const std::int64_t generation = _telegram.generation;
  setState([&] {
    rows.erase(at);
    _telegram.total = std::max<std::int64_t>(0, _telegram.total - 1);
  });
  try {
    // A normal return means the removal stands and nothing more is to be done; a failure arrives
    // as an exception and falls through to the restore below.
    co_await TelegramDownloads::remove(row.id);
    co_return;
  } catch (const std::exception&) {
  }
  if (!alive || !mounted()) co_return;
  const bool shownAgain = std::any_of(_telegram.rows.begin(), _telegram.rows.end(),
                                      [&](const TelegramDownload& r) { return r.id == row.id; });
  // Both conditions are needed. A newer load has brought its own rows and total, and a row that is
  // already present must not be inserted twice.
  if (generation == _telegram.generation && !shownAgain)
    setState([&] {
      auto& now = _telegram.rows;
      // Other rows may have gone during the wait, so the index is capped: a row from position 2
      // returns at the end of a list that now has one entry.
      now.insert(now.begin() + static_cast<std::ptrdiff_t>(std::min(position, now.size())), row);
      _telegram.total += 1;
    });
  // Said even when the row was not put back, because the removal failed either way.
  errorSnack(tr("Couldn't remove it"), tr("Nothing was changed. Try again."));
}

// Gives the section as separate list items: the heading, the rows, then the pill. An empty result
// tells body() that there is no history to show.
std::vector<ui::Ref> DownloadsScreenState::telegramRows(bool belowDownloads) {
  if (_telegram.failed)
    return {TelegramHeading(std::nullopt, belowDownloads), TelegramFailed([this] { base::spawn(loadTelegram()); })};
  if (_telegram.rows.empty()) return {};
  std::vector<ui::Ref> items{TelegramHeading(_telegram.total, belowDownloads)};
  for (const TelegramDownload& r : _telegram.rows) {
    TelegramRowSpec line{.row = r};
    // The link is copied because r refers into _telegram.rows, which a removal or a reload can
    // change before the tap.
    line.open = [this, link = r.link] {
      base::spawn(DownloadsScreenHooks::openTelegram(context(), _alive.guard(), link));
    };
    line.remove = [this, r] { base::spawn(removeTelegram(r)); };
    if (shown(r.title))
      line.openTitle = [this, id = r.contentId] { ShellLinks::openContentDetail(context(), id, std::nullopt); };
    items.push_back(TelegramRow(std::move(line)));
  }
  // The pill stays in place while a page loads and changes its text only; moreTelegram ignores
  // taps meanwhile.
  if (_telegram.more)
    items.push_back(ui::Center(ui::Keyed("telegram-more", Pill(_telegram.loadingMore ? tr("Loading…") : tr("Show more"),
                                                               [this] { base::spawn(moreTelegram()); }))));
  return items;
}

// Completes after both the local list and the history have finished, so the refresh gesture covers
// the two together.
base::Task<> DownloadsScreenState::refreshAll() {
  auto local = refresh();
  auto history = loadTelegram();
  co_await local;
  co_await history;
}

}  // namespace bl
