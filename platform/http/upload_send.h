#pragma once
// An upload's exchange with blocking IO on a worker thread. libsoup copies a request
// body through GIO's splice, 8 KiB a write, an eighth of what the socket takes at
// once; so once libsoup has written the head, the body goes out here on the same
// connection in writes of 256 KiB, and libsoup finds its body stream at its end.
// The socket is corked while the body goes so that the head and the body's first
// bytes leave as full segments.

#include <libsoup/soup.h>

#include <functional>

namespace platform {

struct UploadAnswer {
  GInputStream* body = nullptr;  // the whole answer, in memory; owned by the taker
  GError* error = nullptr;       // else why it failed; owned by the taker
  void clear();
};

// Sends msg through session and reads its whole answer (at most maxAnswer bytes), on the
// calling thread, which must not be the loop's. body is msg's request body, a stream from
// UploadStream::create. `connected` is told on that thread once the connection is up.
// libsoup allows sending from another thread; its IO and signals then stay on it. Only
// connections that close after the exchange are fit (a kept one would belong to this
// thread's context).
UploadAnswer sendBlocking(SoupSession* session, SoupMessage* msg, GInputStream* body, GCancellable* cancellable,
                          gsize maxAnswer, const std::function<void()>& connected);

}  // namespace platform
