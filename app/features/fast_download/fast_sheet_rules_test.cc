/*
 * Checks the rules behind the fast download sheet without drawing any of it: which steps appear,
 * how sizes add up, which quality, audio and subtitles are picked, and what is finally requested.
 * The helpers build option listings by hand. Most tests turn such a listing into picks with
 * picksAfterLoad, then pass both to the rule under test and compare exact numbers or texts. The
 * last two tests cover the other end, where an answered file becomes a link and a download request
 * and the outcome becomes a report. Each test builds its own data, so they can run in any order.
 */
#include "features/fast_download/fast_sheet_rules.h"

#include <gtest/gtest.h>

namespace bl::test {
namespace {

using S = FastStep;

// An episode served from our own files, with video sizes keyed by height. The optional second map
// gives the height really delivered for a listed one. Its audio is English alone at 100 bytes, so
// size sums include that 100 and Amharic counts as lacking. The label puts a fixed 0 before the
// number, so n should stay within one digit.
FastEpisode own(std::int64_t n, std::map<std::int64_t, std::int64_t> video,
                std::map<std::int64_t, std::int64_t> real = {}) {
  return {.episode = n,
          .label = "S01E0" + std::to_string(n),
          .videoBytes = std::move(video),
          .videoHeight = std::move(real),
          .audioBytes = {{"en", 100}}};
}
// An episode that comes from a release: it has copies in place of own video and audio sizes. An
// empty list of copies is accepted and still counts as a release episode in the notes.
FastEpisode release(std::int64_t n, std::vector<FastCopy> copies) {
  return {.episode = n, .label = "S01E0" + std::to_string(n), .fromRelease = true, .copies = std::move(copies)};
}
// A one-season series with three qualities and two audios. Amharic must stay second in the list,
// because a later test removes it by position.
FastOptions series(std::vector<FastEpisode> episodes) {
  return {.contentId = 42,
          .series = true,
          .seasons = {1},
          .season = 1,
          .episodes = std::move(episodes),
          .qualities = {{.height = 1080, .label = "1080p"},
                        {.height = 720, .label = "720p"},
                        {.height = 480, .label = "480p"}},
          .audios = {{.key = "en", .language = "eng", .label = "English", .original = true, .match = "en"},
                     {.key = "am", .language = "amh", .label = "Amharic", .episodes = 1, .match = "am"}},
          .defaults = {.quality = 1080, .audio = "en"}};
}

TEST(FastSheetSteps, StepsFollowWhatTheOptionsList) {
  // The film holds a single default episode and leaves the series flag alone, so neither a season
  // nor an episode step is expected for it.
  FastOptions film{.episodes = {FastEpisode{}}};
  FastOptions oneEpisode = series({own(1, {})});
  FastOptions seasonsOneEpisode = oneEpisode;
  seasonsOneEpisode.seasons = {1, 2};
  FastOptions many = series({own(1, {}), own(2, {})});
  many.seasons = {1, 2};
  struct Case {
    // The case keeps a reference to its options, so the listings have to be locals that outlive
    // the table.
    const FastOptions& options;
    bool amharic;
    std::vector<S> steps;
  } cases[] = {
      {film, false, {S::quality, S::audio, S::subtitles}},
      {film, true, {S::quality}},
      {oneEpisode, false, {S::quality, S::audio, S::subtitles}},
      {seasonsOneEpisode, false, {S::season, S::quality, S::audio, S::subtitles}},
      {many, true, {S::season, S::episodes, S::quality}},
  };
  for (const auto& c : cases) EXPECT_EQ(fastStepsFor(c.options, c.amharic), c.steps);
  // The same steps open in two places: with true the sheet starts past the season step, with false
  // it starts on it.
  EXPECT_EQ(stepAfterLoad(fastStepsFor(many, false), true), S::episodes);
  EXPECT_EQ(stepAfterLoad(fastStepsFor(many, false), false), S::season);
}

TEST(FastSheetSizes, ACopyHoldingTwoEpisodesCountsOnceAndEachLineNamesTheOther) {
  // One file spans episodes 3 to 4. Both release episodes below carry this same copy, with the
  // same id, which is what lets the size be counted once.
  const FastCopy pair{.id = "c34", .episode = 3, .last = 4, .height = 1080, .bytes = 3 * 1024 * 1024, .codec = "x265"};
  FastOptions o = series({own(1, {{1080, 1024 * 1024}}), release(3, {pair}), release(4, {pair})});
  FastPicks p = picksAfterLoad(o, false, false);
  // Episode 1 gives 1 MiB of video plus 100 bytes of audio, and the shared copy adds 3 MiB once.
  // Counting it per episode would give 7 MiB and 100 bytes.
  EXPECT_EQ(choiceBytes(o, p, 1080), 1024 * 1024 + 100 + 3 * 1024 * 1024);
  EXPECT_EQ(episodeLine(o, p, o.episodes[1]), "3.0 MB · Original file · x265 · one file with E04");
  EXPECT_EQ(episodeLine(o, p, o.episodes[2]), "3.0 MB · Original file · x265 · one file with E03");
  // The note counts episodes, not files: the single x265 copy serves two of them, hence 2.
  EXPECT_EQ(qualityNote(o, p, 1080), "2 in x265, which some TVs cannot play");
  FastChoice c = fastChoiceFor(o, p);
  EXPECT_EQ(c.episodes, (std::vector<std::int64_t>{1, 3, 4}));
  // Both episodes map to the same copy id, while episode 1 has no entry because it comes from our
  // own files.
  EXPECT_EQ(c.copies, (std::map<std::int64_t, std::string>{{3, "c34"}, {4, "c34"}}));
  EXPECT_TRUE(c.blend);
}

TEST(FastSheetSizes, SizeTextDividesUpToTerabytes) {
  struct Case {
    std::int64_t bytes;
    const char* text;
  } cases[] = {{0, "0 B"}, {1023, "1023 B"}, {1536, "1.5 KB"}, {150 * 1024 * 1024, "150 MB"}, {5LL << 50, "5120 TB"}};
  for (const auto& c : cases) EXPECT_EQ(sizeText(c.bytes), c.text) << c.bytes;
}

TEST(FastSheetQuality, OnlyOfferedQualitiesAreListedAndAnUnlistedChoiceMovesDown) {
  // The file listed as 1080 is really 720 high. The list therefore offers 720 alone, and choosing
  // 1080 earns the lower quality note.
  FastOptions o = series({own(1, {{720, 5}, {1080, 9}}, {{1080, 720}})});
  FastPicks p = picksAfterLoad(o, false, false);
  auto heights = [](const std::vector<FastQuality>& q) {
    std::vector<std::int64_t> out;
    for (const auto& x : q) out.push_back(x.height);
    return out;
  };
  EXPECT_EQ(heights(qualityList(o, p)), (std::vector<std::int64_t>{720})) << "1080 is delivered at 720";
  EXPECT_EQ(qualityNote(o, p, 1080), "1 at a lower quality");
  // With no video sizes at all, no height can be offered natively, and the list falls back to all
  // three qualities instead of being empty.
  o.episodes[0].videoBytes = {};
  EXPECT_EQ(heights(qualityList(o, p)).size(), 3u) << "none offered natively: all listed";
  // An unlisted height moves to the nearest one below it, so 900 becomes 720. Where nothing lies
  // below, as for 0 and 360, the lowest listed height, 480, is taken.
  struct Case {
    std::int64_t quality, entered;
  } cases[] = {{1080, 1080}, {900, 720}, {0, 480}, {360, 480}};
  for (const auto& c : cases) {
    p.quality = c.quality;
    EXPECT_EQ(qualityOnEntering(o, p), c.entered) << c.quality;
  }
}

TEST(FastSheetChoices, DefaultsEditionPicksAndTheAudioNote) {
  FastOptions o = series({own(1, {}), release(2, {{.id = "r", .height = 1080, .languages = {"en"}}})});
  o.subtitles = {{.language = "fre", .label = "French"}, {.language = "en", .label = "English"}};
  o.defaults.subtitles = {"fre"};
  FastPicks main = picksAfterLoad(o, false, true);
  EXPECT_EQ(main.audio, "en");
  EXPECT_EQ(main.subs, (std::vector<std::string>{"fre"}));
  EXPECT_TRUE(main.srtZip) << "the archive switch survives loads";
  EXPECT_EQ(main.picked, (std::set<std::int64_t>{1, 2}));
  // In Amharic mode the audio turns to am, and the subtitles become English even though the
  // listing's default is French.
  FastPicks amharic = picksAfterLoad(o, true, false);
  EXPECT_EQ(amharic.audio, "am");
  EXPECT_EQ(amharic.subs, (std::vector<std::string>{"en"}));
  EXPECT_EQ(episodesLackingAudio(o, amharic), 2) << "neither the own episode nor the release copy has it";
  EXPECT_EQ(episodesLackingAudio(o, main), 0) << "the original audio is never lacking";
  // Drops the second audio, which is the Amharic one in the list that series() builds.
  o.audios.erase(o.audios.begin() + 1);
  EXPECT_EQ(amharicAudioFor(o), "en") << "no Amharic track: the service's default";
}

TEST(FastSheetNotes, ReleaseEpisodesUnpostedOnesAndABusyListing) {
  FastOptions o = series({own(1, {}), release(2, {})});
  // Season 1 is said to have 5 episodes and 2 are listed, which gives the 3 unposted ones in the
  // note.
  o.seasonTotals = {{1, 5}};
  o.releaseBusy = true;
  EXPECT_EQ(
      episodeNotes(o, picksAfterLoad(o, false, false)),
      (std::vector<std::string>{
          "1 episode comes as the original release file, with its own audio and its subtitles kept beside it. "
          "It switches to our own copy once it is ready.",
          "3 more episodes aren't posted yet.", "Some episodes could not be listed just now. Try again in a minute."}));
  // When every listed episode is a release, the wording changes from a count to "These". The
  // expected opening is exactly 40 characters long, hence the substr.
  FastOptions all = series({release(1, {}), release(2, {})});
  EXPECT_EQ(episodeNotes(all, picksAfterLoad(all, false, false)).at(0).substr(0, 40),
            "These come as the original release files");
}

TEST(FastSheetStart, EachFileGetsItsOwnIdentityLinkAndLabels) {
  FastLinks answer{.expiresAtMs = 1'800'000'000'000};
  FastPicks picks{.season = 1, .quality = 1080, .audio = "en", .subs = {"am"}};
  // Zero bytes stands for an unknown size, and the request below must then carry no size rather
  // than 0.
  const FastFile film{.name = "Film.mkv", .url = "https://cdn/f", .bytes = 0};
  auto link = fastLinkFor(film, answer, 42, picks);
  ASSERT_TRUE(link);
  // The text is compared whole, so the names, the order of the keys and the number types are all
  // fixed by this line.
  EXPECT_EQ(link->toJson().dump(),
            R"({"url":"https://cdn/f","exp":1800000000000,"cid":42,"q":1080,"a":"en","subs":["am"]})");
  DownloadRequest r = fastDownloadRequest(film, link, {.contentId = 42, .title = "Film", .subtitles = {"am"}});
  EXPECT_EQ(r.channelId, kFastChannelId);
  EXPECT_EQ(r.size, std::nullopt);
  EXPECT_EQ(r.seasonLabel, std::nullopt);
  EXPECT_EQ(r.episodeLabel, std::nullopt);
  EXPECT_EQ(r.subtitles, std::nullopt) << "own files carry their subtitles inside";

  // Another quality or audio of the same episode, or episode 1000, is another download.
  const FastFile e1{.season = 1, .episode = 1, .label = "S01E01", .name = "S01E01.mkv", .url = "https://cdn/1"};
  FastPicks other = picks;
  other.quality = 720;
  // This pair guards against ids that merge season and episode: with season * 1000 + episode, both
  // files would come to 2000.
  const FastFile e1000{.season = 2, .episode = 0, .name = "x.mkv", .url = "https://cdn/x"};
  const FastFile e1000b{.season = 1, .episode = 1000, .name = "x.mkv", .url = "https://cdn/x"};
  // A set drops duplicates, so a size of 4 proves that the four requests got four different
  // message ids.
  std::set<std::int64_t> ids;
  for (auto [file, p] : {std::pair{e1, picks}, std::pair{e1, other}, std::pair{e1000, picks}, std::pair{e1000b, picks}})
    ids.insert(
        fastDownloadRequest(file, fastLinkFor(file, answer, 42, p), {.contentId = 42, .isSeries = true}).messageId);
  EXPECT_EQ(ids.size(), 4u);

  // A release file already has its own channel and message. It gets no fast link, and the request
  // must keep 5 and 6 instead of a made-up identity.
  const FastFile fromRelease{.season = 1,
                             .episode = 2,
                             .label = "S01E02",
                             .name = "R.mkv",
                             .url = "https://t/2",
                             .bytes = 9,
                             .channelId = 5,
                             .messageId = 6,
                             .fromRelease = true};
  EXPECT_FALSE(fastLinkFor(fromRelease, answer, 42, picks));
  r = fastDownloadRequest(fromRelease, std::nullopt, {.contentId = 42, .isSeries = true, .subtitles = {"am"}});
  EXPECT_EQ(r.channelId, 5);
  EXPECT_EQ(r.messageId, 6);
  EXPECT_EQ(r.size, 9);
  EXPECT_EQ(r.seasonLabel, "Season 1");
  EXPECT_EQ(r.episodeLabel, "S01E02");
  EXPECT_EQ(r.fast, std::nullopt);
  // Unlike own files, a release passes the chosen subtitles on with the request.
  EXPECT_EQ(r.subtitles, (std::vector<std::string>{"am"}));
}

TEST(FastSheetStart, TheReportSaysWhatStartedAndWhatWasLeftOut) {
  auto report = fastStartReport(2, 5, "No space left", {});
  ASSERT_TRUE(report);
  EXPECT_EQ(report->title, "Started 2 of 5");
  EXPECT_EQ(report->detail, "No space left");
  // Everything asked for did start, yet a report is still due because three episodes were left
  // out. Each reason code becomes a readable phrase, one line per episode.
  report = fastStartReport(3, 3, std::nullopt, {{"S01E04", "quota"}, {"S01E05", "quota"}, {"S01E06", "missing"}});
  ASSERT_TRUE(report);
  EXPECT_EQ(report->title, "Started 3, 3 not included");
  EXPECT_EQ(report->detail,
            "S01E04: monthly download allowance used\nS01E05: monthly download allowance used\nS01E06: not posted yet");
  EXPECT_EQ(fastStartReport(0, 1, "x", {})->title, "Couldn't start the download");
  EXPECT_EQ(fastStartReport(4, 4, std::nullopt, {}), std::nullopt) << "the download manager shows its own notice";
  // Here 0 of 0 started. The counts match just as in the 4 of 4 case, so equal counts alone must
  // not silence the report.
  report = fastStartReport(0, 0, std::nullopt, {});
  ASSERT_TRUE(report) << "an empty answer started nothing, and the viewer hears so";
  EXPECT_EQ(report->title, "Couldn't start the download");
}

}  // namespace
}  // namespace bl::test
