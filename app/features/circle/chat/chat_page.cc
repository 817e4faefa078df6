// The chat's page: the header bar, the message area in its four states, and
// the rows with day separators, runs by author, the earlier button and the
// seen-by strip.
#include "core/i18n/tr.h"
#include "core/storage/app_storage.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_snack_bar.h"
#include "features/auth/auth_service.h"
#include "features/circle/chat/chat_state.h"
#include "features/circle/data/circle_cache.h"
#include "features/circle/data/rename_nudge_kept.h"
#include "features/circle/widgets/chat_views.h"
#include "features/circle/widgets/circle_settings_sheet.h"
#include "features/shell/app_sheet.h"
#include "features/shell/desktop_shell.h"
#include "platform/prefs/prefs.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"
#include "ui/whole_pixels.h"

namespace bl {

namespace {

// A row of the list: a message (its index) or a day.
struct ChatRow {
  // Stays -1 on a day's row, and only then does the day below mean anything; _list tests the sign
  // to tell the two kinds apart.
  int message = -1;
  CalendarDay day;
};

// Puts a day's row before the first message of each new day. Messages from Monday, Monday and
// Tuesday give five rows: Monday, 0, 1, Tuesday, 2. A message without a day gets no separator and
// leaves the last day standing, so the next message of that same day does not repeat it. A day's
// row is thus directly followed by a message, which the list's itemKey depends on.
std::vector<ChatRow> rowsWithDays(const std::vector<CircleMessage>& messages) {
  std::vector<ChatRow> rows;
  std::optional<CalendarDay> last;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (const std::optional<CalendarDay> day = messages[i].day(); day && day != last) {
      rows.push_back({.day = *day});
      last = day;
    }
    rows.push_back({.message = static_cast<int>(i)});
  }
  return rows;
}

// Whether b continues a's run: same author, same day, neither a system line nor a party card.
bool sameRun(const CircleMessage& a, const CircleMessage& b) {
  // Two messages that both lack a day compare equal here and can still form a run.
  return !a.isSystem() && !a.isPartyCard() && !b.isSystem() && !b.isPartyCard() && a.userId == b.userId &&
         a.day() == b.day();
}

}  // namespace

// Lays the bar and nudge, the body and the composer in one column at most 720 wide. The body alone
// is Expanded, so it takes the height the other two leave and gives way when the composer grows.
ui::Ref CircleChatState::build(ui::Context& cx) {
  const AppColors& p = c(cx);
  // The message list on whole pixels and a pixel clear of the bar and the composer: a wheel
  // step then moves its pixels instead of repainting it whole.
  ui::Ref top =
      ui::WholePixels(ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                 {_bar(cx), _renameNudge()}));
  return ui::Box({.decoration = {.color = p.background}},
                 ui::Center(ui::ConstrainedBox({.maxWidth = 720},
                                               ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                                          {top, ui::Expanded(ui::Padding({.vertical = 1}, _body(cx))),
                                                           ui::WholePixels(_composerBar(cx))}))));
}

ui::Ref CircleChatState::_bar(ui::Context& cx) {
  const AppColors& p = c(cx);
  ui::Refs row;
  // In a pane there is no page to go back from, so a gap replaces the back button.
  if (view().args.inPane) {
    row.push_back(ui::Gap(12));
  } else {
    row.push_back(CirclePill(
        "‹",
        [this] {
          if (mounted()) ui::Navigator::of(context()).maybePop();
        },
        "chat-back", tr("Back")));
    // Wraps the pill just added by replacing the last entry, so it must run before the gap goes
    // in.
    row.back() = ui::Semantics({.label = tr("Back")}, row.back());
    row.push_back(ui::Gap(8));
  }
  // The name may not be known yet; the title then falls back to a general word and the face to
  // "?".
  const std::string title = _name.value_or(tr("Circle"));
  const std::string initial = _name && !_name->empty() ? upperText(_name->substr(0, 1)) : "?";
  row.push_back(CircleFace(32, _detail ? _detail->image : std::nullopt, initial));
  row.push_back(ui::Gap(10));
  ui::Refs titles{ui::Text(
      title,
      {.style = AppTypography::head(16, {.color = p.text}), .maxLines = 1, .overflow = ui::TextOverflow::ellipsis})};
  if (_memberCount)
    titles.push_back(ui::Text(std::to_string(*_memberCount) + (*_memberCount == 1 ? " member" : " members"),
                              {.style = AppTypography::body(12, {.color = p.mutedText})}));
  row.push_back(ui::Expanded(
      ui::Semantics({.role = ui::SemanticsRole::heading, .merge = true},
                    ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                               std::move(titles)))));
  row.push_back(CirclePill(
      tr("Settings"), [this] { base::spawn(_openSettings()); }, "chat-settings", tr("Circle settings")));
  row.back() = ui::Semantics({.label = tr("Circle settings")}, row.back());
  return ui::Box({.padding = ui::Edges{.horizontal = 8, .vertical = 8},
                  .decoration = {.border = ui::Border{.bottom = ui::BorderSide{p.line, 1}}}},
                 ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, std::move(row)));
}

// Picks one of four views. Loaded messages take precedence over _error, so a later failure does
// not take a list off the screen. The key names the state: the switcher animates from
// "chat-loading" to "chat-messages", while new messages keep the same key and do not set off a
// fade.
ui::Ref CircleChatState::_body(ui::Context& cx) {
  ui::Ref shown;
  std::string key;
  if (!_messages && !_error) {
    shown = ChatSkeleton(), key = "loading";
  } else if (!_messages) {
    shown = ChatFailed([this] {
      // Clearing the error first brings back the skeleton, since _messages is still unset, and the
      // load then starts again behind it.
      setState([&] { _error = nullptr; });
      base::spawn(_load());
    });
    key = "failed";
  } else if (_messages->empty()) {
    shown = ChatEmpty(), key = "empty";
  } else {
    shown = _list(cx), key = "messages";
  }
  return ui::AnimatedSwitcher({.durationMs = 220}, ui::Keyed(ui::Key("chat-" + key), shown));
}

// Builds the lazy list from a snapshot. Rows hold indices into the messages, so both are copied
// into shared pointers that builder and itemKey keep; a change to _messages before the next build
// then cannot leave an index pointing at the wrong message.
ui::Ref CircleChatState::_list(ui::Context& cx) {
  auto rows = std::make_shared<std::vector<ChatRow>>(rowsWithDays(*_messages));
  const int earlier = _hasMore ? 1 : 0;
  // One slot for the earlier button if there is more, the rows, and one for the seen-by strip.
  // Three messages over two days with more to load make 1 + 5 + 1 = 7.
  const int count = earlier + static_cast<int>(rows->size()) + 1;
  const std::shared_ptr<const AuthUser> viewer = AuthService::instance().user();
  const bool desktop = DesktopShell::of(cx);
  auto messages = std::make_shared<std::vector<CircleMessage>>(*_messages);
  const bool dm = _detail && _detail->isDm();
  return ui::Keyed(
      ui::Key("messages"),
      ui::LazyList(
          {.controller = &_scroll,
           .itemCount = count,
           .builder = [this, rows, earlier, count, viewer, desktop, messages, dm](ui::Context&, int index) -> ui::Ref {
             if (earlier && index == 0) return EarlierButton(_loadingEarlier, [this] { base::spawn(_earlier()); });
             if (index == count - 1) return SeenBy(_seenBy, dm);
             // Shifts past the earlier button: with it shown, index 1 is row 0.
             const ChatRow& row = (*rows)[static_cast<std::size_t>(index - earlier)];
             if (row.message < 0) return DaySeparator(row.day);
             const auto at = static_cast<std::size_t>(row.message);
             const CircleMessage& m = (*messages)[at];
             if (m.isSystem()) return SystemLine(m);
             // Tested before the bubble is built, as a card has none of its taps, votes or
             // reactions. The key is tied to the message's id, so the card keeps its identity when
             // its index changes.
             if (m.isPartyCard())
               return ui::Keyed(ui::Key("party-" + std::to_string(m.id)),
                                PartyDoors::partyCardMessage({.code = m.ref->code.value_or(""),
                                                              .title = m.ref->title,
                                                              .image = m.ref->image,
                                                              .circleId = id()}));
             const bool mine = viewer && m.userId == viewer->id;
             // The test for the first message comes before the look at its neighbour, as at - 1
             // would wrap round for an unsigned 0; the line below guards the other end likewise.
             // In a run of three by someone else, the name stands on the first and the face by the
             // last.
             const bool starts = at == 0 || !sameRun((*messages)[at - 1], m);
             const bool ends = at + 1 == messages->size() || !sameRun(m, (*messages)[at + 1]);
             // The pointer leads into the snapshot, which the builder's shared pointer keeps in
             // place.
             BubbleOptions o{.message = &m, .own = mine, .showName = starts && !mine, .showFace = ends && !mine};
             // The handlers capture the message itself, not the reference, so they still hold it
             // if they run after this snapshot is gone.
             o.onTap = [this, m] { base::spawn(_actions(m)); };
             if (desktop) o.onSecondary = [this, m](ui::Offset pos) { base::spawn(_messageMenu(m, pos)); };
             o.onVote = [this, m](std::optional<std::int64_t> option) { base::spawn(_vote(m, option)); };
             o.onReact = [this, m](const std::string& emoji, bool on) { base::spawn(_react(m, emoji, on)); };
             return Bubble(std::move(o));
           },
           // Rows past the view are built between frames, both ways, so a wheel only moves rows.
           .buildAheadExtent = 900,
           // Named by the message they show (a day's row by the message it heads, the button by the
           // message it loads before), so the rows in view stay there as an earlier page comes in.
           .itemKey =
               [rows, earlier, count, messages](int index) {
                 // The id in the key changes when an earlier page comes in front, so the button
                 // then counts as a new row.
                 if (earlier && index == 0)
                   return ui::Key("earlier-" +
                                  (messages->empty() ? std::string() : std::to_string(messages->front().id)));
                 if (index == count - 1) return ui::Key("seen-by");
                 const auto r = static_cast<std::size_t>(index - earlier);
                 const ChatRow& row = (*rows)[r];
                 // A day's row comes right before the first message of its day.
                 const int message = row.message >= 0 ? row.message : (*rows)[r + 1].message;
                 // The prefix keeps two neighbours apart that share an id: the separator above
                 // message 42 is "day-42" and the message "m-42".
                 return ui::Key((row.message < 0 ? "day-" : "m-") +
                                std::to_string((*messages)[static_cast<std::size_t>(message)].id));
               }}));
}

// Shown to the owner of a circle still named after its first film, and not once the name has been
// kept. One-to-one chats never get it.
ui::Ref CircleChatState::_renameNudge() {
  if (!_detail || _detail->isDm() || !_detail->isOwner || !_detail->namedAfterFirstFilm) return ui::Nothing();
  if (!_keptNames) {
    // Read on first need and held in _keptNames from then on. This runs during a build, so the
    // field is assigned directly and not through setState.
    _readKeptName();
    if (!_keptNames) return ui::Nothing();
  }
  if (_keptNames->contains(id())) return ui::Nothing();
  return RenameNudge(
      _detail->filmCount, _detail->name, [this] { base::spawn(_openSettings()); }, [this] { _keepName(); });
}

// The preferences answer at once; a missing store or key counts as no kept names.
void CircleChatState::_readKeptName() { _keptNames = RenameNudgeKept::read(); }

// The set in memory makes the nudge vanish on the next build; the stored preference keeps it away
// later on. The set is created first if it has not been read, since insert needs one to work on.
void CircleChatState::_keepName() {
  setState([&] {
    if (!_keptNames) _keptNames.emplace();
    _keptNames->insert(id());
  });
  RenameNudgeKept::keep(id());
}

// The detail is copied because _detail may be replaced while the sheet is open. A result of true
// means the circle is gone for this user, and the chat closes. Any other ending, a dismissal
// included, reloads, as settings may have changed meanwhile.
base::Task<> CircleChatState::_openSettings() {
  if (!_detail) co_return;
  auto alive = _alive.guard();
  const CircleDetail detail = *_detail;
  auto shown = showCircleSettingsSheet(context(), detail);
  const std::optional<bool> gone = co_await shown;
  if (!alive || !mounted()) co_return;
  if (gone.value_or(false)) {
    // Drops the cached data before leaving, while id() can still be asked.
    CircleCache::instance().forget(id());
    // In a pane the host is told through onGone. Without that callback, or on a page of its own,
    // the chat tries to pop its route.
    if (view().args.inPane && view().args.onGone) {
      view().args.onGone();
    } else {
      ui::Navigator::of(context()).maybePop();
    }
    co_return;
  }
  base::spawn(_load());
}

}  // namespace bl
