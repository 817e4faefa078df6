#pragma once
// The messenger carries binary messages on named channels between the host
// and the logic. A Messenger has two ends; a message sent on one end goes to
// the handler of that channel name on the other end, whose reply comes back
// to the sender. Codecs live above this (method_channel.h, event_channel.h).
//
// - No handler for the channel on the other end: the sender's reply is none
//   (std::nullopt), which method channels turn into MissingHandlerError.
// - Handlers run at once, on the caller's stack; a reply may come later.
//   A reply that is dropped unsent answers an empty message.
// - Everything runs on the main loop: a worker that wants to send must hop
//   to the loop first.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "ui/channels/encodable.h"

namespace ui {

class BinaryMessenger {
 public:
  // The answer to a message: none when nobody handles its channel.
  using ReplyFn = std::function<void(std::optional<Bytes>)>;

  // Handed to a handler; answers once. Moving it on keeps the answer pending.
  class Reply {
   public:
    Reply() = default;
    explicit Reply(ReplyFn fn) : _fn(std::move(fn)) {}
    Reply(Reply&& o) noexcept : _fn(std::exchange(o._fn, {})) {}
    Reply& operator=(Reply&& o) noexcept;
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply();

    void operator()(Bytes answer);
    bool answered() const { return !_fn; }

   private:
    ReplyFn _fn;
  };

  using Handler = std::function<void(Bytes message, Reply reply)>;

  BinaryMessenger(const BinaryMessenger&) = delete;
  BinaryMessenger& operator=(const BinaryMessenger&) = delete;

  // Sends a message; onReply (optional) hears the answer.
  void send(std::string_view channel, Bytes message, ReplyFn onReply = {});
  // Sends and awaits the answer.
  base::Task<std::optional<Bytes>> request(std::string channel, Bytes message);

  // Installs (or with an empty handler removes) the handler of a channel on this end.
  void setHandler(std::string_view channel, Handler handler);
  bool hasHandler(std::string_view channel) const;

  // Which end this is, for logs: "host" or "logic".
  const std::string& side() const { return _side; }
  // Expires when this end is destroyed, so that what outlives it (statics that
  // unsubscribe at exit) can tell.
  std::weak_ptr<const void> lifetime() const { return _lifetime; }

 private:
  friend class Messenger;
  BinaryMessenger(std::string side) : _side(std::move(side)) {}
  void deliver(std::string_view channel, Bytes message, ReplyFn onReply);

  std::string _side;
  BinaryMessenger* _peer = nullptr;
  std::map<std::string, std::shared_ptr<Handler>, std::less<>> _handlers;
  std::shared_ptr<const void> _lifetime = std::make_shared<char>(0);
};

class Messenger {
 public:
  Messenger();
  Messenger(const Messenger&) = delete;
  Messenger& operator=(const Messenger&) = delete;

  BinaryMessenger& host() { return _host; }
  BinaryMessenger& logic() { return _logic; }

  // The process's messenger: the one the view widget gives the host and the
  // logic. resetInstance() gives tests a fresh one.
  static Messenger& instance();
  static void resetInstance();

 private:
  BinaryMessenger _host{"host"};
  BinaryMessenger _logic{"logic"};
};

}  // namespace ui
