// The stream player screen's view, markers and sheets on the fake engine and
// the loopback fake service: quality names and the quality panel, the intro
// skip with its undo, the lock, and a person tapped in the title details.
#include <filesystem>

#include "ui/gestures/recognizers.h"

#include "features/player/sheets/title_details_panel.h"
#include "features/player/stream/stream_test_host.h"
#include "testing/pictures.h"

namespace bl {
namespace {

using testing::StreamScreen;

// One entry of the "videos" list in a "tracks" event, keyed as the engine sends it.
ui::Encodable video(std::int64_t width, std::int64_t height) {
  return ui::Encodable(ui::EncodableMap{{"width", width}, {"height", height}});
}

// A height is first turned into a width, from a track of that height or else from 16:9, and the
// width picks the name. The last two rows close in on the edge between 360p and 240p: 320 gives a
// width of 568 and is still 360p, 314 gives 558 and is 240p.
TEST(StreamQualityNames, TheWidthEquivalentNamesAHeight) {
  const std::vector<NativeTrack> wide{{.height = 1080, .width = 1920}, {.height = 800, .width = 1920}};
  const struct {
    std::int64_t height;
    std::vector<NativeTrack> tracks;
    const char* name;
  } cases[] = {
      {1080, wide, "1080p"}, {800, wide, "1080p"},  // a scope picture: the track's width wins
      {1080, {}, "1080p"},                          // no track of that height: 1920 from 16:9
      {2160, {}, "2160p"},   {1440, {}, "1440p"},  {900, {}, "900p"}, {720, {}, "720p"},
      {540, {}, "540p"},     {480, {}, "480p"},    {320, {}, "360p"},  // 568
      {314, {}, "240p"},                                               // 558
  };
  // The height goes into the message, since every row fails on this same line.
  for (const auto& c : cases) EXPECT_EQ(streamQualityName(c.height, c.tracks), c.name) << c.height;
}

class StreamView : public StreamScreen {
 protected:
  // Moves the clock on by 200 ms before it compares, so a test that times something has to count
  // that in. A mismatch fails the test but lets it run on.
  void picture(const std::string& name) {
    const std::string dir = "docs/pictures/player/";
    t.pump(200);  // the route's fade in
    EXPECT_TRUE(testing_pictures::matches(t, dir + name));
  }
  // Pumps 16 ms frames until the finder matches, and gives false when runUntil gives up. Each try
  // moves the clock, so the wait itself takes playing time.
  bool shows(const ui::Finder& f) {
    return base::runUntil([&] {
      t.pump(16);
      return t.exists(f);
    });
  }
  // A report from a playing ten-minute title. As it says "playing", the screen's clock runs on
  // from this position with the pumps that follow.
  void at(std::int64_t ms) {
    engine.send({{"type", "state"}, {"position", ms}, {"duration", 600'000}, {"playing", true}});
  }
  // Ends a test through the window's own close command; exitOf then waits for the task and checks
  // that the screen is gone.
  void close(base::Task<std::optional<StreamPlayerExit>>& leaving) {
    windowCommand("close");
    exitOf(leaving);
  }
};

TEST_F(StreamView, TheQualityPanelKeepsAFreeEpisodesCapAndAPickSetsTheEngineAndTheLabel) {
  // Static state and not an argument of the screen, so it has to be in place before present() and
  // is reset at the end of the test.
  FreeEpisode::current = FreePlace{.contentId = 77, .season = 1, .episode = 1, .maxHeight = 720};
  auto leaving = present(hls());
  opened();
  engine.send({{"type", "firstFrame"}});
  // Three tracks around the cap of 720: 1080 has to stay out of the panel, 720 and 480 have to be
  // listed.
  engine.send(
      {{"type", "tracks"}, {"videos", ui::EncodableList{video(1920, 1080), video(1280, 720), video(854, 480)}}});
  engine.send({{"type", "state"}, {"position", 1'000}, {"duration", 90'000}, {"playing", true}, {"height", 720}});
  ASSERT_TRUE(shows(ui::find::text("Auto · 720p")));
  EXPECT_TRUE(t.exists(ui::find::text("Free first episode")));
  picture("stream-player.png");

  t.tap(ui::find::byKey(ui::Key("player-quality")));
  ASSERT_TRUE(shows(ui::find::text("480p")));
  EXPECT_TRUE(t.exists(ui::find::text("720p")));
  EXPECT_FALSE(t.exists(ui::find::text("1080p")));  // above the cap
  picture("stream-player-quality.png");
  t.tap(ui::find::text("480p"));
  t.pump(300);
  // Only the last height sent counts, so an earlier "quality" call from the screen does not
  // disturb the check.
  EXPECT_TRUE(base::runUntil([&] { return !engine.qualities.empty() && engine.qualities.back() == 480; }));
  EXPECT_EQ(screen().qualityLabel(), "480p");
  FreeEpisode::resetForTest();
  close(leaving);
}

TEST_F(StreamView, AConfidentIntroIsSkippedOnceWithAnUndoNoticeForSixSeconds) {
  // Registered before the screen opens, because the screen asks for the markers by itself. The
  // skip is expected to seek to endMs and the undo to startMs.
  svc.on("GET", "/svc/api/premium/stream/markers")
      .json({{"status", "ready"},
             {"intro", {{"startMs", 1'000}, {"endMs", 30'000}, {"confidence", 0.9}}},
             {"durationMs", 600'000}});
  StreamPlayerArgs args = hls();
  args.contentId = 77;
  args.autoSkipIntro = true;
  args.playback = HlsPlayback{.base = "", .channelId = 5, .messageId = 6};
  auto leaving = present(std::move(args));
  opened();
  engine.send({{"type", "firstFrame"}});
  ASSERT_TRUE(reached("GET", "/svc/api/premium/stream/markers", 1));
  // The request having arrived is not enough: the position reports below can only meet the intro
  // once the screen holds the parsed markers.
  ASSERT_TRUE(base::runUntil([&] { return screen().markers().has_value(); }));
  engine.send({{"type", "state"}, {"position", 2'000}, {"duration", 600'000}, {"playing", true}});
  engine.send({{"type", "state"}, {"position", 2'400}, {"duration", 600'000}, {"playing", true}});
  // Waits for a first seek before the next line reads back(), which needs a non-empty list.
  EXPECT_TRUE(base::runUntil([&] { return !engine.seeks.empty(); }));
  EXPECT_EQ(engine.seeks.back(), 30'000);
  ASSERT_TRUE(shows(ui::find::text("Intro skipped")));
  picture("stream-player-skip-notice.png");
  // The picture above already took 200 ms, so the notice is now about 5.7 s old, just short of its
  // six seconds.
  t.pump(5'500);
  EXPECT_TRUE(t.exists(ui::find::text("Intro skipped")));  // six seconds to change one's mind

  t.tap(ui::find::text("Watch intro"));
  // The undo goes to the intro's start at 1'000, not to the 2'400 where the skip happened.
  EXPECT_TRUE(base::runUntil([&] { return engine.seeks.back() == 1'000; }));
  t.pump(16);
  EXPECT_FALSE(t.exists(ui::find::text("Intro skipped")));
  // Back inside the intro: the button offers the skip, nothing skips by itself again.
  for (std::int64_t at : {1'000, 1'500, 2'000, 2'500, 3'000, 3'500}) {
    engine.send({{"type", "state"}, {"position", at}, {"duration", 600'000}, {"playing", true}});
  }
  t.pump(16);
  // The two are the skip to 30'000 and the undo to 1'000; a second automatic skip would make
  // three.
  EXPECT_EQ(engine.seeks.size(), 2u);
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("skip-intro"))));
  close(leaving);
}

TEST_F(StreamView, LockedControlsSwallowKeysAndEscapeUnlocksThem) {
  StreamPlayerArgs args = hls();
  args.fullscreen = false;
  auto leaving = present(std::move(args));
  opened();
  engine.send({{"type", "firstFrame"}});
  engine.send({{"type", "state"}, {"position", 1'000}, {"duration", 90'000}, {"playing", true}});
  t.pump(16);
  t.tap(ui::find::byKey(ui::Key("player-lock")));
  t.pump(ui::kDoubleTapTimeoutMs);  // the picture's double tap lets the button's tap through once it times out
  ASSERT_TRUE(screen().locked());
  // Forgets the calls made while opening, so that a "pause" found below can only come from a key
  // sent after the lock.
  engine.calls.clear();
  t.sendKey("space");
  t.pump(16);
  EXPECT_FALSE(engine.called("pause"));
  // Escape has one effect here: it takes the lock off, and the player itself stays open.
  t.sendKey("Escape");
  t.pump(16);
  EXPECT_FALSE(screen().locked());
  EXPECT_TRUE(showing());
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("player-unlock"))));
  // The same key as under the lock now reaches the engine, which shows that it was the lock that
  // held it back.
  t.sendKey("space");
  EXPECT_TRUE(base::runUntil([&] { return engine.called("pause"); }));
  close(leaving);
}

TEST_F(StreamView, APersonTappedInTheDetailsLeavesWithBackAndOpensTheirPage) {
  svc.on("GET", "/svc/api/content/42")
      .json({{"title", "Night Film"}, {"cast", {{{"person_id", 7}, {"name", "Ada Director"}, {"role", "director"}}}}});
  // The underscore keeps the name apart from the fixture's opened(), which this test still has to
  // call.
  std::vector<TitleLink> opened_;
  bool left = false;
  base::Subscription hook =
      TitleDetailsHooks::openLink.fill([&](ui::Context&, TitleLink link, std::function<base::Task<bool>()> leave) {
        // link and leave are captured by value because they are parameters of the outer call,
        // which returns while the task may still be waiting for the player to leave.
        return base::launch([&, link, leave]() -> base::Task<> {
          opened_.push_back(link);
          auto leaving = leave();
          left = co_await leaving;
        });
      });
  StreamPlayerArgs args = hls();
  args.contentId = 42;
  auto leaving = present(std::move(args));
  opened();
  engine.send({{"type", "firstFrame"}});
  t.pump(16);
  t.tap(ui::find::byKey(ui::Key("player-title")));
  ASSERT_TRUE(shows(ui::find::text("Ada Director")));
  picture("stream-player-title.png");
  t.tap(ui::find::text("Ada Director"));
  // No close command is sent here: the tap on the person alone has to end the player, through the
  // leave function handed to the hook.
  const std::optional<StreamPlayerExit> exit = exitOf(leaving);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->reason, "back");
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].personId, 7);
  EXPECT_TRUE(left);
}

TEST_F(StreamView, APartyGuestStepsNoEpisodesTellsThePartyOfItsPauseAndLeavesWhenThePartyCloses) {
  StreamPartyJoin join;
  std::vector<bool> reports;
  int stops = 0;
  // Filled before present(), as the screen joins while it opens: join is already checked right
  // after opened(). canControl answering false is what makes this viewer a guest.
  base::Subscription party = StreamScreenHooks::joinParty.fill([&](StreamPartyJoin j) {
    join = j;
    return StreamPartyLink{.stop = [&] { ++stops; },
                           .canControl = [] { return false; },
                           .viewerPlayPause = [&](bool wasPlaying) { reports.push_back(wasPlaying); }};
  });
  StreamPlayerArgs args = hls();
  args.contentId = 77;
  // Two episodes, so the missing next and episodes buttons below cannot be put down to a title
  // without episodes.
  args.series =
      SeriesPlayback{.seasonKey = "1", .episodes = {StreamEpisode{.label = "E1"}, StreamEpisode{.label = "E2"}}};
  auto leaving = present(std::move(args));
  opened();
  EXPECT_EQ(join.contentId, 77);
  engine.send({{"type", "firstFrame"}});
  at(1'000);
  t.pump(16);
  // The audio button shows that the controls are up, so the two buttons missing below are left out
  // and not just hidden along with the rest.
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("player-audio"))));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("player-next"))));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("player-episodes"))));
  t.sendKey("space");
  EXPECT_TRUE(base::runUntil([&] { return engine.called("pause"); }));
  // Exactly one report, and it carries the state from before the key: the film was playing.
  EXPECT_EQ(reports, std::vector<bool>{true});
  // The end: a guest waits for the party's controller.
  engine.send({{"type", "state"}, {"position", 9'000}, {"duration", 9'000}, {"ended", true}});
  t.pump(300);
  EXPECT_TRUE(showing());
  EXPECT_FALSE(screen().autoNext());
  // The screen handed this function over when it joined. Calling it ends the player as "back", and
  // the party link is still stopped exactly once.
  join.closeForParty();
  const std::optional<StreamPlayerExit> exit = exitOf(leaving);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->reason, "back");
  EXPECT_EQ(stops, 1);
}

TEST_F(StreamView, TheShortcutsCommandOpensTheHelpAsWideAsTheFullScreensSoItsTextsFit) {
  auto leaving = present(hls());
  opened();
  engine.send({{"type", "firstFrame"}});
  windowCommand("shortcuts");
  ASSERT_TRUE(shows(ui::find::text("Back / forward 1 min")));
  t.pump(300);
  const ui::Rect edge = t.rect(ui::find::byKey(ui::Key("player-panel-close")));
  const ui::Rect action = t.rect(ui::find::text("Back / forward 1 min"));
  // Both edges lie inside the panel, so the distance between them is a lower bound for the panel's
  // width.
  EXPECT_GT(edge.right() - action.left(), 210);  // wider than the 210 that cut the texts down to 30 px
  picture("stream-player-shortcuts.png");
  close(leaving);
}

// The stream's own subtitles: rows from "subs.json", the English row chosen by itself, cues timed on
// the screen's clock (the timeline offset and the delay applied), and the subtitle key's cycle.
class StreamSubtitles : public StreamView {
 protected:
  // Both files time their cue from 10 to 12 s, so a change of row changes the text without any
  // change of position.
  void SetUp() override {
    StreamView::SetUp();
    svc.on("GET", "/hls/9/subs.json")
        .json({{"tracks", {{{"language", "en"}, {"file", "en.vtt"}}, {{"language", "fr"}, {"file", "fr.vtt"}}}}});
    svc.on("GET", "/hls/9/en.vtt").body("WEBVTT\n\n00:10.000 --> 00:12.000\nHello there\n");
    svc.on("GET", "/hls/9/fr.vtt").body("WEBVTT\n\n00:10.000 --> 00:12.000\nBonjour\n");
  }
  // The offset is in seconds, while the engine's positions are in milliseconds. The base is the
  // fake service's own folder, under which the rows' files are found.
  StreamPlayerArgs withSubs(double offset) {
    StreamPlayerArgs args = hls();
    args.contentId = 77;
    args.playback = HlsPlayback{.base = svc.origin() + "/hls/9", .timelineOffset = offset, .subs = true};
    return args;
  }
  // Looks at the tree as it stands and pumps nothing, so the caller has to pump a frame first.
  bool captionShows(const std::string& text) { return t.exists(ui::find::text(text)); }
};

TEST_F(StreamSubtitles, CuesRunOnTheScreensClockWithTheOffsetAndNeverMoreThanASecondAhead) {
  auto leaving = present(withSubs(0));
  opened();
  engine.send({{"type", "firstFrame"}});
  // Without the cues loaded, a caption missing below would prove nothing.
  ASSERT_TRUE(base::runUntil([&] { return screen().cuesLoaded(); }));
  EXPECT_EQ(screen().subRow()->language, "en");
  at(9'400);
  t.pump(100);
  EXPECT_FALSE(captionShows("Hello there"));
  t.pump(600);  // 9.4 s reported, 0.7 s played since
  EXPECT_TRUE(captionShows("Hello there"));
  picture("stream-player-captions.png");
  // The clock stops at 9 s. Had it run on for the whole pump it would stand at 11 s, inside the
  // cue, and the text would show.
  at(8'000);
  t.pump(3'000);  // reports stopped: the clock stands a second past the last one
  EXPECT_FALSE(captionShows("Hello there"));
  // With the delay, 11.1 s on the clock reads the cues at 9.1 s and finds none, while 12.1 s reads
  // them at 10.1 s and finds the text.
  screen().setDelay(2);  // shown two seconds later: the cue from 10 s shows at 12 s
  at(11'000);
  t.pump(100);
  EXPECT_FALSE(captionShows("Hello there"));
  at(12'000);
  t.pump(100);
  EXPECT_TRUE(captionShows("Hello there"));
  close(leaving);
}

TEST_F(StreamSubtitles, ATimelineOffsetShowsACueEarlierAndTheSubtitleKeyCyclesOffAndTheRows) {
  auto leaving = present(withSubs(5));
  opened();
  engine.send({{"type", "firstFrame"}});
  ASSERT_TRUE(base::runUntil([&] { return screen().cuesLoaded(); }));
  // 5.0 s reported, 0.1 s played and the offset of 5 s make 10.1 s in the cues' time.
  at(5'000);
  t.pump(100);
  EXPECT_TRUE(captionShows("Hello there"));
  windowCommand("cycleSubtitle");
  // The French file may still have to be fetched, hence the loop. However often it pumps, the
  // clock stops at 6 s, which is 11 s with the offset and still inside the cue.
  ASSERT_TRUE(base::runUntil([&] {
    t.pump(100);
    return captionShows("Bonjour");
  }));
  windowCommand("cycleSubtitle");
  t.pump(100);
  EXPECT_FALSE(screen().subRow());
  EXPECT_FALSE(captionShows("Bonjour"));
  // The cycle closes here: English, French, off, and English again.
  windowCommand("cycleSubtitle");
  ASSERT_TRUE(base::runUntil([&] {
    t.pump(100);
    return captionShows("Hello there");
  }));
  close(leaving);
}

TEST_F(StreamSubtitles, TheSubtitlePanelListsTheRowsAndOffClearsTheCaptions) {
  auto leaving = present(withSubs(0));
  opened();
  engine.send({{"type", "firstFrame"}});
  ASSERT_TRUE(base::runUntil([&] { return screen().cuesLoaded(); }));
  t.tap(ui::find::byKey(ui::Key("player-subtitles")));
  ASSERT_TRUE(shows(ui::find::text("Appearance & timing")));
  EXPECT_TRUE(screen().panelCover().has_value());  // the captions keep clear of the panel
  // A row's id is the full address of its file, and the panel builds the row's key from it.
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("stream-subs-" + svc.origin() + "/hls/9/fr.vtt"))));
  picture("stream-player-subtitles.png");
  t.tap(ui::find::text("Appearance & timing"));
  ASSERT_TRUE(shows(ui::find::byKey(ui::Key("stream-subs-back"))));
  picture("stream-player-subtitles-appearance.png");
  t.tap(ui::find::byKey(ui::Key("stream-subs-back")));
  // The "Off" row exists on the list page only, so seeing it proves the way back.
  ASSERT_TRUE(shows(ui::find::byKey(ui::Key("stream-subs-off"))));
  t.tap(ui::find::byKey(ui::Key("stream-subs-off")));
  // The row is cleared only after the panel has closed and handed its answer to the screen, so
  // this takes some frames.
  EXPECT_TRUE(base::runUntil([&] {
    t.pump(50);
    return !screen().subRow();
  }));
  t.pump(300);  // the panel's way out
  EXPECT_FALSE(screen().panelCover());
  close(leaving);
}

}  // namespace
}  // namespace bl
