#pragma once
// A loopback port where every connection is refused, for as long as the object lives: bound but
// never listening, so no other test process can take the port meanwhile (a port only closed
// again may be handed to the next server that asks for one, and then answers).
//
//   testing_net::RefusingPort dead;
//   client.fetch({.url = "http://127.0.0.1:" + std::to_string(dead.port()) + "/"});   // refused

namespace testing_net {

class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return _port; }

 private:
  int _fd = -1;
  int _port = 0;
};

}  // namespace testing_net
