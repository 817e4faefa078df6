#include "core/i18n/tr.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/edition.h"
#include "core/i18n/texts.h"

namespace bl {
namespace {

class EditionScope {
 public:
  explicit EditionScope(bool amharic) { AppEdition::amharic = amharic; }
  ~EditionScope() { AppEdition::amharic = false; }
};

TEST(TextTable, HoldsEveryKeyOnceInTableOrder) {
  const auto& rows = textRows();
  ASSERT_EQ(rows.size(), 2794u);
  EXPECT_EQ(rows.front().english, "Click");
  EXPECT_EQ(rows[1].english, "Collapse");
  EXPECT_EQ(rows.back().english, "PREMIUM");
  std::set<std::string_view> keys;
  for (const TextRow& row : rows) EXPECT_TRUE(keys.insert(row.english).second) << row.english;
}

TEST(TextTable, KeysWrittenAsPiecesHoldTheirCharacters) {
  std::set<std::string_view> keys;
  for (const TextRow& row : textRows()) keys.insert(row.english);
  EXPECT_TRUE(keys.count("Remove \"{0}\" from recent searches"));
  EXPECT_TRUE(keys.count("\"{0}\" will be gone for good. The titles in it are not affected."));
  EXPECT_TRUE(keys.count("@username, t.me link, or your id"));
  EXPECT_TRUE(keys.count("To appeal, open brisalune.app/appeal on your phone or computer."));
  EXPECT_TRUE(keys.count("+ a free month to give"));
  EXPECT_TRUE(keys.count("Share "));  // blanks at either end belong to the key
  EXPECT_TRUE(keys.count(" plus {0} kept free for the device,"));
}

TEST(Tr, MainEditionAnswersEnglish) {
  EditionScope scope(false);
  EXPECT_EQ(tr("Click"), "Click");
  EXPECT_EQ(trf("Started {0} of {1}. {2}", {3, 5, "Keep going"}), "Started 3 of 5. Keep going");
  EXPECT_EQ(AppEdition::name(), "Brisalune");
}

TEST(Tr, AmharicEditionAnswersTheTableAndFallsBackToEnglish) {
  EditionScope scope(true);
  EXPECT_EQ(tr("Click"), "ጠቅ ያድርጉ");
  EXPECT_EQ(tr("Tap"), "ይንኩ");
  EXPECT_EQ(tr("Couldn't reach Brisalune."), "ከብሪሳሉን ጋር መገናኘት አልተቻለም።");
  EXPECT_EQ(tr("click"), "click");        // exact, case-sensitive
  EXPECT_EQ(tr("Collapse"), "Collapse");  // a row without Amharic yet
  EXPECT_EQ(tr("Not a key at all"), "Not a key at all");
  // The Amharic side may reorder the slots.
  EXPECT_EQ(trf("Started {0} of {1}. {2}", {3, 5, "x"}), "ከ5 3ዱ ተጀምሯል። x");
  EXPECT_EQ(trf("{0}h {1}m left", {2, 15}), "2 ሰዓት ከ15 ደቂቃ ቀርቷል");
  EXPECT_EQ(AppEdition::name(), "Brisalune ትርጉም");
}

TEST(Trf, FillsSlots) {
  EditionScope scope(false);
  struct Case {
    std::string tmpl;
    std::vector<TrValue> values;
    std::string want;
  };
  const Case cases[] = {
      {"{0} and {1}", {"a"}, "a and {1}"},       // missing value keeps the slot
      {"{0} stays", {}, "{0} stays"},            // no values: unchanged
      {"{1} then {0}", {"x", "y"}, "y then x"},  // order follows the numbers
      {"{00}!", {"z"}, "z!"},                    // leading zero reads as slot 0
      {"{0}{0}", {"ab"}, "abab"},                // a slot twice
      {"no slots", {"ignored"}, "no slots"},     // values without a slot
      {"{0}", {"{1}"}, "{1}"},                   // inserted values are not scanned
      {"{0", {"x"}, "{0"},                       // not a slot
      {"{} {x} {0}", {"v"}, "{} {x} v"},         // only digits between braces
      {"{99999999999999999999999}", {"v"}, "{99999999999999999999999}"},
      {"{0} {1} {2}", {std::nullopt, 1.5, -7}, "null 1.5 -7"},
  };
  for (const Case& c : cases) EXPECT_EQ(trf(c.tmpl, c.values), c.want) << c.tmpl;
}

}  // namespace
}  // namespace bl
