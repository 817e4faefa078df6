#include "testing/net/raw_exchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "base/async/run_until.h"

namespace testing_net {

std::string rawExchange(int port, const std::string& request, RawRead read) {
  std::atomic<bool> done = false;
  std::string answer;
  const auto headDone = [&] { return read == RawRead::headOnly && answer.find("\r\n\r\n") != std::string::npos; };
  std::thread t([&] {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      (void)!write(fd, request.data(), request.size());
      char buf[4096];
      ssize_t n;
      while (!headDone() && (n = ::read(fd, buf, sizeof buf)) > 0) answer.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    done = true;
  });
  base::runUntil([&] { return done.load(); });
  t.join();
  if (read == RawRead::headOnly) return answer.substr(0, answer.find("\r\n\r\n"));
  return answer;
}

}  // namespace testing_net
