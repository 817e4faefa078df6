#pragma once
// The party sheet's state, shared by its files: the header and the layout by
// height (party_sheet.cc), the people tab (party_people.cc) and the chat tab
// (party_chat.cc).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "core/widgets/app_icons.h"
#include "features/circle/data/circle_models.h"
#include "features/watch_party/widgets/party_dock.h"
#include "ui/editing/text_editing.h"
#include "ui/embed/input_events.h"
#include "ui/focus/focus.h"
#include "ui/key.h"
#include "ui/scroll/scroll_controller.h"

namespace bl::party {

// A 36 × 36 icon button of the header and the member rows; its tooltip is its label.
ui::Ref HeaderButton(const IconData& icon, ui::Color color, const std::string& label, std::function<void()> onTap,
                     const std::string& key);

enum class SheetTab { chat, people };

class PartySheetState : public ui::State<PartySheet> {
 public:
  static constexpr std::int64_t kHighlightMs = 1200;
  static constexpr double kShort = 300;
  static constexpr double kReplyInHeader = 328;

  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  // ---- the header and the layout (party_sheet.cc)
  PartySession& session() const { return *view().session; }
  ui::Ref _header(ui::Context& cx);
  ui::Ref _headerRow(ui::Context& cx, double width);
  bool _inviteFits(ui::Context& cx, double width) const;
  base::Task<> _changeTitle();
  void _changed();

  // ---- the people tab (party_people.cc)
  ui::Ref _people(ui::Context& cx);
  ui::Ref _member(const PartyMember& m, bool hostView);
  ui::Ref _modeSwitch(const std::string& title, PartyControl mode, const std::string& type);
  base::Task<> _endParty();

  // ---- the chat tab (party_chat.cc)
  base::Task<> _load();
  ui::Ref _chat(ui::Context& cx, bool stripHere, bool isShort, double h);
  ui::Ref _messageRow(const CircleMessage& m);
  ui::Ref _composer(ui::Context& cx, double h);
  ui::Ref _quickRow();
  ui::Ref _replying(double height);
  base::Task<> _send();
  ui::KeyResult _onKey(const ui::KeyEvent& e);
  void _pickEmoji(const std::string& emoji);
  void _reply(const CircleMessage& m);
  base::Task<> _reactTo(CircleMessage m, std::string emoji, bool on);
  base::Task<> _jumpTo(std::int64_t id);
  ui::GlobalKey _row(std::int64_t id);

  SheetTab _tab = SheetTab::chat;
  std::vector<CircleMessage> _messages;
  ui::TextEditingController _text;
  ui::FocusNode _focus;
  ui::ScrollController _scroll;
  int _chatCounter = -1;
  // Only the newest load's answer is taken, so an older page cannot hide a message just sent.
  std::uint64_t _loadGeneration = 0;
  bool _sending = false;
  bool _panel = false;
  std::optional<CircleMessage> _replyTo;
  std::map<std::int64_t, ui::GlobalKey> _rows;
  std::optional<std::int64_t> _highlighted;
  base::Timer _highlightTimer;

  base::Subscription _listening;
  base::AliveFlag _alive;
};

}  // namespace bl::party
