// The caption look: its store, the delay texts, and the settings block that
// proposes changes while dragging and stores them on release.
#include "features/player/sheets/caption_style.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/theme/app_theme.h"
#include "features/player/data/playback_test_env.h"
#include "features/player/sheets/panel_rows.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/tester.h"

namespace bl {
namespace {

// The delay texts cover both signs, a half that rounds away from zero, and a small negative value
// that must lose its sign.
TEST(CaptionTiming, DelayTextsStepsAndPanelWidths) {
  struct Case {
    double seconds;
    const char* text;
  } texts[] = {{0.3, "+0.3s"}, {-1.25, "-1.3s"}, {0, "0.0s"}, {-0.04, "0.0s"}, {10, "+10.0s"}};
  for (const auto& c : texts) EXPECT_EQ(timingDelayLabel(c.seconds), c.text) << c.seconds;
  // Starting off the grid near the limit, the step must stop at 10 and not run past it.
  EXPECT_DOUBLE_EQ(steppedDelay(9.95, +1), 10);
  EXPECT_DOUBLE_EQ(steppedDelay(-10, -1), -10);
  EXPECT_DOUBLE_EQ(steppedDelay(0.2, -1), 0.1);
  // A third of 600 is 200, below the minimum of 264, while a third of 1500 is taken as it is.
  EXPECT_EQ(TracksPanelMetrics::maxWidthFor(600), 264);
  EXPECT_EQ(TracksPanelMetrics::maxWidthFor(1500), 500);
}

TEST(SubtitleStylePrefsTest, OddStoredValuesAreClampedOrDropped) {
  testing::ScopedEnv env;
  // With nothing stored yet, each field falls back by itself.
  EXPECT_EQ(base::runUntil(SubtitleStylePrefs::load()), kDefaultSubtitleStyle);

  // Each value lies outside its range or the palette, yet is of the right kind, so the fields are
  // corrected one by one: 80 to 52, -1 to 0, 500 to 180, and black to white.
  env.prefs.setDouble("player.subtitle.size", 80);
  env.prefs.setDouble("player.subtitle.bg", -1);
  env.prefs.setDouble("player.subtitle.lift", 500);
  env.prefs.setInt("player.subtitle.color", 0xFF000000);
  EXPECT_EQ(base::runUntil(SubtitleStylePrefs::load()),
            (SubtitleStyle{.fontSize = 52, .backgroundOpacity = 0, .lift = 180, .color = ui::Color(0xFFFFFFFF)}));

  // A palette colour comes through even though the other stored numbers are still out of range.
  env.prefs.setInt("player.subtitle.color", 0xFF5AB8FF);
  EXPECT_EQ(base::runUntil(SubtitleStylePrefs::load()).color, ui::Color(0xFF5AB8FF));
  // A value of another kind is a failure: the whole default style.
  env.prefs.setString("player.subtitle.size", "big");
  EXPECT_EQ(base::runUntil(SubtitleStylePrefs::load()), kDefaultSubtitleStyle);
  // Without a store, too.
  env.storeAvailable = false;
  EXPECT_EQ(base::runUntil(SubtitleStylePrefs::load()), kDefaultSubtitleStyle);
}

// Mounts the caption settings with callbacks that only record what they are given. The fixture's
// style and delay therefore stay as the test set them, whatever the controls propose.
class CaptionAppearanceTest : public ::testing::Test {
 protected:
  // Hands over the fields as they are at the call, so a test sets delay first, and mounts again
  // after changing it.
  void mount() {
    t.mount(Themed(
        AppTheme::dark(),
        ui::Align({.alignment = ui::Alignment::topLeft},
                  ui::Box({.width = 452,
                           .padding = ui::Edges{.all = 16},
                           .decoration = {.color = ui::Color(0xFF17171C), .radius = 20}},
                          CaptionAppearance({.style = style,
                                             .onStyle = [this](const SubtitleStyle& s) { proposed.push_back(s); },
                                             .delay = delay,
                                             .onDelay = [this](double d) { delays.push_back(d); },
                                             .dialogueOnly = false,
                                             .onDialogueOnly = [this](bool on) { dialogue.push_back(on); }})))));
    t.pump();
  }
  // Declared before the tester, so it is destroyed after it and the mounted settings never outlive
  // their store.
  testing::ScopedEnv env;
  ui::Tester t{{.size = {1280, 720}}};
  // Differs from the default in every field, so a test can tell a kept value from one that was
  // reset.
  SubtitleStyle style{.fontSize = 20, .backgroundOpacity = 0.5, .lift = 24, .color = ui::Color(0xFFFF5252)};
  double delay = 0;
  std::vector<SubtitleStyle> proposed;
  std::vector<double> delays;
  std::vector<bool> dialogue;
};

TEST_F(CaptionAppearanceTest, ASliderDragProposesSizesAndStoresOnlyOnRelease) {
  mount();
  const ui::Rect slider = t.rect(ui::find::byKey(ui::Key("caption-Text size")));
  const ui::Offset start{slider.left() + 60, slider.bottom() - 16};
  t.pointerDown(start);
  // Five moves of 30 take the pointer 150 to the right, with a frame after each so the slider can
  // respond during the drag.
  for (int i = 1; i <= 5; ++i) {
    t.pointerMove({start.x + i * 30, start.y});
    t.pump(16);
  }
  // Stops the test here if too little was proposed, since front() and back() below need a filled
  // list.
  ASSERT_GE(proposed.size(), 3u);
  EXPECT_GT(proposed.back().fontSize, proposed.front().fontSize);
  EXPECT_EQ(proposed.back().fontSize, std::round(proposed.back().fontSize));  // steps of 1
  EXPECT_EQ(proposed.back().color, style.color);
  // The pointer is still down: proposals have been made, but the store must be untouched.
  EXPECT_FALSE(env.prefs.containsKey("player.subtitle.size"));

  t.pointerUp();
  t.pump(16);
  // Saving is an asynchronous task, so the test waits for the key and does not expect it straight
  // after the release.
  EXPECT_TRUE(base::runUntil([&] { return env.prefs.containsKey("player.subtitle.size"); }, 2000));
  EXPECT_EQ(env.prefs.getDouble("player.subtitle.size"), proposed.back().fontSize);
  // Saving writes the full style, so the opacity and colour that were not dragged are stored along
  // with the size.
  EXPECT_EQ(env.prefs.getDouble("player.subtitle.bg"), 0.5);
  EXPECT_EQ(env.prefs.getInt("player.subtitle.color"), 0xFFFF5252);
}

TEST_F(CaptionAppearanceTest, ResetWritesTheDefaultsAndZeroesOnlyANonZeroDelay) {
  mount();
  t.tap(ui::find::text("Reset"));
  // The colour is the last key save() writes, so once it is there the other three can be read as
  // well.
  ASSERT_TRUE(base::runUntil([&] { return env.prefs.containsKey("player.subtitle.color"); }, 2000));
  EXPECT_EQ(proposed, std::vector<SubtitleStyle>{kDefaultSubtitleStyle});
  // The delay was already 0, so Reset must not report a change.
  EXPECT_TRUE(delays.empty());
  EXPECT_EQ(env.prefs.getDouble("player.subtitle.size"), 34);
  EXPECT_EQ(env.prefs.getDouble("player.subtitle.bg"), 0.7);
  EXPECT_EQ(env.prefs.getDouble("player.subtitle.lift"), 0);
  EXPECT_EQ(env.prefs.getInt("player.subtitle.color"), 0xFFFFFFFF);

  // The second round differs only in its delay, which Reset must now bring to 0 with a single
  // call.
  delay = 1.5;
  mount();
  t.tap(ui::find::text("Reset"));
  EXPECT_EQ(delays, std::vector<double>{0});
}

TEST_F(CaptionAppearanceTest, SyncStopsAtItsLimitsAndSwatchesStoreAtOnce) {
  // Starts at the lower limit, where a step earlier has nowhere to go and must not call back.
  delay = -10;
  mount();
  t.tap(ui::find::byKey(ui::Key("Show subtitles earlier")));
  EXPECT_TRUE(delays.empty());
  t.tap(ui::find::byKey(ui::Key("Show subtitles later")));
  // One step later from -10 is -100 + 1 tenths, which is -9.9.
  EXPECT_EQ(delays, std::vector<double>{-9.9});
  // The text still shows the old delay because the fixture records the new one without passing it
  // back.
  EXPECT_TRUE(t.exists(ui::find::text("-10.0s")));

  t.tap(ui::find::byKey(ui::Key("Subtitle colour Mint")));
  // The sliders and delay buttons must have added nothing here; the entry is also read by index
  // below.
  ASSERT_EQ(proposed.size(), 1u);
  EXPECT_EQ(proposed[0].color, ui::Color(0xFF7EE8B2));
  // A swatch replaces the colour alone, and the size of 20 comes from the mounted style.
  EXPECT_EQ(proposed[0].fontSize, 20);
  // Waits for the value itself, with no release needed as there is for a slider.
  EXPECT_TRUE(base::runUntil([&] { return env.prefs.getInt("player.subtitle.color") == 0xFF7EE8B2; }, 2000));

  t.tap(ui::find::text("Dialogue only"));
  EXPECT_EQ(dialogue, std::vector<bool>{true});
  const std::string dir = "docs/pictures/player/";
  EXPECT_TRUE(testing_pictures::matches(t, dir + "player-caption-appearance.png"));
}

// What a screen reader hears of the caption settings, and a slider stepped through its actions.
TEST_F(CaptionAppearanceTest, AReaderHearsTheSlidersSwatchesAndStepButtonsAndStepsASlider) {
  using ui::SemanticsRole;
  // At this limit the button for earlier subtitles is expected to be disabled, which the table of
  // controls checks.
  delay = -10;
  mount();
  // Spoken value and number are checked apart, since they can differ in form: an opacity of 0.5 is
  // read as "50%".
  struct Slider {
    const char* name;
    const char* value;
    double current, step;
  } sliders[] = {{"Text size", "20", 20, 1}, {"Background", "50%", 0.5, 0.05}, {"Position", "24", 24, 12}};
  for (const Slider& k : sliders) {
    // Names the control in a failure message, as all rows share the same checks.
    SCOPED_TRACE(k.name);
    const ui::SemanticsNode& n = t.semanticsOne({k.name, SemanticsRole::slider});
    EXPECT_EQ(n.data.value, k.value);
    EXPECT_DOUBLE_EQ(*n.data.current, k.current);
    // The tolerance allows for steps such as 0.05 that have no exact binary form.
    EXPECT_NEAR(*n.data.step, k.step, 1e-9);
  }
  struct Control {
    const char* name;
    // An empty optional means the node does not state the flag at all, which is different from
    // false. The usable button for later subtitles is expected to have no enabled flag, not a true
    // one.
    std::optional<bool> selected, enabled;
  } controls[] = {{"Subtitle colour Red", true, std::nullopt},
                  {"Subtitle colour Mint", false, std::nullopt},
                  {"Show subtitles earlier", std::nullopt, false},
                  {"Show subtitles later", std::nullopt, std::nullopt},
                  {"Dialogue only", false, std::nullopt}};
  for (const Control& k : controls) {
    SCOPED_TRACE(k.name);
    const ui::SemanticsNode& n = t.semanticsOne({k.name, SemanticsRole::button});
    EXPECT_EQ(n.data.flags.selected, k.selected);
    EXPECT_EQ(n.data.flags.enabled, k.enabled);
  }
  // One increase is one division, proposed and stored like a release.
  ASSERT_TRUE(t.perform({"Position", SemanticsRole::slider}, ui::SemanticsAction::increase));
  ASSERT_EQ(proposed.size(), 1u);
  // The mounted lift of 24 plus one step of 12.
  EXPECT_DOUBLE_EQ(proposed[0].lift, 36);
  // Waits for the asynchronous save before reading the value back.
  EXPECT_TRUE(base::runUntil([&] { return env.prefs.containsKey("player.subtitle.lift"); }, 2000));
  EXPECT_EQ(env.prefs.getDouble("player.subtitle.lift"), 36);
}

}  // namespace
}  // namespace bl
