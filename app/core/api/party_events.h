#pragma once
// partyEvents: the one reader of server-sent event streams (the party's events,
// a TV's events). The caller opens the stream with ApiClient::openStream, checks
// the status, and then reads:
//
//   PartyEvents events = partyEvents(std::move(stream));
//   while (std::optional<PartyEvent> e = co_await events.next()) { ... }
//
// - Lazy and paused by itself: the body is read only while a next() waits, so a
//   consumer that stops asking stops the reading.
// - next() answers none when the body ended or the reader was cancelled, and
//   throws (platform::HttpError) on a broken connection or a body that is not UTF-8.
// - Every ending (end, error, cancel(), destruction) releases the response.
// - No reconnection, ids or retry hints: those belong to the caller.

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "base/json/json.h"
#include "core/api/api_client.h"

namespace bl {

struct PartyEvent {
  std::string name = "message";
  base::Json data;

  std::string toString() const { return "PartyEvent(" + name + ")"; }
  bool operator==(const PartyEvent&) const = default;
};

// The framing of the body, fed chunk by chunk: strict UTF-8 (a sequence may be
// split between chunks), lines ended by LF, CR or CR LF, events ended by a blank line.
class PartyEventFramer {
 public:
  // A line, or an event's data, longer than this drops that event.
  static constexpr std::size_t kMaxEventBytes = 1 << 20;

  // Frames the next bytes. False when they hold malformed UTF-8: what came before
  // the bad byte is framed, the rest is not, and the framer takes nothing more.
  bool feed(std::string_view bytes);
  // The body ended: false when it ended inside a UTF-8 sequence. An event without
  // its blank line is discarded.
  bool finish();

  // Events complete so far, oldest first; the consumer pops them.
  std::deque<PartyEvent>& ready() { return _ready; }

 private:
  std::size_t validPrefix(std::string_view bytes);
  void frame(std::string_view bytes);
  void appendToLine(std::string_view part);
  void line(std::string_view text);
  void field(std::string_view name, std::string_view value);
  void dispatch();
  void startDropping();

  std::deque<PartyEvent> _ready;
  std::string _name = "message";
  std::string _data;
  std::string _line;          // a line that began in an earlier chunk
  bool _skipLf = false;       // the last chunk ended with CR
  bool _lineTooLong = false;  // the rest of the current line is thrown away
  bool _dropping = false;     // the current event is over the limit
  bool _broken = false;
  // UTF-8 sequence under way: continuation bytes still owed and the range of the next one.
  int _owed = 0;
  unsigned char _lo = 0x80, _hi = 0xBF;
};

// A single-consumer stream of the events of one open response.
class PartyEvents {
 public:
  PartyEvents() = default;
  explicit PartyEvents(ApiStream stream);
  PartyEvents(PartyEvents&&) noexcept = default;
  PartyEvents& operator=(PartyEvents&& other) noexcept;
  PartyEvents(const PartyEvents&) = delete;
  PartyEvents& operator=(const PartyEvents&) = delete;
  ~PartyEvents();

  // The next event; none at the end of the body or after cancel(). One at a time.
  base::Task<std::optional<PartyEvent>> next();
  // No further event: a next() under way answers none, and the response is released.
  void cancel();

 private:
  struct State;
  static base::Task<std::optional<PartyEvent>> pull(std::shared_ptr<State> s);
  std::shared_ptr<State> _s;
};

PartyEvents partyEvents(ApiStream stream);

}  // namespace bl
