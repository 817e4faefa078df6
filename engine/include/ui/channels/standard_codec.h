#pragma once
// The standard codec of our channels: a compact, type-tagged binary form of
// Encodable values, and the method envelopes built on it.
//
// Value layout. Every value is one tag byte followed by its payload:
//
//   tag   type     payload
//   0x00  null     none
//   0x01  true     none
//   0x02  false    none
//   0x03  int32    4 bytes, two's complement, little-endian
//   0x04  int64    8 bytes, two's complement, little-endian
//   0x05  double   8 bytes, IEEE 754 binary64, little-endian
//   0x06  text     size, then size bytes of UTF-8
//   0x07  bytes    size, then size raw bytes
//   0x08  list     count, then count values
//   0x09  map      count, then count pairs: a key value, then its value
//
// size and count are unsigned LEB128: seven bits per byte, lowest group first,
// the high bit set on every byte but the last; at most 5 bytes and at most
// 2^32 - 1, in the shortest form. There is no padding anywhere. Integers keep their width: an int64
// of 7 is written as 0x04 and read back as an int64. Maps keep pair order.
//
//   null           00
//   true           01
//   int32 -2       03 fe ff ff ff
//   "hé"           06 03 68 c3 a9
//   [1, null]      08 02 03 01 00 00 00 00
//   {"a": false}   09 01 06 01 61 02
//
// Reading rejects, with CodecError: a message that ends early, an unknown tag,
// a size that does not fit in the rest of the message, an over-long or
// over-large LEB128 number, text that is not valid UTF-8, nesting deeper than
// kMaxDepth, and bytes left over after the top-level value.
//
// Method call:   text(method name) value(argument)
//
// Answer, first byte:
//   0x00 value                                  success with the value
//   0x01 text(code) value(message) value(details)  error; message is a text or null
//   empty message (no bytes at all)             not implemented
//
// Event stream messages (see event_channel.h) reuse the answer layout: a
// success is one event, an error is an error event, an empty message ends the
// stream.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "ui/channels/encodable.h"

namespace ui {

class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StandardCodec {
 public:
  static constexpr int kMaxDepth = 128;

  static Bytes encode(const Encodable& value);
  static void encodeTo(Bytes& out, const Encodable& value);
  // The whole message must be exactly one value.
  static Encodable decode(std::span<const std::uint8_t> message);
};

struct MethodCall {
  std::string method;
  Encodable arguments;
};

// What a method call was answered with.
struct MethodResponse {
  enum class Kind { success, error, notImplemented };
  Kind kind = Kind::notImplemented;
  Encodable value;   // success
  std::string code;  // error
  std::optional<std::string> message;
  Encodable details;
};

class StandardMethodCodec {
 public:
  static Bytes encodeMethodCall(const MethodCall& call);
  static MethodCall decodeMethodCall(std::span<const std::uint8_t> message);

  static Bytes encodeSuccess(const Encodable& value);
  static Bytes encodeError(const std::string& code, const std::optional<std::string>& message = std::nullopt,
                           const Encodable& details = {});
  static Bytes encodeNotImplemented() { return {}; }
  static MethodResponse decodeResponse(std::span<const std::uint8_t> message);
};

}  // namespace ui
