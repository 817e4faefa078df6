/*
 * Binds a socket to a port the system picks, and keeps it open until destruction.
 */
#include "testing/net/refusing_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_net {

RefusingPort::RefusingPort() {
  _fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  // sin_port is still 0, which asks for a free port; getsockname then fills in the number.
  if (_fd < 0 || bind(_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
      getsockname(_fd, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
    // No destructor runs after a throwing constructor.
    if (_fd >= 0) close(_fd);
    throw std::runtime_error("no loopback port to hold");
  }
  _port = ntohs(at.sin_port);
}

RefusingPort::~RefusingPort() { close(_fd); }

}  // namespace testing_net
