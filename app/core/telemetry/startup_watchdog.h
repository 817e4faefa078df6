#pragma once
// StartupWatchdog reports a start that never shows a picture: when no frame
// has been both built and rasterised 10 s after arming, it files a QoE fault
// ("startup_no_raster" or "startup_no_first_frame") with a short anonymous
// line about the graphics environment and writes the error box to disk at
// once. It also bounds the launch work the start-up sequence waits for to 5 s.
// The start-up sequence feeds it the frame events of the UI engine.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"

namespace bl {

class StartupWatchdog {
 public:
  static constexpr std::int64_t kFireMs = 10'000;
  static constexpr std::int64_t kBoundMs = 5'000;
  static constexpr std::size_t kFactsChars = 300;

  static void arm();
  // Waits for all tasks, at most 5 s (the rest finish behind it); never fails.
  static base::Task<void> bound(std::vector<base::Task<void>> tasks);
  static void noteFrameBuilt();
  static void noteFrameRasterised();

  // None until the bounded work begins; then "prewarm", "prewarm_timeout", or
  // "runapp" once the start-up sequence has set it.
  static const std::optional<std::string>& stage();
  static void setStage(std::string stage);

  // The description of this process's graphics environment.
  static std::string environmentFacts();
  static std::string factsFrom(const std::map<std::string, std::string>& env, std::optional<std::string> lifecycle,
                               std::optional<std::string> maps, std::optional<std::string> stage);
  // The GL driver families named by the libraries of a memory map, sorted, joined by "+".
  static std::string driversFrom(std::string_view maps);
  // Trimmed, lower case, ":" as "+"; "other" unless it matches ^[a-z0-9+._-]{1,32}$.
  static std::string tokenise(std::string_view value);

  static bool armed();
  static bool fired();
  static void resetForTest();
};

}  // namespace bl
