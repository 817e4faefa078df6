// libFuzzer target over the recap reader: any JSON reads as a recap or fails with a type error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "features/watch_party/data/party_recap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  base::Json j;
  try {
    j = base::parseJsonOrThrow(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception&) {
    return 0;
  }
  try {
    const bl::party::PartyRecap r = bl::party::PartyRecap::fromJson(j.is_object() ? j : base::Json::object());
    if (const auto s = r.share(); s && (*s < 0 || *s > 1)) std::abort();
  } catch (const base::JsonTypeError&) {
  }
  return 0;
}
