#pragma once
// The room's signalling socket: a WebSocket carrying one binary protobuf
// message per frame, on the GLib main loop. The address's query (it holds the
// token) is kept out of every text this class hands out.

#include <functional>
#include <string>

#include <libsoup/soup.h>

#include "platform/webrtc/room_signal.pb.h"

namespace blrtc {

// The socket address for a room address and token; reconnecting names the
// participant that resumes.
std::string signalAddress(const std::string& url, const std::string& token, const std::string& resumeSid);
// The address without its query, for texts a person may read.
std::string shownAddress(const std::string& address);
// text with each secret (non-empty) cut out.
std::string redact(std::string text, const std::string& address, const std::string& token);

class Signal {
 public:
  std::function<void(const SignalResponse&)> onMessage;
  // The socket opened (error empty) or could not open.
  std::function<void(const std::string& error)> onOpened;
  // The socket closed without this side asking.
  std::function<void()> onDropped;

  ~Signal();
  void open(const std::string& address, const std::string& token);
  bool send(const SignalRequest& request);
  void close();
  bool isOpen() const { return _socket != nullptr; }

 private:
  static void opened(GObject* source, GAsyncResult* result, gpointer self);
  static void received(SoupWebsocketConnection*, gint type, GBytes* message, gpointer self);
  static void closed(SoupWebsocketConnection*, gpointer self);
  void forget();

  SoupSession* _session = nullptr;
  SoupWebsocketConnection* _socket = nullptr;
  GCancellable* _opening = nullptr;
  std::string _address, _token;
};

}  // namespace blrtc
