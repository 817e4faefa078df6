#include "platform/http/upload_send.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/http/upload_stream.h"

namespace platform {

void UploadAnswer::clear() {
  g_clear_object(&body);
  g_clear_error(&error);
}

namespace {

// Passes the body from its stream to out in large writes. A read that fails leaves the
// stream failing, so libsoup's own copy meets the same error; a write that fails makes it so.
void sendBody(GInputStream* body, GOutputStream* out, GCancellable* cancellable) {
  constexpr gsize kWrite = 256 << 10;
  auto chunk = std::make_unique<char[]>(kWrite);
  for (;;) {
    gssize n = g_input_stream_read(body, chunk.get(), kWrite, cancellable, nullptr);
    if (n <= 0) return;
    GError* err = nullptr;
    if (!g_output_stream_write_all(out, chunk.get(), static_cast<gsize>(n), nullptr, cancellable, &err)) {
      UploadStream::fail(body, err);
      g_error_free(err);
      return;
    }
  }
}

struct Watch {
  const std::function<void()>& connected;
  GInputStream* body;
  GCancellable* cancellable;
  GSocket* corked = nullptr;
  GIOStream* conn = nullptr;  // the connection libsoup writes to, once it is up
  bool told = false;

  void tell() {
    if (!std::exchange(told, true)) connected();
  }
  void cork(GIOStream* conn) {
    if (corked || !G_IS_SOCKET_CONNECTION(conn)) return;
    GSocket* socket = g_socket_connection_get_socket(G_SOCKET_CONNECTION(conn));
    int on = 1;
    if (setsockopt(g_socket_get_fd(socket), IPPROTO_TCP, TCP_CORK, &on, sizeof on) == 0) {
      corked = G_SOCKET(g_object_ref(socket));
    }
  }
  // The body's end leaves at once instead of waiting out the cork.
  void uncork() {
    if (!corked) return;
    int off = 0;
    setsockopt(g_socket_get_fd(corked), IPPROTO_TCP, TCP_CORK, &off, sizeof off);
    g_clear_object(&corked);
  }

  // Only a plain HTTP/1 exchange has its body as raw bytes right after the head, and only on the
  // stream that carries them: over TLS, the encrypting one, never the socket under it.
  bool bodyFollows(SoupMessage* msg) const {
    if (!body || !conn || soup_message_get_http_version(msg) == SOUP_HTTP_2_0) return false;
    if (soup_message_headers_get_expectations(soup_message_get_request_headers(msg)) & SOUP_EXPECTATION_CONTINUE)
      return false;
    const bool secure = g_strcmp0(g_uri_get_scheme(soup_message_get_uri(msg)), "https") == 0;
    return !secure || G_IS_TLS_CONNECTION(conn);
  }

  static void onNetworkEvent(SoupMessage*, GSocketClientEvent event, GIOStream* conn, gpointer self) {
    auto* w = static_cast<Watch*>(self);
    if (event == G_SOCKET_CLIENT_CONNECTED) w->cork(conn);
    if (event == G_SOCKET_CLIENT_COMPLETE) {
      g_set_object(&w->conn, conn);
      w->tell();
    }
  }
  static void onWroteHeaders(SoupMessage* msg, gpointer self) {
    auto* w = static_cast<Watch*>(self);
    w->tell();
    if (w->bodyFollows(msg)) sendBody(w->body, g_io_stream_get_output_stream(w->conn), w->cancellable);
  }
  static void onWroteBody(SoupMessage*, gpointer self) { static_cast<Watch*>(self)->uncork(); }
};

// The answer's body whole, or false with error set.
bool readWhole(GInputStream* in, GCancellable* cancellable, gsize maxAnswer, std::string& out, GError** error) {
  char chunk[16 << 10];
  for (;;) {
    gssize n = g_input_stream_read(in, chunk, sizeof chunk, cancellable, error);
    if (n < 0) return false;
    if (n == 0) return true;
    if (out.size() + static_cast<gsize>(n) > maxAnswer) {
      g_set_error(error, G_IO_ERROR, G_IO_ERROR_MESSAGE_TOO_LARGE, "answer to an upload larger than %zu bytes",
                  static_cast<std::size_t>(maxAnswer));
      return false;
    }
    out.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace

UploadAnswer sendBlocking(SoupSession* session, SoupMessage* msg, GInputStream* body, GCancellable* cancellable,
                          gsize maxAnswer, const std::function<void()>& connected) {
  // A context of this thread's own, so nothing of the exchange is queued on the loop's.
  GMainContext* own = g_main_context_new();
  g_main_context_push_thread_default(own);
  Watch watch{.connected = connected, .body = body, .cancellable = cancellable};
  const gulong events[] = {
      g_signal_connect(msg, "network-event", G_CALLBACK(&Watch::onNetworkEvent), &watch),
      g_signal_connect(msg, "wrote-headers", G_CALLBACK(&Watch::onWroteHeaders), &watch),
      g_signal_connect(msg, "wrote-body", G_CALLBACK(&Watch::onWroteBody), &watch),
  };
  UploadAnswer answer;
  if (GInputStream* in = soup_session_send(session, msg, cancellable, &answer.error)) {
    std::string text;
    if (readWhole(in, cancellable, maxAnswer, text, &answer.error)) {
      GBytes* bytes = g_bytes_new(text.data(), text.size());
      answer.body = g_memory_input_stream_new_from_bytes(bytes);
      g_bytes_unref(bytes);
    }
    g_input_stream_close(in, nullptr, nullptr);
    g_object_unref(in);
  }
  watch.uncork();
  g_clear_object(&watch.conn);
  for (gulong id : events) g_signal_handler_disconnect(msg, id);
  g_main_context_pop_thread_default(own);
  g_main_context_unref(own);
  return answer;
}

}  // namespace platform
