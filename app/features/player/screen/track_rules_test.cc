// The rules of the player screen that need no player: its tuning, the
// subtitle and audio picks for a new file, and the rows of added subtitles.
#include <gtest/gtest.h>

#include <regex>

#include "features/player/screen/player_screen.h"
#include "features/player/screen/track_rules.h"

namespace bl {
namespace {

using platform::video::AudioTrack;
using platform::video::SubtitleTrack;

std::optional<std::string> valueOf(const std::vector<std::pair<std::string, std::string>>& p, const std::string& name) {
  for (const auto& [k, v] : p) {
    if (k == name) return v;
  }
  return std::nullopt;
}

TEST(PlayerTuning, DecodingBuffersAndTheRelaysTimeOutFollowTheOpening) {
  const auto plain = tuningProperties({});
  EXPECT_EQ(valueOf(plain, "hwdec"), "auto-safe");
  EXPECT_EQ(valueOf(plain, "demuxer-max-bytes"), "67108864");
  EXPECT_EQ(valueOf(plain, "demuxer-max-back-bytes"), "50331648");
  EXPECT_EQ(valueOf(plain, "sub-visibility"), "no");
  EXPECT_FALSE(valueOf(plain, "network-timeout"));
  EXPECT_EQ(plain.back().first, "user-agent");
  const auto relaunched = tuningProperties({.softwareDecode = true, .dialogueOnly = true, .partial = true});
  EXPECT_EQ(valueOf(relaunched, "hwdec"), "no");
  EXPECT_EQ(valueOf(relaunched, "sub-filter-sdh"), "yes");
  EXPECT_EQ(valueOf(relaunched, "network-timeout"), "2000");
}

TEST(PlayerTuning, TheAdvertisingFilterDropsReleaseSiteLines) {
  std::vector<std::regex> patterns;
  const std::string& all = subtitleAdFilter();
  std::size_t from = 0;
  // The patterns hold no commas of their own, so the list splits on them.
  for (std::size_t comma; (comma = all.find(',', from)) != std::string::npos; from = comma + 1) {
    patterns.emplace_back(all.substr(from, comma - from), std::regex::icase);
  }
  patterns.emplace_back(all.substr(from), std::regex::icase);
  EXPECT_EQ(patterns.size(), 12u);
  const auto dropped = [&](const std::string& line) {
    for (const auto& p : patterns) {
      if (std::regex_search(line, p)) return true;
    }
    return false;
  };
  EXPECT_TRUE(dropped("Downloaded from YTS . MX"));
  EXPECT_TRUE(dropped("Become a VIP member today"));
  EXPECT_FALSE(dropped("becomea vip member"));
  EXPECT_FALSE(dropped("We will become friends."));
}

SubtitleTrack text(std::string id, std::string language, std::string title = {}, std::string codec = "subrip") {
  return {.id = std::move(id), .title = std::move(title), .language = std::move(language), .codec = std::move(codec)};
}

TEST(PlayerTracks, TheSubtitleOfANewFileComesFromTheCarriedPickOrTheViewersLanguages) {
  const std::vector<SubtitleTrack> pgsAndFrench = {SubtitleTrack::autoTrack(), SubtitleTrack::none(),
                                                   text("1", "eng", "", "hdmv_pgs_subtitle"), text("2", "fre")};
  // Picture subtitles are never chosen.
  EXPECT_EQ(preferredSubtitle(pgsAndFrench, {})->id, "2");
  const std::vector<SubtitleTrack> spanishEnglish = {text("1", "spa"), text("2", "eng")};
  EXPECT_EQ(preferredSubtitle(spanishEnglish, {"spa"})->id, "1");
  EXPECT_EQ(preferredSubtitle(spanishEnglish, {"ger"})->id, "2");  // English before the first
  EXPECT_TRUE(captionsComeUp(spanishEnglish[0], false, false, {"spa"}));
  EXPECT_FALSE(captionsComeUp(spanishEnglish[1], false, false, {"spa"}));
  EXPECT_FALSE(captionsComeUp(spanishEnglish[0], true, false, {"spa"}));  // a library choice loads instead
  EXPECT_FALSE(captionsComeUp(spanishEnglish[0], false, true, {"spa"}));  // the viewer turned them off

  // SDH on episode 1 finds SDH on episode 2; an added file track is never carried to.
  const std::vector<SubtitleTrack> next = {text("1", "eng", "Full"), text("2", "eng", "SDH")};
  EXPECT_EQ(carriedSubtitle(text("5", "en", "sdh"), next)->id, "2");
  SubtitleTrack added = SubtitleTrack::fromUri("/tmp/x.srt", "x", "eng");
  added.id = "3";
  EXPECT_FALSE(carriedSubtitle(text("5", "eng"), {added}));
  EXPECT_FALSE(carriedSubtitle(SubtitleTrack::none(), next));
}

TEST(PlayerTracks, TheAudioOfTheFirstLanguageThatHasATrackPlays) {
  const std::vector<AudioTrack> tracks = {
      AudioTrack::autoTrack(), {.id = "1", .language = "eng"}, {.id = "2", .language = "amh"}};
  EXPECT_EQ(preferredAudioIn(tracks, {"fre", "amh", "eng"})->id, "2");
  EXPECT_FALSE(preferredAudioIn(tracks, {"fre"}));
}

TEST(PlayerTracks, AnAddedSubtitleReusesItsRowLandsAsANewRowAndGivesTheEarlierPickBack) {
  const SubtitleTrack file{.id = "1", .language = "eng"};
  SubtitleTrack kept = SubtitleTrack::fromData("WEBVTT kept", "English", "eng");
  kept.id = "2";
  const std::vector<SubtitleTrack> before = {SubtitleTrack::autoTrack(), SubtitleTrack::none(), file, kept};
  const SubtitleTrack again = SubtitleTrack::fromData("WEBVTT kept", "Other title", "eng");
  const SubtitleTrack sameTitle = SubtitleTrack::fromData("WEBVTT newer", "English", "eng");
  const SubtitleTrack fresh = SubtitleTrack::fromData("WEBVTT fresh", "French", "fre");

  // The same text, or the same title, is the row already there; never while a row is being replaced.
  EXPECT_EQ(subtitleRowToReuse(before, again, std::nullopt)->id, "2");
  EXPECT_EQ(subtitleRowToReuse(before, sameTitle, std::nullopt)->id, "2");
  EXPECT_FALSE(subtitleRowToReuse(before, fresh, std::nullopt));
  EXPECT_FALSE(subtitleRowToReuse(before, again, kept));

  SubtitleTrack landed = fresh;
  landed.id = "3";
  std::vector<SubtitleTrack> after = before;
  EXPECT_FALSE(addedSubtitleLanded(after, fresh, before.size()));
  after.push_back(SubtitleTrack{.id = "3", .title = "Something else"});
  EXPECT_FALSE(addedSubtitleLanded(after, fresh, before.size()));  // a row, but not this title
  after.back() = landed;
  EXPECT_TRUE(addedSubtitleLanded(after, fresh, before.size()));
  EXPECT_EQ(addedSubtitleRow(after, fresh, before)->id, "3");
  EXPECT_FALSE(addedSubtitleRow(after, again, before));  // its row is an old one

  EXPECT_EQ(subtitleRestoreTarget(file, before)->id, "1");
  EXPECT_EQ(subtitleRestoreTarget(SubtitleTrack::none(), before)->id, "no");
  EXPECT_EQ(subtitleRestoreTarget(kept, before)->id, "2");
  EXPECT_FALSE(subtitleRestoreTarget(landed, before));
}

}  // namespace
}  // namespace bl
