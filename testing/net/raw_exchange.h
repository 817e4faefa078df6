#pragma once
// Raw bytes to a loopback server, for what an HTTP client would never send.

#include <string>
#include <vector>

namespace testing_net {

enum class RawRead { untilClosed, headOnly };

// Sends request to 127.0.0.1:port from another thread while the main loop runs
// (the server under test lives on it). Answers what came back: everything until
// the server closed, or only the head (without its blank line).
std::string rawExchange(int port, const std::string& request, RawRead read = RawRead::untilClosed);

// Sends each request on one connection once the answer before it has come whole
// (by its Content-Length); answers everything read, until the server closed.
std::string rawExchangeInTurn(int port, const std::vector<std::string>& requests);

}  // namespace testing_net
