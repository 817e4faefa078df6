/*
 * Checks the message codec from both directions: values must survive encode and decode with value
 * and type intact, chosen values must give exact bytes, and malformed input must raise CodecError.
 * The method codec gets the same treatment on its envelopes, which carry values in the same tagged
 * form. Reads on a decoded value are covered too: a wrong type or a missing key gives null or
 * nullopt there. The last test runs a directory of stored inputs through the three decoders. The
 * tests share no state, only the deepList helper, which probes the nesting limit from both sides.
 */
#include "ui/channels/standard_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace ui {
namespace {

// Null wrapped in depth one-element lists: 0 gives a bare null, 2 gives [[null]].
Encodable deepList(int depth) {
  Encodable v = Encodable();
  for (int i = 0; i < depth; ++i) v = EncodableList{v};
  return v;
}

TEST(StandardCodec, RoundTripsEveryKindOfValue) {
  Bytes big(70000);
  // 31 is odd, so the pattern runs through all 256 byte values before it repeats; a lost or
  // shifted byte shows.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31);
  EncodableList longList;
  // Multiples of 3 become texts of 0 to 6 characters (3 gives "xxx", 21 gives an empty one), so
  // elements of different wire lengths follow one another and a misjudged length throws off the
  // rest.
  for (std::int32_t i = 0; i < 5000; ++i) longList.push_back(i % 3 ? Encodable(i) : Encodable(std::string(i % 7, 'x')));

  const std::vector<Encodable> values = {
      Encodable(),
      true,
      false,
      std::int32_t{0},
      std::int32_t{-1},
      std::numeric_limits<std::int32_t>::min(),
      std::numeric_limits<std::int32_t>::max(),
      std::int64_t{7},
      std::numeric_limits<std::int64_t>::min(),
      std::numeric_limits<std::int64_t>::max(),
      0.0,
      -0.0,
      3.141592653589793,
      std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::denorm_min(),
      "",
      "plain",
      "ሰላም ዓለም",                          // Ethiopic
      "🎬🍿 and 👩‍👩‍👧",  // emoji, also joined sequences
      std::string("nul\0inside", 10),
      Bytes{},
      Bytes{0, 1, 0xff},
      big,
      EncodableList{},
      EncodableMap{},
      EncodableList{1, "two", 3.0, Encodable(), EncodableList{false}},
      EncodableMap{{"b", 1}, {"a", 2}, {3, "int key"}, {Encodable(), EncodableMap{{"nested", Bytes{9}}}}},
      longList,
      std::string(200000, 'z'),  // a size that needs three LEB128 bytes
      deepList(StandardCodec::kMaxDepth),
  };
  for (const Encodable& v : values) {
    Bytes wire = StandardCodec::encode(v);
    Encodable back = StandardCodec::decode(wire);
    EXPECT_EQ(back, v) << describe(v).substr(0, 200);
    // The type is checked apart from the value: an int64 of 7 would fit in 32 bits but must come
    // back as an int64.
    EXPECT_EQ(back.type(), v.type());
  }
  // NaN is unequal to itself, so it can't go through the equality check of the table above.
  Encodable nan = StandardCodec::decode(StandardCodec::encode(std::nan("")));
  EXPECT_TRUE(std::isnan(nan.asDouble()));
}

TEST(StandardCodec, WritesTheDocumentedBytes) {
  struct Case {
    Encodable value;
    Bytes wire;
  };
  // Numbers are little-endian: -2 is 0xfffffffe, written fe ff ff ff. Sizes count bytes, not
  // characters: "hé" has size 3, since é takes two bytes in UTF-8. Lists and maps write a count,
  // then their elements or key and value pairs, each with its own tag.
  const std::vector<Case> cases = {
      {Encodable(), {0x00}},
      {true, {0x01}},
      {false, {0x02}},
      {std::int32_t{-2}, {0x03, 0xfe, 0xff, 0xff, 0xff}},
      {std::int64_t{7}, {0x04, 7, 0, 0, 0, 0, 0, 0, 0}},
      {1.0, {0x05, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
      {"hé", {0x06, 0x03, 0x68, 0xc3, 0xa9}},
      {Bytes{0xaa}, {0x07, 0x01, 0xaa}},
      {EncodableList{1, Encodable()}, {0x08, 0x02, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00}},
      {EncodableMap{{"a", false}}, {0x09, 0x01, 0x06, 0x01, 0x61, 0x02}},
      {std::string(200, 'q'),
       [] {
         // 200 is over 127, so its size takes two bytes: the low seven bits, 0x48, with the
         // continuation bit give 0xc8, then 200 >> 7 gives 0x01.
         Bytes b{0x06, 0xc8, 0x01};
         b.insert(b.end(), 200, 'q');
         return b;
       }()},
  };
  for (const Case& c : cases) EXPECT_EQ(StandardCodec::encode(c.value), c.wire) << describe(c.value);
}

TEST(StandardCodec, RejectsTruncatedAndMalformedMessages) {
  // The size 0x81 0x00 means 1 and a valid byte follows, so only its spelling is wrong; accepting
  // it would break the rule that decoded bytes encode back unchanged. The list count ff ff ff ff
  // 0f is 4294967295 with no elements behind it.
  const std::vector<std::pair<const char*, Bytes>> bad = {
      {"empty", {}},
      {"unknown tag", {0x0a}},
      {"int32 cut short", {0x03, 0x01, 0x02}},
      {"int64 cut short", {0x04, 1, 2, 3, 4, 5, 6, 7}},
      {"double cut short", {0x05, 0}},
      {"text longer than message", {0x06, 0x05, 'a', 'b'}},
      {"size missing", {0x07}},
      {"size never ends", {0x07, 0x80, 0x80}},
      {"size over 5 bytes", {0x07, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}},
      {"size not shortest", {0x07, 0x81, 0x00, 0xaa}},
      {"size over 2^32", {0x07, 0xff, 0xff, 0xff, 0xff, 0x7f}},
      {"invalid UTF-8", {0x06, 0x02, 0xc3, 0x28}},
      {"UTF-16 surrogate in text", {0x06, 0x03, 0xed, 0xa0, 0x80}},
      {"list count past end", {0x08, 0xff, 0xff, 0xff, 0xff, 0x0f}},
      {"list missing element", {0x08, 0x02, 0x00}},
      {"map missing value", {0x09, 0x01, 0x00}},
      {"map count past end", {0x09, 0x03, 0x00, 0x00}},
      {"trailing bytes", {0x00, 0x00}},
  };
  for (const auto& [what, wire] : bad) {
    EXPECT_THROW(StandardCodec::decode(wire), CodecError) << what;
  }
  // Too deep to read, even though every byte is well formed.
  Bytes deep;
  // One list level beyond the limit; the round-trip test passes at exactly kMaxDepth, so the two
  // together fix the boundary.
  for (int i = 0; i < StandardCodec::kMaxDepth + 1; ++i) deep.insert(deep.end(), {0x08, 0x01});
  deep.push_back(0x00);
  EXPECT_THROW(StandardCodec::decode(deep), CodecError);
  EXPECT_THROW(StandardCodec::encode(deepList(StandardCodec::kMaxDepth + 1)), CodecError);
  // The byte 0xff never occurs in UTF-8, so bad text is refused on writing as well as on reading.
  EXPECT_THROW(StandardCodec::encode(std::string("\xff")), CodecError);
}

TEST(StandardMethodCodec, CallsAndAnswersRoundTrip) {
  MethodCall call{"dragResize", "topLeft"};
  MethodCall back = StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call));
  EXPECT_EQ(back.method, "dragResize");
  EXPECT_EQ(back.arguments, Encodable("topLeft"));

  MethodResponse ok = StandardMethodCodec::decodeResponse(StandardMethodCodec::encodeSuccess(EncodableList{true}));
  EXPECT_EQ(ok.kind, MethodResponse::Kind::success);
  EXPECT_EQ(ok.value, Encodable(EncodableList{true}));

  MethodResponse err = StandardMethodCodec::decodeResponse(
      StandardMethodCodec::encodeError("busy", "try later", EncodableMap{{"retry", 3}}));
  EXPECT_EQ(err.kind, MethodResponse::Kind::error);
  EXPECT_EQ(err.code, "busy");
  EXPECT_EQ(err.message, "try later");
  EXPECT_EQ(*err.details.find("retry"), Encodable(3));

  MethodResponse bare = StandardMethodCodec::decodeResponse(StandardMethodCodec::encodeError("x"));
  EXPECT_FALSE(bare.message.has_value());

  // An empty answer is a valid one, meaning not implemented, whereas StandardCodec::decode refuses
  // empty input.
  EXPECT_EQ(StandardMethodCodec::decodeResponse(Bytes{}).kind, MethodResponse::Kind::notImplemented);
}

TEST(StandardMethodCodec, RejectsMalformedEnvelopes) {
  const std::vector<std::pair<const char*, Bytes>> badCalls = {
      {"name not a text", {0x03, 1, 0, 0, 0, 0x00}},
      {"argument missing", {0x06, 0x01, 'm'}},
      {"trailing bytes", {0x06, 0x01, 'm', 0x00, 0x00}},
  };
  for (const auto& [what, wire] : badCalls)
    EXPECT_THROW(StandardMethodCodec::decodeMethodCall(wire), CodecError) << what;
  // The first byte tells the kind: 0 is followed by one value, 1 by code, message and details. The
  // message may be null, but the details must still be present.
  const std::vector<std::pair<const char*, Bytes>> badAnswers = {
      {"unknown kind", {0x02, 0x00}},
      {"success without value", {0x00}},
      {"error code not a text", {0x01, 0x00, 0x00, 0x00}},
      {"error message a number", {0x01, 0x06, 0x01, 'c', 0x03, 1, 0, 0, 0, 0x00}},
      {"error without details", {0x01, 0x06, 0x01, 'c', 0x00}},
  };
  for (const auto& [what, wire] : badAnswers)
    EXPECT_THROW(StandardMethodCodec::decodeResponse(wire), CodecError) << what;
}

// The fuzzer's seed corpus, replayed: every file either decodes or is refused
// with CodecError, and what decodes encodes back to the same bytes.
TEST(Encodable, LenientReads) {
  // The key "i" appears twice, and -2.9 tells truncation towards zero (-2) from rounding down
  // (-3).
  const Encodable map = EncodableMap{{"i", std::int32_t(7)}, {"d", -2.9}, {"s", "x"}, {"b", true}, {"i", 8}};
  EXPECT_EQ(map.at("i").intOr(), 7);  // the first of a repeated key
  EXPECT_EQ(map.at("d").intOr(), -2);
  EXPECT_EQ(map.at("d").doubleOr(), -2.9);
  EXPECT_EQ(map.at("i").doubleOr(), 7.0);
  EXPECT_EQ(map.at("s").intOr(), std::nullopt);
  EXPECT_EQ(map.at("s").stringOr(), "x");
  EXPECT_EQ(map.at("b").boolOr(), true);
  EXPECT_TRUE(map.at("missing").isNull());
  EXPECT_TRUE(Encodable(3).at("i").isNull());
  EXPECT_EQ(Encodable(1e300).intOr(), std::nullopt);
}

TEST(StandardCodec, ReplaysTheFuzzCorpus) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(BL_CODEC_CORPUS_DIR)) {
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++files;
    // Each decoder has its own try block, so a file refused by one still reaches the next; an
    // exception of another type fails the test.
    try {
      Encodable v = StandardCodec::decode(data);
      EXPECT_EQ(StandardCodec::encode(v), data) << entry.path();
    } catch (const CodecError&) {
    }
    try {
      (void)StandardMethodCodec::decodeMethodCall(data);
    } catch (const CodecError&) {
    }
    try {
      (void)StandardMethodCodec::decodeResponse(data);
    } catch (const CodecError&) {
    }
  }
  // With an empty directory the loop would check nothing and the test would pass.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace ui
