#pragma once
// Picture tests: a screen's frame against its committed picture.
//
//   EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/home/home-1280x720.png"));
//
// The frame is written under the build folder (gallery/, the committed picture's name), and
// when it differs beyond the tolerance a difference picture beside it (NAME.diff.png: the
// committed picture faded, every pixel that moved in red) names what changed, and the failing
// frame stays as NAME.failed.png (a later passing run of the case writes over NAME.png).
// `scripts/update-pictures` (BL_UPDATE_PICTURES=1) writes the frames over the committed pictures
// instead, for an intended change of look.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ui {
class Tester;
}

namespace testing_pictures {

struct Tolerance {
  // A pixel counts as changed when one of its channels moved by more than this.
  int channel = 24;
  // The share of changed pixels a frame may have (anti-aliasing, a glyph's hinting).
  double share = 0.002;
};

// Where tests write what they paint: the build folder's gallery/, never the source tree.
std::filesystem::path galleryDir();

// A PNG of one opaque colour (0xRRGGBB), for a fake service to serve as a poster or a still.
std::string solidPng(unsigned rgb, int width, int height);

// committed is a path inside the source tree.
::testing::AssertionResult matches(ui::Tester& t, const std::string& committed, Tolerance tolerance = {});

}  // namespace testing_pictures
