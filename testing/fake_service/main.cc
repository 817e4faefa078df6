// fake-service: the loopback stand-in of the service, run by hand.
//   fake-service --port 8080 --fixtures DIR [--fixtures DIR2 ...] [--log]
// then start the app with BL_SERVICE_ORIGIN=http://127.0.0.1:8080. A later
// folder's file wins over an earlier one's at the same path.

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "testing/fake_service/fake_service.h"

int main(int argc, char** argv) {
  int port = 8080;
  std::vector<std::string> fixtures;
  bool log = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (a == "--fixtures" && i + 1 < argc) {
      fixtures.push_back(argv[++i]);
    } else if (a == "--log") {
      log = true;
    } else {
      std::fprintf(stderr, "usage: fake-service [--port N] [--fixtures DIR]... [--log]\n");
      return 2;
    }
  }
  try {
    bl::fake::FakeService svc(port);
    for (const auto& dir : fixtures) svc.loadFixtures(dir);
    // One line a request, so a missing fixture shows as its 404.
    if (log)
      svc.onServed = [](const bl::fake::RecordedRequest& r, int status) {
        std::printf("[fake-service] %d %s %s%s%s\n", status, r.method.c_str(), r.path.c_str(),
                    r.query.empty() ? "" : "?", r.query.c_str());
        std::fflush(stdout);
      };
    std::printf("[fake-service] listening on %s\n", svc.origin().c_str());
    std::fflush(stdout);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[fake-service] %s\n", e.what());
    return 1;
  }
  return 0;
}
