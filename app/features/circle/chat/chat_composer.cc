// The composer: sending, replying and editing, the one-to-one chat's message
// passes, emoji at the caret, and posts from the attach menu.
#include <glib.h>

#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/desktop_enter_to_send.h"
#include "features/circle/chat/chat_sheets.h"
#include "features/circle/chat/chat_state.h"
#include "features/circle/data/circle_cache.h"
#include "features/circle/widgets/chat_views.h"
#include "features/shell/app_sheet.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// Takes the wall clock's milliseconds down to whole seconds, the unit GLib's constructor wants:
// 1500 ms becomes second 1, written "1970-01-01T00:00:01Z". The text is copied into a std::string
// before g_free, and the GDateTime is released by its own unref.
std::string isoNowUtc() {
  GDateTime* now = g_date_time_new_from_unix_utc(base::clock().wallMs() / 1000);
  gchar* text = g_date_time_format_iso8601(now);
  std::string out = text;
  g_free(text);
  g_date_time_unref(now);
  return out;
}

}  // namespace

// Unset detail or an unset dmStatus both count as not waiting, since an empty optional never
// equals "waiting".
bool CircleChatState::_waiting() const { return _detail && _detail->dmStatus == "waiting"; }
// An edit lifts the lock: it changes a message already sent and so uses up nothing, which is why a
// waiting chat can still save one.
bool CircleChatState::_locked() const { return _waiting() && !_editing; }

// Gives the line shown above the field in a one-to-one chat. Circles, chats with no status and
// statuses without a sentence here, such as the "open" that _spendPass sets, yield nullopt, and
// _composerBar then leaves the note out.
std::optional<std::string> CircleChatState::_passNote() const {
  if (!_detail || !_detail->isDm() || !_detail->dmStatus) return std::nullopt;
  const std::string who = _name.value_or(_detail->name);
  const std::string& status = *_detail->dmStatus;
  if (status == "request") return trf("{0} sent you a message request. Reply to start chatting.", {who});
  if (status == "pass")
    return trf("You can send 1 message. {0} sees it as a request until they follow you back or reply.", {who});
  if (status == "waiting") return trf("Message sent. You can send more once {0} follows you back or replies.", {who});
  return std::nullopt;
}

// Stacks the optional pass note, the optional reply or edit strip and the input row, in that
// order. It reads its whole state afresh on each build, so changing _sending, _editing, _replyTo
// or _detail through setState is enough to bring it up to date.
ui::Ref CircleChatState::_composerBar(ui::Context& cx) {
  const AppColors& p = c(cx);
  ui::Refs parts;
  if (auto note = _passNote()) parts.push_back(PassNote(*note));
  if (_replyTo || _editing) {
    // Editing wins if both modes are set. The dereference of _replyTo is sound only because the
    // enclosing test has found at least one of the two filled.
    const CircleMessage& about = _editing ? *_editing : *_replyTo;
    parts.push_back(ComposerMode(static_cast<bool>(_editing), _editing ? "" : _replyTo->author.label(), about.excerpt(),
                                 [this] { _cancelComposerMode(); }));
  }
  // Governs the three buttons, whereas the field's readOnly follows the lock alone.
  const bool free = !_sending && !_locked();
  const std::string hint = _editing ? tr("Edit message") : _waiting() ? tr("Waiting for a reply") : tr("Message");
  // The keyboard's send action and DesktopEnterToSend below both end in _send, which repeats the
  // checks for a busy or locked composer because these two paths do not pass through the buttons'
  // own gating.
  ui::Ref field = ui::TextField({.controller = &_text,
                                 .focusNode = &_focus,
                                 .hint = hint,
                                 .style = AppTypography::prose(p.text, 15),
                                 .hintStyle = AppTypography::prose(p.mutedText, 15),
                                 .minLines = 1,
                                 .maxLines = 4,
                                 .readOnly = _locked(),
                                 .action = ui::TextInputAction::send,
                                 .caretColor = p.ring,
                                 .onEditingComplete = [this] { base::spawn(_send()); }});
  field = DesktopEnterToSend({.controller = &_text, .onSend = [this] { base::spawn(_send()); }}, field);
  field = ui::Semantics({.label = hint, .flags = {.enabled = !_locked()}}, field);
  // Left empty unless the composer is free, and handed on that way, so a busy or locked composer
  // gives its buttons no callback at all.
  std::function<void()> attach, emoji, send;
  if (free) {
    attach = [this] { base::spawn(_attach()); };
    emoji = [this] { base::spawn(_pickEmoji()); };
    send = [this] { base::spawn(_send()); };
  }
  parts.push_back(ui::Padding(
      {.horizontal = 10, .vertical = 8},
      ui::Row(
          {.crossAxis = ui::CrossAxisAlignment::end},
          {ui::Semantics({.label = tr("Attach")}, CirclePill("+", attach, "composer-attach", tr("Attach a picture"))),
           ui::Gap(8),
           ui::Expanded(ui::Box(
               {.padding = ui::Edges{.horizontal = 12, .vertical = 8},
                .decoration = {.color = p.card, .radius = ui::Radius(18), .border = ui::Border::all(p.line, 1)}},
               ui::Keyed(ui::Key("composer-field"), field))),
           ui::Gap(8), ui::Semantics({.label = tr("Emoji")}, CirclePill("☺", emoji, "composer-emoji", tr("Emoji"))),
           ui::Gap(8), SendButton(_sending, static_cast<bool>(_editing), send)})));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                    std::move(parts));
}

// Enters reply or edit mode, or neither if both pointers are null. The message is copied into the
// state, so the pointers need to last only for this call. Passing null for one side clears it,
// which drops an old reply when an edit begins.
void CircleChatState::_composeAgainst(const CircleMessage* reply, const CircleMessage* edit) {
  setState([&] {
    _replyTo = reply ? std::optional(*reply) : std::nullopt;
    _editing = edit ? std::optional(*edit) : std::nullopt;
  });
  _focus.requestFocus();
}

// Only leaving an edit empties the box; a draft typed as a reply stays and can go out as an
// ordinary message. The test on _editing has to come before the reset below, which would make it
// false.
void CircleChatState::_cancelComposerMode() {
  if (_editing) _text.setText("");
  setState([&] {
    _replyTo.reset();
    _editing.reset();
  });
}

// The single way out of the text box. Blank text, a send under way and a locked chat all end here
// without a word. An edit goes to _saveEdit, anything else to _post with the reply's id if there
// is one.
base::Task<> CircleChatState::_send() {
  const std::string text = trimText(_text.text());
  if (text.empty() || _sending || _locked()) co_return;
  if (_editing) {
    base::spawn(_saveEdit(*_editing, text));
    co_return;
  }
  const std::int64_t circle = id();
  // Taken as a plain id now, because _post clears _replyTo once the message is through.
  const std::optional<std::int64_t> reply = _replyTo ? std::optional(_replyTo->id) : std::nullopt;
  // The closing true marks this as the composer's own post, so that success empties the box and
  // ends the reply.
  auto posting = _post([circle, text, reply] { return CircleApi::send(circle, text, reply); },
                       tr("Your message is still in the box — try again."), true);
  co_await posting;
}

// Reads the messages again after a post. _post leaves _sending raised when it succeeds, so the
// catch here has to lower it or the buttons would stay dead. The failure is otherwise silent: the
// message itself did go out, and only the reading back failed.
base::Task<> CircleChatState::_reload() {
  auto alive = _alive.guard();
  try {
    auto reading = CircleApi::messages(id());
    const MessagePage page = co_await reading;
    if (alive && mounted()) _apply(page, true, true);
  } catch (...) {
    if (alive && mounted()) setState([&] { _sending = false; });
  }
}

// Tells a refusal by the service from a failure to reach it. Status 403 shows the service's own
// message and returns true; 500, 401 and an error without a status (taken as 0) return false, and
// _post then shows its general "didn't send" notice. Rethrowing is how the type inside an
// exception_ptr is found.
bool CircleChatState::_refused(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    const int status = e.status().value_or(0);
    if (status < 400 || status > 499 || status == 401) return false;
    showAppSnackBar(context(), e.message(), {.kind = AppSnackKind::info});
    // Spawned rather than awaited, so this plain function can answer its caller at once.
    base::spawn(_rereadPass());
    return true;
  } catch (...) {
    return false;
  }
}

// Moves the chat's status on locally after a successful post, without waiting for the service:
// "pass" becomes "waiting", which locks the composer, and "request" becomes "open", which removes
// the note. Other statuses stay as they are. Shares and polls come through here too, so they use
// up the one message just as text does.
void CircleChatState::_spendPass() {
  if (!_detail || !_detail->isDm()) return;
  std::optional<std::string> next;
  if (_detail->dmStatus == "pass") next = "waiting";
  if (_detail->dmStatus == "request") next = "open";
  if (next) setState([&] { _detail = _detail->copyWith({.dmStatus = next}); });
}

// Both arguments are taken by value: _send passes *_editing, which this coroutine resets after its
// await while it still needs the edited id.
base::Task<> CircleChatState::_saveEdit(CircleMessage edited, std::string text) {
  auto alive = _alive.guard();
  setState([&] { _sending = true; });
  try {
    auto editing = CircleApi::editMessage(edited.id, text);
    const std::optional<std::string> at = co_await editing;
    if (!alive || !mounted()) co_return;
    _text.setText("");
    // Patches the loaded copy in place instead of reading the page again. If the message is no
    // longer in the list the loop finds nothing, and the mode still ends. The local clock stands
    // in when the service returns no edit time.
    setState([&] {
      _editing.reset();
      _sending = false;
      if (_messages)
        for (CircleMessage& m : *_messages)
          if (m.id == edited.id) {
            m.body = text;
            m.editedAt = at.value_or(isoNowUtc());
          }
    });
    // Comes after the patch, so the cache stores the new body and not the old one.
    _persist();
  } catch (...) {
    if (!alive || !mounted()) co_return;
    // Only the busy flag is lowered. The text and _editing stay, so the same edit can be sent
    // again at once.
    setState([&] { _sending = false; });
    showAppSnackBar(context(), tr("That edit didn't save"),
                    {.detail = tr("The message keeps what it said."), .kind = AppSnackKind::error});
  }
}

// Does nothing until messages are loaded, so an unloaded chat cannot replace what the cache holds.
void CircleChatState::_persist() {
  if (_messages) CircleCache::instance().saveMessages(id(), *_messages);
}

// Replaces the selected text, or inserts at the caret when nothing is selected, then gives the
// field the focus again so that typing can go on.
void CircleChatState::_insertEmoji(const std::string& emoji) {
  _text.replaceSelection(emoji);
  _focus.requestFocus();
}

base::Task<> CircleChatState::_pickEmoji() {
  auto alive = _alive.guard();
  auto picking = showEmojiSheet(context());
  const std::optional<std::string> emoji = co_await picking;
  if (emoji && alive && mounted()) _insertEmoji(*emoji);
}

// Branches on the keys that showAttachMenu's rows return, so the strings here and there must
// match; an unknown key does nothing. Each sheet is a suspension during which the chat may close,
// hence the repeated alive and mounted checks before context() is used again.
base::Task<> CircleChatState::_attach() {
  auto alive = _alive.guard();
  auto menu = showAttachMenu(context(), _offerParty());
  const std::optional<std::string> choice = co_await menu;
  if (!choice || !alive || !mounted()) co_return;
  if (*choice == "party") {
    co_await _startParty();
  } else if (*choice == "share" || *choice == "watch") {
    const bool watch = *choice == "watch";
    auto picking = showPickTitleSheet(context(), watch ? tr("Watch together") : tr("Share a title"));
    const std::optional<ApiContent> title = co_await picking;
    if (!title || !alive || !mounted()) co_return;
    const std::int64_t circle = id(), titleId = title->contentId;
    auto posting = _post(
        [watch, circle, titleId] {
          return watch ? CircleApi::sendWatch(circle, titleId) : CircleApi::sendShare(circle, titleId);
        },
        tr("Check your connection and try again."));
    co_await posting;
  } else if (*choice == "poll") {
    auto composing = showPollComposer(context());
    const std::optional<PollDraft> poll = co_await composing;
    if (!poll || !alive || !mounted()) co_return;
    const std::int64_t circle = id();
    auto posting = _post([circle, poll] { return CircleApi::sendPoll(circle, poll->question, poll->options); },
                         tr("Check your connection and try again."));
    co_await posting;
  }
}

// Shared by text, shares, watch plans and polls. It raises _sending, runs the action and then
// either reports the failure or settles the composer, moves the pass on and reloads. The exception
// is kept in a variable so that one liveness check serves both outcomes before any state is
// touched.
base::Task<> CircleChatState::_post(std::function<base::Task<>()> action, std::string failedDetail, bool fromComposer) {
  auto alive = _alive.guard();
  setState([&] { _sending = true; });
  std::exception_ptr failure;
  try {
    auto running = action();
    co_await running;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive || !mounted()) co_return;
  if (failure) {
    // Lowered before the notice, with the text and the reply untouched, so the user can try again
    // straight away.
    setState([&] { _sending = false; });
    if (_refused(failure)) co_return;
    showAppSnackBar(context(), tr("That didn't send"), {.detail = failedDetail, .kind = AppSnackKind::error});
    co_return;
  }
  // A title or poll from the attach menu skips this, so a half-written message and its reply
  // survive it.
  if (fromComposer) {
    _text.setText("");
    setState([&] { _replyTo.reset(); });
  }
  // Done before the reload, while _sending is still up, so a spent pass has already locked the
  // composer when the busy flag falls.
  _spendPass();
  co_await _reload();
}

}  // namespace bl
