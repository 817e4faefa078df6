// Test child: uploads one file as a multipart body and says how it went.
//   upload_test_child URL PATH BOUNDARY
// Prints "sent STATUS" or "failed KIND: MESSAGE" and exits normally either way.
#include <cstdio>
#include <string>

#include "base/async/run_until.h"
#include "platform/http/http_client.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  platform::HttpClient client;
  platform::Multipart m{.boundary = argv[3], .files = {{.field = "file", .filename = "big.bin", .path = argv[2]}}};
  try {
    auto sent = client.fetch({.method = "POST", .url = argv[1], .body = platform::Body::multipart(m)});
    platform::FullResponse r = base::runUntil(sent, 300'000);
    std::printf("sent %d\n", r.status);
  } catch (const platform::HttpError& e) {
    std::printf("failed %s: %s\n", platform::failureName(e.kind()), e.what());
  } catch (const std::exception& e) {
    std::printf("failed other: %s\n", e.what());
  }
  return 0;
}
