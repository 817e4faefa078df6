// libFuzzer target over the release-name readers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "features/content/release_name_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view name(reinterpret_cast<const char*>(data), size);
  std::string broke = bl::releaseNameBreaks(name);
  // An empty string means the checks held. Aborting is what libFuzzer counts as a crash, so the
  // message has to be printed first.
  if (!broke.empty()) {
    std::fprintf(stderr, "%s\n", broke.c_str());
    std::abort();
  }
  return 0;
}
