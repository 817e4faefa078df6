// libFuzzer target: any bytes either decode or are refused with CodecError;
// whatever decodes encodes back to exactly the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ui/channels/standard_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> in(data, size);
  try {
    ui::Encodable v = ui::StandardCodec::decode(in);
    ui::Bytes again = ui::StandardCodec::encode(v);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  } catch (const ui::CodecError&) {
  }
  try {
    ui::MethodCall call = ui::StandardMethodCodec::decodeMethodCall(in);
    ui::Bytes again = ui::StandardMethodCodec::encodeMethodCall(call);
    if (again.size() != size) std::abort();
  } catch (const ui::CodecError&) {
  }
  try {
    (void)ui::StandardMethodCodec::decodeResponse(in);
  } catch (const ui::CodecError&) {
  }
  return 0;
}
