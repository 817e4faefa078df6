// Reading the TV records leniently, and the exact JSON of every command.
#include "features/cast/data/cast_models.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

using base::Json;

TEST(CastModels, DeviceListKeepsReadableDevicesInOrder) {
  // A value that is not an object still gives a usable, empty list.
  EXPECT_FALSE(CastDevices::fromJson(Json::array()).available);
  EXPECT_FALSE(CastDevices::fromJson("x").now);

  // Of the five items only "b" and "a" are kept: an empty id, a number as name and a bare 5 each
  // drop their item. The fraction of "now" is cut off, not rounded.
  const CastDevices list = CastDevices::fromJson(Json::parse(R"({
    "available": true, "now": 1750000000000.7,
    "devices": [
      {"id": "b", "name": "Den", "online": true, "state": {"contentId": 4, "position": "12"}},
      {"id": "", "name": "Blank"}, {"id": "c", "name": 7}, 5,
      {"id": "a", "name": "", "online": "true", "borrowed": true, "state": {"contentId": 9.9}}
    ]})"));
  EXPECT_TRUE(list.available);
  EXPECT_EQ(list.now, 1750000000000);
  // This one is an ASSERT because the lines below index into the list and must not run on a
  // shorter one.
  ASSERT_EQ(list.devices.size(), 2u);
  // One TV's mistyped report leaves it listed without a state, and hides no other TV.
  EXPECT_EQ(list.devices[0].id, "b");
  EXPECT_FALSE(list.devices[0].state);
  // An empty name is accepted, unlike an empty id.
  EXPECT_EQ(list.devices[1].name, "");
  // The service sent the text "true", which is not the boolean, so the TV counts as offline.
  EXPECT_FALSE(list.devices[1].online);
  EXPECT_TRUE(list.devices[1].borrowed);
  EXPECT_EQ(list.devices[1].state->contentId, 9);
  // An offline TV's report does not count.
  EXPECT_EQ(list.devices[1].liveState(), nullptr);

  // A mistyped "now" is ignored rather than failing the list.
  const CastDevices oddNow = CastDevices::fromJson({{"available", true}, {"now", "soon"}, {"devices", "none"}});
  EXPECT_TRUE(oddNow.available);
  EXPECT_FALSE(oddNow.now);
  EXPECT_TRUE(oddNow.devices.empty());
}

TEST(CastModels, StateDefaultsListsAndFiles) {
  // An array gives no state at all, while an empty object gives one made of defaults.
  EXPECT_FALSE(CastState::maybe(Json::array()));
  const CastState bare = *CastState::maybe(Json::object());
  EXPECT_EQ(bare.rate, 1);
  EXPECT_EQ(bare.subIndex, -1);
  EXPECT_EQ(bare.audioIndex, 0);
  EXPECT_FALSE(bare.contentId);

  // One report mixes lenient and exact cases: a flag given as text is false, a subs value that is
  // no list gives no tracks, and 17.9 is cut to 17.
  const CastState s = *CastState::maybe(Json::parse(R"({
    "contentId": 42, "paused": "true", "ended": true, "audio": ["English", 5, null], "subs": "x",
    "position": 12, "duration": 99.5, "seq": 17.9, "party": "", "episodeIndex": 3})"));
  EXPECT_FALSE(s.paused);
  EXPECT_TRUE(s.ended);
  EXPECT_EQ(s.audio, (std::vector<std::string>{"English", "—", "—"}));
  EXPECT_TRUE(s.subs.empty());
  EXPECT_EQ(s.position, 12.0);
  EXPECT_EQ(s.seq, 17);
  // An empty party is kept as present; telling it from a real party is left to the view rules.
  EXPECT_EQ(s.party, "");

  // Fractions are cut, so 34.9 gives 34. A wrong length or kind loses only the file: the state is
  // still read, which the dereference below relies on.
  const std::vector<std::pair<const char*, std::optional<CastFile>>> files = {{"[12, 34.9]", CastFile{12, 34}},
                                                                              {"[12]", std::nullopt},
                                                                              {"[12, \"34\"]", std::nullopt},
                                                                              {"[1, 2, 3]", std::nullopt},
                                                                              {"\"1:2\"", std::nullopt}};
  for (const auto& [file, want] : files) EXPECT_EQ(CastState::maybe({{"file", Json::parse(file)}})->file, want) << file;

  // These keys do fail the whole state. episodeIndex is among them although its value is not
  // stored, so a wrong kind there still matters.
  for (const char* bad : {R"({"position": "12"})", R"({"title": 5})", R"({"episodeIndex": "3"})", R"({"seq": true})"})
    EXPECT_THROW(CastState::maybe(Json::parse(bad)), base::JsonTypeError) << bad;
}

TEST(CastModels, CommandBodies) {
  // Bodies are compared as text, so key order and number form count as well: a seek keeps its
  // decimal (754.0) while a skip stays whole. Optional load fields appear only when set, and
  // "from" comes last.
  const std::vector<std::pair<CastCommand, const char*>> cases = {
      {CastPress{"pause"}, R"({"type":"pause"})"},
      {CastSeek{754}, R"({"type":"seek","to":754.0})"},
      {CastSeek{754.5}, R"({"type":"seek","to":754.5})"},
      {CastSkip{-10}, R"({"type":"skip","by":-10})"},
      {CastAudio{2}, R"({"type":"audio","index":2})"},
      {CastSubs{-1}, R"({"type":"subs","index":-1})"},
      {CastLoad{.contentId = 42}, R"({"type":"load","contentId":42,"from":"computer"})"},
      {CastLoad{.contentId = 42,
                .seasonKey = "s2",
                .episodeIndex = 3,
                .season = 2,
                .episode = 4,
                .position = 60,
                .audio = "en",
                .subs = "off"},
       R"({"type":"load","contentId":42,"seasonKey":"s2","episodeIndex":3,"season":2,"episode":4,)"
       R"("position":60,"audio":"en","subs":"off","from":"computer"})"},
  };
  for (const auto& [command, body] : cases) EXPECT_EQ(command.toJson().dump(), body);
  // A press has no fixed type: the text it was made with is the type.
  EXPECT_EQ(CastCommand(CastPress{"next"}).type(), "next");
}

}  // namespace
}  // namespace bl
