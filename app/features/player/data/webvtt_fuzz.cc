// libFuzzer target over the WebVTT reader, the cue lookup and the dialogue filter.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "features/player/data/webvtt_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string broke = bl::webVttBreaks(input);
  if (!broke.empty()) {
    std::fprintf(stderr, "%s\n", broke.c_str());
    std::abort();
  }
  return 0;
}
