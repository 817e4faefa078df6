#pragma once
// Runs the fake-service program in its own process (benchmarks, so that the
// server does not share the measuring loop), on a free port with a fixtures folder.

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "platform/server/http_server.h"

namespace bl::fake {

class StandaloneFakeService {
 public:
  StandaloneFakeService(const std::string& program, const std::string& fixtures) {
    {
      platform::HttpServer probe;  // a port that was free a moment ago
      _port = probe.port();
    }
    std::string port = std::to_string(_port);
    const char* argv[] = {program.c_str(), "--port", port.c_str(), "--fixtures", fixtures.c_str(), nullptr};
    gint out = -1;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &_pid,
                                  nullptr, &out, nullptr, nullptr))
      throw std::runtime_error("cannot start " + program);
    std::string line;
    char c;
    while (line.find('\n') == std::string::npos && read(out, &c, 1) == 1) line += c;
    close(out);
    if (line.find("listening") == std::string::npos) throw std::runtime_error("fake-service did not start: " + line);
  }
  ~StandaloneFakeService() {
    kill(_pid, SIGTERM);
    waitpid(_pid, nullptr, 0);
    g_spawn_close_pid(_pid);
  }
  StandaloneFakeService(const StandaloneFakeService&) = delete;
  StandaloneFakeService& operator=(const StandaloneFakeService&) = delete;

  int port() const { return _port; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(_port); }

 private:
  GPid _pid = 0;
  int _port = 0;
};

}  // namespace bl::fake
