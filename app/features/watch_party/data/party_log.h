#pragma once
// PartyLog: a party session's diagnostics, queued and posted in batches: a
// quiet queue waits 4 s, an "error" entry or the 25th entry posts at once, and
// a failed post loses its batch. Logging never fails its caller.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/json/json.h"

namespace bl::party {

class PartyLog {
 public:
  using Post = std::function<base::Task<>(base::Json entries)>;
  using ServerClock = std::function<std::int64_t()>;

  static constexpr std::int64_t kDelayMs = 4000;
  static constexpr std::size_t kBatch = 25;

  PartyLog(Post post, ServerClock clock) : _post(std::move(post)), _clock(std::move(clock)) {}

  void log(const std::string& kind, const std::string& name, std::optional<base::Json> detail = std::nullopt);
  void flush();
  void close();
  std::size_t queued() const { return _queue.size(); }

  // The detail as posted: nulls left out, reals to two decimals (or their text when not
  // finite), long texts cut to 300 characters and "…", nested values as their JSON text.
  static base::Json tidy(const base::Json& detail);

 private:
  Post _post;
  ServerClock _clock;
  std::vector<base::Json> _queue;
  base::Timer _timer;
  bool _closed = false;
};

// The first `units` UTF-16 units of text, cut between characters.
std::string cutUtf16(const std::string& text, std::size_t units, bool* cut = nullptr);

}  // namespace bl::party
