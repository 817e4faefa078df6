/*
 * Turns the service's marker JSON into segments, answers the player's questions about them, and
 * fetches them, with repeat asks while detection is pending. A wrongly typed number throws while
 * parsing, and the two fetch functions turn that into an empty answer. nextButtonVisible,
 * newFootageRanges and skipRanges compare the running time through fits themselves; the finish
 * point and the intro and credits targets do not, so their callers have to decide whether the
 * markers belong to the file.
 */
#include "features/player/data/stream_markers.h"

#include <algorithm>
#include <cmath>

#include "base/async/clock.h"
#include "core/api/api_json.h"
#include "features/player/data/playback_env.h"

namespace bl {

namespace {
// A missing key and a null both read as none; any other non-number throws, which ends the reading
// of the whole answer.
std::optional<double> numberAt(const base::Json& j, std::string_view key) {
  const base::Json* v = base::member(j, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_number()) throw base::JsonTypeError(std::string(key) + " should be a number");
  return v->get<double>();
}

// Cuts a segment to the file's length and gives none when nothing is left: 900,000 to 1,100,000 in
// a file of 1,000,000 becomes 900,000 to 1,000,000.
std::optional<MarkerSegment> clip(const MarkerSegment& s, std::int64_t duration) {
  MarkerSegment c = s;
  c.startAt = std::max<std::int64_t>(0, c.startAt);
  c.endAt = std::min(c.endAt, duration);
  if (c.startAt >= c.endAt) return std::nullopt;
  return c;
}

// Moves a segment earlier by offset. One that spans the offset is cut to start at 0, so 20,000 to
// 50,000 moved by 30,000 becomes 0 to 20,000; one that ends at or before it is dropped.
std::optional<MarkerSegment> shift(const std::optional<MarkerSegment>& s, std::int64_t offset) {
  if (!s || s->endAt <= offset) return std::nullopt;
  MarkerSegment m = *s;
  m.startAt = std::max<std::int64_t>(0, m.startAt - offset);
  m.endAt = m.endAt - offset;
  return m;
}
}  // namespace

std::optional<MarkerSegment> MarkerSegment::fromJson(const base::Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto start = numberAt(value, "startMs");
  auto end = numberAt(value, "endMs");
  // Read before the bounds are checked, so a wrongly typed confidence throws even when a bound is
  // missing.
  auto confidence = numberAt(value, "confidence");
  if (!start || !end) return std::nullopt;
  auto s = static_cast<std::int64_t>(std::trunc(*start));
  auto e = static_cast<std::int64_t>(std::trunc(*end));
  // Compared after truncation: 5 to 5.9 becomes 5 to 5 and is dropped as empty.
  if (s >= e) return std::nullopt;
  return MarkerSegment{s, e, confidence.value_or(0.5)};
}

std::optional<StreamMarkers> StreamMarkers::fromJson(const base::Json& answer) {
  if (!answer.is_object()) return std::nullopt;
  const base::Json* status = base::member(answer, "status");
  if (!status || !status->is_string() || status->get<std::string>() != "ready") return std::nullopt;
  StreamMarkers m;
  auto segment = [&](std::string_view key) -> std::optional<MarkerSegment> {
    const base::Json* v = base::member(answer, key);
    return v ? MarkerSegment::fromJson(*v) : std::nullopt;
  };
  m.intro = segment("intro");
  m.credits = segment("credits");
  m.finalCredits = segment("finalCredits");
  const base::Json* after = base::member(answer, "afterCredits");
  // Only a JSON true counts; the text "true" reads as false.
  m.afterCredits = after && after->is_boolean() && after->get<bool>();
  if (const base::Json* nf = base::member(answer, "newFootage"); nf && nf->is_array()) {
    for (const auto& item : *nf) {
      // An item that is no object or is empty is skipped, but a wrongly typed bound in one item
      // still throws out of the whole read.
      if (auto s = MarkerSegment::fromJson(item)) m.newFootage.push_back(*s);
    }
  }
  if (auto d = numberAt(answer, "durationMs")) m.duration = static_cast<std::int64_t>(std::trunc(*d));
  return m;
}

// Without a stored duration the markers fit any positive length. Otherwise up to 3 s of difference
// is accepted, the limit included.
bool StreamMarkers::fits(std::int64_t d) const {
  if (d <= 0) return false;
  if (!duration) return true;
  return std::llabs(*duration - d) <= 3000;
}

std::optional<std::int64_t> StreamMarkers::finishPoint(std::int64_t d) const {
  std::optional<MarkerSegment> s = finalCredits;
  // With a scene after the credits, plain credits must not end playback, or that scene would be
  // lost. They stand in only when finalCredits is absent, not when it is merely too uncertain.
  if (!s && !afterCredits) s = credits;
  if (!s) return std::nullopt;
  // The start must lie in the second half and more than a second before the end. Doubling startAt
  // avoids the rounding of a halved d.
  if (s->confidence >= 0.6 && 2 * s->startAt >= d && s->startAt < d - 1000) return s->startAt;
  return std::nullopt;
}

std::optional<std::int64_t> StreamMarkers::skipIntroTarget(std::int64_t position) const {
  if (!intro || intro->length() < 5000) return std::nullopt;
  // For an intro from 60,000 to 90,000 the target is given from 59,500 up to 87,999; in the last
  // two seconds a skip would gain too little.
  if (position >= intro->startAt - 500 && position < intro->endAt - 2000) return intro->endAt;
  return std::nullopt;
}

std::optional<std::int64_t> StreamMarkers::autoSkipIntroTarget(std::int64_t position, bool enabled) const {
  // A segment that came without a confidence has 0.5, so it can be offered for skipping but is
  // never skipped automatically.
  if (!enabled || !intro || intro->confidence < 0.6) return std::nullopt;
  return skipIntroTarget(position);
}

std::optional<CreditsSpan> StreamMarkers::skippableCredits() const {
  if (!afterCredits || !credits || credits->confidence < 0.6 || credits->length() < 8000) return std::nullopt;
  // The end comes first here because CreditsSpan declares end before start.
  return CreditsSpan{credits->endAt, credits->startAt};
}

bool nextButtonFallback(std::int64_t position, std::int64_t duration) {
  return position >= duration - 40'000 && position < duration - 500;
}

bool StreamMarkers::nextButtonVisible(std::int64_t position, std::int64_t d) const {
  if (d <= 0 || position >= d - 500) return false;
  // Prefers credits over finalCredits, the reverse of finishPoint, so the button can appear before
  // the point where playback counts as finished.
  std::optional<MarkerSegment> s = credits ? credits : finalCredits;
  if (s && fits(d) && 2 * s->startAt >= d) return position >= s->startAt - 500;
  return nextButtonFallback(position, d);
}

std::vector<MarkerSegment> StreamMarkers::newFootageRanges(std::int64_t d) const {
  std::vector<MarkerSegment> out;
  if (newFootage.empty() || !fits(d)) return out;
  for (const auto& s : newFootage) {
    if (auto c = clip(s, d)) out.push_back(*c);
  }
  return out;
}

std::vector<MarkerSegment> StreamMarkers::skipRanges(std::int64_t d) const {
  std::vector<MarkerSegment> out;
  if (!fits(d)) return out;
  if (intro && intro->length() >= 5000) {
    if (auto c = clip(*intro, d)) out.push_back(*c);
  }
  // Both segments are added as they are, so the returned ranges may overlap; nothing here sorts or
  // merges them.
  for (const auto& s : {credits, finalCredits}) {
    if (s && 2 * s->startAt >= d) {
      if (auto c = clip(*s, d)) out.push_back(*c);
    }
  }
  return out;
}

StreamMarkers StreamMarkers::shifted(std::int64_t offset) const {
  if (offset == 0) return *this;
  StreamMarkers m;
  m.intro = shift(intro, offset);
  m.credits = shift(credits, offset);
  m.finalCredits = shift(finalCredits, offset);
  m.afterCredits = afterCredits;
  for (const auto& s : newFootage) {
    if (auto moved = shift(s, offset)) m.newFootage.push_back(*moved);
  }
  // Lowered by the same offset, so that fits compares against the length of the shifted timeline.
  if (duration) m.duration = *duration - offset;
  return m;
}

base::Task<StreamMarkersAnswer> fetchStreamMarkers(std::int64_t channelId, std::int64_t contentId,
                                                   std::int64_t messageId, std::optional<std::string> seasonKey,
                                                   bool fresh) {
  ServiceCalls* service = playbackEnv().service;
  // Carries neither markers nor a wait, which a repeated ask takes as final.
  if (!service) co_return StreamMarkersAnswer{};
  QueryList query{
      {"c", std::to_string(channelId)}, {"m", std::to_string(messageId)}, {"contentId", std::to_string(contentId)}};
  if (seasonKey && !seasonKey->empty()) query.emplace_back("season", *seasonKey);
  try {
    base::Json answer = co_await service->getJson("/api/premium/stream/markers", std::move(query), true, fresh);
    if (!answer.is_object()) co_return StreamMarkersAnswer{};
    const base::Json* status = base::member(answer, "status");
    if (status && status->is_string() && status->get<std::string>() == "pending") {
      auto retry = numberAt(answer, "retryAfter");
      // At least 15 s between asks, and 40 s when no wait is given: a retryAfter of 5 becomes
      // 15,000 ms and 60 becomes 60,000 ms.
      double seconds = retry ? std::max(15.0, *retry) : 40.0;
      co_return StreamMarkersAnswer{std::nullopt, static_cast<std::int64_t>(std::llround(seconds * 1000))};
    }
    co_return StreamMarkersAnswer{StreamMarkers::fromJson(answer), std::nullopt};
  } catch (...) {
    co_return StreamMarkersAnswer{};
  }
}

base::Task<LocalMarkersAnswer> fetchLocalStreamMarkers(std::int64_t contentId, std::int64_t durationMs,
                                                       std::optional<int> episode, std::optional<int> season) {
  ServiceCalls* service = playbackEnv().service;
  if (!service) co_return LocalMarkersAnswer{};
  QueryList query{{"contentId", std::to_string(contentId)}, {"durationMs", std::to_string(durationMs)}};
  if (season) query.emplace_back("season", std::to_string(*season));
  if (episode) query.emplace_back("episode", std::to_string(*episode));
  try {
    base::Json answer = co_await service->getJson("/api/premium/stream/markers/local", std::move(query), true);
    if (!answer.is_object()) co_return LocalMarkersAnswer{};
    LocalMarkersAnswer out;
    out.markers = StreamMarkers::fromJson(answer);
    if (const base::Json* file = base::member(answer, "file"); file && file->is_object()) {
      auto c = apiIntAt(*file, "channelId");
      auto m = apiIntAt(*file, "messageId");
      // A channel id may be negative, so only 0 is refused, while a message id must be positive. A
      // refused file leaves the markers in place.
      if (c && m && *c != 0 && *m > 0) out.file = FileRef{*c, *m};
    }
    co_return out;
  } catch (...) {
    co_return LocalMarkersAnswer{};
  }
}

base::Task<std::optional<StreamMarkers>> askStreamMarkersUntilReady(
    std::function<base::Task<StreamMarkersAnswer>(bool fresh)> ask, std::function<bool()> stillWanted, int maxAsks) {
  for (int asked = 1;; ++asked) {
    StreamMarkersAnswer answer = co_await ask(asked > 1);
    // Checked after the ask and again after the wait, since the file can change during either. An
    // empty stillWanted means always wanted.
    if (stillWanted && !stillWanted()) co_return std::nullopt;
    // The last permitted ask returns without waiting, so there is at most one wait fewer than
    // maxAsks.
    if (answer.markers || !answer.retryAfterMs || asked >= maxAsks) co_return answer.markers;
    co_await base::delay(*answer.retryAfterMs);
    if (stillWanted && !stillWanted()) co_return std::nullopt;
  }
}

}  // namespace bl
