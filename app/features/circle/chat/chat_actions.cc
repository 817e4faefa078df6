// What the viewer can do to a message: the action sheet, the desktop context
// menu, deleting with confirmation, and reactions and votes that show at once.
// A failed reaction or vote puts back only that message's reactions or poll, so
// what a poll applied meanwhile stays, and the next poll repairs the rest.
#include "core/i18n/tr.h"
#include "features/circle/widgets/circle_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/liquid_menu.h"
#include "core/widgets/question_dialog.h"
#include "features/auth/auth_service.h"
#include "features/circle/chat/chat_sheets.h"
#include "features/circle/chat/chat_state.h"
#include "platform/clipboard/clipboard.h"

namespace bl {

std::vector<MessageReaction> CircleChatState::_applied(const std::vector<MessageReaction>& reactions,
                                                       const std::string& emoji, bool on) {
  return withOwnReaction(reactions, emoji, on);
}

// With nobody signed in, no message counts as own.
bool CircleChatState::own(const CircleMessage& m) const {
  const auto& viewer = AuthService::instance().user();
  return viewer && m.userId == viewer->id;
}

// The circle's owner gets no right to edit what others wrote, and a poll cannot be edited even by
// its author.
bool CircleChatState::mayEdit(const CircleMessage& m) const { return own(m) && m.hasBody() && !m.poll; }

// Until the circle's detail is there, only the viewer's own messages can be deleted.
bool CircleChatState::mayDelete(const CircleMessage& m) const { return own(m) || (_detail && _detail->isOwner); }

void CircleChatState::startEdit(const CircleMessage& m) {
  _text.setText(m.body.value_or(""));
  // The first argument is the message being answered, the second the one being edited.
  _composeAgainst(nullptr, &m);
}

void CircleChatState::copyText(const CircleMessage& m) {
  platform::clipboard().setText(m.body.value_or(""));
  if (mounted()) showAppSnackBar(context(), tr("Copied"), {.kind = AppSnackKind::success});
}

// The message is taken by value: the coroutine outlives the call, and the list it came from may
// change while the sheet is open.
base::Task<> CircleChatState::_actions(CircleMessage m) {
  if (m.isSystem()) co_return;
  auto alive = _alive.guard();
  MessageActionsOptions o{.mayEdit = mayEdit(m), .mayCopy = m.hasBody(), .mayDelete = mayDelete(m)};
  // Collects the emojis the viewer has already used, so that picking one of them again takes it
  // back.
  for (const MessageReaction& r : m.reactions)
    if (r.mine) o.mine.insert(r.emoji);
  auto shown = showMessageActions(context(), o);
  const std::optional<MessageChoice> choice = co_await shown;
  // alive has to be tested before mounted(), which would otherwise be called on a state that may
  // be gone.
  if (!choice || !alive || !mounted()) co_return;
  if (const std::string* emoji = std::get_if<std::string>(&*choice)) {
    // An emoji not yet in the set is switched on, one already there is switched off.
    base::spawn(_react(m, *emoji, o.mine.count(*emoji) == 0));
    co_return;
  }
  switch (std::get<MessageAction>(*choice)) {
    case MessageAction::reply:
      _composeAgainst(&m, nullptr);
      break;
    case MessageAction::edit:
      startEdit(m);
      break;
    case MessageAction::copy:
      copyText(m);
      break;
    case MessageAction::remove:
      base::spawn(_delete(m));
      break;
  }
}

base::Task<> CircleChatState::_messageMenu(CircleMessage m, ui::Offset at) {
  if (m.isSystem()) co_return;
  auto alive = _alive.guard();
  // Menu entries run later and hold a plain this, so each is wrapped to do nothing once the state
  // is gone.
  auto whileAlive = [alive](std::function<void()> fn) {
    return [alive, fn] {
      if (alive) fn();
    };
  };
  std::vector<MenuAction> entries{
      {tr("React…"), CircleIcons::smile, whileAlive([this, m] { base::spawn(_actions(m)); })},
      {tr("Reply"), CircleIcons::reply, whileAlive([this, m] { _composeAgainst(&m, nullptr); })}};
  // Edit, copy and delete appear under the same conditions as in the action sheet, so both need
  // changing together.
  if (mayEdit(m)) entries.push_back({tr("Edit"), CircleIcons::pencil, whileAlive([this, m] { startEdit(m); })});
  if (m.hasBody()) entries.push_back({tr("Copy text"), CircleIcons::copy, whileAlive([this, m] { copyText(m); })});
  if (mayDelete(m))
    entries.push_back({tr("Delete…"), CircleIcons::bin, whileAlive([this, m] { base::spawn(_delete(m)); })});
  auto shown = showContextMenu(context(), std::move(entries), at);
  co_await shown;
}

base::Task<> CircleChatState::_delete(CircleMessage m) {
  auto alive = _alive.guard();
  Question question{.title = tr("Delete this message?"),
                    .text = tr("It disappears for everyone in the circle."),
                    .yes = {.label = tr("Delete"), .key = "delete-yes"},
                    .no = {.label = tr("Cancel"), .key = "delete-no"}};
  auto asking = askQuestion(context(), std::move(question));
  const bool confirmed = co_await asking;
  // The answer can come after the page has closed; then nothing is deleted.
  if (!confirmed || !alive || !mounted()) co_return;
  try {
    auto deleting = CircleApi::deleteMessage(m.id);
    co_await deleting;
  } catch (...) {
    if (alive && mounted())
      showAppSnackBar(context(), tr("That didn't delete"),
                      {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
    co_return;
  }
  if (!alive || !mounted()) co_return;
  // Looked up after the request, as the viewer may have started or left editing meanwhile. The
  // text field is emptied only if it held this message, so another draft stays.
  const bool wasEditing = _editing && _editing->id == m.id;
  if (wasEditing) _text.setText("");
  setState([&] {
    // Removal goes by id because the list may have changed during the wait. The reply and edit
    // targets are cleared too, so neither refers to a deleted message.
    if (_messages) std::erase_if(*_messages, [&](const CircleMessage& x) { return x.id == m.id; });
    if (_replyTo && _replyTo->id == m.id) _replyTo.reset();
    if (wasEditing) _editing.reset();
  });
  _persist();
}

base::Task<> CircleChatState::_react(CircleMessage m, std::string emoji, bool on) {
  if (!_messages) co_return;
  auto alive = _alive.guard();
  // Stays empty if the message is no longer in the list. The request is still sent, but a failure
  // then has nothing to put back and shows no notice.
  std::optional<std::vector<MessageReaction>> before;
  setState([&] {
    for (CircleMessage& x : *_messages)
      if (x.id == m.id) {
        before = x.reactions;
        // The change shows before the service answers; the old reactions are kept just above for
        // the way back.
        x.reactions = _applied(x.reactions, emoji, on);
      }
  });
  try {
    auto reacting = CircleApi::react(m.id, emoji, on);
    co_await reacting;
    // Saved here only once the service has accepted the reaction.
    if (alive && mounted()) _persist();
  } catch (...) {
    if (alive && mounted() && before)
      rollBack(
          m.id, [&](CircleMessage& x) { x.reactions = *before; }, tr("That reaction didn't stick"));
  }
}

base::Task<> CircleChatState::_vote(CircleMessage m, std::optional<std::int64_t> option) {
  // m is a copy from the moment of the tap, so the listed message is checked for its poll once
  // more below.
  if (!_messages || !m.poll) co_return;
  auto alive = _alive.guard();
  std::optional<MessagePoll> before;
  setState([&] {
    for (CircleMessage& x : *_messages)
      if (x.id == m.id && x.poll) {
        // The whole poll is kept, not just the viewer's choice, so a failed vote restores it in
        // one assignment.
        before = x.poll;
        x.poll = x.poll->withVote(option);
      }
  });
  try {
    auto voting = CircleApi::votePoll(m.id, option);
    co_await voting;
    if (alive && mounted()) _persist();
  } catch (...) {
    if (alive && mounted() && before)
      rollBack(
          m.id, [&](CircleMessage& x) { x.poll = before; }, tr("That vote didn't stick"));
  }
}

// Only the tapped message goes back, and the next poll is applied even if it matches the last page.
void CircleChatState::rollBack(std::int64_t messageId, const std::function<void(CircleMessage&)>& putBack,
                               const std::string& title) {
  // Callers check alive and mounted() first, since this touches the state and its context. putBack
  // runs before the call returns, so it may refer to the caller's locals.
  setState([&] {
    if (_messages)
      for (CircleMessage& x : *_messages)
        if (x.id == messageId) putBack(x);
    _lastPage.reset();
  });
  showAppSnackBar(context(), title,
                  {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
}

}  // namespace bl
