/*
 * Turns new chat messages of the other members into bubbles by reading the circle's newest page
 * again whenever the session's chat count moves. A change runs from the listener through pull,
 * fetch and take into _bubbles, and build makes one PartyBubble of each entry, which reports back
 * by id when it is to be removed. _lastSeen and _seeded decide what counts as new, while _busy and
 * _again keep the fetches in single file.
 */
#include "features/watch_party/widgets/party_chat_bubbles.h"

#include <algorithm>

#include "base/async/alive.h"
#include "core/api/api_exception.h"
#include "core/utils/pattern.h"
#include "features/circle/data/circle_api.h"
#include "features/player/controls/player_controls.h"
#include "features/watch_party/data/party_state.h"
#include "features/watch_party/widgets/party_bubble.h"
#include "ui/animation/curves.h"
#include "ui/animation/implicit.h"
#include "ui/layout.h"
#include "ui/media.h"

namespace bl::party {

namespace {

// A display username of blanks only counts as missing, so the name is used, and "Someone" when
// that is empty too.
std::string shownName(const SocialUser& author) {
  if (author.displayUsername) {
    if (std::string d = trimText(*author.displayUsername); !d.empty()) return d;
  }
  return !author.name.empty() ? author.name : "Someone";
}

class PartyChatBubblesState : public ui::State<PartyChatBubbles> {
 public:
  void initState() override {
    PartySession& s = session();
    // Noted before listening, so the first pull covers everything up to here and changed() reacts
    // only to later chat events.
    _tick = s.chatCount();
    _sub = s.listen([this] { changed(); });
    pull();
  }
  // The listener captures this, so the subscription has to end with the state.
  void dispose() override { _sub = {}; }

  ui::Ref build(ui::Context& cx) override {
    const PartyChatBubblesOptions& o = view().options;
    const ui::MediaData& media = ui::MediaQuery::of(cx);
    const bool wide = media.size.width >= 640;
    // A film 400 high gives 180; at 1080 the 486 is capped to 300. The same height is kept free
    // above the bubbles and handed to each of them as its rise.
    const double rise = std::min(300.0, 0.45 * media.size.height);
    const double lift =
        o.controlsShown ? PlayerControlMetrics::gestureClearance(cx).bottom + 116 : (wide ? 112.0 : 96.0);
    ui::Refs column;
    if (!_bubbles.empty()) column.push_back(ui::Gap(rise));
    for (const CircleMessage& m : _bubbles) column.push_back(bubble(m, wide, rise));
    ui::Ref stack = ui::Sized(
        {.width = std::min(460.0, media.size.width - 24)},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::end, .mainAxisSize = ui::MainAxisSize::min}, column));
    ui::Ref placed = ui::AnimatedPadding(
        ui::Insets{0, 0, media.padding.right + (wide ? 24 : 12), media.padding.bottom + lift},
        {.durationMs = 200, .curve = ui::Curves::easeOut}, ui::Align({.alignment = ui::Alignment::bottomRight}, stack));
    return ui::IgnorePointer(placed, o.locked);
  }

 private:
  PartySession& session() const { return *view().options.session; }

  // The session also notifies about things other than chat; an unchanged count means there is
  // nothing to fetch.
  void changed() {
    const int count = session().chatCount();
    if (count == _tick) return;
    _tick = count;
    pull();
  }

  void pull() {
    const auto& state = session().state();
    const std::int64_t circle = state ? state->circleId : 0;
    if (circle == 0) return;
    if (_busy) {
      _again = true;
      return;
    }
    _busy = true;
    base::spawn(fetch(circle));
  }

  base::Task<> fetch(std::int64_t circle) {
    auto alive = _alive.guard();
    std::optional<MessagePage> page;
    try {
      auto reading = CircleApi::messages(circle, {.fresh = true});
      page = co_await reading;
    } catch (const ApiException&) {
      // Nothing shows; the next chat event tries again.
    } catch (...) {
      // finish() has to run on this path as well, or _busy would stay set and no later chat event
      // could start a fetch.
      if (alive) finish();
      throw;
    }
    if (!alive) co_return;
    if (page) take(std::move(page->items));
    finish();
  }

  // With _lastSeen = 8, a page of 11, 7, 9, 10 loses the 7 and is sorted to 9, 10, 11, and
  // _lastSeen becomes 11.
  void take(std::vector<CircleMessage> items) {
    std::erase_if(items, [&](const CircleMessage& m) { return m.id <= _lastSeen; });
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    const bool first = !_seeded;
    // Set even when the page is empty, so in a chat that starts out empty the very first message
    // does get a bubble.
    _seeded = true;
    if (items.empty()) return;
    // Moves on before the viewer's own and non-text messages are filtered out, so those aren't
    // examined again with the next page.
    _lastSeen = items.back().id;
    if (first) return;
    const std::string& me = session().userId;
    std::erase_if(items, [&](const CircleMessage& m) {
      return m.userId == me || m.kind != "text" || trimText(m.body.value_or("")).empty();
    });
    if (items.empty()) return;
    setState([&] {
      _bubbles.insert(_bubbles.end(), items.begin(), items.end());
      // Drops from the front, where the oldest are: two on show and three arriving make five, and
      // the first two go.
      if (_bubbles.size() > PartyChatBubbles::kMaxBubbles) {
        _bubbles.erase(_bubbles.begin(), _bubbles.end() - PartyChatBubbles::kMaxBubbles);
      }
    });
  }

  void finish() {
    // Cleared before pull(), which would otherwise only set _again once more and fetch nothing.
    _busy = false;
    if (_again && mounted()) {
      _again = false;
      pull();
    }
  }

  void remove(std::int64_t id) {
    if (!mounted()) return;
    setState([&] { std::erase_if(_bubbles, [&](const CircleMessage& m) { return m.id == id; }); });
  }

  ui::Ref bubble(const CircleMessage& m, bool wide, double rise) {
    PartySession& s = session();
    const auto& state = s.state();
    const ui::Color color = state ? state->colorOf(m.userId) : fallbackColor(m.userId);
    std::shared_ptr<PartySession> keep = view().options.session;
    std::function<void()> open = view().options.onOpen;
    const std::int64_t id = m.id;
    return ui::make<PartyBubble>(
        PartyBubbleOptions{.name = shownName(m.author),
                           .image = m.author.image,
                           .text = trimText(m.body.value_or("")),
                           .color = color,
                           .wide = wide,
                           .rise = rise,
                           .onOpen =
                               [keep, open] {
                                 keep->log("click", "chat_bubble_open");
                                 if (open) open();
                               },
                           .onDismiss =
                               [this, keep, id](const std::string& how) {
                                 keep->log("click", "chat_bubble_dismiss", base::Json{{"via", how}});
                                 remove(id);
                               },
                           .onDone = [this, id] { remove(id); }},
        ui::Key("bubble-" + std::to_string(id)));
  }

  std::vector<CircleMessage> _bubbles;
  std::int64_t _lastSeen = 0;
  bool _seeded = false, _busy = false, _again = false;
  int _tick = 0;
  base::Subscription _sub;
  base::AliveFlag _alive;
};

}  // namespace

std::unique_ptr<ui::StateBase> PartyChatBubbles::createState() const {
  return std::make_unique<PartyChatBubblesState>();
}

}  // namespace bl::party
