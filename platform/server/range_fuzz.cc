// libFuzzer target for the Range parser: cmake -DBL_FUZZ=ON with clang, then
//   build/bin/range_fuzz platform/server/range_corpus -max_total_time=60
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
