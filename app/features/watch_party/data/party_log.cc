/*
 * Collects log entries in a queue and hands them to the post callback as one JSON array. log()
 * tidies and queues an entry, then either flushes at once or arms a timer that does. flush()
 * empties the queue before the post runs, so later entries start a new batch.
 */
#include "features/watch_party/data/party_log.h"

#include <glib.h>

#include <cmath>

namespace bl::party {

using base::Json;

std::string cutUtf16(const std::string& text, std::size_t units, bool* cut) {
  std::size_t used = 0;
  const char* start = text.c_str();
  const char* end = start + text.size();
  const char* p = start;
  while (p < end) {
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    // A malformed byte counts as one unit and is kept whole.
    const char* next = (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) ? p + 1 : g_utf8_next_char(p);
    // Code points from U+10000 up take a surrogate pair in UTF-16. With 299 units used and a limit
    // of 300, such a character does not fit and the cut falls before it.
    const std::size_t width = c >= 0x10000 && c < 0x110000 ? 2 : 1;
    if (used + width > units) break;
    used += width;
    p = next;
  }
  if (cut) *cut = p < end;
  return std::string(start, p);
}

Json PartyLog::tidy(const Json& detail) {
  Json out = Json::object();
  for (const auto& [key, value] : detail.items()) {
    if (value.is_null()) continue;
    if (value.is_number_float()) {
      const double d = value.get<double>();
      if (std::isnan(d)) {
        out[key] = "NaN";
      } else if (std::isinf(d)) {
        out[key] = d > 0 ? "Infinity" : "-Infinity";
      } else {
        out[key] = std::round(d * 100) / 100;
      }
    } else if (value.is_string()) {
      bool cut = false;
      std::string text = cutUtf16(value.get<std::string>(), 300, &cut);
      out[key] = cut ? text + "…" : text;
    } else if (value.is_number() || value.is_boolean()) {
      out[key] = value;
    } else {
      out[key] = value.dump();
    }
  }
  return out;
}

void PartyLog::log(const std::string& kind, const std::string& name, std::optional<Json> detail) {
  if (_closed) return;
  Json entry = Json::object();
  entry["kind"] = kind;
  entry["name"] = name;
  entry["at"] = _clock ? _clock() : 0;
  if (detail && detail->is_object()) entry["detail"] = tidy(*detail);
  _queue.push_back(std::move(entry));
  if (kind == "error" || _queue.size() >= kBatch) {
    flush();
  } else if (!_timer.active()) {
    // A running timer is not restarted, so the delay counts from the first entry queued and a
    // steady trickle cannot postpone the post.
    _timer = base::Timer::once(kDelayMs, [this] { flush(); });
  }
}

void PartyLog::flush() {
  _timer.cancel();
  if (_queue.empty()) return;
  Json entries = Json::array();
  for (auto& e : _queue) entries.push_back(std::move(e));
  _queue.clear();
  if (!_post) return;
  // The coroutine owns copies of the callback and the entries and does not touch this object,
  // which may be gone before the post ends.
  base::spawn(base::launch([post = _post, entries = std::move(entries)]() mutable -> base::Task<> {
    try {
      auto sending = post(std::move(entries));
      co_await sending;
    } catch (...) {
      // A lost batch is not retried.
    }
  }));
}

void PartyLog::close() {
  // Has to run before _closed is set only in the sense of order of events: what is queued goes
  // out, and later log() calls are dropped.
  flush();
  _closed = true;
}

}  // namespace bl::party
