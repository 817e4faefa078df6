#pragma once
// Subtitles that the stream player draws itself: the rows a premium stream
// offers (library subtitles and the packaged ones listed in "subs.json"),
// their composition against the audio heard, the starting row, and WebVTT
// cues with their lookup and dialogue-only filter.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "features/player/data/webvtt.h"

namespace bl {

struct StreamSubRow {
  std::string language;
  std::string label;
  std::optional<std::string> catalogueKey;
  std::optional<std::string> url;
  std::optional<std::string> audio;
  bool onDemand = false;

  const std::string& id() const { return catalogueKey ? *catalogueKey : url ? *url : language; }
};

// What the stream answer says about its subtitles.
struct HlsSubsSource {
  std::string base;   // the stream's base address
  bool subs = false;  // a "subs.json" lies in the base folder
  std::optional<std::int64_t> channelId;
  std::optional<std::int64_t> messageId;
};

base::Task<std::vector<StreamSubRow>> loadStreamSubRows(std::int64_t contentId, HlsSubsSource playback,
                                                        std::optional<int> episode, std::optional<int> season);
std::vector<StreamSubRow> packagingSubRows(const base::Json& json, std::string_view base);
std::vector<StreamSubRow> composeStreamSubRows(const std::vector<StreamSubRow>& library,
                                               const std::vector<StreamSubRow>& packaged,
                                               std::optional<std::string_view> heard);
base::Task<std::optional<StreamSubRow>> defaultStreamSubRow(std::int64_t contentId, std::vector<StreamSubRow> rows);
base::Task<std::optional<std::vector<StreamCue>>> loadStreamCues(std::int64_t contentId, HlsSubsSource playback,
                                                                 StreamSubRow row);

}  // namespace bl
