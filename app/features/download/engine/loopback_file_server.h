#pragma once
// Tests: a loopback server of one file with byte ranges, whose answers a test
// plans request by request (a cut connection, silence, a status, a range it
// ignores or answers from the wrong place).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "platform/server/http_server.h"

namespace bl::test {

struct FilePlan {
  enum class Kind { file, ignoreRange, status };
  Kind kind = Kind::file;
  std::optional<std::int64_t> dropAfter;   // close after this many body bytes
  std::optional<std::int64_t> stallAfter;  // fall silent after this many body bytes
  std::optional<std::int64_t> startAt;     // answer 206 from here, whatever was asked
  int status = 200;                        // Kind::status
  platform::Headers headers;
  std::string body;
};

class LoopbackFileServer {
 public:
  explicit LoopbackFileServer(std::string content) : content(std::move(content)) {
    server.handle([this](std::shared_ptr<platform::ServerExchange> ex) { return serve(std::move(ex)); });
  }

  std::string url() const { return server.origin() + "/files/film.mkv?sig=" + std::string(32, 'a') + "Z9"; }
  // The "range" header of each request so far.
  std::vector<std::optional<std::string>> ranges() const {
    std::vector<std::optional<std::string>> out;
    for (const auto& r : requests) out.push_back(r.header("range"));
    return out;
  }

  std::string content;
  // One plan per request, in order; the last one repeats (none: serve the file).
  std::vector<FilePlan> plans;
  std::vector<platform::ServerRequest> requests;
  // Body bytes written so far over every request.
  std::int64_t sentBytes = 0;
  // Called after each written chunk with sentBytes.
  std::function<void(std::int64_t)> onSent;
  platform::HttpServer server;

 private:
  base::Task<void> serve(std::shared_ptr<platform::ServerExchange> ex) {
    requests.push_back(ex->request());
    FilePlan plan = plans.empty() ? FilePlan{} : plans[std::min(requests.size(), plans.size()) - 1];
    if (plan.kind == FilePlan::Kind::status) {
      ex->respond(plan.status, plan.headers, plan.body);
      co_return;
    }
    const auto size = static_cast<std::int64_t>(content.size());
    platform::RangeAnswer range;
    if (plan.kind == FilePlan::Kind::file) range = platform::resolveRange(ex->request().header("range"), size);
    if (plan.startAt) range = {.kind = platform::RangeAnswer::Kind::partial, .first = *plan.startAt, .last = size - 1};
    if (range.kind == platform::RangeAnswer::Kind::unsatisfiable) {
      ex->respond(416, {{"content-range", range.contentRange(size)}});
      co_return;
    }
    const bool partial = range.kind == platform::RangeAnswer::Kind::partial;
    const std::int64_t first = partial ? range.first : 0;
    const std::int64_t length = size - first;
    platform::Headers headers = {{"content-type", "video/x-matroska"}};
    if (partial) headers.emplace_back("content-range", range.contentRange(size));
    ex->begin(partial ? 206 : 200, headers, length);
    try {
      std::int64_t sent = 0;
      while (sent < length) {
        if (plan.dropAfter && sent >= *plan.dropAfter) {
          co_await ex->flushed();
          ex->drop();
          co_return;
        }
        if (plan.stallAfter && sent >= *plan.stallAfter) {
          co_await ex->flushed();
          co_await ex->ended().wait();
          co_return;
        }
        std::int64_t n = std::min<std::int64_t>(256 * 1024, length - sent);
        if (plan.dropAfter) n = std::min(n, *plan.dropAfter - sent);
        if (plan.stallAfter) n = std::min(n, *plan.stallAfter - sent);
        co_await ex->write(content.substr(static_cast<std::size_t>(first + sent), static_cast<std::size_t>(n)));
        sent += n;
        sentBytes += n;
        if (onSent) onSent(sentBytes);
      }
      ex->finish();
    } catch (const platform::ClientGone&) {
    }
  }
};

}  // namespace bl::test
