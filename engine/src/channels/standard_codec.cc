/*
 * Turns Encodable values into bytes and back, and wraps them as method calls and answers. Each
 * value is a tag byte followed by its payload; lists and maps hold a count and then their values,
 * written and read recursively. Reader moves one position forward through the message and throws
 * CodecError on anything malformed, including leftover bytes. A call is a name and an argument
 * value; an answer is a kind byte and its values, or nothing at all for not implemented.
 */
#include "ui/channels/standard_codec.h"

#include <glib.h>

#include <bit>
#include <cstring>
#include <limits>

namespace ui {
namespace {

// write and Reader::value must agree on these bytes, so a changed number breaks every message
// between ends built apart.
enum Tag : std::uint8_t {
  kNull = 0x00,
  kTrue = 0x01,
  kFalse = 0x02,
  kInt32 = 0x03,
  kInt64 = 0x04,
  kDouble = 0x05,
  kText = 0x06,
  kBytes = 0x07,
  kList = 0x08,
  kMap = 0x09,
};

// First byte of an answer, apart from the value tags although the numbers coincide. A success
// carrying null is 00 00, which keeps it distinct from the empty answer for not implemented.
constexpr std::uint8_t kSuccess = 0x00;

// GLib's check refuses NUL bytes, which are valid UTF-8; check around them.
bool validUtf8(const char* p, std::size_t n) {
  const char* end = p + n;
  while (p < end) {
    // "a", NUL, "b" is checked as two runs, "a" and "b". A multi-byte character interrupted by a
    // NUL fails, since its run ends incomplete.
    const char* nul = static_cast<const char*>(std::memchr(p, 0, static_cast<std::size_t>(end - p)));
    const char* stop = nul ? nul : end;
    if (stop > p && !g_utf8_validate(p, stop - p, nullptr)) return false;
    p = nul ? nul + 1 : end;
  }
  return true;
}
constexpr std::uint8_t kError = 0x01;

template <typename U>
void putLittle(Bytes& out, U v) {
  // Lowest byte first whatever the machine's own order: a 32-bit 258 becomes 02 01 00 00.
  for (std::size_t i = 0; i < sizeof(U); ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putSize(Bytes& out, std::size_t n) {
  if (n > std::numeric_limits<std::uint32_t>::max()) throw CodecError("value too large to encode");
  do {
    // Seven bits per byte, lowest first, with the top bit set while more follow. 300 gives 44 with
    // the mark, AC, and then 02. The loop runs at least once, so 0 still takes one byte.
    std::uint8_t b = n & 0x7f;
    n >>= 7;
    if (n) b |= 0x80;
    out.push_back(b);
  } while (n);
}

void write(Bytes& out, const Encodable& v, int depth) {
  // The outermost value has depth 0, and a value at exactly kMaxDepth is still accepted. The limit
  // bounds the recursion.
  if (depth > StandardCodec::kMaxDepth) throw CodecError("value nested too deeply to encode");
  switch (v.type()) {
    case Encodable::Type::null:
      out.push_back(kNull);
      break;
    case Encodable::Type::boolean:
      out.push_back(v.asBool() ? kTrue : kFalse);
      break;
    case Encodable::Type::int32:
      out.push_back(kInt32);
      // The cast to unsigned keeps the bit pattern, so -1 goes out as FF FF FF FF and the reader's
      // cast restores it.
      putLittle(out, static_cast<std::uint32_t>(std::get<std::int32_t>(v.variant())));
      break;
    case Encodable::Type::int64:
      out.push_back(kInt64);
      putLittle(out, static_cast<std::uint64_t>(std::get<std::int64_t>(v.variant())));
      break;
    case Encodable::Type::float64:
      out.push_back(kDouble);
      // The bits are copied as they are, which preserves negative zero and infinities.
      putLittle(out, std::bit_cast<std::uint64_t>(v.asDouble()));
      break;
    case Encodable::Type::text: {
      const std::string& s = v.asString();
      // The reader applies the same check, so bad text is refused here rather than at the other
      // end.
      if (!validUtf8(s.data(), s.size())) throw CodecError("text is not valid UTF-8");
      out.push_back(kText);
      putSize(out, s.size());
      out.insert(out.end(), s.begin(), s.end());
      break;
    }
    case Encodable::Type::bytes: {
      const Bytes& b = v.asBytes();
      out.push_back(kBytes);
      putSize(out, b.size());
      out.insert(out.end(), b.begin(), b.end());
      break;
    }
    case Encodable::Type::list:
      out.push_back(kList);
      putSize(out, v.asList().size());
      for (const auto& e : v.asList()) write(out, e, depth + 1);
      break;
    case Encodable::Type::map:
      out.push_back(kMap);
      // Counts pairs, not values: each entry writes its key and then its value.
      putSize(out, v.asMap().size());
      for (const auto& [k, e] : v.asMap()) {
        write(out, k, depth + 1);
        write(out, e, depth + 1);
      }
      break;
  }
}

class Reader {
 public:
  // Views the bytes without copying, so the message must outlive the reader.
  explicit Reader(std::span<const std::uint8_t> data) : _data(data) {}

  bool atEnd() const { return _pos == _data.size(); }
  std::size_t left() const { return _data.size() - _pos; }

  std::uint8_t byte() {
    if (atEnd()) throw CodecError("message ends early");
    return _data[_pos++];
  }

  template <typename U>
  U little() {
    // Checked before the loop, which reads the bytes without a test of its own.
    if (left() < sizeof(U)) throw CodecError("message ends early");
    U v = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(_data[_pos + i]) << (8 * i);
    _pos += sizeof(U);
    return v;
  }

  std::size_t size() {
    std::uint64_t n = 0;
    for (int i = 0; i < 5; ++i) {
      std::uint8_t b = byte();
      // AC 02 reads as 44 and then 2 << 7, which is 256, together 300. The 64-bit sum has room for
      // all 35 bits that five bytes can carry.
      n |= static_cast<std::uint64_t>(b & 0x7f) << (7 * i);
      if (!(b & 0x80)) {
        // A final zero byte adds nothing: 80 00 would be a second spelling of 0. The single byte
        // 00 is the proper one, hence i > 0.
        if (i > 0 && b == 0) throw CodecError("size not in its shortest form");
        // The fifth byte can push the sum past 32 bits, beyond what putSize writes.
        if (n > std::numeric_limits<std::uint32_t>::max()) throw CodecError("size out of range");
        return static_cast<std::size_t>(n);
      }
    }
    throw CodecError("size longer than 5 bytes");
  }

  std::span<const std::uint8_t> take(std::size_t n) {
    // Comparing with what is left, rather than adding to the position, cannot overflow.
    if (left() < n) throw CodecError("size runs past the end of the message");
    auto s = _data.subspan(_pos, n);
    _pos += n;
    return s;
  }

  Encodable value(int depth) {
    // Without this limit a short message of nested lists could exhaust the stack.
    if (depth > StandardCodec::kMaxDepth) throw CodecError("value nested too deeply");
    std::uint8_t tag = byte();
    switch (tag) {
      case kNull:
        return Encodable();
      case kTrue:
        return Encodable(true);
      case kFalse:
        return Encodable(false);
      case kInt32:
        return Encodable(static_cast<std::int32_t>(little<std::uint32_t>()));
      case kInt64:
        return Encodable(static_cast<std::int64_t>(little<std::uint64_t>()));
      case kDouble:
        return Encodable(std::bit_cast<double>(little<std::uint64_t>()));
      case kText: {
        auto s = take(size());
        const char* p = reinterpret_cast<const char*>(s.data());
        if (!validUtf8(p, s.size())) throw CodecError("text is not valid UTF-8");
        return Encodable(std::string(p, s.size()));
      }
      case kBytes: {
        auto s = take(size());
        return Encodable(Bytes(s.begin(), s.end()));
      }
      case kList: {
        std::size_t n = size();
        // Every value takes at least one byte, so a count beyond what is
        // left is malformed; checking first keeps a forged count from
        // reserving gigabytes.
        if (n > left()) throw CodecError("list count runs past the end of the message");
        EncodableList list;
        list.reserve(n);
        for (std::size_t i = 0; i < n; ++i) list.push_back(value(depth + 1));
        return Encodable(std::move(list));
      }
      case kMap: {
        std::size_t n = size();
        // An entry needs at least two bytes, one for the key and one for the value: with 5 bytes
        // left, a count of 3 is refused.
        if (n > left() / 2) throw CodecError("map count runs past the end of the message");
        EncodableMap map;
        map.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
          // Key and value are read in separate statements because the order of evaluating function
          // arguments is not fixed.
          Encodable k = value(depth + 1);
          Encodable v = value(depth + 1);
          // Entries keep their order on the wire, and duplicate keys are kept rather than merged.
          map.emplace_back(std::move(k), std::move(v));
        }
        return Encodable(std::move(map));
      }
      default:
        throw CodecError("unknown type tag " + std::to_string(tag));
    }
  }

  void expectEnd() const {
    if (!atEnd()) throw CodecError("bytes left over after the value");
  }

 private:
  std::span<const std::uint8_t> _data;
  std::size_t _pos = 0;
};

}  // namespace

Bytes StandardCodec::encode(const Encodable& value) {
  Bytes out;
  encodeTo(out, value);
  return out;
}

// Appends to what out already holds. If a value is refused midway, the bytes written up to then
// stay in the buffer.
void StandardCodec::encodeTo(Bytes& out, const Encodable& value) { write(out, value, 0); }

Encodable StandardCodec::decode(std::span<const std::uint8_t> message) {
  Reader r(message);
  Encodable v = r.value(0);
  // The message must be exactly one value.
  r.expectEnd();
  return v;
}

Bytes StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
  Bytes out;
  // Name and arguments follow each other without a frame: a call "x" with null is 06 01 78 00.
  write(out, Encodable(call.method), 0);
  write(out, call.arguments, 0);
  return out;
}

MethodCall StandardMethodCodec::decodeMethodCall(std::span<const std::uint8_t> message) {
  Reader r(message);
  Encodable name = r.value(0);
  if (!name.isString()) throw CodecError("method name is not a text");
  // Reads on from where the name ended, so the order of these two reads is part of the format.
  Encodable args = r.value(0);
  r.expectEnd();
  return MethodCall{name.asString(), std::move(args)};
}

Bytes StandardMethodCodec::encodeSuccess(const Encodable& value) {
  Bytes out{kSuccess};
  write(out, value, 0);
  return out;
}

Bytes StandardMethodCodec::encodeError(const std::string& code, const std::optional<std::string>& message,
                                       const Encodable& details) {
  Bytes out{kError};
  write(out, Encodable(code), 0);
  // A missing message is written as null, which keeps it apart from an empty text.
  write(out, message ? Encodable(*message) : Encodable(), 0);
  write(out, details, 0);
  return out;
}

MethodResponse StandardMethodCodec::decodeResponse(std::span<const std::uint8_t> message) {
  MethodResponse r;
  // Relies on a fresh MethodResponse having the kind notImplemented.
  if (message.empty()) return r;  // not implemented
  Reader in(message);
  std::uint8_t kind = in.byte();
  if (kind == kSuccess) {
    r.kind = MethodResponse::Kind::success;
    r.value = in.value(0);
  } else if (kind == kError) {
    r.kind = MethodResponse::Kind::error;
    Encodable code = in.value(0);
    if (!code.isString()) throw CodecError("error code is not a text");
    r.code = code.asString();
    // Code, message and details must be read in the order encodeError wrote them. A null message
    // leaves r.message unset.
    Encodable msg = in.value(0);
    if (msg.isString()) {
      r.message = msg.asString();
    } else if (!msg.isNull()) {
      throw CodecError("error message is neither a text nor null");
    }
    r.details = in.value(0);
  } else {
    throw CodecError("unknown answer kind " + std::to_string(kind));
  }
  // Applies to both kinds: an answer with extra bytes is refused whole, even if its values were
  // readable.
  in.expectEnd();
  return r;
}

}  // namespace ui
