// The chat's reading side: cached messages at once, detail and messages
// together, the 5 s poll that skips unchanged pages, and the merge that keeps
// the earlier pages the viewer loaded.
#include <algorithm>
#include <set>
#include <variant>

#include "base/async/quietly.h"
#include "core/app_lifecycle.h"
#include "core/i18n/tr.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/keep_at_end.h"
#include "features/circle/chat/chat_state.h"
#include "features/circle/data/circle_cache.h"
#include "features/shell/desktop_shell.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/route.h"
#include "ui/stage.h"

namespace bl {

namespace {

// A task's value, or its failure as a value: it never fails.
template <class T>
base::Task<std::variant<T, std::exception_ptr>> settled(base::Task<T> task) {
  // The starting null failure is a placeholder that needs no default-constructed T; one of the two
  // branches below overwrites it.
  std::variant<T, std::exception_ptr> out = std::exception_ptr();
  try {
    out = co_await task;
  } catch (...) {
    out = std::current_exception();
  }
  co_return out;
}

}  // namespace

std::unique_ptr<ui::StateBase> CircleChatScreen::createState() const { return std::make_unique<CircleChatState>(); }

void CircleChatState::initState() {
  _name = view().args.name;
  _memberCount = view().args.memberCount;
  _lifecycle = AppLifecycle::changes().connect([this](const std::string& state) { onLifecycle(state); });
  _typing = _text.textChanges().listen([this] { setState(); });
  // These run side by side and may finish in either order. _hydrate gives way when _load has
  // already filled _messages, so the cache cannot replace a fresh page.
  base::spawn(_hydrate());
  base::spawn(_load());
  base::spawn(_checkParty());
  _pollTimer = base::Timer::periodic(kPollMs, [this] { base::spawn(_poll()); });
}

void CircleChatState::dispose() {
  _lifecycle = {};
  _typing = {};
  _pollTimer.cancel();
}

bool CircleChatState::routeCurrent() {
  ui::ViewRoute* route = ui::ViewRoute::of(context());
  // With no route around the screen it counts as current, so polling goes on there.
  return !route || route->isCurrent();
}

base::Task<> CircleChatState::_hydrate() {
  auto alive = _alive.guard();
  auto loading = CircleCache::instance().load();
  co_await loading;
  // Messages already present came from a read that finished first and are newer than the cache. An
  // empty cached list is skipped further down, so the page keeps its loading look until _load
  // answers.
  if (!alive || !mounted() || _messages) co_return;
  std::optional<std::vector<CircleMessage>> cached = CircleCache::instance().messagesFor(id());
  if (!cached || cached->empty()) co_return;
  setState([&] { _messages = std::move(*cached); });
  _toBottom();
}

base::Task<> CircleChatState::_load() {
  auto alive = _alive.guard();
  // Both outcomes arrive as values, so a failed detail still lets the messages show, and failed
  // messages still let the name and member count update.
  auto detailRead = settled(CircleApi::detail(id()));
  auto pageRead = settled(CircleApi::messages(id()));
  auto detail = co_await detailRead;
  auto page = co_await pageRead;
  if (!alive || !mounted()) co_return;
  if (auto* d = std::get_if<CircleDetail>(&detail)) {
    setState([&] {
      _detail = *d;
      _name = d->name;
      _memberCount = static_cast<std::int64_t>(d->members.size());
    });
  }
  if (auto* p = std::get_if<MessagePage>(&page)) {
    _apply(*p, true);
    base::spawn(base::quietly(CircleApi::markRead(id())));
    co_return;
  }
  const std::exception_ptr failure = std::get<std::exception_ptr>(page);
  // With nothing on screen the failure becomes the page's error. With messages showing, from the
  // cache or an earlier load, they stay and a snack bar offers another try.
  if (!_messages) {
    setState([&] { _error = failure; });
    co_return;
  }
  showAppSnackBar(context(), tr("Couldn't refresh this circle"),
                  {.detail = trf("Showing what this device saved. {0} to try again.", {DesktopShell::tap(context())}),
                   .kind = AppSnackKind::error,
                   .onTap = [this, alive] {
                     // The snack bar can be tapped after this screen is gone, so alive is checked
                     // before the state is touched.
                     if (alive && mounted()) base::spawn(_load());
                   }});
}

bool CircleChatState::_sameAsLast(const MessagePage& page) const {
  if (!_lastPage) return false;
  const MessagePage& last = _lastPage->page;
  // The sizes must match before std::equal below, which reads as many entries from last.seenBy as
  // page.seenBy has. Readers are compared by id and in order, so a reader's new name or picture
  // does not count as a change.
  if (last.items != page.items || last.seenBy.size() != page.seenBy.size()) return false;
  return std::equal(page.seenBy.begin(), page.seenBy.end(), last.seenBy.begin(),
                    [](const SocialUser& a, const SocialUser& b) { return a.id == b.id; });
}

void CircleChatState::_apply(const MessagePage& page, bool stick, bool sent) {
  std::vector<CircleMessage> kept;
  bool keptAny = false;
  if (_messages && !page.items.empty()) {
    // Relies on the page being oldest first. With 10 to 60 shown and a page of 41 to 70, the
    // boundary is 41: 10 to 40 are kept and the page supplies the rest. A shown message from 41 up
    // that the page lacks disappears, which is how deletions show. An empty page keeps nothing and
    // empties the list.
    const std::int64_t boundary = page.items.front().id;
    for (const CircleMessage& m : *_messages)
      if (m.id < boundary) kept.push_back(m);
    keptAny = !kept.empty();
  }
  // The new record has no body, so the bytes of an older answer cannot vouch for this page. _poll
  // fills the body in after it calls here.
  _lastPage = LastPage{.page = page};
  setState([&] {
    kept.insert(kept.end(), page.items.begin(), page.items.end());
    _messages = std::move(kept);
    // Once _earlier has run and its messages are kept, _hasMore speaks of the oldest page loaded.
    // The newest page's flag would be about a different place in the history.
    if (!keptAny || !_pagedBack) _hasMore = page.hasMore;
    _seenBy = page.seenBy;
    if (sent) _sending = false;
    _error = nullptr;
  });
  CircleCache::instance().saveMessages(id(), *_messages);
  if (stick) _toBottom();
}

base::Task<> CircleChatState::_poll() {
  // Skips the tick while the app is behind, another route covers the chat, a poll or a send is
  // under way, or there is no list to merge into.
  if (!mounted() || !_inFront || _polling || _sending || !_messages || !routeCurrent()) co_return;
  auto alive = _alive.guard();
  _polling = true;
  base::spawn(_rereadPass());
  try {
    // Held by its own pointer across the wait, since _lastPage may be replaced or reset meanwhile
    // and the comparison below needs the bytes that were asked about.
    const std::shared_ptr<const std::string> known = _lastPage ? _lastPage->body : nullptr;
    auto reading = CircleApi::messagesUnless(id(), known);
    std::optional<PolledPage> polled = co_await reading;
    if (!alive) co_return;
    // A send that began during the read makes this answer out of date, as it may lack the new
    // message, so it is dropped.
    if (!mounted() || _sending) {
      _polling = false;
      co_return;
    }
    // No page: the body was the one the last page was read from, so it shows the same. When
    // that page was set aside meanwhile (a tap rolled back), read again to compare with.
    if (!polled) {
      // Must be cleared before the spawn below, because _poll returns at once while the flag is
      // set.
      _polling = false;
      if (!_lastPage || _lastPage->body != known) base::spawn(_poll());
      co_return;
    }
    if (_sameAsLast(polled->page)) {
      // The bytes differ but show the same, so the newer ones are remembered without a rebuild,
      // and the next poll can match them.
      _lastPage->body = std::move(polled->body);
      _polling = false;
      co_return;
    }
    const MessagePage& page = polled->page;
    // Gathered before _apply replaces the list; afterwards every id on the page would count as
    // shown.
    std::set<std::int64_t> shown;
    for (const CircleMessage& m : *_messages) shown.insert(m.id);
    const bool news =
        std::any_of(page.items.begin(), page.items.end(), [&](const CircleMessage& m) { return !shown.count(m.id); });
    // _atEnd is asked before the new rows go in, so a viewer reading further up is not pulled
    // down.
    _apply(page, _atEnd());
    _lastPage->body = std::move(polled->body);
    // A changed reaction or an edited text brings no new id and so does not mark the circle read
    // again.
    if (news) base::spawn(base::quietly(CircleApi::markRead(id())));
  } catch (...) {
    // Once the state is gone, _polling must not be written. Otherwise a failed poll stays silent
    // and the next tick tries again.
    if (!alive) co_return;
  }
  _polling = false;
}

base::Task<> CircleChatState::_refresh() {
  auto alive = _alive.guard();
  base::spawn(_rereadPass());
  try {
    auto reading = CircleApi::messages(id(), {.fresh = true});
    const MessagePage page = co_await reading;
    if (alive && mounted()) _apply(page, _atEnd());
  } catch (...) {
  }
}

void CircleChatState::onLifecycle(const std::string& state) {
  _inFront = state == "resumed";
  // Coming back to the front reads at once instead of waiting up to 5 s for the timer. A failure
  // leaves the shown messages as they are.
  if (_inFront && mounted() && routeCurrent()) base::spawn(_refresh());
}

base::Task<> CircleChatState::_rereadPass() {
  // Applies to a one-to-one chat whose status is not yet "open"; once a reread brings "open",
  // further calls end here.
  if (!_detail || !_detail->isDm() || _detail->dmStatus == "open") co_return;
  auto alive = _alive.guard();
  try {
    auto reading = CircleApi::detail(id(), true);
    CircleDetail fresh = co_await reading;
    if (alive && mounted()) setState([&] { _detail = std::move(fresh); });
  } catch (...) {
  }
}

base::Task<> CircleChatState::_checkParty() {
  auto alive = _alive.guard();
  try {
    auto asking = WatchPartyApi::available();
    const PartyAvailability a = co_await asking;
    if (!alive || !mounted()) co_return;
    setState([&] {
      _partyAvailable = a.available;
      _canHost = a.canHost;
      _hostRules = a.hostRules;
      _hostPremium = a.premium;
    });
  } catch (const ApiException&) {
  }
}

base::Task<> CircleChatState::_earlier() {
  if (!_messages || _messages->empty() || _loadingEarlier) co_return;
  auto alive = _alive.guard();
  setState([&] { _loadingEarlier = true; });
  try {
    auto reading = CircleApi::messages(id(), {.before = _messages->front().id});
    const MessagePage page = co_await reading;
    if (!alive || !mounted()) co_return;
    std::set<std::int64_t> shown;
    // Read after the wait, since a poll may have changed the list meanwhile. Messages already
    // shown are left out of the earlier page, so an overlap makes no double rows.
    for (const CircleMessage& m : *_messages) shown.insert(m.id);
    setState([&] {
      std::vector<CircleMessage> merged;
      for (const CircleMessage& m : page.items)
        if (!shown.count(m.id)) merged.push_back(m);
      merged.insert(merged.end(), _messages->begin(), _messages->end());
      _messages = std::move(merged);
      _hasMore = page.hasMore;
      // From now on _apply leaves _hasMore alone while it keeps older messages.
      _pagedBack = true;
      _loadingEarlier = false;
    });
  } catch (...) {
    if (!alive || !mounted()) co_return;
    setState([&] { _loadingEarlier = false; });
    showAppSnackBar(context(), tr("Couldn't load earlier messages"),
                    {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
  }
}

bool CircleChatState::_atEnd() const {
  if (!_scroll.hasClients()) return true;
  // Less than 120 from the end counts as being there: with an extent of 2000, offset 1890 does and
  // 1880 does not. A list not yet attached counts as at its end, so the first page lands at the
  // bottom.
  return _scroll.maxExtent() - _scroll.offset() < 120;
}

// The list measures the rows it reaches as it goes, so its end can move after
// a jump: jump again on the next frames until the end stays where the list is.
void CircleChatState::_toBottom(int tries) {
  if (mounted()) keepAtEnd(context(), _scroll, _alive.guard(), tries);
}

}  // namespace bl
