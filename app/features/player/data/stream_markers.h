#pragma once
// Skip markers the service detects per file (intro, credits, a scene after
// the credits, new footage inside them), their two reads, the re-ask of a
// pending answer, and the rules that turn them into the player's decisions.
// Times are milliseconds.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "features/player/data/catalogue_subtitles.h"

namespace bl {

struct MarkerSegment {
  std::int64_t startAt = 0;
  std::int64_t endAt = 0;
  double confidence = 0.5;

  // None when dropped; a bound or confidence of the wrong type throws JsonTypeError.
  static std::optional<MarkerSegment> fromJson(const base::Json& value);
  std::int64_t length() const { return endAt - startAt; }
  bool operator==(const MarkerSegment&) const = default;
};

struct CreditsSpan {
  std::int64_t end = 0;
  std::int64_t start = 0;
};

struct StreamMarkers {
  std::optional<MarkerSegment> intro;
  std::optional<MarkerSegment> credits;
  bool afterCredits = false;
  std::optional<MarkerSegment> finalCredits;
  std::vector<MarkerSegment> newFootage;
  std::optional<std::int64_t> duration;

  // None unless "status" is "ready"; a wrongly typed number throws JsonTypeError.
  static std::optional<StreamMarkers> fromJson(const base::Json& answer);

  bool fits(std::int64_t duration) const;
  std::optional<std::int64_t> finishPoint(std::int64_t duration) const;
  std::optional<std::int64_t> skipIntroTarget(std::int64_t position) const;
  std::optional<std::int64_t> autoSkipIntroTarget(std::int64_t position, bool enabled) const;
  std::optional<CreditsSpan> skippableCredits() const;
  bool nextButtonVisible(std::int64_t position, std::int64_t duration) const;
  std::vector<MarkerSegment> newFootageRanges(std::int64_t duration) const;
  std::vector<MarkerSegment> skipRanges(std::int64_t duration) const;
  StreamMarkers shifted(std::int64_t offset) const;
};

bool nextButtonFallback(std::int64_t position, std::int64_t duration);

struct StreamMarkersAnswer {
  std::optional<StreamMarkers> markers;
  std::optional<std::int64_t> retryAfterMs;  // set while the service is still detecting
};

struct LocalMarkersAnswer {
  std::optional<FileRef> file;
  std::optional<StreamMarkers> markers;
};

// fresh: past the service client's answer cache (a re-ask of a pending answer).
base::Task<StreamMarkersAnswer> fetchStreamMarkers(std::int64_t channelId, std::int64_t contentId,
                                                   std::int64_t messageId, std::optional<std::string> seasonKey,
                                                   bool fresh = false);
base::Task<LocalMarkersAnswer> fetchLocalStreamMarkers(std::int64_t contentId, std::int64_t durationMs,
                                                       std::optional<int> episode, std::optional<int> season);

// Asks until the markers are known: a pending answer is asked again after its
// wait, at most 12 asks in all; stops early (none) when stillWanted says the
// file changed meanwhile. ask(fresh) is told when it asks again, so that the
// re-ask is not answered from a cache.
base::Task<std::optional<StreamMarkers>> askStreamMarkersUntilReady(
    std::function<base::Task<StreamMarkersAnswer>(bool fresh)> ask, std::function<bool()> stillWanted,
    int maxAsks = 12);

}  // namespace bl
