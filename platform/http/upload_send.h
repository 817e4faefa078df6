#pragma once
// An upload's exchange with blocking IO on a worker thread. libsoup copies a request
// body 8 KiB a loop turn when it sends on the loop, a quarter of what the socket
// takes; on a thread of its own the copy runs without turns, and the socket is
// corked while the body goes so that its 8 KiB writes leave as full segments.

#include <libsoup/soup.h>

#include <functional>

namespace platform {

struct UploadAnswer {
  GInputStream* body = nullptr;  // the whole answer, in memory; owned by the taker
  GError* error = nullptr;       // else why it failed; owned by the taker
  void clear();
};

// Sends msg through session and reads its whole answer (at most maxAnswer bytes), on the
// calling thread, which must not be the loop's. `connected` is told on that thread once
// the connection is up. libsoup allows sending from another thread; its IO and signals
// then stay on it. Only connections that close after the exchange are fit (a kept one
// would belong to this thread's context).
UploadAnswer sendBlocking(SoupSession* session, SoupMessage* msg, GCancellable* cancellable, gsize maxAnswer,
                          const std::function<void()>& connected);

}  // namespace platform
