/*
 * Makes method calls and answers out of raw messages. The caller encodes a call, awaits the bytes
 * and turns them into a value or one of three exceptions: no handler, not implemented, or an error
 * from the other end. The receiving side decodes the call and gives the handler a MethodResult,
 * which answers at most once and reports "unanswered" if destroyed before that. Asynchronous
 * handlers return a task instead, and its outcome is translated into the same answers.
 */
#include "ui/channels/method_channel.h"

#include "base/log/log.h"

namespace ui {

MethodError::MethodError(std::string code, std::optional<std::string> message, Encodable details)
    : ChannelError(message ? code + ": " + *message : code),
      _code(std::move(code)),
      _message(std::move(message)),
      _details(std::move(details)) {}

NotImplementedError::NotImplementedError(const std::string& channel, const std::string& method)
    : ChannelError("method " + method + " is not implemented on channel " + channel) {}

MissingHandlerError::MissingHandlerError(const std::string& channel, const std::string& method)
    : ChannelError("no handler for method " + method + " on channel " + channel) {}

MethodResult::~MethodResult() {
  // Turns a dropped result, or a handler that threw, into an error the caller can catch.
  if (!_reply.answered()) error("unanswered", "the handler of " + _method + " did not answer");
}

void MethodResult::success(const Encodable& value) {
  // A later answer is ignored. The value is encoded before the reply is used up, so if encoding
  // throws, an error can still be sent.
  if (!_reply.answered()) _reply(StandardMethodCodec::encodeSuccess(value));
}

void MethodResult::error(const std::string& code, const std::optional<std::string>& message, const Encodable& details) {
  if (_reply.answered()) return;
  try {
    // Encoding fails before the reply is spent, which is what lets the catch below answer again.
    _reply(StandardMethodCodec::encodeError(code, message, details));
  } catch (const CodecError& e) {
    // Details that cannot be encoded must not leave the caller without an answer.
    _reply(StandardMethodCodec::encodeError(code, message));
  }
}

void MethodResult::notImplemented() {
  if (!_reply.answered()) _reply(StandardMethodCodec::encodeNotImplemented());
}

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string name)
    : _messenger(&messenger), _name(std::move(name)) {}

base::Task<std::optional<MethodResponse>> MethodChannel::invokeMethodResponse(std::string method, Encodable arguments) {
  // Encoded before anything is sent, so unencodable arguments fail the task without reaching the
  // other end.
  Bytes message = StandardMethodCodec::encodeMethodCall({method, std::move(arguments)});
  std::optional<Bytes> answer = co_await _messenger->request(_name, std::move(message));
  // nullopt tells of a missing handler; an empty answer goes on to the decoder and comes out as
  // notImplemented.
  if (!answer) co_return std::nullopt;
  co_return StandardMethodCodec::decodeResponse(*answer);
}

base::Task<Encodable> MethodChannel::invokeMethod(std::string method, Encodable arguments) {
  // The method name is copied, not moved, because the errors below still need it.
  std::optional<MethodResponse> r = co_await invokeMethodResponse(method, std::move(arguments));
  if (!r) throw MissingHandlerError(_name, method);
  switch (r->kind) {
    case MethodResponse::Kind::success:
      co_return std::move(r->value);
    case MethodResponse::Kind::error:
      throw MethodError(r->code, r->message, r->details);
    case MethodResponse::Kind::notImplemented:
      break;
  }
  throw NotImplementedError(_name, method);
}

void MethodChannel::notify(std::string method, Encodable arguments) {
  // One-way: no reply function is passed, so a missing handler or an error answer goes unnoticed.
  _messenger->send(_name, StandardMethodCodec::encodeMethodCall({std::move(method), std::move(arguments)}));
}

namespace {

// Decodes the call, or answers "malformed" and gives none.
std::optional<MethodCall> readCall(const std::string& channel, const Bytes& message, BinaryMessenger::Reply& reply) {
  try {
    return StandardMethodCodec::decodeMethodCall(message);
  } catch (const CodecError& e) {
    base::debugLog("channels", channel + ": malformed method call: " + e.what());
    // The reply is taken by reference: used here on failure, and left for the caller to move into
    // a MethodResult on success.
    reply(StandardMethodCodec::encodeError("malformed", e.what()));
    return std::nullopt;
  }
}

}  // namespace

void MethodChannel::setMethodCallHandler(Handler handler) {
  if (!handler) {
    _messenger->setHandler(_name, {});
    return;
  }
  _messenger->setHandler(_name,
                         [name = _name, handler = std::move(handler)](Bytes message, BinaryMessenger::Reply reply) {
                           std::optional<MethodCall> call = readCall(name, message, reply);
                           if (!call) return;
                           MethodResult result(std::move(reply), call->method);
                           try {
                             // The result is moved in, so a handler may store it and answer after
                             // this function has returned.
                             handler(*call, std::move(result));
                           } catch (const std::exception& e) {
                             // The result moved into the handler answers "unanswered" when the
                             // handler threw before answering.
                             base::debugLog("channels", name + ": handler of " + call->method + " failed: " + e.what());
                           }
                         });
}

void MethodChannel::setAsyncMethodCallHandler(AsyncHandler handler) {
  if (!handler) {
    _messenger->setHandler(_name, {});
    return;
  }
  // Running tasks hold the handler too, so replacing it on the channel does not destroy it under
  // them.
  auto shared = std::make_shared<AsyncHandler>(std::move(handler));
  _messenger->setHandler(_name, [name = _name, shared](Bytes message, BinaryMessenger::Reply reply) {
    std::optional<MethodCall> call = readCall(name, message, reply);
    if (!call) return;
    MethodResult pending(std::move(reply), call->method);
    // The messenger's call returns at the first suspension, so the task carries the handler, the
    // call and the result itself.
    base::spawn(base::launch([shared, call = std::move(*call), result = std::move(pending)]() mutable -> base::Task<> {
      try {
        Encodable value = co_await (*shared)(call);
        // If the value cannot be encoded, the throw lands in the handlers below while the result
        // is still unanswered.
        result.success(value);
      } catch (const MethodError& e) {
        result.error(e.code(), e.message(), e.details());
      } catch (const NotImplementedError&) {
        result.notImplemented();
      } catch (const std::exception& e) {
        // Other exceptions share the code "error" and put their text in the message, so "broken"
        // arrives as code "error", message "broken".
        result.error("error", e.what());
      }
    }));
  });
}

}  // namespace ui
