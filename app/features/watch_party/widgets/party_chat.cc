// The party sheet's chat tab: the party circle's newest page, sending through
// the party, live reactions and the emoji panel, replying, reacting to a
// message with its rollback, and jumping to a quoted message.
#include "base/async/event.h"
#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/keep_at_end.h"
#include "core/widgets/tactile.h"
#include "features/circle/data/circle_api.h"
#include "features/watch_party/widgets/party_chat_message.h"
#include "features/watch_party/widgets/party_dock_icons.h"
#include "features/watch_party/widgets/party_emoji_grid.h"
#include "features/watch_party/widgets/party_sheet_state.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/element.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/stage.h"
#include "ui/text.h"
#include "ui/tooltip/tooltip.h"

namespace bl::party {

namespace {

const ui::Color kMuted = ui::Color::white.withOpacity(0.60);
constexpr ui::Color kDark(0xff111111);
constexpr ui::Color kField(0xff1F1F25);

}  // namespace

// Fetches the circle's newest page and replaces _messages as a whole. Each call takes the next
// generation number, and an answer is used only while its number is still the latest, so of two
// overlapping loads the earlier one drops its page even if it lands last. With no party state, a
// circleId of 0 or an ApiException, the rows on show stay as they are.
base::Task<> PartySheetState::_load() {
  const std::optional<PartyState>& state = session().state();
  if (!state || state->circleId == 0) co_return;
  // Noted before the request goes out, so a chat event that arrives during the fetch still makes
  // the session's count differ from _chatCounter.
  _chatCounter = session().chatCount();
  const std::uint64_t generation = ++_loadGeneration;
  auto alive = _alive.guard();
  MessagePage page;
  try {
    auto reading = CircleApi::messages(state->circleId, {.fresh = true});
    page = co_await reading;
  } catch (const ApiException&) {
    co_return;
  }
  // The guard is tested first because mounted() and _loadGeneration belong to an object that may
  // be gone after the wait.
  if (!alive || !mounted() || generation != _loadGeneration) co_return;
  // Has to be read before the rows are swapped, since the new rows change the list's extent. A
  // list with no clients yet counts as being at the newest message, while a reader who has
  // scrolled up is left where they are.
  const bool atNewest = !_scroll.hasClients() || _scroll.atEnd();
  setState([&] { _messages = std::move(page.items); });
  if (atNewest) keepAtEnd(context(), _scroll, _alive.guard());
}

ui::Ref PartySheetState::_chat(ui::Context& cx, bool stripHere, bool isShort, double h) {
  // The builder and itemKey run after this method has returned, so they share a constant copy. A
  // later _load that swaps _messages can't leave them with an index past the end or a count that
  // no longer fits.
  auto messages = std::make_shared<const std::vector<CircleMessage>>(_messages);
  ui::Ref list = ui::Keyed(
      ui::Key("party-messages"),
      ui::LazyList(
          {.controller = &_scroll,
           .itemCount = static_cast<int>(messages->size()),
           .builder = [this, messages](ui::Context&, int i) { return _messageRow((*messages)[std::size_t(i)]); },
           // Rows past the view are built between frames, both ways, so a wheel only moves rows.
           .buildAheadExtent = 900,
           .padding = {.top = 6, .bottom = 6},
           .itemKey = [messages](int i) { return ui::Key(std::int64_t((*messages)[std::size_t(i)].id)); }}));
  ui::Refs parts;
  // A short sheet shows neither the emoji panel nor the quick row. _panel itself is untouched, so
  // an open panel comes back once the sheet is tall enough.
  if (_panel && !isShort) {
    ui::Ref grid = PartyEmojiGrid({.onPick = [this](const std::string& e) { _pickEmoji(e); }, .size = 19});
    parts.push_back(ui::Expanded(ui::LayoutBuilder([list, grid, h](ui::Context&, const ui::Constraints& c) {
      // The smaller share wins, and the messages keep the rest. With h = 600 and c.maxHeight = 350
      // this is min(240, 210) = 210, which leaves the list at least 140.
      const double most = std::min(0.4 * h, 0.6 * c.maxHeight);
      return ui::Column(
          {.crossAxis = ui::CrossAxisAlignment::stretch},
          {ui::Expanded(list),
           ui::ConstrainedBox(ui::Constraints{.maxHeight = most},
                              ui::Keyed(ui::Key("party-emoji-panel"), ui::ScrollView({.shrinkWrap = true}, grid)))});
    })));
    ui::Ref fewer =
        ui::Box({.height = 28, .alignment = ui::Alignment::center},
                ui::Text(tr("Fewer"), {.style = AppTypography::body(12.5, {.color = kMuted, .weight = 600})}));
    parts.push_back(
        Tactile({.onTap = [this] { setState([&] { _panel = false; }); }, .scale = 0.98, .semanticLabel = tr("Fewer")},
                fewer, ui::Key("party-fewer")));
  } else {
    parts.push_back(ui::Expanded(list));
    if (!isShort) parts.push_back(_quickRow());
  }
  if (_replyTo && stripHere) parts.push_back(_replying(28));
  parts.push_back(_composer(cx, h));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(parts));
}

// Setting _panel in the last cell also removes this row, because _chat draws either the row or the
// panel.
ui::Ref PartySheetState::_quickRow() {
  ui::Refs cells;
  for (const std::string& emoji : quickReactions())
    cells.push_back(ui::Expanded(PartyEmojiCell(emoji, emoji, 19, 36, 18, [this, emoji] { _pickEmoji(emoji); })));
  const std::string more = tr("More reactions");
  cells.push_back(ui::Expanded(ui::Tooltip(
      {.message = more},
      ui::Keyed(ui::Key("party-more-reactions"),
                PartyEmojiCell(
                    "+", more, 19, 36, 18, [this] { setState([&] { _panel = true; }); },
                    AppTypography::body(17, {.color = ui::Color::white.withOpacity(0.70), .weight = 700}))))));
  return ui::Keyed(ui::Key("party-quick-row"), ui::Row(std::move(cells)));
}

// A message with neither body nor ref still yields an empty view, because itemCount and the
// builder's index both count every entry of _messages. The callbacks carry their own copy of the
// message, as they may run after _messages has been replaced.
ui::Ref PartySheetState::_messageRow(const CircleMessage& m) {
  if (m.systemLine)
    return ui::Padding(
        {.horizontal = 12, .vertical = 6},
        ui::Text(*m.systemLine, {.style = AppTypography::body(12, {.color = kMuted}), .align = ui::TextAlign::center}));
  if (!m.hasBody() && !m.ref) return ui::Nothing();
  const std::string& viewer = session().userId;
  return ui::make<PartyChatMessage>(
      PartyChatMessageOptions{
          .message = m,
          .own = m.userId == viewer,
          .authorColor = session().colorOf(m.userId),
          .ownColor = session().colorOf(viewer),
          .onReact = [this, m](const std::string& emoji, bool on) { base::spawn(_reactTo(m, emoji, on)); },
          .onReply = [this, m] { _reply(m); },
          .onJump = [this](std::int64_t id) { base::spawn(_jumpTo(id)); },
          .highlighted = _highlighted == m.id},
      _row(m.id));
}

// Makes the key on first use and returns the same one from then on. That keeps a row's identity
// across rebuilds and lets _jumpTo ask for the key of a row that hasn't been built yet.
ui::GlobalKey PartySheetState::_row(std::int64_t id) { return _rows.try_emplace(id).first->second; }

ui::Ref PartySheetState::_composer(ui::Context& cx, double h) {
  // Caps how tall the field may grow. On a screen 900 high with h = 500 the limit is min(300, 200)
  // = 200, and (200 - 16) / 20 = 9.2 is cut to 9 lines. However small the limit, one line remains.
  const double limit = std::min(ui::MediaQuery::of(cx).size.height / 3, 0.4 * h);
  const std::string hint = tr("Message the party…");
  ui::Ref field = ui::TextField({.controller = &_text,
                                 .focusNode = &_focus,
                                 .hint = hint,
                                 .style = AppTypography::prose(ui::Color::white, 14),
                                 .hintStyle = AppTypography::prose(kMuted, 14),
                                 .maxLength = 1000,
                                 .maxLines = std::max(1, static_cast<int>((limit - 16) / 20)),
                                 .action = ui::TextInputAction::newline,
                                 .caretColor = ui::Color::white});
  // The wrapper can't take focus itself. It is there so that _onKey sees a key ahead of the field,
  // whose own action for Return is a newline.
  field = ui::Focus({.canRequestFocus = false,
                     .skipTraversal = true,
                     .onKeyPreview = [this](const ui::KeyEvent& e) { return _onKey(e); }},
                    field);
  const std::string sendLabel = tr("Send");
  // Stays empty while a message is on its way, so the button has no tap handler. The keyboard
  // doesn't pass through here, which is why _send checks _sending again.
  std::function<void()> send;
  if (!_sending) send = [this] { base::spawn(_send()); };
  ui::Ref button = ui::Box({.width = 38,
                            .height = 38,
                            .decoration = {.color = session().colorOf(session().userId).withOpacity(_sending ? 0.5 : 1),
                                           .shape = ui::Shape::circle},
                            .alignment = ui::Alignment::center},
                           AppIcon(PartyDockIcons::send, {.size = 18, .stroke = 2, .color = kDark}));
  button = ui::Tooltip({.message = sendLabel}, Tactile({.onTap = send, .scale = 0.92, .semanticLabel = sendLabel},
                                                       button, ui::Key("party-send")));
  if (_sending) button = ui::Semantics({.flags = {.enabled = false}}, button);
  return ui::Keyed(
      ui::Key("composer"),
      ui::Padding({.left = 10, .top = 6, .right = 10, .bottom = 10},
                  ui::Row({.crossAxis = ui::CrossAxisAlignment::end},
                          {ui::Expanded(ui::Box(
                               {.padding = ui::Insets::symmetric(12, 9), .decoration = {.color = kField, .radius = 19}},
                               ui::Semantics({.label = hint}, ui::Keyed(ui::Key("party-field"), field)))),
                           ui::Gap(8), button})));
}

// Dereferences _replyTo, so it may only be called while a reply is set, as _chat makes sure. The
// height also sizes the cancel button's touch area.
ui::Ref PartySheetState::_replying(double height) {
  const CircleMessage& m = *_replyTo;
  const ui::Color color = session().colorOf(m.userId);
  const std::string cancel = tr("Cancel");
  ui::Ref words = ui::RichText(
      ui::TextSpan{.children = {ui::TextSpan{.text = trf("Reply to {0}", {m.author.label()}),
                                             .style = AppTypography::body(12.5, {.color = color, .weight = 700})},
                                ui::TextSpan{.text = "  " + m.excerpt(),
                                             .style = AppTypography::body(12.5, {.color = kMuted})}}},
      {.maxLines = 1, .overflow = ui::TextOverflow::ellipsis});
  ui::Ref close = ui::Tooltip(
      {.message = cancel}, Tactile({.onTap = [this] { setState([&] { _replyTo.reset(); }); }, .semanticLabel = cancel},
                                   ui::Box({.width = 40, .height = height, .alignment = ui::Alignment::center},
                                           AppIcon(AppIcons::close, {.size = 16, .stroke = 2, .color = kMuted})),
                                   ui::Key("reply-cancel")));
  return ui::Keyed(
      ui::Key("reply-strip"),
      ui::Sized(
          {.height = height},
          ui::Padding({.left = 12}, ui::Row({AppIcon(PartyDockIcons::reply, {.size = 16, .stroke = 2, .color = color}),
                                             ui::Gap(8), ui::Expanded(words), close}))));
}

// Sends the trimmed text, one message at a time. The field and the reply are cleared only after
// the server has accepted the message, so a failed send leaves both in place for another try.
base::Task<> PartySheetState::_send() {
  // The untrimmed text is kept for the comparison after the wait: a field holding "hi " sends "hi"
  // and must still be recognised as unchanged to be cleared.
  const std::string typed = _text.text();
  const std::string text = trimText(typed);
  if (text.empty() || _sending) co_return;
  auto alive = _alive.guard();
  setState([&] { _sending = true; });
  // Copied by id because the user can pick or cancel a reply during the wait. Afterwards the strip
  // is cleared only if it still shows this same message.
  const std::optional<std::int64_t> replying = _replyTo ? std::optional(_replyTo->id) : std::nullopt;
  // Own reference to the session, so a failure can be flashed even when this state has gone in the
  // meantime.
  std::shared_ptr<PartySession> party = view().session;
  std::exception_ptr other;
  try {
    auto sending =
        WatchPartyApi::chat(party->code, text, replying ? std::optional(std::to_string(*replying)) : std::nullopt);
    co_await sending;
    if (alive && mounted()) {
      // Text typed while the message was on its way stays.
      if (_text.text() == typed) _text.setText("");
      if (_replyTo && replying && _replyTo->id == *replying) setState([&] { _replyTo.reset(); });
      // Awaited inside the try, so _sending stays set and the button disabled until the page has
      // been read again.
      auto loading = _load();
      co_await loading;
    }
  } catch (const ApiException& e) {
    party->flash(e.message());
  } catch (...) {
    // Held back until _sending has been reset below. Rethrowing here would leave the button
    // disabled for good.
    other = std::current_exception();
  }
  if (alive && mounted()) setState([&] { _sending = false; });
  if (other) std::rethrow_exception(other);
}

// Releases and auto-repeats are passed on, so holding Return starts a single send. Escape is
// claimed only while there is a reply to cancel, and Shift+Return goes through to the field as a
// newline.
ui::KeyResult PartySheetState::_onKey(const ui::KeyEvent& e) {
  if (!e.down || e.repeat) return ui::KeyResult::ignored;
  if (e.key == "Escape" && _replyTo) {
    setState([&] { _replyTo.reset(); });
    return ui::KeyResult::handled;
  }
  if (e.key == "Return" && !e.modifiers.shift) {
    // While an input method has text in composition, Return confirms that text and must not send
    // the message.
    if (_text.composing() && !_text.composingText().empty()) return ui::KeyResult::ignored;
    base::spawn(_send());
    return ui::KeyResult::handled;
  }
  return ui::KeyResult::ignored;
}

// With an empty field the emoji goes out as a live reaction; otherwise it is typed into the
// message. Spaces alone already count as text.
void PartySheetState::_pickEmoji(const std::string& emoji) {
  if (_text.text().empty()) return session().react(emoji);
  const ui::TextSelection& s = _text.selection();
  const int length = static_cast<int>(_text.text().size());
  // A selection that is unset or reaches past the text is moved to the end first. With "hi" and a
  // base of -1 it becomes {2, 2}, and the emoji is appended.
  if (s.base < 0 || s.extent < 0 || s.base > length || s.extent > length) _text.setSelection({length, length});
  _text.replaceSelection(emoji);
}

void PartySheetState::_reply(const CircleMessage& m) {
  // A whole copy, so the strip keeps its author and excerpt even when a later load no longer
  // contains the message.
  setState([&] { _replyTo = m; });
  _focus.requestFocus();
}

// Shows the change at once and takes it back if the request fails. The parameters are taken by
// value because the coroutine can outlive the tap callback that started it.
base::Task<> PartySheetState::_reactTo(CircleMessage m, std::string emoji, bool on) {
  auto alive = _alive.guard();
  // Looks the message up by id each time, since a _load during the request may have replaced the
  // vector. If the message is no longer there, nothing changes.
  auto apply = [this, id = m.id, emoji](bool turnOn) {
    setState([&] {
      for (CircleMessage& x : _messages)
        if (x.id == id) x.reactions = withOwnReaction(x.reactions, emoji, turnOn);
    });
  };
  apply(on);
  std::shared_ptr<PartySession> party = view().session;
  try {
    auto reacting = CircleApi::react(m.id, emoji, on);
    co_await reacting;
  } catch (...) {
    if (!alive || !mounted()) co_return;
    apply(!on);
    party->flash("That reaction didn't stick");
  }
}

// Only rows near the view are built, so a distant target has no element to scroll to. The loop
// therefore moves back one view at a time until the row exists, or returns to the starting offset
// if the list's start is reached without it. An id outside the loaded page does nothing.
base::Task<> PartySheetState::_jumpTo(std::int64_t id) {
  if (std::none_of(_messages.begin(), _messages.end(), [id](const CircleMessage& m) { return m.id == id; })) co_return;
  if (!_scroll.hasClients()) co_return;
  auto alive = _alive.guard();
  const double from = _scroll.offset();
  const ui::GlobalKey key = _row(id);
  while (alive && mounted() && _scroll.hasClients()) {
    if (ui::Element* row = key.currentElement()) {
      setState([&] { _highlighted = id; });
      // Stops the timer of an earlier jump, which would otherwise clear the new highlight too
      // soon.
      _highlightTimer.cancel();
      _highlightTimer = base::Timer::once(kHighlightMs, [this, alive] {
        if (alive && mounted()) setState([&] { _highlighted.reset(); });
      });
      ui::ensureVisible(*row, 250, 0.5);
      co_return;
    }
    // Older messages lie towards the list's start.
    if (_scroll.atStart()) {
      _scroll.jumpTo(from);
      co_return;
    }
    // Clamped at the start: from offset 500 with a viewport of 600 and a minimum of 0 it goes to
    // 0, not -100. If the row is still missing on the next turn, the loop ends there.
    _scroll.jumpTo(std::max(_scroll.minExtent(), _scroll.offset() - _scroll.viewportExtent()));
    base::Event drawn;
    ui::FrameScheduler& frames = context().stage().scheduler();
    frames.addPostFrameCallback([drawn]() mutable { drawn.set(); });
    // The empty callback is there to request a frame. Without one, the post-frame callback might
    // not run and the wait below would not end.
    frames.scheduleFrameCallback([](std::int64_t) {});
    co_await drawn.wait();
  }
}

}  // namespace bl::party
