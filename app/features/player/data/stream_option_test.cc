/*
 * Pins down how file names, declared fields and audio languages turn into labels, demand rates and
 * list orders. The first tests feed strings to the name readers and formatters; the later ones
 * build options and check the order or choices that come back. Most list tests give each option
 * its own message id, so an expected order reads as a short list of numbers. Everything runs on
 * values in memory, and no test depends on another.
 */
#include "features/player/data/stream_option.h"

#include <gtest/gtest.h>

#include "core/api/api_file.h"
#include "core/api/premium_stream_api.h"

namespace bl {
namespace {

using Codes = std::vector<std::string>;

// Pairs a name with the resolution expected from it. Digits inside a longer number count, so
// "1720" reads as 720p, and 720 wins over a 2160p that stands earlier in the name. 4K and UHD both
// mean 2160p, while SD names no height.
TEST(NameReaders, Resolution) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"Film.1720.mkv", "720p"},    {"Film.2160p.720.mkv", "720p"}, {"Film 4K HDR", "2160p"},
      {"Film.1080p.x265", "1080p"}, {"Film.UHD.BluRay", "2160p"},   {"film 1440p", "1440p"},
      {"Film.576p", "576p"},        {"Film SD", std::nullopt},      {"", std::nullopt},
      {"Film.360p.mp4", "360p"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(parseResolution(text), want) << text;
  EXPECT_EQ(resolutionHeight("4K"), 2160);
  // The suffix is matched without regard to case, which matters because group labels are written
  // with a capital P.
  EXPECT_EQ(resolutionHeight("1080P"), 1080);
  EXPECT_EQ(resolutionHeight("SD"), std::nullopt);
  EXPECT_EQ(resolutionHeight(std::nullopt), std::nullopt);
}

TEST(NameReaders, CodecContainerAndGroup) {
  // AVC is taken even though x265 also appears, so a name with both markers has one fixed answer.
  EXPECT_EQ(parseCodec("Film.AVC.x265.mkv"), "h264");
  EXPECT_EQ(parseCodec("Film.H.264"), "h264");
  EXPECT_EQ(parseCodec("Film.HEVC"), "hevc");
  EXPECT_EQ(parseCodec("Film.AV1"), "av1");
  EXPECT_EQ(parseCodec("Film"), std::nullopt);
  // An extension outside the known containers gives nothing instead of being passed through.
  EXPECT_EQ(parseContainer("Film.avi"), std::nullopt);
  // Outer spaces are trimmed and case is folded before the extension is read.
  EXPECT_EQ(parseContainer(" Film.M4V "), "m4v");
  EXPECT_EQ(StreamOption::bare(1, 2, "Film.hevc.mkv", 0).codecLabel(), "HEVC · MKV");
  EXPECT_EQ(StreamOption::bare(1, 2, "Film.mp4", 0).codecLabel(), "MP4");
  EXPECT_EQ(StreamOption::bare(1, 2, "Film", 0).codecLabel(), std::nullopt);

  // A group normally follows the last hyphen, but the word there must not be a source tag such as
  // WEBRip, nor a single letter as in "Film-A". GalaxyRG is found after a dot and YTS inside
  // brackets, and trailing text such as "[extra]" does not hide NoirCut.
  const std::pair<const char*, std::optional<std::string>> groups[] = {
      {"Film.2019.1080p.WEB-DL.x265-Pahe.mkv", "Pahe"},
      {"Film.2019.1080p.BluRay.x264-NoirCut [extra].mkv", "NoirCut"},
      {"Film.2019.1080p-WEBRip.mkv", std::nullopt},
      {"Film-A.mkv", std::nullopt},
      {"Film.2019.720p.GalaxyRG.mkv", "GalaxyRG"},
      {"Film (2019) [1080p] [YTS.MX].mp4", "YTS"},
      {"Film.2019.1080p.x265-PSA", "PSA"},
      {"  ", std::nullopt},
  };
  for (const auto& [name, want] : groups) EXPECT_EQ(parseEncoder(name), want) << name;
}

TEST(Labels, BitrateAndSize) {
  EXPECT_EQ(formatBitrate(999), "999 kbps");
  EXPECT_EQ(formatBitrate(1000), "1.0 Mbps");
  // From ten upwards the decimal is dropped: 12345 kbps is shown as 12, not 12.3.
  EXPECT_EQ(formatBitrate(12345), "12 Mbps");
  EXPECT_EQ(formatBitrate(0), std::nullopt);
  EXPECT_EQ(formatBitrate(std::nullopt), std::nullopt);
  EXPECT_EQ(formatSize(500ll * 1048576), "500 MB");
  EXPECT_EQ(formatSize(1073741824), "1.0 GB");
  EXPECT_EQ(formatSize(15ll * 1073741824), "15 GB");
  EXPECT_EQ(formatSize(0), std::nullopt);
  EXPECT_EQ(StreamOption::bare(1, 2, "x", 0).sizeLabel(), "");
  EXPECT_EQ(StreamOption::bare(12, 57, "x", 0).fileKey(), "12:57");
}

TEST(StreamOption, ConstructorsMergeLanguagesAndDemand) {
  // Shaped as the service answers a season's episodes and the catalogue's candidates.
  auto e = StreamEpisode::fromJson(base::Json::parse(R"({"channelId": 1, "messageId": 2,
      "name": "Show.S01E01.720p.Hindi.mkv", "label": "S01E01", "sizeBytes": 100, "durationMs": 1200000,
      "languages": ["en", "xx"]})"));
  auto v = SeasonVariant::fromJson(base::Json::parse(R"({"key": "s1-1080", "label": "Season 1 1080p [Dual Audio]"})"));
  auto o = StreamOption::fromEpisode(e, v);
  // The variant label says 1080p and the file name 720p; the label wins.
  EXPECT_EQ(o.declaredResolution, "1080p");
  // Declared codes come first, then those read from the name: "en" becomes "eng", "xx" falls away,
  // and Hindi in the file name adds "hin".
  EXPECT_EQ(o.languages, (Codes{"eng", "hin"}));
  // The flag comes from "[Dual Audio]" in the variant label, as the file name has no such tag.
  EXPECT_TRUE(o.audioTags->dual);
  EXPECT_EQ(o.variantKey, "s1-1080");
  EXPECT_EQ(o.demandKbps, std::nullopt);

  auto c = StreamCandidate::fromJson(base::Json::parse(R"({"channelId": 3, "messageId": 4, "name": "Film.2019.mkv",
      "sizeBytes": 900000000, "durationSeconds": 6000, "languages": ["amh", "en"]})"));
  auto f = StreamOption::fromCandidate(c);
  EXPECT_EQ(f.languages, (Codes{"amh", "eng"}));
  EXPECT_EQ(f.durationMs, 6'000'000);
  // Bits divided by milliseconds are kilobits per second: 7200000000 / 6000000 = 1200 kbps.
  EXPECT_EQ(f.demandKbps, 900'000'000ll * 8 / 6'000'000);
  c.videoBitrateKbps = 4000;
  // A declared bitrate takes precedence over the 1200 worked out from the size.
  EXPECT_EQ(StreamOption::fromCandidate(c).demandKbps, 4000);
  // A bitrate of zero counts as undeclared, and with the duration gone too there is nothing left
  // to compute from.
  c.videoBitrateKbps = 0;
  c.durationSeconds = std::nullopt;
  EXPECT_EQ(StreamOption::fromCandidate(c).demandKbps, std::nullopt);

  ApiFile file;
  file.fileName = "Film.2019.1080p.English.mkv";
  file.fileSizeBytes = 2'400'000'000;
  file.resolutionLabel = "1080p";
  file.duration = 6000;
  auto r = StreamOption::fromFile(file, 100);
  // 2400000000 bytes over 100 minutes make 3200 kbps.
  EXPECT_EQ(r.demandKbps, 2'400'000'000ll * 8 / (100 * 60 * 1000));
  EXPECT_EQ(r.channelId, 0);
  EXPECT_EQ(r.languages, (Codes{"eng"}));
  // file.duration is still 6000 here, which shows that it does not stand in for a missing runtime.
  EXPECT_EQ(StreamOption::fromFile(file, std::nullopt).demandKbps, std::nullopt);
}

// Sets languages and demand directly after bare, so a test controls them apart from the name. The
// name still decides resolution, source and HDR.
StreamOption opt(std::string name, Codes langs, std::optional<std::int64_t> demand = 3000, std::int64_t msg = 0) {
  StreamOption o = StreamOption::bare(1, msg, std::move(name), 1000);
  o.languages = std::move(langs);
  o.demandKbps = demand;
  return o;
}

// Each Amharic copy differs from the first in one respect that matters: height, camera source, HDR
// or demand. Only a copy that matches the first in the other respects and fits the link may move
// ahead of it.
TEST(CopyInLanguageFirst, MovesASafeCopyOnly) {
  auto first = opt("Film.2019.1080p.WEB-DL.mkv", {"eng"}, 3000, 1);
  auto amh1080 = opt("Film.2019.1080p.WEB-DL.Amharic.mkv", {"amh"}, 3500, 2);
  auto amh2160 = opt("Film.2019.2160p.WEB-DL.mkv", {"amh"}, 3000, 3);
  auto amhCam = opt("Film.2019.1080p.HDCAM.mkv", {"amh"}, 3000, 4);
  auto amhHdr = opt("Film.2019.1080p.HDR.mkv", {"amh"}, 3000, 5);
  auto amhHeavy = opt("Film.2019.1080p.WEB.mkv", {"amh"}, 9000, 6);
  auto keys = [](const std::vector<StreamOption>& v) {
    std::vector<std::int64_t> out;
    for (const auto& o : v) out.push_back(o.messageId);
    return out;
  };
  EXPECT_EQ(keys(copyInLanguageFirst({first}, {"amh"}, 8000)), (std::vector<std::int64_t>{1}));
  // The 1080p copy moves to the front, since 3500 is within 6000, three quarters of the link. The
  // 2160p copy has another height and stays behind, although it was listed earlier.
  EXPECT_EQ(keys(copyInLanguageFirst({first, amh2160, amh1080}, {"amh", "eng"}, 8000)),
            (std::vector<std::int64_t>{2, 1, 3}));
  // None of the three qualifies, so the ranked order comes back unchanged.
  EXPECT_EQ(keys(copyInLanguageFirst({first, amh2160, amhCam, amhHdr}, {"amh", "eng"}, 8000)),
            (std::vector<std::int64_t>{1, 3, 4, 5}));
  // Budget: the larger of the first's demand and 3/4 of the link.
  EXPECT_EQ(keys(copyInLanguageFirst({first, amhHeavy}, {"amh"}, 8000)), (std::vector<std::int64_t>{1, 6}));
  // Three quarters of 12000 is 9000, exactly the copy's demand, so the limit is inclusive. At 8000
  // it is 6000 and the copy stays put.
  EXPECT_EQ(keys(copyInLanguageFirst({first, amhHeavy}, {"amh"}, 12000)), (std::vector<std::int64_t>{6, 1}));
  // With no measured link the demand does not hold the copy back.
  EXPECT_EQ(keys(copyInLanguageFirst({first, amhHeavy}, {"amh"}, std::nullopt)), (std::vector<std::int64_t>{6, 1}));
  // An untagged first counts as English.
  auto untagged = opt("Film.2019.1080p.mkv", {}, 3000, 7);
  EXPECT_EQ(keys(copyInLanguageFirst({untagged, amh1080}, {"eng", "amh"}, 8000)), (std::vector<std::int64_t>{7, 2}));
  EXPECT_EQ(audioPriority("amh", "amh"), (Codes{"amh", "eng"}));
  EXPECT_EQ(audioPriority(std::nullopt, std::nullopt), (Codes{"eng"}));
}

TEST(GroupByResolution, HighestFirstUnknownLast) {
  auto a = StreamOption::bare(1, 1, "Film.1080p.mkv", 1);
  auto b = StreamOption::bare(1, 2, "Film.mkv", 1);
  auto c = StreamOption::bare(1, 3, "Film.2160p.mkv", 1);
  auto groups = groupByResolution({a, b, c});
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].heightLabel, "2160P");
  EXPECT_EQ(groups[1].heightLabel, "1080P");
  EXPECT_EQ(groups[2].heightLabel, std::nullopt);
  // The file without a resolution was second in the input but ends up in the last group.
  EXPECT_EQ(groups[2].groupOptions[0].messageId, 2);
}

TEST(AudioChoices, TracksThenOptionsOfTheSameHeight) {
  auto current = opt("Film.1080p.mkv", {"eng"}, 1, 1);
  auto amh720 = opt("Film.720p.mkv", {"amh"}, 1, 2);
  auto amh1080 = opt("Film.1080p.Amharic.mkv", {"amh"}, 1, 3);
  // "auto" and "no" are player entries and not real tracks, so their languages are ignored; "xx"
  // has no known language. That leaves tracks 1 and 2, and "fra" is normalised to "fre".
  std::vector<PlayerAudioTrack> tracks = {{"auto", "eng"}, {"1", "en"}, {"2", "fra"}, {"3", "xx"}, {"no", "hin"}};
  auto choices = audioChoices({current, amh720, amh1080}, &current, tracks);
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].code, "eng");
  EXPECT_EQ(choices[0].trackId, "1");
  EXPECT_EQ(choices[1].code, "fre");
  EXPECT_EQ(choices[1].label, "French");
  EXPECT_TRUE(choices[1].inCurrentFile);
  EXPECT_EQ(choices[2].code, "amh");
  EXPECT_FALSE(choices[2].inCurrentFile);
  ASSERT_TRUE(choices[2].option);
  // Message 2 is Amharic too and comes earlier, but it is 720p; the file with the current height
  // is preferred.
  EXPECT_EQ(choices[2].option->messageId, 3);
  // Without a current option the first file in the language is offered.
  auto none = audioChoices({amh720, amh1080}, nullptr, {});
  // Two files in one language make a single choice.
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].option->messageId, 2);
}

TEST(RungAudioDiffers, ComparesAudioLines) {
  auto a = opt("A", {"eng"});
  auto b = opt("B", {"eng"});
  auto c = opt("C", {"amh"});
  EXPECT_FALSE(rungAudioDiffers({a, b}, true));
  EXPECT_TRUE(rungAudioDiffers({a, c}, true));
  // With languages left out, the lines of an English and an Amharic file are equal.
  EXPECT_FALSE(rungAudioDiffers({a, c}, false));
  EXPECT_TRUE(audioLanguagesWorthDrawing({"eng", "amh"}));
  EXPECT_FALSE(audioLanguagesWorthDrawing({"eng"}));
}

}  // namespace
}  // namespace bl
