#pragma once
// Event channels: a stream of values from one end (usually the host) to a
// listener on the other, over a messenger, in the standard method codec.
//
// The listening end installs its handler for the channel name and calls the
// method "listen" with its argument; the streaming end answers success (or an
// error to refuse) and then sends each event as a success envelope, an error
// event as an error envelope, and the end of the stream as an empty message.
// Dropping the subscription calls "cancel" with the same argument.
//
//   auto sub = ui::EventChannel(messenger.logic(), "brisalune/native_video/events")
//                  .listen({.onEvent = [](const ui::Encodable& e) { ... }});
//
// One listener per channel name and end: a second listen replaces the first.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/observe/subscription.h"
#include "ui/channels/method_channel.h"

namespace ui {

// Where the streaming end puts its events; inactive once the listener
// cancelled or the stream ended.
class EventSink {
 public:
  EventSink(BinaryMessenger& messenger, std::string channel) : _messenger(&messenger), _channel(std::move(channel)) {}

  void success(const Encodable& event);
  void error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
             const Encodable& details = {});
  void endOfStream();
  bool active() const { return _active; }

 private:
  friend class EventChannel;
  BinaryMessenger* _messenger;
  std::string _channel;
  bool _active = true;
};

class EventChannel {
 public:
  struct StreamHandler {
    // Starts the stream. Throwing MethodError refuses the listen with it.
    std::function<void(const Encodable& arguments, std::shared_ptr<EventSink> sink)> onListen;
    std::function<void(const Encodable& arguments)> onCancel;
  };

  struct Listener {
    std::function<void(const Encodable& event)> onEvent;
    // Error events, and a listen that was refused or that nobody handles.
    std::function<void(const ChannelError& error)> onError;
    std::function<void()> onDone;
  };

  EventChannel(BinaryMessenger& messenger, std::string name) : _messenger(&messenger), _name(std::move(name)) {}

  const std::string& name() const { return _name; }

  // Streaming end. An empty handler (no onListen) removes it.
  void setStreamHandler(StreamHandler handler);

  // Listening end.
  [[nodiscard]] base::Subscription listen(Listener listener, Encodable arguments = {});

 private:
  BinaryMessenger* _messenger;
  std::string _name;
};

}  // namespace ui
