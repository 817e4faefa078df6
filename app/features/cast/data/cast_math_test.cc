// The remote's view rules: carried-forward positions, pending overrides, phases, lines and loads.
#include "features/cast/data/cast_math.h"

#include <gtest/gtest.h>

#include "features/player/data/stream_markers.h"

namespace bl {
namespace {

// The pointer is shared with any list the entry is put in, so a test can number the entry later
// and the list sees it at once, as pause->seq = 12 does below.
std::shared_ptr<Pending> entry(Pending p) { return std::make_shared<Pending>(std::move(p)); }

// The name doubles as the id, and borrowed stays false unless a test sets it.
CastDevice tv(std::string name, bool online, std::optional<CastState> state = std::nullopt) {
  return CastDevice{.id = name, .name = name, .online = online, .state = std::move(state)};
}

TEST(CastMath, SortAndSeekTargets) {
  // The two names that differ only in case go in lower case first and must come out capital first,
  // so the input order alone cannot give this result.
  const auto sorted = sortDevices({tv("bedroom", false), tv("attic", true), tv("Attic", true)});
  EXPECT_EQ(sorted[0].name, "Attic");
  EXPECT_EQ(sorted[1].name, "attic");
  EXPECT_EQ(sorted[2].name, "bedroom");

  // Each row is position, duration and wanted target. Below zero becomes 0, and past the end stops
  // one second short (150 of 100 gives 99). A duration of 0 sets no upper limit, and neither does
  // 0.5, where only the ceiling of 86'400 s holds. Results are rounded to tenths: 50.26 gives
  // 50.3.
  const std::vector<std::tuple<double, double, double>> seeks = {
      {-3, 100, 0}, {150, 100, 99}, {50.26, 0, 50.3}, {90'000, 0.5, 86'400}, {12.25, 100, 12.3}};
  for (const auto& [pos, dur, want] : seeks) EXPECT_DOUBLE_EQ(seekTarget(pos, dur), want) << pos << " " << dur;
}

TEST(CastMath, ViewCarriesThePositionForward) {
  const std::int64_t now = 1'000'000;
  // Times are in milliseconds and positions in seconds: a report 4 s old puts 100 at 104, which
  // the duration cuts to 102.
  CastState s{.contentId = 1, .position = 100, .duration = 102, .at = now - 4'000};
  EXPECT_EQ(viewOf(s, {}, now, now).position, 102);  // capped at the duration
  // A duration of 0 means unknown, so the cap goes and the full 104 shows.
  s.duration = 0;
  EXPECT_EQ(viewOf(s, {}, now, now).position, 104);
  // Elapsed time is multiplied by the rate: 100 + 4 × 2 = 108.
  s.rate = 2;
  EXPECT_EQ(viewOf(s, {}, now, now).position, 108);
  // While paused the age of the report adds nothing, whatever the rate.
  s.paused = true;
  EXPECT_EQ(viewOf(s, {}, now, now).position, 100);
  // A report stamped 5 s ahead of now counts as fresh; a negative age must not pull the position
  // back to 25.
  CastState later{.contentId = 1, .position = 30, .at = now + 5'000};
  EXPECT_EQ(viewOf(later, {}, now, now).position, 30);
}

TEST(CastMath, PendingPressesOverrideUntilSeqOrWindow) {
  const std::int64_t now = 1'000'000;
  const RemoteView seen{.position = 61.4, .duration = 100};
  // A pause records where the viewer saw the title stop, so the view stays at 61.4 and does not
  // jump to the 50 the TV last reported.
  auto pause = entry(pendingFor(CastPress{"pause"}, &seen, now));
  EXPECT_EQ(pause->paused, true);
  EXPECT_EQ(pause->position, 61.4);
  CastState playing{.contentId = 1, .position = 50, .duration = 100, .seq = 11, .at = now};
  PendingList list{pause};
  // Before the service answered the seq, and with an older seq after it, the press holds.
  EXPECT_TRUE(viewOf(playing, list, now, now).paused);
  // The entry now has number 12 while the report still carries 11, so the TV has not yet acted on
  // it.
  pause->seq = 12;
  EXPECT_TRUE(viewOf(playing, list, now + 1'000, now + 1'000).paused);
  EXPECT_EQ(viewOf(playing, list, now, now).position, 61.4);
  EXPECT_EQ(remotePhase(true, &playing, list, now), RemotePhase::paused);
  // A report that has reached the entry's number ends the override, and what the TV says (still
  // playing) counts again, even at the very moment of the press.
  playing.seq = 12;
  EXPECT_FALSE(viewOf(playing, list, now, now).paused);
  EXPECT_FALSE(isPending(*pause, &playing, now));

  // Windows: 6 s for a press (strictly below), 25 s for a load.
  auto play = entry(pendingFor(CastPress{"play"}, nullptr, now));
  // The window also works with no report at all and with an entry that never got a number.
  EXPECT_TRUE(isPending(*play, nullptr, now + 5'999));
  EXPECT_FALSE(isPending(*play, nullptr, now + 6'000));
  auto load = entry(pendingFor(CastLoad{.contentId = 7}, nullptr, now));
  EXPECT_EQ(load->contentId, 7);
  // At 20 s a press would have lapsed, but a load still holds and hides the playing title behind
  // "starting". At exactly 25 s the report shows through again.
  EXPECT_EQ(remotePhase(true, &playing, {load}, now + 20'000), RemotePhase::starting);
  EXPECT_EQ(remotePhase(true, &playing, {load}, now + 25'000), RemotePhase::playing);

  // Skips add up within the title; without a view they imply no position.
  const RemoteView at95{.position = 95, .duration = 100};
  // 95 + 10 would be 105, so the same limit as for a seek gives 99.
  EXPECT_EQ(pendingFor(CastSkip{10}, &at95, now).position, 99);
  EXPECT_FALSE(pendingFor(CastSkip{10}, nullptr, now).position);
  // -1 must arrive as a value of its own, not be taken for "no change".
  EXPECT_EQ(pendingFor(CastSubs{-1}, nullptr, now).subs, -1);
  EXPECT_EQ(pendingFor(CastAudio{2}, nullptr, now).audio, 2);
  EXPECT_EQ(pendingFor(CastSeek{12.5}, nullptr, now).position, 12.5);
  // Unlike a pause, "next" implies no position even when the view has one.
  EXPECT_FALSE(pendingFor(CastPress{"next"}, &at95, now).position);
}

TEST(CastMath, Phases) {
  const std::int64_t now = 5'000;
  const CastState titled{.contentId = 1};
  struct Case {
    bool online;
    std::optional<CastState> state;
    RemotePhase want;
  };
  // The rows fix the order in which the rules win: offline, no title, error, ended, buffering,
  // paused, then playing. Most rows set two conditions at once, so changing that order breaks one
  // of them.
  const std::vector<Case> cases = {
      {false, titled, RemotePhase::offline},
      {true, std::nullopt, RemotePhase::idle},
      {true, CastState{}, RemotePhase::idle},
      {true, CastState{.contentId = 1, .ended = true, .error = "bad"}, RemotePhase::error},
      {true, CastState{.contentId = 1, .buffering = true, .ended = true}, RemotePhase::ended},
      {true, CastState{.contentId = 1, .paused = true, .buffering = true}, RemotePhase::buffering},
      {true, CastState{.contentId = 1, .paused = true}, RemotePhase::paused},
      {true, titled, RemotePhase::playing},
  };
  // The loop variable is a reference, so the pointer leads into the case itself and stays valid
  // for the call.
  for (const auto& c : cases)
    EXPECT_EQ(remotePhase(c.online, c.state ? &*c.state : nullptr, {}, now), c.want) << remotePhaseName(c.want);
}

TEST(CastMath, DeviceLines) {
  auto st = [](std::optional<std::string> title, std::optional<std::string> label, std::optional<std::string> party) {
    return CastState{.contentId = 3, .title = title, .label = label, .party = party};
  };
  CastDevice borrowed = tv("B", true);
  borrowed.borrowed = true;
  // Being offline hides both title and party. A label that is present is added even when empty,
  // which leaves the separator at the end; only an absent label drops it.
  const std::vector<std::pair<CastDevice, std::string>> cases = {
      {tv("A", false, st("Film", {}, "P1")), "Off, or Brisalune is not open on it"},
      {tv("A", true, st({}, {}, "P1")), "In a watch party"},
      {tv("A", true, st("Film", {}, "P1")), "Watch party: Film"},
      {tv("A", true, st("Film", "S1E2", "P1")), "Watch party: Film · S1E2"},
      // An empty party name is no watch party.
      {tv("A", true, st("Film", {}, "")), "Playing Film"},
      {tv("A", true, st("Film", "", {})), "Playing Film · "},
      {borrowed, "Connected with its code"},
      {tv("A", true), "Ready"},
  };
  for (const auto& [device, line] : cases) EXPECT_EQ(deviceLine(device), line);
  EXPECT_FALSE(inParty(tv("A", true, st("Film", {}, ""))));
  EXPECT_TRUE(inParty(tv("A", true, st("Film", {}, "P"))));
}

TEST(CastMath, Loads) {
  EXPECT_EQ(loadFromTitle(42, std::nullopt), CastLoad{.contentId = 42});
  // A place with a season key passes on its key, index, season and episode numbers unchanged.
  EXPECT_EQ(loadFromTitle(42, CastPlace{.episode = 4, .episodeIndex = 3, .season = 2, .seasonKey = "s2"}),
            (CastLoad{.contentId = 42, .seasonKey = "s2", .episodeIndex = 3, .season = 2, .episode = 4}));
  // An empty season key counts as absent and takes the episode index with it.
  EXPECT_EQ(loadFromTitle(42, CastPlace{.episodeIndex = 3, .seasonKey = ""}), CastLoad{.contentId = 42});

  // The empty subs text is left out of the load, while the audio language is kept.
  const PlayerCastInput film{.audio = "en", .contentId = 9, .position = 125.9, .subs = ""};
  EXPECT_EQ(loadFromPlayer(film), (CastLoad{.contentId = 9, .position = 120, .audio = "en"}));
  // Starts are whole seconds: 125.9 gives 120 and 3.7 gives 1. Below one second, or with an
  // infinite position, the load carries no start.
  const std::vector<std::pair<double, std::optional<std::int64_t>>> starts = {
      {3.7, 1}, {125.9, 120}, {0.5, std::nullopt}, {1.0 / 0.0, std::nullopt}};
  for (const auto& [at, want] : starts) {
    PlayerCastInput in = film;
    in.position = at;
    EXPECT_EQ(loadFromPlayer(in)->position, want) << at;
  }
  // A content id of 0 means there is nothing to send, so no load is made.
  PlayerCastInput none = film;
  none.contentId = 0;
  EXPECT_FALSE(loadFromPlayer(none));
  // Without a usable season key the index goes, but the season and episode numbers still travel.
  const PlayerCastInput series{
      .contentId = 9, .episode = 4, .episodeIndex = 3, .season = 2, .seasonKey = "", .isSeries = true};
  EXPECT_EQ(loadFromPlayer(series), (CastLoad{.contentId = 9, .season = 2, .episode = 4}));

  // Hidden subtitles give "off" even when a language is known. Otherwise the text is trimmed,
  // lowered, freed of its "-2" and turned into the three-letter code; an unknown language stays
  // unknown.
  EXPECT_EQ(subsOnPlayer(false, "en"), "off");
  EXPECT_EQ(subsOnPlayer(true, " EN-2 "), "eng");
  EXPECT_EQ(subsOnPlayer(true, std::nullopt), std::nullopt);
}

TEST(CastMath, IntroEndFollowsTheTvTimeline) {
  StreamMarkers markers;
  // Markers are in milliseconds and the TV's report in seconds. The report's 1'190 s plus its
  // shift of 10 s equals the markers' 1'200 s, so the two timelines match.
  markers.intro = MarkerSegment{.startAt = 10'000, .endAt = 70'000};
  markers.duration = 1'200'000;
  const CastState s{.contentId = 1, .duration = 1'190, .shift = 10};
  EXPECT_FALSE(introEnd(nullptr, s, 20));
  // Moved 10 s earlier: the intro runs 0–60 s of the TV's timeline.
  EXPECT_DOUBLE_EQ(*introEnd(&markers, s, 20), 60);
  // With one second of the intro left, no end is offered any more.
  EXPECT_FALSE(introEnd(&markers, s, 59));
  CastState off = s;
  off.duration = 1'186;  // 4 s away from the markers' length
  EXPECT_FALSE(introEnd(&markers, off, 20));
}

}  // namespace
}  // namespace bl
