// Money texts, the Telebirr reference and phone rules, the refusal lines and the Patreon gift page.
#include <gtest/gtest.h>

#include "core/api/api_exception.h"
#include "features/premium/data/payment_rules.h"

namespace bl {
namespace {

TEST(Money, WritesEachCurrencyAsItsTableSays) {
  // KES, NGN and GHS group the digits and cut trailing zeros, so 250'050 ends in ".5". The others
  // keep two decimals or none: 450 is "$4.50" and 500 is "$5". EUR has no form of its own and
  // takes the dollar's.
  const struct {
    std::optional<std::int64_t> minor;
    const char* currency;
    const char* want;
  } cases[] = {
      {std::nullopt, "USD", ""},
      {15'000, "ETB", "150 ETB"},
      {149'950, "ETB", "1499.50 ETB"},
      {19'900, "INR", "₹199"},
      {199, "USD", "$1.99"},
      {500, "USD", "$5"},
      {450, "USD", "$4.50"},
      {450, "EUR", "$4.50"},
      {150'000, "KES", "KES 1,500"},
      {250'050, "NGN", "₦2,500.5"},
      {1'234'567, "GHS", "GH₵12,345.67"},
      {12'345'600, "NGN", "₦123,456"},
      {0, "ETB", "0 ETB"},
      {99, "KES", "KES 0.99"},
  };
  // The wanted text is printed on failure to tell which row broke.
  for (const auto& c : cases) EXPECT_EQ(money(c.minor, c.currency), c.want) << c.want;
}

TEST(TelebirrReference, FindsTheRunWithLettersAndDigitsOrTakesTheWholeText) {
  // The longer texts can match in the first pass alone, since the second asks for exactly ten
  // characters after trimming. The lower-case rows reach that second pass, where they are raised
  // to capitals.
  const struct {
    const char* text;
    std::optional<std::string> want;
  } cases[] = {
      {"Dear customer, you paid 150.00 ETB. Transaction number CDL7K2M9QX. Thank you", "CDL7K2M9QX"},
      {"from 0912345678 ref CDL7K2M9QX", "CDL7K2M9QX"},  // the phone number has no letter
      {"XCDL7K2M9QX and more", std::nullopt},            // part of a longer word
      {"aCDL7K2M9QX", std::nullopt},                     // a lower-case letter joins the run
      {"  abcdefghij ", "ABCDEFGHIJ"},                   // the whole text, letters only
      {"cdl7k2m9qx", "CDL7K2M9QX"},
      {"0912345678", std::nullopt},  // digits only
      {"CDL7K2M9Q", std::nullopt},   // nine characters
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(telebirrReferenceIn(c.text), c.want) << c.text;
}

TEST(EthiopianPhone, GivesTheSameTenDigitsForEveryWayOfWritingIt) {
  // The refused rows each break one rule: "09123456" leaves seven digits after the zero,
  // "0812345678" has the right length but goes on with 8, and the 00 prefix is not reduced to a
  // country code.
  const struct {
    const char* text;
    std::optional<std::string> want;
  } cases[] = {
      {"+251 91 234 5678", "0912345678"}, {"0912345678", "0912345678"}, {"912345678", "0912345678"},
      {"251712345678", "0712345678"},     {"09123456", std::nullopt},   {"0812345678", std::nullopt},
      {"00251912345678", std::nullopt},   {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ethiopianPhone(c.text), c.want) << c.text;
}

// Wraps the error the way a catch block would hand it on; without a status the line can depend on
// the message alone.
std::exception_ptr refusal(const char* message, std::optional<int> status = std::nullopt) {
  return std::make_exception_ptr(ApiException(message, {.status = status}));
}

TEST(RefusalLines, GiftsByCodeThenSignInAndFamiliesByTheWholeCode) {
  // Code and status both apply here, and the code must win.
  EXPECT_EQ(giftRefusalLine(refusal("gift_self", 401)),
            "That's your own email. To add days to your own plan, use Extend Premium.");
  // The code is found inside a longer message.
  EXPECT_EQ(giftRefusalLine(refusal("x gift_recipient_not_found")),
            "No Brisalune account uses that email. Ask them to sign up first, then gift.");
  EXPECT_EQ(giftRefusalLine(refusal("Unauthorized", 401)), "Sign in to gift.");
  // The text matches a code, but the type isn't ApiException, so its message is not read.
  EXPECT_EQ(giftRefusalLine(std::make_exception_ptr(std::runtime_error("gift_self"))),
            "Couldn't check that email. Try again in a moment.");
  EXPECT_EQ(familyRefusalLine("family_not_giftable"), "A family plan can’t be sent as a gift.");
  // Family codes are compared whole: the trailing " x" is enough to get no line, unlike the gift
  // code with text in front of it above.
  EXPECT_EQ(familyRefusalLine("family_patreon x"), std::nullopt);
}

TEST(PatreonGiftUrl, TakesTheCreatorFromItsPageOrFallsBackToOurs) {
  // The result for no address, for another host, for plain http and for a page that names no
  // creator, as with "/c" alone.
  const std::string ours = "https://www.patreon.com/brisalune/gift";
  const struct {
    std::optional<std::string> creator;
    std::string want;
  } cases[] = {
      {std::nullopt, ours},
      {"https://example.com/maker", ours},
      {"http://www.patreon.com/maker", ours},
      {"https://www.patreon.com/c/maker", "https://www.patreon.com/maker/gift"},
      {"https://patreon.com/join/maker?x=1", "https://www.patreon.com/maker/gift"},
      {"https://www.patreon.com/maker/posts", "https://www.patreon.com/maker/gift"},
      {"https://www.patreon.com/c", ours},
      {"https://notpatreon.com/maker", ours},
  };
  // The creator can be absent, so a failure prints "none" for that row.
  for (const auto& c : cases) EXPECT_EQ(patreonGiftUrl(c.creator), c.want) << c.creator.value_or("none");
}

}  // namespace
}  // namespace bl
