/*
 * Records faults in the error box at a limited rate. record() scrubs the detail, builds a key from
 * area, code and detail, and stores two times: one per key for the quiet period, one per code for
 * lastSeen(), which HangWatchdog::shouldReport reads.
 */
#include "core/telemetry/qoe_fault.h"

#include <map>
#include <regex>

#include "base/async/clock.h"
#include "core/telemetry/error_box.h"

namespace bl {

namespace {

struct State {
  std::map<std::string, std::int64_t> lastByKey;
  std::map<std::string, std::int64_t> lastByCode;
};

State& s() {
  static State state;
  return state;
}

bool tokenChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::string QoeFault::scrub(std::string_view text) {
  static const std::regex url(R"([a-zA-Z][a-zA-Z0-9+.\-]*://\S+)");
  static const std::regex errorName("^(?:[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+|[a-z][a-z0-9]*(?:_[a-z0-9]+)+)$");
  // Addresses go first, while they are whole; the token pass would break them up at ":" and "/".
  const std::string withoutUrls = std::regex_replace(std::string(text), url, "[url]");
  std::string out;
  out.reserve(withoutUrls.size());
  for (std::size_t i = 0; i < withoutUrls.size();) {
    if (!tokenChar(withoutUrls[i])) {
      out += withoutUrls[i++];
      continue;
    }
    std::size_t j = i;
    while (j < withoutUrls.size() && tokenChar(withoutUrls[j])) ++j;
    const std::string run = withoutUrls.substr(i, j - i);
    // "network_connection_timed_out" has 28 characters but is kept as a name; 28 mixed letters and
    // digits are not.
    out += run.size() >= 24 && !std::regex_match(run, errorName) ? "[redacted]" : run;
    i = j;
  }
  return out;
}

bool QoeFault::record(std::string_view code, std::string_view area, std::optional<std::string> detail) {
  try {
    std::optional<std::string> scrubbed;
    if (detail && !detail->empty()) scrubbed = scrub(*detail);
    std::string key = std::string(area) + "/" + std::string(code);
    if (scrubbed) key += "/" + *scrubbed;
    const std::int64_t now = base::clock().nowMs();
    // Stored before the quiet check, so a quieted repeat still moves lastSeen().
    s().lastByCode[std::string(code)] = now;
    auto it = s().lastByKey.find(key);
    // Returns without storing a new time, so the 120 s run from the last recorded fault.
    if (it != s().lastByKey.end() && now - it->second < kQuietMs) return true;
    s().lastByKey[key] = now;
    std::string text(code);
    if (scrubbed) text += " (" + *scrubbed + ")";
    ErrorBox::record(text, "qoe/" + std::string(area), {.severity = 13});
    return true;
  } catch (...) {
    return false;
  }
}

std::optional<std::int64_t> QoeFault::lastSeen() {
  auto it = s().lastByCode.find("decoder_hung");
  if (it == s().lastByCode.end()) return std::nullopt;
  return it->second;
}

std::string QoeFault::retryAfterClass(std::optional<std::int64_t> seconds) {
  if (!seconds) return "retry_after=none";
  if (*seconds <= 30) return "retry_after=short";
  // 30 is short, 31 and 300 are medium, 301 is long.
  if (*seconds > 300) return "retry_after=long";
  return "retry_after=medium";
}

void QoeFault::resetForTest() { s() = State{}; }

}  // namespace bl
