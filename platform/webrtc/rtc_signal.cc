/*
 * Keeps one WebSocket to the room, through libsoup on the main loop. open starts a connect whose
 * result arrives in opened; from then on received parses frames and closed reports a loss.
 * _opening is set while a connect is pending and _socket while a connection is held, and close
 * clears both. It detaches the handlers first, so onDropped is raised only for closes this side
 * didn't begin.
 */
#include "platform/webrtc/rtc_signal.h"

namespace blrtc {

namespace {

// Percent-encodes all but unreserved characters, so a token can't break the query: "a+b/c="
// becomes "a%2Bb%2Fc%3D".
std::string escaped(const std::string& text) {
  gchar* e = g_uri_escape_string(text.c_str(), nullptr, FALSE);
  std::string out = e;
  g_free(e);
  return out;
}

void cut(std::string& text, const std::string& secret) {
  // An empty text is found at every position, so the loop below would never end.
  if (secret.empty()) return;
  for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) text.replace(at, secret.size(), "…");
}

}  // namespace

// The query is dropped before the trailing slashes, which could otherwise hide in front of it: a
// path of "/room/?x=1" becomes "/room" and then "/room/rtc?access_token=...". Addresses that
// already use a socket scheme keep it.
std::string signalAddress(const std::string& url, const std::string& token, const std::string& resumeSid) {
  std::string base = url;
  if (base.rfind("https://", 0) == 0) base = "wss://" + base.substr(8);
  if (base.rfind("http://", 0) == 0) base = "ws://" + base.substr(7);
  if (const auto q = base.find('?'); q != std::string::npos) base.resize(q);
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::string address = base + "/rtc?access_token=" + escaped(token) + "&auto_subscribe=1&sdk=cpp&version=1.0.0&protocol=9";
  if (!resumeSid.empty()) address += "&reconnect=1&sid=" + escaped(resumeSid);
  return address;
}

std::string shownAddress(const std::string& address) {
  // Without a '?' find gives npos, and substr then returns the whole address.
  return address.substr(0, address.find('?'));
}

// The whole query goes first: cutting the token first would change the text so that the query no
// longer matched, leaving its other parameters. The token is then cut in both plain and escaped
// form.
std::string redact(std::string text, const std::string& address, const std::string& token) {
  const auto q = address.find('?');
  if (q != std::string::npos) cut(text, address.substr(q + 1));
  cut(text, token);
  if (!token.empty()) cut(text, escaped(token));
  return text;
}

Signal::~Signal() {
  // Cancels a pending connect, whose callback then returns without touching this object.
  close();
  if (_session) g_object_unref(_session);
}

void Signal::open(const std::string& address, const std::string& token) {
  close();
  _address = address;
  _token = token;
  // The session is made once and serves every later open, resumes included.
  if (!_session) _session = soup_session_new();
  SoupMessage* message = soup_message_new(SOUP_METHOD_GET, address.c_str());
  if (!message) {
    if (onOpened) onOpened("the voice room's address " + shownAddress(address) + " is not valid");
    return;
  }
  _opening = g_cancellable_new();
  soup_session_websocket_connect_async(_session, message, nullptr, nullptr, G_PRIORITY_DEFAULT, _opening, &Signal::opened,
                                       this);
  g_object_unref(message);
}

void Signal::opened(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  SoupWebsocketConnection* socket = soup_session_websocket_connect_finish(SOUP_SESSION(source), result, &error);
  // Checked before data is used, since after a cancel the Signal may no longer exist.
  if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_error_free(error);
    return;  // closed or destroyed meanwhile
  }
  auto* self = static_cast<Signal*>(data);
  g_clear_object(&self->_opening);
  if (!socket) {
    // Copies the message before the error is freed, and removes the secrets in case the library
    // quotes the address.
    const std::string why = redact(error ? error->message : "unknown error", self->_address, self->_token);
    if (error) g_error_free(error);
    if (self->onOpened) self->onOpened("the voice room at " + shownAddress(self->_address) + " did not answer: " + why);
    return;
  }
  // The finish call gives a reference of our own, which forget releases.
  self->_socket = socket;
  // 4 << 20 is 4194304 bytes, 4 MiB; a larger message makes libsoup fail the connection.
  soup_websocket_connection_set_max_incoming_payload_size(socket, 4 << 20);
  g_signal_connect(socket, "message", G_CALLBACK(&Signal::received), self);
  g_signal_connect(socket, "closed", G_CALLBACK(&Signal::closed), self);
  if (self->onOpened) self->onOpened("");
}

void Signal::received(SoupWebsocketConnection*, gint type, GBytes* message, gpointer data) {
  auto* self = static_cast<Signal*>(data);
  // Text frames, and below them bytes that don't parse, are skipped without closing the socket.
  if (type != SOUP_WEBSOCKET_DATA_BINARY) return;
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(message, &size));
  SignalResponse response;
  if (!response.ParseFromArray(bytes, static_cast<int>(size))) return;
  if (self->onMessage) self->onMessage(response);
}

void Signal::closed(SoupWebsocketConnection*, gpointer data) {
  auto* self = static_cast<Signal*>(data);
  // Forgotten before the callback, so the receiver finds no open socket and may call open at once.
  self->forget();
  if (self->onDropped) self->onDropped();
}

// False means nothing was sent. True means only that the socket took the message, not that the
// room received it.
bool Signal::send(const SignalRequest& request) {
  if (!_socket || soup_websocket_connection_get_state(_socket) != SOUP_WEBSOCKET_STATE_OPEN) return false;
  const std::string bytes = request.SerializeAsString();
  soup_websocket_connection_send_binary(_socket, bytes.data(), bytes.size());
  return true;
}

void Signal::forget() {
  if (!_socket) return;
  // Dropping the reference alone may not destroy the socket, and a handler left on it would still
  // call into this object.
  g_signal_handlers_disconnect_by_data(_socket, this);
  g_clear_object(&_socket);
}

void Signal::close() {
  if (_opening) {
    g_cancellable_cancel(_opening);
    g_clear_object(&_opening);
  }
  if (!_socket) return;
  SoupWebsocketConnection* socket = _socket;
  // forget gives up the reference held by _socket, so this one keeps the connection alive for the
  // closing handshake. With the handlers gone, that handshake can't reach closed.
  g_object_ref(socket);
  forget();
  if (soup_websocket_connection_get_state(socket) == SOUP_WEBSOCKET_STATE_OPEN)
    soup_websocket_connection_close(socket, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
  g_object_unref(socket);
}

}  // namespace blrtc
