/*
 * Checks which commands AudioBoost sends and how it reacts to failure, using a recording sink in
 * place of a player, then checks the read-back comparison and the language lookups on fixed text.
 * Each coroutine is run to its end with base::runUntil before the next starts, so no change here
 * meets a busy object.
 */
#include "features/player/data/audio_boost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "base/async/run_until.h"

namespace bl {
namespace {

// The sink captures this, so a Recorder must outlive the AudioBoost built on it. Commands are
// stored before the failure is thrown, so a refused filter also appears in sent.
struct Recorder {
  std::vector<MpvCommand> sent;
  bool failFilter = false;
  AudioBoost::Sink sink() {
    return [this](MpvCommand c) -> base::Task<> {
      sent.push_back(c);
      if (failFilter && c[0] == "af" && c[1] == "add") throw std::runtime_error("no filter");
      co_return;
    };
  }
};

TEST(AudioBoost, CommandsAndClamp) {
  EXPECT_EQ(AudioBoost::clamp(50), 100);
  EXPECT_EQ(AudioBoost::clamp(250), 200);
  EXPECT_EQ(AudioBoost::clamp(INFINITY), 100);
  EXPECT_EQ(AudioBoost::clamp(NAN), 100);
  EXPECT_EQ(AudioBoost::filter(150)[2],
            "@bl-volume-boost:lavfi=[alimiter=level_in=1.50:limit=0.95:level=disabled:attack=5:release=50:latency=1]");
  EXPECT_TRUE(AudioBoost::filter(133.333)[2].find("level_in=1.33:") != std::string::npos);
  EXPECT_EQ(AudioBoost::softGain(100, 1), (MpvCommand{"set", "volume", "100.00"}));
  // 100 times the cube root of 2.
  EXPECT_EQ(AudioBoost::softGain(200, 1)[2], "125.99");
}

TEST(AudioBoost, FilterThenRemovalAndSoftFallback) {
  Recorder r;
  AudioBoost boost(r.sink());
  base::runUntil(boost.set(150));
  base::runUntil(boost.set(100));
  ASSERT_EQ(r.sent.size(), 2u);
  EXPECT_EQ(r.sent[0], AudioBoost::filter(150));
  EXPECT_EQ(r.sent[1], AudioBoost::filterRemoval());

  Recorder failing;
  failing.failFilter = true;
  AudioBoost soft(failing.sink());
  base::runUntil(soft.set(180));
  EXPECT_TRUE(soft.softOnly);
  EXPECT_EQ(soft.percent, 180);
  // The refused filter comes first in sent, followed by the soft gain: 100 times the cube root of
  // 1.8.
  EXPECT_EQ(failing.sent.back(), (MpvCommand{"set", "volume", "121.64"}));
  base::runUntil(soft.setDuck(0.5));
  EXPECT_EQ(failing.sent.back()[2], "96.55");  // 121.64 scaled by the cube root of 0.5
  base::runUntil(soft.set(100));
  EXPECT_EQ(failing.sent.back()[2], "79.37");  // 100 x ducked level
  std::size_t before = failing.sent.size();
  // Only 0.003 away from the current 0.5, so no command goes out.
  base::runUntil(soft.setDuck(0.503));
  EXPECT_EQ(failing.sent.size(), before);
  // A factor that is not a number means no ducking, which brings duck back to 1.
  base::runUntil(soft.setDuck(NAN));
  EXPECT_EQ(soft.duck, 1);
}

TEST(AudioBoost, FailedSinkLeavesPercentAndClearsBusy) {
  // This lambda has no co_ keyword and is therefore no coroutine: it throws at the call itself,
  // before a task exists. set must still clear busy and keep the old percent.
  AudioBoost boost([](MpvCommand) -> base::Task<> { throw std::runtime_error("dead"); });
  boost.softOnly = true;
  EXPECT_THROW(base::runUntil(boost.set(150)), std::runtime_error);
  EXPECT_EQ(boost.percent, 100);
  EXPECT_FALSE(boost.busy);
}

TEST(AudioBoost, CommandAppliedReadBack) {
  MpvCommand volume{"set", "volume", "80.00"};
  EXPECT_TRUE(AudioBoost::commandApplied(volume, "80.000000"));
  EXPECT_FALSE(AudioBoost::commandApplied(volume, "81"));
  auto add = AudioBoost::filter(150);
  std::string listed =
      "@bl-volume-boost:lavfi=[alimiter=level_in=1.50:limit=0.95:level=disabled:attack=5:release=50:latency=1]";
  EXPECT_TRUE(AudioBoost::commandApplied(add, listed));
  std::string wrongLevel = listed;
  // A difference of 0.01 in the level is enough to fail, since the filter parameters are compared
  // as text.
  wrongLevel.replace(wrongLevel.find("1.50"), 4, "1.49");
  EXPECT_FALSE(AudioBoost::commandApplied(add, wrongLevel));
  // An empty filter list proves the removal, because the label is gone.
  EXPECT_TRUE(AudioBoost::commandApplied(AudioBoost::filterRemoval(), ""));
  EXPECT_FALSE(AudioBoost::commandApplied(AudioBoost::filterRemoval(), listed));
}

// Covers the fallbacks as well: "zht" is a known name without a flag, "und" gives no row name, and
// the unknown "xyz" is shown in capitals.
TEST(LanguageFlags, LabelsAndRowNames) {
  const std::pair<const char*, std::optional<std::string>> flags[] = {
      {"pt-BR", "assets/flags/br.svg"},
      {"English (Forced)", "assets/flags/gb.svg"},
      {"zht", std::nullopt},
      {"eng", "assets/flags/gb.svg"},
      {"English - Dolby 5.1", "assets/flags/gb.svg"},
      {"Japanese · AAC", "assets/flags/jp.svg"},
      {"Spanish 2", "assets/flags/es.svg"},
      {"fre_2", "assets/flags/fr.svg"},
      {"english dub", "assets/flags/gb.svg"},
      {"engeng", "assets/flags/gb.svg"},
      {"Klingon", std::nullopt},
      {"fa", "assets/flags/ir.svg"},
  };
  for (const auto& [label, want] : flags) EXPECT_EQ(languageFlagAsset(label), want) << label;
  const std::pair<const char*, std::optional<std::string>> rows[] = {
      {"es-419", "Latin American Spanish"},
      {"en-2", "English 2"},
      {"pt_BR", "Brazilian Portuguese"},
      {"pob", "Brazilian Portuguese"},
      {"eng", "English"},
      {"und", std::nullopt},
      {"xyz", "XYZ"},
  };
  for (const auto& [code, want] : rows) EXPECT_EQ(languageRowName(code), want) << code;
}

}  // namespace
}  // namespace bl
