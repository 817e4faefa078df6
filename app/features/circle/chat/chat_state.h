#pragma once
// The chat screen's state, shared by its files: reading and polling
// (chat_state.cc), the page (chat_page.cc), the composer (chat_composer.cc)
// and the message actions (chat_actions.cc).

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "core/api/api_exception.h"
#include "features/circle/chat/circle_chat_screen.h"
#include "features/circle/chat/party_doors.h"
#include "features/circle/data/circle_api.h"
#include "ui/editing/text_editing.h"
#include "ui/focus/focus.h"
#include "ui/scroll/scroll_controller.h"

namespace bl {

class CircleChatState : public ui::State<CircleChatScreen> {
 public:
  static constexpr std::int64_t kPollMs = 5000;

  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  // The viewer's reaction on (added) or off, in place.
  static std::vector<MessageReaction> _applied(const std::vector<MessageReaction>& reactions, const std::string& emoji,
                                               bool on);

 private:
  // ---- reading and polling
  std::int64_t id() const { return view().args.circleId; }
  bool routeCurrent();
  base::Task<> _hydrate();
  base::Task<> _load();
  void _apply(const MessagePage& page, bool stick, bool sent = false);
  // True when page shows what the last applied page showed.
  bool _sameAsLast(const MessagePage& page) const;
  base::Task<> _poll();
  base::Task<> _refresh();
  base::Task<> _rereadPass();
  base::Task<> _earlier();
  base::Task<> _checkParty();
  void onLifecycle(const std::string& state);
  bool _atEnd() const;
  void _toBottom(int tries = 8);

  // ---- the page
  ui::Ref _bar(ui::Context& cx);
  ui::Ref _body(ui::Context& cx);
  ui::Ref _list(ui::Context& cx);
  base::Task<> _openSettings();
  ui::Ref _renameNudge();
  void _readKeptName();
  void _keepName();

  // ---- the composer
  ui::Ref _composerBar(ui::Context& cx);
  std::optional<std::string> _passNote() const;
  bool _waiting() const;
  bool _locked() const;
  void _composeAgainst(const CircleMessage* reply, const CircleMessage* edit);
  void _cancelComposerMode();
  base::Task<> _send();
  base::Task<> _reload();
  base::Task<> _saveEdit(CircleMessage edited, std::string text);
  bool _refused(std::exception_ptr failure);
  void _spendPass();
  void _persist();
  void _insertEmoji(const std::string& emoji);
  base::Task<> _pickEmoji();
  base::Task<> _attach();
  bool _offerParty() const;
  base::Task<> _startParty();
  // A refused party start: true when the viewer goes back to the title picker.
  base::Task<bool> _partyRefused(const ApiException& e, bool premiumHost);
  // A write from the composer or the attach menu, then the reload that shows it.
  base::Task<> _post(std::function<base::Task<>()> action, std::string failedDetail, bool fromComposer = false);

  // ---- message actions
  bool own(const CircleMessage& m) const;
  bool mayEdit(const CircleMessage& m) const;
  bool mayDelete(const CircleMessage& m) const;
  base::Task<> _actions(CircleMessage m);
  base::Task<> _messageMenu(CircleMessage m, ui::Offset at);
  void startEdit(const CircleMessage& m);
  void copyText(const CircleMessage& m);
  base::Task<> _delete(CircleMessage m);
  base::Task<> _react(CircleMessage m, std::string emoji, bool on);
  base::Task<> _vote(CircleMessage m, std::optional<std::int64_t> option);
  void rollBack(std::int64_t messageId, const std::function<void(CircleMessage&)>& putBack, const std::string& title);

  ui::TextEditingController _text;
  ui::FocusNode _focus;
  ui::ScrollController _scroll;
  std::optional<CircleDetail> _detail;
  std::optional<std::vector<CircleMessage>> _messages;
  std::exception_ptr _error;
  bool _sending = false;
  bool _hasMore = false;
  bool _loadingEarlier = false;
  bool _pagedBack = false;
  std::vector<SocialUser> _seenBy;
  std::optional<CircleMessage> _replyTo;
  std::optional<CircleMessage> _editing;
  std::optional<std::string> _name;
  std::optional<std::int64_t> _memberCount;
  bool _partyAvailable = false;
  std::optional<bool> _canHost;
  std::optional<PartyRules> _hostRules;
  bool _hostPremium = false;
  bool _polling = false;
  bool _inFront = true;
  // The last page applied, and the body of a poll's answer that shows the same: a poll whose
  // answer is these bytes again is unchanged without decoding it.
  struct LastPage {
    MessagePage page;
    std::shared_ptr<const std::string> body;
  };
  std::optional<LastPage> _lastPage;
  // Circles whose owner chose to keep the first film's name; none until read.
  std::optional<std::set<std::int64_t>> _keptNames;

  base::Timer _pollTimer;
  base::Subscription _lifecycle, _typing;
  base::AliveFlag _alive;
};

}  // namespace bl
