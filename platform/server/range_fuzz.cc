// libFuzzer target for the Range parser: cmake -DBL_FUZZ=ON with clang, then
//   build/bin/range_fuzz CORPUS_COPY -dict=platform/server/range.dict -max_total_time=120
// (seed the copy from platform/server/range_corpus; keep crash inputs there as new cases)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/server/range_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string broken = platform::rangeInvariantBroken(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!broken.empty()) {
    std::fprintf(stderr, "range invariant broken: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
