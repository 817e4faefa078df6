/*
 * Carries a stream of events over a messenger channel, with a MethodChannel of the same name as
 * its control line. Listening installs a message handler on the near end, then calls "listen" on
 * the far end, whose stream handler receives an EventSink. The sink sends each event as a success
 * or error envelope and the end as an empty message. Dropping the subscription sends "cancel",
 * unless a newer listen on that channel has taken over.
 */
#include "ui/channels/event_channel.h"

#include <map>

#include "base/log/log.h"

namespace ui {

void EventSink::success(const Encodable& event) {
  if (_active) _messenger->send(_channel, StandardMethodCodec::encodeSuccess(event));
}

void EventSink::error(const std::string& code, const std::optional<std::string>& message, const Encodable& details) {
  if (_active) _messenger->send(_channel, StandardMethodCodec::encodeError(code, message, details));
}

void EventSink::endOfStream() {
  if (!_active) return;
  // Cleared before sending, so a listener that reacts by calling back into this sink finds it
  // already closed.
  _active = false;
  // The decoder reads an empty message as notImplemented, which the listening end takes as the end
  // of the stream.
  _messenger->send(_channel, Bytes{});
}

void EventChannel::setStreamHandler(StreamHandler handler) {
  MethodChannel control(*_messenger, _name);
  if (!handler.onListen) {
    control.setMethodCallHandler({});
    return;
  }
  struct Stream {
    StreamHandler handler;
    std::shared_ptr<EventSink> sink;
  };
  // Shared because the control handler keeps the current sink from one call to the next.
  auto stream = std::make_shared<Stream>(Stream{std::move(handler), nullptr});
  control.setMethodCallHandler(
      [stream, messenger = _messenger, name = _name](const MethodCall& call, MethodResult result) {
        if (call.method == "listen") {
          // A listen while streaming restarts the stream.
          if (stream->sink && stream->sink->active()) {
            // The old sink goes quiet before onCancel runs, so events sent from there do not reach
            // the new listener.
            stream->sink->_active = false;
            if (stream->handler.onCancel) stream->handler.onCancel(call.arguments);
          }
          // The sink is stored before onListen runs, so the handler may already send events, or
          // end the stream, during that call.
          stream->sink = std::make_shared<EventSink>(*messenger, name);
          try {
            stream->handler.onListen(call.arguments, stream->sink);
          } catch (const MethodError& e) {
            // A refused listen leaves no live stream, even if the handler kept the sink; a later
            // "cancel" then answers "no-active-stream".
            stream->sink->_active = false;
            return result.error(e.code(), e.message(), e.details());
          }
          return result.success();
        }
        if (call.method == "cancel") {
          if (!stream->sink || !stream->sink->active()) return result.error("no-active-stream", "no stream to cancel");
          stream->sink->_active = false;
          if (stream->handler.onCancel) stream->handler.onCancel(call.arguments);
          return result.success();
        }
        result.notImplemented();
      });
}

namespace {

// Which listen owns a channel on an end, so that an old subscription dropped
// after a newer listen leaves the newer one alone. Never destroyed: statics of
// other files drop their subscriptions at exit, after this file's statics.
std::map<std::pair<const BinaryMessenger*, std::string>, std::uint64_t>& owners() {
  static auto* m = new std::map<std::pair<const BinaryMessenger*, std::string>, std::uint64_t>;
  return *m;
}

}  // namespace

base::Subscription EventChannel::listen(Listener listener, Encodable arguments) {
  static std::uint64_t nextId = 1;
  const std::uint64_t id = nextId++;
  auto key = std::make_pair(static_cast<const BinaryMessenger*>(_messenger), _name);
  // A later listen on the same end and name overwrites this entry, which takes ownership from the
  // earlier subscription.
  owners()[key] = id;

  auto shared = std::make_shared<Listener>(std::move(listener));
  auto done = std::make_shared<bool>(false);
  // Installed before "listen" is sent, because the far end may send its first events while still
  // inside that call.
  _messenger->setHandler(_name, [shared, done, name = _name](Bytes message, BinaryMessenger::Reply reply) {
    reply(Bytes{});
    // An end already seen or a dropped subscription silences whatever still arrives.
    if (*done) return;
    MethodResponse r;
    try {
      r = StandardMethodCodec::decodeResponse(message);
    } catch (const CodecError& e) {
      base::debugLog("channels", name + ": malformed event: " + e.what());
      return;
    }
    switch (r.kind) {
      case MethodResponse::Kind::success:
        if (shared->onEvent) shared->onEvent(r.value);
        break;
      case MethodResponse::Kind::error:
        if (shared->onError) shared->onError(MethodError(r.code, r.message, r.details));
        break;
      case MethodResponse::Kind::notImplemented:
        *done = true;
        if (shared->onDone) shared->onDone();
        break;
    }
  });

  MethodChannel control(*_messenger, _name);
  base::spawn(base::launch([control, arguments, shared, done]() mutable -> base::Task<> {
    try {
      co_await control.invokeMethod("listen", arguments);
    } catch (const ChannelError& e) {
      // Covers a far end without a handler as well as a refusal. Nothing is reported once the
      // subscription is dropped or the stream has ended.
      if (!*done && shared->onError) shared->onError(e);
    }
  }));

  return base::Subscription(
      [messenger = _messenger, lifetime = _messenger->lifetime(), name = _name, key, id, arguments, done] {
        *done = true;
        // The messenger pointer may dangle by now, so this check has to come before any use of it.
        if (lifetime.expired()) return;
        auto it = owners().find(key);
        // Another id means a newer listen owns the handler and the stream: with ids 1 and then 2
        // on one channel, dropping 1 stops here.
        if (it == owners().end() || it->second != id) return;
        owners().erase(it);
        messenger->setHandler(name, {});
        // The reply is not awaited, so cancelling a stream that has already ended does no harm:
        // the far end's error answer is ignored.
        MethodChannel(*messenger, name).notify("cancel", arguments);
      });
}

}  // namespace ui
