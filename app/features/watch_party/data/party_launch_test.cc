// The party's title start, its free-tier rules and limit texts.
#include "features/watch_party/data/party_launch.h"

#include <gtest/gtest.h>

#include "core/api/premium_stream_api.h"
#include "features/watch_party/data/party_test_fixture.h"

namespace bl::party {
namespace {

using base::Json;

// Joins parties as the member "me", whose entry carries no premium flag, so the free-tier cases
// depend on the rules in the state alone.
class PartyLaunchTest : public PartyServiceTest {
 protected:
  // Replaces any "members" in the state passed in, so a test that needs other members has to build
  // its PartyState directly.
  void joinAs(Json state) {
    state["members"] = Json::array({{{"id", "me"}, {"present", true}}});
    joinWith(state);
  }
};

// Follows partyStartMs through its branches: running, held, paused, wrong title, wrong episode and
// no episode at all.
TEST_F(PartyLaunchTest, WhereThePlayerStartsToJoinInStep) {
  joinAs({{"status", "live"}, {"item", {{"contentId", 42}}}, {"playing", true}, {"pos", 300.2}, {"at", 5000}});
  // The party is running, so the 1.5 s lead applies: 300.2 + 1.5 = 301.7 s. The next line takes an
  // offset of 1.7 s off that and lands on 300 s.
  EXPECT_EQ(partyStartMs(session.get(), 42, std::nullopt, 0), 301700);
  EXPECT_EQ(partyStartMs(session.get(), 42, std::nullopt, 1.7), 300000);
  EXPECT_EQ(partyStartMs(session.get(), 7, std::nullopt, 0), std::nullopt);
  EXPECT_EQ(partyStartMs(nullptr, 42, std::nullopt, 0), std::nullopt);
  joinAs({{"status", "live"},
          {"item", {{"contentId", 42}}},
          {"playing", true},
          {"pos", 300.2},
          {"at", 5000},
          {"hold", {{"until", 999999}}}});
  // The hold stops the party clock although "playing" is true, so the lead is left out and the
  // bare position of 300.2 s remains.
  EXPECT_EQ(partyStartMs(session.get(), 42, std::nullopt, 0), 300200);
  joinAs({{"status", "live"},
          {"item", {{"contentId", 42}, {"kind", "episodic"}, {"season", 1}, {"episode", 3}}},
          {"playing", false},
          {"pos", 50.0}});
  // The same episode joins at the paused position of 50 s. Another episode, or an unknown place,
  // starts at 0, which differs from no value: the title is still the party's.
  EXPECT_EQ(partyStartMs(session.get(), 42, std::pair<std::int64_t, std::int64_t>{1, 3}, 0), 50000);
  EXPECT_EQ(partyStartMs(session.get(), 42, std::pair<std::int64_t, std::int64_t>{1, 4}, 0), 0);
  EXPECT_EQ(partyStartMs(session.get(), 42, std::nullopt, 0), 0);
  joinAs({{"status", "live"}, {"item", {{"contentId", 42}, {"kind", "episodic"}}}});
  // An episodic item that names no episode cannot be compared with a place, so there is no start
  // position, not even 0.
  EXPECT_EQ(partyStartMs(session.get(), 42, std::nullopt, 0), std::nullopt);
}

TEST_F(PartyLaunchTest, FreeTierRulesForThisMember) {
  joinAs({{"status", "live"}, {"hostId", "h"}, {"rules", {{"hlsOnly", true}}}, {"waitingForCompany", true}});
  // Both hlsOnly and waitingForCompany are set, which pins down the order of the checks: notHere
  // wins over waiting.
  EXPECT_EQ(partyOpenFor(*session), PartyOpen::notHere);
  EXPECT_FALSE(PartyPlayback::streamOnly());  // no live party in the slot yet
  // The session is the same as before; only filling the slot changes what streamOnly() answers.
  PartyPlaySlots::setParty(session);
  EXPECT_TRUE(PartyPlayback::streamOnly());
  EXPECT_EQ(partyOpen(session->state(), true), PartyOpen::play);
  // A state without rules has no hlsOnly to refuse the title, so the wait for company shows
  // through.
  EXPECT_EQ(partyOpen(PartyState::fromJson(Json{{"waitingForCompany", true}}), false), PartyOpen::waitForCompany);
  EXPECT_EQ(partyOpen(std::nullopt, false), PartyOpen::play);
  PartyState s = PartyState::fromJson(Json{{"members", Json::array({{{"id", "me"}, {"premium", true}}})}});
  EXPECT_TRUE(partyMemberPremium(s, "me", false));
  // The premium flag belongs to "me" and does not carry over to another user id in the same party.
  EXPECT_FALSE(partyMemberPremium(s, "you", false));
  EXPECT_TRUE(partyMemberPremium(std::nullopt, "you", true));
  // The two previews differ only in the viewer's own premium flag, which is enough to lift the
  // refusal.
  EXPECT_TRUE(partyPreviewNotHere(PartyPreview::fromJson(Json{{"freeHost", true}})));
  EXPECT_FALSE(partyPreviewNotHere(PartyPreview::fromJson(Json{{"freeHost", true}, {"viewer", {{"premium", true}}}})));
}

TEST_F(PartyLaunchTest, ThePartyCodeRidesOnPremiumStreamRequestsOnlyWhileSet) {
  joinAs({{"status", "live"}, {"item", {{"contentId", 42}}}});
  // The wildcard answers for both 42 and 43. Two ids are used so that the request made before
  // clear() and the one made after it can be looked up separately.
  svc.on("GET", "/svc/api/premium/stream/*").json({{"kind", "movie"}});
  svc.on("GET", "/svc/api/home").json(Json::object());
  PartyPlaySlots::setParty(session);
  base::runUntil(PremiumStreamApi::catalogue(42));
  // Sent while the party code is still set, to show that an ordinary service request does not
  // carry it.
  base::runUntil(api().getJson("/api/home", {.retry = false}));
  PartyPlaySlots::clear();
  base::runUntil(PremiumStreamApi::catalogue(43));
  EXPECT_EQ(svc.requests("GET", "/svc/api/premium/stream/42").at(0).header("X-BL-Party"), "P1");
  EXPECT_EQ(svc.requests("GET", "/svc/api/home").at(0).header("X-BL-Party"), std::nullopt);
  EXPECT_EQ(svc.requests("GET", "/svc/api/premium/stream/43").at(0).header("X-BL-Party"), std::nullopt);
  // clear() also dropped the live party, so the launcher no longer sees title 42.
  EXPECT_EQ(PartyPlaySlots::launcherView().currentContentId, std::nullopt);
}

TEST_F(PartyLaunchTest, TheFailedStartNoticeOffersARetryOnlyWhenOneIsSet) {
  std::vector<SnackMessage> shown;
  auto snacks = LaunchHooks::snackBar.fill(base::overriding, [&](LaunchView, SnackMessage m) { shown.push_back(m); });
  auto verb = LaunchHooks::tapVerb.fill(base::overriding, [](LaunchView) { return std::string("Click"); });
  // The first notice is shown with no retry set and the second with one, so the two entries in
  // shown can be compared.
  showPartyStreamFailed({});
  int retried = 0;
  PartyPlaySlots::retry = [&] { ++retried; };
  showPartyStreamFailed({});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "Could not start the stream.");
  EXPECT_EQ(shown[0].detail, std::nullopt);
  EXPECT_FALSE(shown[0].onTap);
  EXPECT_EQ(shown[1].detail, "Click to try again.");
  // Calls the action as a tap would; the count proves that the notice runs the retry it was given.
  shown[1].onTap();
  EXPECT_EQ(retried, 1);
}

TEST(PartyLimitTexts, ByTheirRules) {
  EXPECT_EQ(premiumPerks({.hours = 4.0, .maxMembers = 8}), "up to 8 people, 4 hours and any title");
  EXPECT_EQ(premiumPerks({.hours = 1.0}), "1 hour and any title");
  // Only exactly 1 takes the singular "1 hour". The fraction goes through number() and keeps its
  // decimal, while 4.0 above loses it.
  EXPECT_EQ(premiumPerks({.hours = 1.5}), "1.5 hours and any title");
  EXPECT_EQ(premiumPerks({}), "any title");
  EXPECT_EQ(lookingLine(0, true), std::nullopt);
  EXPECT_EQ(lookingLine(1, true), "1 person is opening your invite");
  EXPECT_EQ(lookingLine(3, false), "3 people are opening the invite");
  // The hint names both people and hours, so with partyHours missing there is no hint rather than
  // half of one.
  EXPECT_EQ(freeHostHint({.maxMembers = 4}), std::nullopt);
  EXPECT_EQ(freeHostHint({.maxMembers = 4, .partyHours = 2.0}), "Without Premium: up to 4 people, 2 hours.");
  EXPECT_EQ(
      freeHostHint({.maxMembers = 4, .partyHours = 1.5, .hlsOnly = true, .minPresent = 2, .distinctNetworks = true}),
      "Without Premium: up to 4 people, 1.5 hours, titles that stream. The film plays once a friend on another "
      "network joins.");
  // The count of 3 is ignored and the message passes through unchanged, which holds only where
  // AppEdition::amharic is false.
  EXPECT_EQ(partyDailyCapTitle("Daily limit reached", 3), "Daily limit reached");
}

}  // namespace
}  // namespace bl::party
