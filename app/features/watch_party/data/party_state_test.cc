// The party's records read from the service's answers, and their rules.
#include "features/watch_party/data/party_state.h"

#include <gtest/gtest.h>

namespace bl::party {
namespace {

using base::Json;

Json parse(const char* text) { return base::parseJsonOrThrow(text); }

// One input mixes good values with near misses, to pin down which are converted, which are skipped
// and which merely count as false.
TEST(PartyState, ReadsEveryKeyByItsType) {
  PartyState s = PartyState::fromJson(parse(R"({
    "id":"p1","v":7.9,"circleId":4,"circleKind":"dm","circleName":"Film club","hostId":"u1",
    "status":"live","control":"everyone","pick":"host",
    "item":{"contentId":42,"title":"Salt","kind":"episodic","season":1,"episode":2,"label":"S01E02"},
    "playing":true,"pos":12.5,"at":1000,"rate":1.25,"hold":{"until":2000,"users":["u2",3]},
    "endsAt":9000,"last":{"action":"play","by":"u2","at":999},
    "members":[5,{"id":"u1","name":"Ana","host":true,"present":true,"color":"#112233","username":"ana","pos":3},
               {"id":"u2","name":"Ben","present":"true","premium":1}],
    "now":1500,"colors":{"u2":"abcdef","u3":"nope","7":"#000001"},"freeHost":true,
    "rules":{"minPresent":0,"partyHours":1.5,"maxMembers":"8"},"waitingForCompany":true,"sameNetwork":false,
    "unknown":{"x":1}})"));
  EXPECT_EQ(s.id, "p1");
  // 7.9 is cut, not rounded.
  EXPECT_EQ(s.v, 7);
  EXPECT_TRUE(s.dm);
  EXPECT_EQ(s.circleName, "Film club");
  EXPECT_TRUE(s.live);
  EXPECT_EQ(s.control, PartyControl::everyone);
  EXPECT_EQ(s.pick, PartyControl::host);
  EXPECT_EQ(
      s.item,
      (PartyItem{.contentId = 42, .title = "Salt", .episodic = true, .season = 1, .episode = 2, .label = "S01E02"}));
  // The number 3 among the users is kept as the text "3".
  EXPECT_EQ(s.hold, (PartyHold{.until = 2000, .users = {"u2", "3"}}));
  EXPECT_EQ(s.lastAction, "play");
  EXPECT_EQ(s.lastBy, "u2");
  EXPECT_EQ(s.lastAt, 999);
  // The bare 5 in the list is no map and is dropped without failing the record.
  ASSERT_EQ(s.members.size(), 2u);
  EXPECT_EQ(s.members[0].color, ui::Color(0xFF112233));
  EXPECT_TRUE(s.members[0].host);
  // Ben's present is the text "true" and his premium the number 1; neither is JSON true, so both
  // flags stay false.
  EXPECT_FALSE(s.members[1].present);
  EXPECT_FALSE(s.members[1].premium);
  // "nope" is not six hex digits, so u3 gets no entry and the other two remain.
  EXPECT_EQ(s.colors.size(), 2u);
  EXPECT_EQ(s.colors.at("u2"), ui::Color(0xFFABCDEF));
  EXPECT_EQ(s.colors.at("7"), ui::Color(0xFF000001));
  ASSERT_TRUE(s.rules);
  // The 0 sent is raised to the floor of 1.
  EXPECT_EQ(s.rules->minPresent, 1);
  EXPECT_EQ(s.rules->partyHours, 1.5);
  // The text "8" is no number; rules drop it where a state key such as circleId would throw.
  EXPECT_EQ(s.rules->maxMembers, std::nullopt);
  EXPECT_EQ(s.here().size(), 1u);
  EXPECT_EQ(s.host()->id, "u1");
}

TEST(PartyState, AbsentKeysTakeTheirDefaults) {
  PartyState s = PartyState::fromJson(Json::object());
  EXPECT_EQ(s.item, PartyItem{});
  EXPECT_EQ(s.control, PartyControl::host);
  EXPECT_EQ(s.pick, PartyControl::everyone);
  EXPECT_EQ(s.rate, 1);
  EXPECT_FALSE(s.hold);
  EXPECT_FALSE(s.lastAction);
  // These four keys are read leniently, so a wrong type leaves them empty. The next test covers
  // the strict ones, item and members among them.
  PartyState notMaps = PartyState::fromJson(parse(R"({"hold":3,"last":"x","colors":[1],"rules":"r"})"));
  EXPECT_FALSE(notMaps.hold);
  EXPECT_FALSE(notMaps.rules);
  EXPECT_TRUE(notMaps.colors.empty());
}

// Each text has a single mistyped key. The member's pos and username and the hold's reason are not
// stored anywhere, yet they must still fail the record, and an error deep in a nested map must
// reach the outermost caller.
TEST(PartyState, AKeyOfTheWrongTypeMakesTheRecordUnreadable) {
  for (const char* text : {R"({"v":"7"})", R"({"id":3})", R"({"item":[]})", R"({"members":{}})", R"({"pos":"1"})",
                           R"({"item":{"title":5}})", R"({"members":[{"pos":"x"}]})", R"({"members":[{"username":1}]})",
                           R"({"hold":{"reason":2}})", R"({"last":{"at":"1"}})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(PartyState::fromJson(parse(text)), base::JsonTypeError);
  }
}

// The first two cases lean on the defaults, host for control and everyone for pick. The last two
// show that an ended party, or a status in the wrong case, shuts out even the host.
TEST(PartyState, WhoMaySteerAndPick) {
  const struct {
    const char* json;
    const char* user;
    bool control, pick;
  } cases[] = {
      {R"({"status":"live","hostId":"h"})", "h", true, true},
      {R"({"status":"live","hostId":"h"})", "g", false, true},
      {R"({"status":"live","hostId":"h","control":"host","pick":"everyone"})", "g", false, true},
      {R"({"status":"live","hostId":"h","control":"everyone","pick":"host"})", "g", true, false},
      {R"({"status":"ended","hostId":"h","control":"everyone"})", "h", false, false},
      {R"({"status":"LIVE","hostId":"h"})", "h", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.json) + " " + c.user);
    PartyState s = PartyState::fromJson(parse(c.json));
    EXPECT_EQ(s.canControl(c.user), c.control);
    EXPECT_EQ(s.canPick(c.user), c.pick);
  }
}

PartyMember member(const char* id, bool present) { return {.id = id, .present = present}; }

TEST(PartyState, ClockAndMemberCopies) {
  PartyState s = PartyState::fromJson(parse(R"({"hold":{"until":5},"rate":2,"rules":{"minPresent":3}})"));
  PartyState clocked = s.withClock(10, true, 4.5);
  EXPECT_FALSE(clocked.hold);
  EXPECT_EQ(clocked.rate, 2);
  EXPECT_EQ(s.withClock(10, true, 4.5, 1.5).rate, 1.5);

  // Two present against a minPresent of 3 raise the flag, which was false in the parsed state. The
  // hold survives, unlike in withClock.
  PartyState two = s.withMembers({member("a", true), member("b", true)});
  EXPECT_TRUE(two.hold);
  EXPECT_TRUE(two.waitingForCompany);
  // Raised by members, cleared only by a new state from the service.
  EXPECT_TRUE(
      two.withMembers({member("a", true), member("b", true), member("c", true), member("d", true)}).waitingForCompany);

  PartyState same = PartyState::fromJson(parse(R"({"sameNetwork":true,"rules":{"minPresent":2}})"));
  // One present is below the 2 required, so the flag is cleared; two reach the threshold and keep
  // it.
  EXPECT_FALSE(same.withMembers({member("a", true)}).sameNetwork);
  EXPECT_TRUE(same.withMembers({member("a", true), member("b", true)}).sameNetwork);
  // Without rules there is no threshold, so even an empty member list leaves the flag true.
  PartyState noRules = PartyState::fromJson(parse(R"({"sameNetwork":true})"));
  EXPECT_TRUE(noRules.withMembers({}).sameNetwork);
  // withMembers cannot set this flag: false at the start stays false.
  EXPECT_FALSE(PartyState{}.withMembers({member("a", true)}).sameNetwork);
}

TEST(PartyColors, HexColorsFallbacksAndLookup) {
  // Upper and lower case digits both count. Only one leading # is removed, so the second one in
  // "##4FC3F" is taken as a digit and refused. A plain number is refused although its value would
  // fit a colour.
  const struct {
    Json value;
    std::optional<ui::Color> color;
  } cases[] = {
      {"#4fc3F7", ui::Color(0xFF4FC3F7)}, {"4FC3F7", ui::Color(0xFF4FC3F7)}, {"abc", std::nullopt},
      {"#4FC3F77", std::nullopt},         {"##4FC3F", std::nullopt},         {0x4FC3F7, std::nullopt},
      {"4FC3GG", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(hexColor(c.value), c.color) << c.value.dump();

  // An empty id hashes to 0 and so takes the first entry.
  EXPECT_EQ(fallbackColor(""), ui::Color(0xFF4FC3F7));
  // "a" is 97, 97 mod 10 = 7; "ab" is 97*31+98 = 3105, entry 5.
  EXPECT_EQ(fallbackColor("a"), ui::Color(0xFF7986CB));
  EXPECT_EQ(fallbackColor("ab"), ui::Color(0xFF4DB6AC));
  // A character beyond the basic plane counts as its two UTF-16 units.
  const std::uint32_t high = 0xD83C, low = 0xDFAC;
  // Here 55356*31+57260 = 1773296, whose last digit picks entry 6, 0xF48FB1. The palette is
  // repeated in the expectation, so a change to it must be made in both places.
  EXPECT_EQ(fallbackColor("\xF0\x9F\x8E\xAC"),
            ui::Color(0xFF000000u | std::array<std::uint32_t, 10>{0x4FC3F7, 0xFFD54F, 0x81C784, 0xBA68C8, 0xFFB74D,
                                                                  0x4DB6AC, 0xF48FB1, 0x7986CB, 0xD4E157,
                                                                  0xBCAAA4}[((high * 31 + low) & 0x7FFFFFFF) % 10]));

  // Each id reaches another source: "a" the map; "b" its second member record, since its map entry
  // is unreadable and its first record has no colour; "c" the hash, since its only colour is
  // unreadable.
  PartyState s = PartyState::fromJson(parse(R"({"colors":{"a":"#010203","b":"bad"},
    "members":[{"id":"b"},{"id":"b","color":"#0A0B0C"},{"id":"c","color":"zz"}]})"));
  EXPECT_EQ(s.colorOf("a"), ui::Color(0xFF010203));
  EXPECT_EQ(s.colorOf("b"), ui::Color(0xFF0A0B0C));
  EXPECT_EQ(s.colorOf("c"), fallbackColor("c"));
}

TEST(PartyRules, NeverFailOnAWrongType) {
  PartyRules r = PartyRules::fromJson(parse(R"({"maxMembers":8.7,"startsPerDay":"3","partyHours":"2",
    "hlsOnly":true,"minPresent":-3,"distinctNetworks":"yes","maxFreeGuests":2})"));
  EXPECT_EQ(r.maxMembers, 8);
  EXPECT_EQ(r.startsPerDay, std::nullopt);
  EXPECT_EQ(r.partyHours, std::nullopt);
  EXPECT_TRUE(r.hlsOnly);
  EXPECT_EQ(r.minPresent, 1);
  EXPECT_FALSE(r.distinctNetworks);
  // The text "4" is not converted, so the default 1 stands.
  EXPECT_EQ(PartyRules::fromJson(parse(R"({"minPresent":"4"})")).minPresent, 1);
  EXPECT_FALSE(PartyRules::maybe(Json::array()));
}

TEST(PartyPreview, ReadsNestedMapsOnlyWhenTheyAreMaps) {
  PartyPreview p = PartyPreview::fromJson(parse(R"({"status":"live","item":{"contentId":3,"title":"T"},
    "host":{"name":"Ana"},"circle":{"name":"Club","kind":"dm"},"watching":2,
    "viewer":{"inParty":true,"canJoin":true,"reason":"x","guestMsLeft":60000.5},"title":"Tonight","freeHost":true})"));
  EXPECT_TRUE(p.live);
  EXPECT_EQ(p.item->contentId, 3);
  EXPECT_EQ(p.hostName, "Ana");
  EXPECT_TRUE(p.dm);
  EXPECT_EQ(p.watching, 2);
  EXPECT_TRUE(p.inParty);
  EXPECT_TRUE(p.canJoin);
  EXPECT_FALSE(p.premium);
  // The fraction of 60000.5 is cut.
  EXPECT_EQ(p.guestMsLeft, 60000);
  EXPECT_TRUE(p.freeHost);
  // An item that is no map is ignored here, whereas PartyState throws on one.
  PartyPreview bare = PartyPreview::fromJson(parse(R"({"item":1,"host":"h","viewer":[]})"));
  EXPECT_FALSE(bare.item);
  EXPECT_FALSE(bare.hostName);
  EXPECT_FALSE(bare.inParty);
}

}  // namespace
}  // namespace bl::party
