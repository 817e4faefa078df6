// Track labels and the subtitle choice, and the subtitle rows of a real file.
#include "features/player/sheets/track_labels.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/async/run_until.h"
#include "features/player/data/language_codes.h"
#include "platform/video/player.h"
#include "testing/media/media.h"

namespace bl {
namespace {

using platform::video::SubtitleTrack;

// The cases follow the order in which trackLabel decides: the "no" id before any language, a known
// language before the title, a usable title before the id. The "auto" cases go through the file
// name clean-up.
TEST(TrackLabel, NamesALanguageThenAUsableTitleThenTheId) {
  struct Case {
    const char* id;
    std::optional<const char*> title, language;
    const char* label;
  } cases[] = {
      {"no", "", "eng", "Off"},
      {"2", "Director's commentary", "eng", "English"},
      {"3", "Join our channel", "und", "Track 3"},
      {"3", "Join our channel", std::nullopt, "Track 3"},
      {"3", "  Main ", "", "Main"},
      {"4", "www.subs.example", std::nullopt, "Track 4"},
      {"5", "Movie.2019.en [ads by someone].srt", "auto", "Movie.2019.en.srt"},
      {"5", "Film {x}  .srt", "auto", "Film.srt"},
      {"6", "Download more subtitles here.srt", "auto", "Added subtitle"},
      {"7", std::nullopt, std::nullopt, "Track 7"},
  };
  for (const auto& c : cases) {
    // An absent title or language stays absent and is not turned into an empty string, so the
    // table covers both forms.
    std::optional<std::string_view> title, language;
    if (c.title) title = *c.title;
    if (c.language) language = *c.language;
    EXPECT_EQ(trackLabel(c.id, title, language), c.label) << c.id << " " << c.title.value_or("-");
  }
}

TEST(TrackLabel, RepeatsAreToldApartByAttributeThenNumber) {
  EXPECT_EQ(disambiguateTrackLabels({"English"}, {"Director's commentary"}),
            (std::vector<std::string>{"English (Commentary)"}));
  EXPECT_EQ(disambiguateTrackLabels({"English", "English", "English"}, {"", "", ""}),
            (std::vector<std::string>{"English 1", "English 2", "English 3"}));
  // "English 1" is already the unique label of the third track, so numbering skips it and starts
  // at 2.
  EXPECT_EQ(disambiguateTrackLabels({"English", "English", "English 1"}, {"", "", ""}),
            (std::vector<std::string>{"English 2", "English 3", "English 1"}));
  // The attributes already tell these two apart, so neither gets a number. The underscore form
  // shows that "hearing impaired" is found in file-style titles too.
  EXPECT_EQ(disambiguateTrackLabels({"English", "English"}, {"Forced", "hearing_impaired"}),
            (std::vector<std::string>{"English (Forced)", "English (SDH)"}));
  EXPECT_EQ(disambiguateTrackLabels({"English"}, {""}), (std::vector<std::string>{"English"}));
}

TEST(SubtitleChoice, PictureCodecsAndTheMarkedRow) {
  // Case and trailing spaces in the codec do not matter.
  EXPECT_TRUE(isPictureSubtitle({.codec = "PGS "}));
  EXPECT_TRUE(isPictureSubtitle({.codec = "hdmv_pgs_subtitle"}));
  EXPECT_FALSE(isPictureSubtitle({.codec = ""}));
  EXPECT_FALSE(isPictureSubtitle({.codec = "subrip"}));

  // Track 1 is the first English one but a picture, so an automatic choice of English has to pass
  // over it and land on track 3.
  const std::vector<SubtitleTrack> rows = {SubtitleTrack::autoTrack(),
                                           SubtitleTrack::none(),
                                           {.id = "1", .language = "eng", .codec = "hdmv_pgs_subtitle"},
                                           {.id = "2", .language = "fre", .codec = "subrip"},
                                           {.id = "3", .language = "eng", .codec = "subrip"}};
  // Collects the id of every marked row, so a list of one also proves that no second row is
  // marked.
  const auto marked = [&](const SubtitleTrack& current, std::vector<std::string> languages, bool on) {
    std::vector<std::string> ids;
    for (const auto& r : rows)
      if (subtitleRowMarked(r, current, rows, languages, on)) ids.push_back(r.id);
    return ids;
  };
  // With no wanted language, the choice falls back to English.
  EXPECT_EQ(marked(SubtitleTrack::autoTrack(), {}, true), std::vector<std::string>{"3"});
  // The track says "fre" and the preference is made from "fr"; the two must meet as one language.
  EXPECT_EQ(marked(SubtitleTrack::autoTrack(), {*canonicalLanguage("fr")}, true), std::vector<std::string>{"2"});
  EXPECT_EQ(marked(SubtitleTrack::autoTrack(), {}, false), std::vector<std::string>{"no"});
  // rows[3] is the track with id "2": an explicit choice is marked even though the automatic one
  // would be track 3.
  EXPECT_EQ(marked(rows[3], {}, true), std::vector<std::string>{"2"});
  // An added file is followed by its title until the player gives it an id.
  const SubtitleTrack added = SubtitleTrack::fromUri("/tmp/a.srt", "a.srt", "auto");
  EXPECT_TRUE(subtitleRowSelected({.id = "9", .title = "a.srt"}, added));
  // The same title is not enough here: the current track has an id of its own and no uri or data,
  // so only the ids are compared.
  EXPECT_FALSE(subtitleRowSelected({.id = "9", .title = "a.srt"}, SubtitleTrack{.id = "4", .title = "a.srt"}));
}

// The "auto" and "no" entries do not count as tracks, and the "Off" row disappears with them.
TEST(SubtitleListing, AFileWithoutSubtitlesHasOnlyTheNote) {
  const auto listing = subtitleListing({SubtitleTrack::autoTrack(), SubtitleTrack::none()});
  EXPECT_TRUE(listing.rows.empty());
  EXPECT_EQ(listing.notes, std::vector<std::string>{"This copy has no subtitle tracks. Another quality may."});
}

TEST(SubtitleListing, TheTracksOfARealFileAreLabelledAndThePictureTrackDisabled) {
  const std::string clip = testing_media::subtitleTracksClip();
  auto player = std::make_unique<platform::video::Player>();
  // The null audio output lets the clip open without a sound device.
  base::runUntil(player->setProperty("ao", "null"));
  base::runUntil(player->open(clip));
  // Tracks arrive some time after open. Six are the "auto" and "no" entries plus the four tracks
  // in the clip, so the listing below has five rows once "auto" is dropped.
  ASSERT_TRUE(base::runUntil([&] { return player->state().tracks.subtitle.size() == 6; }, 15000));

  const auto listing = subtitleListing(player->state().tracks.subtitle);
  std::vector<std::string> labels;
  std::vector<bool> pictures;
  for (const auto& row : listing.rows) {
    labels.push_back(row.label);
    pictures.push_back(row.picture);
  }
  // The SDH attribute already separates the third English track, so only the two plain ones are
  // numbered.
  EXPECT_EQ(labels, (std::vector<std::string>{"Off", "English 1", "English 2", "English (SDH)", "German · Picture"}));
  EXPECT_EQ(pictures, (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(listing.notes, std::vector<std::string>{"Picture subtitles (Blu-ray) cannot be shown. A library "
                                                    "subtitle below, or another copy, can."});
  // The automatic choice never lands on the picture track.
  auto automatic = resolveAutoSubtitle(player->state().tracks.subtitle, {"de"});
  // German is wanted, but the clip's only German track is a picture and no candidate, so the
  // choice falls back to English.
  ASSERT_TRUE(automatic);
  EXPECT_EQ(automatic->language, "eng");

  player.reset();
  // The player's core may still be closing after reset returns. Waiting for the count to reach
  // zero checks that nothing keeps it alive.
  EXPECT_TRUE(base::runUntil([] { return platform::video::Player::liveCores() == 0; }, 10000));
}

}  // namespace
}  // namespace bl
