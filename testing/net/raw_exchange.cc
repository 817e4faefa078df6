/*
 * Speaks to a loopback server with blocking socket calls on a helper thread, while the calling
 * thread runs the main loop that serves it. Both exchanges hand their talk to onThread, which
 * joins the thread before returning, so the talk may fill the caller's string by reference.
 */
#include "testing/net/raw_exchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "base/async/run_until.h"

namespace testing_net {

namespace {

// A connection to the loopback port, or -1 after closing the socket.
int connectLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  ::close(fd);
  return -1;
}

// Runs talk(fd) on its own thread while the main loop runs (the server lives on it).
void onThread(int port, const std::function<void(int)>& talk) {
  std::atomic<bool> done = false;
  std::thread t([&] {
    const int fd = connectLoopback(port);
    if (fd >= 0) {
      talk(fd);
      ::close(fd);
    }
    // Set after a failed connection too: the wait ends and the exchange answers an empty string.
    done = true;
  });
  base::runUntil([&] { return done.load(); });
  t.join();
}

}  // namespace

std::string rawExchangeInTurn(int port, const std::vector<std::string>& requests) {
  std::string answer;
  onThread(port, [&](int fd) {
    char buf[1 << 16];
    ssize_t n = 0;
    for (const std::string& request : requests) {
      (void)!write(fd, request.data(), request.size());
      // Answers pile up in one string, so the search for this one starts where the earlier ones
      // stopped.
      const std::size_t from = answer.size();
      std::size_t end = std::string::npos;  // of this answer, once its head came
      auto whole = [&] {
        if (end == std::string::npos) {
          const std::size_t head = answer.find("\r\n\r\n", from);
          const std::size_t cl = answer.find("Content-Length: ", from);
          // A Content-Length found past the blank line belongs to a body, not to this head.
          if (head == std::string::npos || cl == std::string::npos || cl > head) return false;
          // Skips the 4 bytes of the blank line and the 16 of "Content-Length: "; with head at 40
          // and a length of 5, end is 49.
          end = head + 4 + std::stoull(answer.substr(cl + 16));
        }
        return answer.size() >= end;
      };
      while (!whole() && (n = ::read(fd, buf, sizeof buf)) > 0) answer.append(buf, static_cast<std::size_t>(n));
    }
    while ((n = ::read(fd, buf, sizeof buf)) > 0) answer.append(buf, static_cast<std::size_t>(n));
  });
  return answer;
}

std::string rawExchange(int port, const std::string& request, RawRead read) {
  std::string answer;
  // Stays false for untilClosed, so that mode reads until the server closes.
  const auto headDone = [&] { return read == RawRead::headOnly && answer.find("\r\n\r\n") != std::string::npos; };
  onThread(port, [&](int fd) {
    (void)!write(fd, request.data(), request.size());
    char buf[4096];
    ssize_t n;
    while (!headDone() && (n = ::read(fd, buf, sizeof buf)) > 0) answer.append(buf, static_cast<std::size_t>(n));
  });
  // If the server closed before a blank line, find gives npos and substr keeps everything.
  if (read == RawRead::headOnly) return answer.substr(0, answer.find("\r\n\r\n"));
  return answer;
}

}  // namespace testing_net
