/*
 * Passes byte messages between two linked ends, host and logic, within one process. Sending on one
 * end runs the handler registered on the other, directly on the caller's stack, and the answer
 * comes back through a Reply that works once. A sender sees nullopt where no handler exists, and
 * empty bytes where a Reply was dropped unanswered.
 */
#include "ui/channels/messenger.h"

#include "base/async/event.h"

namespace ui {

BinaryMessenger::Reply& BinaryMessenger::Reply::operator=(Reply&& o) noexcept {
  if (this != &o) {
    // The reply being overwritten still owes its sender an answer, so it gives an empty one before
    // taking over the other.
    if (_fn) std::exchange(_fn, {})(Bytes{});
    _fn = std::exchange(o._fn, {});
  }
  return *this;
}

BinaryMessenger::Reply::~Reply() {
  // Without this, a request whose handler dropped its reply would wait forever.
  if (_fn) std::exchange(_fn, {})(Bytes{});
}

void BinaryMessenger::Reply::operator()(Bytes answer) {
  // The function is taken out before it runs, so a second call, even from within the first, does
  // nothing.
  if (auto fn = std::exchange(_fn, {})) fn(std::move(answer));
}

void BinaryMessenger::send(std::string_view channel, Bytes message, ReplyFn onReply) {
  _peer->deliver(channel, std::move(message), std::move(onReply));
}

void BinaryMessenger::deliver(std::string_view channel, Bytes message, ReplyFn onReply) {
  auto it = _handlers.find(channel);
  if (it == _handlers.end()) {
    // nullopt sets a missing handler apart from an empty answer.
    if (onReply) onReply(std::nullopt);
    return;
  }
  // Held by a copy so that the handler may replace or remove itself.
  std::shared_ptr<Handler> handler = it->second;
  (*handler)(std::move(message), Reply(onReply ? std::move(onReply) : [](std::optional<Bytes>) {}));
}

base::Task<std::optional<Bytes>> BinaryMessenger::request(std::string channel, Bytes message) {
  struct State {
    base::Event done;
    std::optional<Bytes> answer;
  };
  // Shared by the callback and this coroutine, since the answer may come long after send returns
  // or before the wait begins.
  auto state = std::make_shared<State>();
  send(channel, std::move(message), [state](std::optional<Bytes> answer) {
    state->answer = std::move(answer);
    state->done.set();
  });
  co_await state->done.wait();
  co_return std::move(state->answer);
}

void BinaryMessenger::setHandler(std::string_view channel, Handler handler) {
  if (!handler) {
    // An empty handler means removal, and removing an absent one is no error.
    if (auto it = _handlers.find(channel); it != _handlers.end()) _handlers.erase(it);
    return;
  }
  _handlers.insert_or_assign(std::string(channel), std::make_shared<Handler>(std::move(handler)));
}

bool BinaryMessenger::hasHandler(std::string_view channel) const { return _handlers.find(channel) != _handlers.end(); }

Messenger::Messenger() {
  // Each end points at a member of this same object, so a Messenger must stay where it was built.
  _host._peer = &_logic;
  _logic._peer = &_host;
}

namespace {
std::unique_ptr<Messenger>& slot() {
  static std::unique_ptr<Messenger> m;
  return m;
}
}  // namespace

Messenger& Messenger::instance() {
  auto& m = slot();
  if (!m) m = std::make_unique<Messenger>();
  return *m;
}

// References from instance() dangle after this; the next call there builds a new Messenger without
// handlers.
void Messenger::resetInstance() { slot().reset(); }

}  // namespace ui
