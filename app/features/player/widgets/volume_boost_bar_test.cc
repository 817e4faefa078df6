/*
 * Checks the volume bar in two layers. The pure functions come first: track fraction to levels,
 * levels back to fraction, single steps and the spoken text, with expected numbers worked out from
 * a track split at two thirds. Then the built view is mounted over a tappable picture in a Rig,
 * which records what the callbacks report while a tester plays taps and two-finger drags. A last
 * test compares three drawn states with a stored picture.
 */
#include "features/player/widgets/volume_boost_bar.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"
#include "ui/tester.h"

namespace bl {
namespace {

// Volume comes out of divisions by thirds and gets a tolerance; boost snaps to whole steps of 5
// and must match exactly.
void expectLevels(VolumeLevels got, VolumeLevels want) {
  EXPECT_NEAR(got.volume, want.volume, 1e-9);
  EXPECT_EQ(got.boost, want.boost);
}

TEST(VolumeBoostBar, TrackFractionsAndLevelsMapOntoEachOther) {
  struct Case {
    double fraction;
    // Boost stands first in VolumeLevels, so {110, 1} is boost 110 at full volume. Fraction 0.7
    // lies 0.0333 past the split, a tenth of the last third, hence 100 + 10. Fractions outside
    // 0..1 clamp to the ends.
    VolumeLevels want;
  } cases[] = {
      {0, {100, 0}}, {1.0 / 3, {100, 0.5}}, {2.0 / 3, {100, 1}}, {0.7, {110, 1}},
      {1, {200, 1}}, {-0.2, {100, 0}},      {1.4, {200, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction);
    expectLevels(volumeLevelsAt(c.fraction), c.want);
  }
  EXPECT_NEAR(volumeFractionOf(0.5, 100), 1.0 / 3, 1e-9);
  EXPECT_NEAR(volumeFractionOf(1, 150), 5.0 / 6, 1e-9);
  // Boost 120 is a fifth of the way through the last third, 0.2 / 3 = 0.0667; the volume of 0.3
  // plays no part.
  EXPECT_NEAR(volumeFractionOf(0.3, 120), 2.0 / 3 + 0.0667, 1e-4);  // the boost rules
}

TEST(VolumeBoostBar, StepsNeverJumpOverTheSplit) {
  // Volume 0.98 sits at 0.6533, and 0.05 more would land at 0.7033, past the split, so the step
  // stops there. The next step starts on the split and adds 0.05 / (1/3) = 15 % of boost.
  // Downwards it is the same: 105 stops at 100 before the volume starts to fall.
  expectLevels(nextVolumeLevels(0.98, 100, 0.05), {100, 1});
  expectLevels(nextVolumeLevels(1, 100, 0.05), {115, 1});
  expectLevels(nextVolumeLevels(1, 105, -0.05), {100, 1});
  expectLevels(nextVolumeLevels(1, 100, -0.05), {100, (2.0 / 3 - 0.05) / (2.0 / 3)});
}

TEST(VolumeBoostBar, SpokenValue) {
  EXPECT_EQ(spokenVolume(0.456, 100, true), "46%");
  EXPECT_EQ(spokenVolume(1, 150, true), "Boost 150%");
  EXPECT_EQ(spokenVolume(1, 150, false), "Boost 150%, loud scenes may distort");
}

// The bar over a picture that taps, as in the controls.
struct Rig {
  std::vector<VolumeLevels> changes;
  std::vector<bool> held;
  int pictureTaps = 0, mutes = 0;
  ui::Ref view(double volume = 0.5, double boost = 100) {
    // The opaque picture fills the area under the bar, so a press leaking through would raise
    // pictureTaps. The callbacks capture this, so a Rig must outlive the tree made from its view;
    // the tests declare it before the Tester.
    return ui::Stack({ui::GestureDetector({.onTap = [this] { ++pictureTaps; }, .behavior = ui::HitBehavior::opaque},
                                          ui::Sized({.width = 400, .height = 200})),
                      ui::Positioned({.left = 0, .top = 0},
                                     VolumeBoostBarView({.volume = volume,
                                                         .boost = boost,
                                                         .onChanged = [this](VolumeLevels l) { changes.push_back(l); },
                                                         .onMute = [this] { ++mutes; },
                                                         .onHeld = [this](bool h) { held.push_back(h); }}))});
  }
};

TEST(VolumeBoostBar, APressJumpsToThePointAndNeverReachesThePictureBeneath) {
  struct Case {
    double x;
    // The ends of the scale are at x 7 and 89, inside the track's rectangle. 48 is halfway,
    // fraction 0.5, which is 0.5 / (2/3) = 0.75 of the volume.
    VolumeLevels want;
  } cases[] = {{7, {100, 0}}, {48, {100, 0.75}}, {89, {200, 1}}, {120, {200, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Rig r;
    ui::Tester t({.size = {400, 200}});
    t.mount(r.view());
    const ui::Rect track = t.rect(ui::find::byKey("volume-track"));
    // An x beyond the track is pulled to half a pixel inside its right edge, so the press still
    // lands on it.
    t.tapAt({track.x + std::min(c.x, track.width - 0.5), track.y + 18});
    ASSERT_EQ(r.changes.size(), 1u);
    if (c.x <= track.width) expectLevels(r.changes[0], c.want);
    EXPECT_EQ(r.held, (std::vector<bool>{true, false}));
    EXPECT_EQ(r.pictureTaps, 0);
  }
}

TEST(VolumeBoostBar, FollowsTheFirstPointerAndIgnoresTheRightButton) {
  Rig r;
  ui::Tester t({.size = {400, 200}});
  t.mount(r.view());
  const ui::Rect track = t.rect(ui::find::byKey("volume-track"));
  t.tapAt({track.x + 48, track.y + 18}, 3);
  EXPECT_TRUE(r.changes.empty());

  t.pointerDown({track.x + 7, track.y + 18}, 1, ui::PointerDevice::touch, 1);
  t.pointerDown({track.x + 89, track.y + 18}, 1, ui::PointerDevice::touch, 2);  // a second finger
  t.pointerMove({track.x + 48, track.y + 18}, 1);
  t.pointerUp(1);
  t.pointerMove({track.x + 70, track.y + 18}, 2);
  t.pointerUp(2);
  // Two changes are the first finger's press and its move. The second finger's press, move and
  // lift add none, even after the first has lifted, and held goes true and false just once.
  ASSERT_EQ(r.changes.size(), 2u);
  expectLevels(r.changes[1], {100, 0.75});
  EXPECT_EQ(r.held, (std::vector<bool>{true, false}));
}

TEST(VolumeBoostBar, GalleryPicture) {
  ui::Tester t({.size = {160, 130}});
  ui::Refs bars;
  for (VolumeLevels l : {VolumeLevels{100, 0.45}, VolumeLevels{100, 0}, VolumeLevels{150, 1}}) {
    bars.push_back(VolumeBoostBarView({.volume = l.volume, .boost = l.boost}));
  }
  t.mount(ui::ColoredBox(ui::Color(0xFF202020), ui::Padding({.all = 8}, ui::Column(std::move(bars)))));
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/player/volume-boost-bar.png"));
}

}  // namespace
}  // namespace bl
