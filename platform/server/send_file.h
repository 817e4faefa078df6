#pragma once
// A streamed answer's body sent straight from a file to the connection, without
// passing through this process (sendfile):
//
//   co_await platform::sendFile(ex, 206, headers, fd, offset, length);
//
// The head goes out through the server; the connection is then taken over for
// the body and handed back, so it serves its next request as before.

#include <cstdint>
#include <memory>

#include "base/async/task.h"
#include "platform/server/http_server.h"

namespace platform {

// Answers with status and headers, and `length` bytes of fd from offset as the
// body. Throws ClientGone when the client hangs up, and std::runtime_error when
// the file ends early (the connection is dropped then). The caller keeps fd open
// until the task ends. A HEAD request gets the head alone.
base::Task<void> sendFile(std::shared_ptr<ServerExchange> ex, int status, Headers headers, int fd, std::int64_t offset,
                          std::int64_t length);

}  // namespace platform
