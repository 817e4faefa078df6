// The family records, invite codes, first names and the change signal against the fake service.
#include <gtest/gtest.h>

#include "core/api/api_test_fixture.h"
#include "features/family/data/family_api.h"

namespace bl {
namespace {

using base::Json;
using base::parseJsonOrThrow;

// Pins down how the readers treat odd input: an entry that can't be used is dropped, an absent
// value takes its default, and a wrong type in a field that is read throws.
TEST(FamilyRecords, ReadViewsPricesAndLookupsWithTheirDefaults) {
  // An array where an object is expected reads as a viewer with no family role; it does not throw.
  EXPECT_FALSE(familyViewFromJson(Json::array()).role);
  // The bare "no" among the members is skipped, which the free seat count below depends on, and
  // the blank name of u1 reads as no name.
  const FamilyView v = familyViewFromJson(parseJsonOrThrow(R"({"role":"owner","buyRefusal":"in_other_family",
    "family":{"owner":"x","members":[{"userId":"u1","name":"  "},{"userId":"u2"},"no"],"invites":[{"id":"i1"}]}})"));
  EXPECT_EQ(v.role, FamilyRole::owner);
  EXPECT_EQ(v.buyRefusal, FamilyBuyRefusal::inOtherFamily);
  ASSERT_TRUE(v.family);
  EXPECT_FALSE(v.family->members[0].name);
  EXPECT_EQ(v.family->freeSeats(), 1);  // 5 − 2 − 1 − 1
  // The text "5" is not turned into the number 5.
  EXPECT_THROW(familyViewFromJson(parseJsonOrThrow(R"({"family":{"seats":"5"}})")), base::JsonTypeError);

  // Five plans go in and three come out: the one without a code and the one without a list price
  // are dropped.
  const auto prices = familyPricesFromJson(parseJsonOrThrow(R"({"plans":[
    {"code":"family_year","currency":"ETB","listMinor":300000},
    {"code":"family_month","listMinor":40000,"payMinor":30000,"credit":{}},
    {"code":"x","listMinor":1,"credit":"no"},{"listMinor":5},{"code":"y"}]})"));
  ASSERT_EQ(prices.size(), 3u);
  // With no payMinor in the answer the price to pay falls back to the list price.
  EXPECT_EQ(prices[0].payMinor, 300000);
  // An empty credit object is still a credit, of zero days, while the text "no" in the next plan
  // counts as no credit.
  EXPECT_EQ(prices[1].credit->days, 0);
  EXPECT_FALSE(prices[2].credit);

  const auto lookup = inviteLookupFromJson(Json::object());
  EXPECT_EQ(std::tuple(lookup.status, lookup.members, lookup.seats), std::tuple(std::string("open"), 0, 5));
}

TEST(FamilyText, FirstNamesAndVisibleTexts) {
  const Json blanks = "   ", number = 4;
  EXPECT_FALSE(familyText(&blanks));
  EXPECT_FALSE(familyText(&number));
  EXPECT_EQ(firstName("   Abebe  Kebede "), "Abebe");
  // The address is the first word, so the real name after it is not used instead.
  EXPECT_EQ(firstName("abebe@mail.et Kebede"), std::nullopt);
  EXPECT_EQ(firstName(""), std::nullopt);
  EXPECT_EQ(firstName(std::nullopt), std::nullopt);
}

TEST(InviteCodes, ReadCodesOutOfLinksAndTypingAndGroupThem) {
  const std::string code = "ABCD0123EFGH4567";
  const struct {
    const char* text;
    std::optional<std::string> want;
  } cases[] = {
      {"https://brisalune.app/family/JOIN/ABCD0123EFGH4567?ref=x#top", code},
      {"  abcd-0123 efgh_4567 ", code},
      {"ABCD\xE2\x80\x93"
       "0123\xE2\x80\x94"
       "EFGH.4567",
       code},
      {"ABCDO123EFGH4567", code},  // O for zero
      {"1I1L000000000000", "1111000000000000"},
      {"ABCD0123EFGH456U", std::nullopt},
      {"ABCD0123EFGH456", std::nullopt},
      {"ABCD0123EFGH45678", std::nullopt},
      {"", std::nullopt},
  };
  // Sixteen usable characters must remain after the link, spaces, dashes and dots are stripped: 15
  // or 17 give none, and so does a U, which has no digit to stand for.
  for (const auto& c : cases) EXPECT_EQ(normaliseInviteCode(c.text), c.want) << c.text;
  // Normalising a code that is already normal gives it back unchanged.
  EXPECT_EQ(normaliseInviteCode(*normaliseInviteCode(cases[0].text)), code);
  EXPECT_EQ(formatInviteCode(code), "ABCD-0123-EFGH-4567");
  EXPECT_EQ(formatInviteCode("ABCD0123EFGH"), "ABCD0123EFGH");
}

class FamilyApiTest : public ApiClientTest {};

TEST_F(FamilyApiTest, RaisesTheChangeSignalOnceAfterAnAcceptedJoinOrLeaveOnly) {
  // The signal is shared by the whole process, so the test compares with the value found here
  // instead of assuming zero.
  const std::int64_t before = FamilyApi::changes().get();
  svc.on("POST", "/svc/api/family/join").status(409).json({{"message", "no_free_seat"}});
  svc.on("POST", "/svc/api/family/leave").status(503);
  try {
    base::runUntil(FamilyApi::join("ABCD0123EFGH4567"));
    // Without this a join that wrongly succeeds would pass unnoticed.
    FAIL();
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), "no_free_seat");
  }
  EXPECT_THROW(base::runUntil(FamilyApi::leave()), ApiException);
  EXPECT_EQ(svc.requests("POST", "/svc/api/family/leave").size(), 1u);  // sent once
  EXPECT_EQ(FamilyApi::changes().get(), before);

  // Accepted: a mistyped field of the answer reads as absent rather than failing the join.
  svc.on("POST", "/svc/api/family/join").json({{"renews", "yes"}, {"expiresAt", 5}});
  const FamilyJoin joined = base::runUntil(FamilyApi::join("ABCD0123EFGH4567"));
  EXPECT_FALSE(joined.renews);
  EXPECT_FALSE(joined.until);
  // One accepted join raises the signal by exactly one; the two refused writes above left it
  // alone.
  EXPECT_EQ(FamilyApi::changes().get(), before + 1);
  EXPECT_EQ(svc.requests("POST", "/svc/api/family/join").back().json(), Json({{"code", "ABCD0123EFGH4567"}}));
}

TEST_F(FamilyApiTest, ReadsFreshAndSendsTheCurrencyAsAQuery) {
  svc.on("GET", "/svc/api/family").json({{"role", "member"}});
  svc.on("GET", "/svc/api/family/prices").json({{"plans", {{{"code", "family_year"}, {"listMinor", 100}}}}});
  // Two rounds must produce two requests each, so a cached answer would fail the counts below.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(base::runUntil(FamilyApi::view()).role, FamilyRole::member);
    EXPECT_EQ(base::runUntil(FamilyApi::prices("ETB")).size(), 1u);
  }
  EXPECT_EQ(svc.requests("GET", "/svc/api/family").size(), 2u);
  EXPECT_EQ(svc.requests("GET", "/svc/api/family/prices")[1].param("currency"), "ETB");
  // An accepted answer that carries no invite gives none, not an exception.
  svc.on("POST", "/svc/api/family/invites").json({{"ok", true}});
  EXPECT_FALSE(base::runUntil(FamilyApi::createInvite()));
}

}  // namespace
}  // namespace bl
