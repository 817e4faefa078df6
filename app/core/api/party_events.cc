/*
 * Turns the chunks of a response body into JSON events. Each chunk is checked as UTF-8, cut into
 * lines and collected into fields, and a blank line moves the finished event to a queue. pull()
 * empties that queue before it reads another chunk, so events framed ahead of an error are
 * delivered first. The reader and a read under way share one State, which lets either of them go
 * first.
 */
#include "core/api/party_events.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "base/log/log.h"
#include "platform/http/http_client.h"

namespace bl {

// ---------------------------------------------------------------- framing

bool PartyEventFramer::feed(std::string_view bytes) {
  if (_broken) return false;
  // A sequence cut off by the end of the chunk counts as valid and is framed; its missing bytes
  // are checked when the next chunk comes.
  std::size_t valid = validPrefix(bytes);
  frame(bytes.substr(0, valid));
  return !_broken;
}

bool PartyEventFramer::finish() {
  if (_broken) return false;
  if (_owed > 0) {
    _broken = true;
    return false;
  }
  // The event still being collected never got its blank line.
  _name = "message";
  _data.clear();
  _line.clear();
  _dropping = false;
  return true;
}

// Well-formed sequences only (no overlongs, surrogates or values past U+10FFFF);
// U+0000 is a character like any other.
std::size_t PartyEventFramer::validPrefix(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Eight ASCII bytes at a time between sequences.
    while (_owed == 0 && i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, sizeof word);
      // A set high bit in any of the eight bytes means non-ASCII text, which the code below then
      // checks byte by byte.
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    unsigned char b = p[i];
    if (_owed > 0) {
      if (b < _lo || b > _hi) {
        _broken = true;
        return i;
      }
      --_owed;
      // The narrowed range holds for the second byte alone. After E0 that byte must be A0 to BF,
      // which excludes overlong forms; the third may again be 80 to BF.
      _lo = 0x80;
      _hi = 0xBF;
      continue;
    }
    if (b < 0x80) continue;
    if (b >= 0xC2 && b <= 0xDF) {
      _owed = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      _owed = 2;
      if (b == 0xE0) _lo = 0xA0;
      if (b == 0xED) _hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      _owed = 3;
      if (b == 0xF0) _lo = 0x90;
      if (b == 0xF4) _hi = 0x8F;
    } else {
      _broken = true;
      return i;
    }
  }
  return n;
}

void PartyEventFramer::frame(std::string_view bytes) {
  std::size_t at = 0;
  const std::size_t n = bytes.size();
  if (_skipLf && n > 0) {
    _skipLf = false;
    if (bytes[0] == '\n') at = 1;
  }
  while (at < n) {
    const char* start = bytes.data() + at;
    std::size_t left = n - at;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', left));
    std::size_t upTo = lf ? static_cast<std::size_t>(lf - start) : left;
    // Searched only up to the LF, so whichever line end comes first wins.
    const char* cr = static_cast<const char*>(std::memchr(start, '\r', upTo));
    const char* end = cr ? cr : lf;
    if (!end) {
      appendToLine({start, left});
      return;
    }
    std::string_view part(start, static_cast<std::size_t>(end - start));
    at += part.size() + 1;
    if (cr) {
      if (at < n) {
        if (bytes[at] == '\n') ++at;
      } else {
        // The LF of this pair may open the next chunk. Without the flag, "x\r" followed by "\n"
        // would yield an extra blank line and end the event too early.
        _skipLf = true;
      }
    }
    // This is the end of an overlong line. Its last piece can be empty and must not pass for a
    // blank line, which would end the dropping in the middle of the event.
    if (_lineTooLong) {
      _lineTooLong = false;
      _line.clear();
      continue;
    }
    if (_line.empty()) {
      if (part.size() > kMaxEventBytes) {
        startDropping();
        continue;
      }
      // The line lies whole within this chunk, so it is handled in place without a copy.
      line(part);
    } else {
      appendToLine(part);
      if (_lineTooLong) {
        _lineTooLong = false;
        _line.clear();
        continue;
      }
      std::string whole = std::move(_line);
      _line.clear();
      line(whole);
    }
  }
}

void PartyEventFramer::appendToLine(std::string_view part) {
  if (_lineTooLong) return;
  // Checked before appending, so _line never grows past the limit however many chunks a line
  // spans.
  if (_line.size() + part.size() > kMaxEventBytes) {
    _line.clear();
    _lineTooLong = true;
    startDropping();
    return;
  }
  _line.append(part);
}

void PartyEventFramer::line(std::string_view text) {
  // Comes before the _dropping test, because the blank line is what ends a dropped event.
  if (text.empty()) {
    dispatch();
    return;
  }
  if (_dropping || text.front() == ':') return;
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    field(text, {});
    return;
  }
  std::string_view value = text.substr(colon + 1);
  if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  field(text.substr(0, colon), value);
}

void PartyEventFramer::field(std::string_view name, std::string_view value) {
  if (name == "event") {
    _name.assign(value);
  } else if (name == "data") {
    // Several data lines form one text: "data: [1," and "data: 2]" become "[1,\n2]".
    if (!_data.empty()) _data.push_back('\n');
    _data.append(value);
    if (_data.size() > kMaxEventBytes) startDropping();
  }
}

void PartyEventFramer::dispatch() {
  if (!_dropping && !_data.empty()) {
    // Data that is not JSON drops this one event, silently.
    if (std::optional<base::Json> value = base::parseJson(_data)) {
      // _name may be moved from here, since it is set back to "message" below.
      _ready.push_back(PartyEvent{std::move(_name), std::move(*value)});
    }
  }
  _dropping = false;
  _name = "message";
  _data.clear();
}

void PartyEventFramer::startDropping() {
  if (!_dropping) base::debugLog("events", "an event over 1 MiB is dropped up to its blank line");
  _dropping = true;
  _data.clear();
  _data.shrink_to_fit();
}

// ---------------------------------------------------------------- reading

struct PartyEvents::State {
  std::optional<ApiStream> stream;
  PartyEventFramer framer;
  bool reading = false;
  bool cancelled = false;
  bool ended = false;
  bool malformed = false;

  // Stops consuming the body, which closes the connection. A read under way keeps
  // the response until it comes back.
  void release() {
    if (!stream) return;
    stream->response.close();
    // A read under way still uses the response, so the stream stays until pull() calls release()
    // again with reading off.
    if (!reading) stream.reset();
  }
};

PartyEvents::PartyEvents(ApiStream stream) : _s(std::make_shared<State>()) { _s->stream.emplace(std::move(stream)); }

PartyEvents& PartyEvents::operator=(PartyEvents&& other) noexcept {
  if (this != &other) {
    // Letting go of the pointer would not be enough: a read under way holds the old State too and
    // would go on.
    cancel();
    _s = std::move(other._s);
  }
  return *this;
}

PartyEvents::~PartyEvents() { cancel(); }

void PartyEvents::cancel() {
  if (!_s) return;
  _s->cancelled = true;
  _s->framer.ready().clear();
  _s->release();
}

base::Task<std::optional<PartyEvent>> PartyEvents::next() {
  if (!_s) co_return std::nullopt;
  // The task gets its own share of the State, so it can finish even when this reader is destroyed
  // or moved meanwhile.
  auto read = pull(_s);
  co_return co_await read;
}

base::Task<std::optional<PartyEvent>> PartyEvents::pull(std::shared_ptr<State> s) {
  if (s->reading) throw std::logic_error("PartyEvents::next while another is waiting");
  while (true) {
    if (s->cancelled) co_return std::nullopt;
    auto& ready = s->framer.ready();
    if (!ready.empty()) {
      PartyEvent event = std::move(ready.front());
      ready.pop_front();
      co_return event;
    }
    if (s->malformed) {
      // Cleared as ended is set, so the error is thrown once and later calls answer none.
      s->malformed = false;
      s->ended = true;
      s->release();
      throw platform::HttpError(platform::HttpFailure::malformed, "the event stream is not UTF-8");
    }
    if (s->ended || !s->stream) co_return std::nullopt;

    std::optional<std::string> chunk;
    s->reading = true;
    try {
      auto read = s->stream->response.next();
      chunk = co_await read;
    } catch (...) {
      s->reading = false;
      s->ended = true;
      s->release();
      // After cancel() a failed read is answered with none instead of the error.
      if (s->cancelled) co_return std::nullopt;
      throw;
    }
    s->reading = false;
    if (s->cancelled) {
      s->release();
      co_return std::nullopt;
    }
    if (!chunk) {
      s->ended = true;
      // A body that stops inside a sequence is not reported here; the next turn of the loop throws
      // for it.
      s->malformed = !s->framer.finish();
      if (!s->malformed) s->release();
    } else if (!s->framer.feed(*chunk)) {
      // The events before the bad byte still reach the consumer, then the error.
      s->malformed = true;
      s->release();
    }
  }
}

PartyEvents partyEvents(ApiStream stream) { return PartyEvents(std::move(stream)); }

}  // namespace bl
