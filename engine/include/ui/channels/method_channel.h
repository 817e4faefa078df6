#pragma once
// Method channels: named calls with one argument over a messenger end, in the
// standard method codec (standard_codec.h).
//
//   ui::MethodChannel window(ui::Messenger::instance().logic(), "brisalune/window");
//   ui::Encodable full = co_await window.invokeMethod("isFullscreen");
//
//   host side:
//   channel.setMethodCallHandler([](const ui::MethodCall& call, ui::MethodResult result) {
//     if (call.method == "enterPip") return result.success();
//     result.notImplemented();
//   });
//
// invokeMethod gives the success value or throws: MethodError for an error
// answer, NotImplementedError, MissingHandlerError when nobody handles the
// channel on the other side, CodecError for an answer that cannot be read.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/async/task.h"
#include "ui/channels/messenger.h"
#include "ui/channels/standard_codec.h"

namespace ui {

class ChannelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An error answer: a code, an optional message and details.
class MethodError : public ChannelError {
 public:
  MethodError(std::string code, std::optional<std::string> message = std::nullopt, Encodable details = {});
  const std::string& code() const { return _code; }
  const std::optional<std::string>& message() const { return _message; }
  const Encodable& details() const { return _details; }

 private:
  std::string _code;
  std::optional<std::string> _message;
  Encodable _details;
};

class NotImplementedError : public ChannelError {
 public:
  NotImplementedError(const std::string& channel, const std::string& method);
};

class MissingHandlerError : public ChannelError {
 public:
  MissingHandlerError(const std::string& channel, const std::string& method);
};

// The answer a handler owes; answering twice is ignored. A result dropped
// unanswered answers the error "unanswered", so that no caller waits forever.
class MethodResult {
 public:
  MethodResult() = default;
  explicit MethodResult(BinaryMessenger::Reply reply, std::string method)
      : _reply(std::move(reply)), _method(std::move(method)) {}
  MethodResult(MethodResult&&) noexcept = default;
  MethodResult& operator=(MethodResult&&) noexcept = default;
  ~MethodResult();

  void success(const Encodable& value = {});
  void error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
             const Encodable& details = {});
  void notImplemented();
  bool answered() const { return _reply.answered(); }

 private:
  BinaryMessenger::Reply _reply;
  std::string _method;
};

class MethodChannel {
 public:
  using Handler = std::function<void(const MethodCall& call, MethodResult result)>;
  // An answer as a task: its value is the success; a thrown MethodError or
  // NotImplementedError answers as such, any other failure as the error "error".
  using AsyncHandler = std::function<base::Task<Encodable>(MethodCall call)>;

  MethodChannel(BinaryMessenger& messenger, std::string name);

  const std::string& name() const { return _name; }

  base::Task<Encodable> invokeMethod(std::string method, Encodable arguments = {});
  // The raw answer, for callers that handle every kind themselves; none when
  // nobody handles the channel.
  base::Task<std::optional<MethodResponse>> invokeMethodResponse(std::string method, Encodable arguments = {});
  // Sends without waiting; the answer is dropped.
  void notify(std::string method, Encodable arguments = {});

  // Installs the handler of this channel on its end (an empty one removes it).
  // Messages that are not method calls answer the error "malformed".
  void setMethodCallHandler(Handler handler);
  void setAsyncMethodCallHandler(AsyncHandler handler);

 private:
  BinaryMessenger* _messenger;
  std::string _name;
};

}  // namespace ui
