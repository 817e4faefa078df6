#pragma once
// Picture tests of the games' pages: plain-coloured pictures served for posters and frames,
// the demo's answers with their origin filled in, and a page settled until its pictures are
// decoded before it is compared with its committed picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/async/run_until.h"
#include "features/games/games_screen_fixture.h"
#include "testing/pictures.h"
#include "ui/image/image_cache.h"
#include "ui/media.h"

namespace bl::test {

inline std::string pngOf(unsigned rgb, int width, int height) { return testing_pictures::solidPng(rgb, width, height); }

class GamesGalleryFixture : public GamesScreenFixture {
 protected:
  // The demo's posters and backdrops, each its own colour.
  void servePictures() {
    static constexpr unsigned kColours[] = {0x1E3A8A, 0x0F766E, 0x9A3412, 0x6D28D9, 0xA16207, 0x334155, 0x7C2D12, 0x166534};
    for (int id : {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 201, 202}) {
      const unsigned colour = kColours[id % 8];
      svc.on("GET", "/media/pictures/poster-" + std::to_string(id) + ".jpg").body(pngOf(colour, 40, 60), "image/png");
      svc.on("GET", "/media/pictures/backdrop-" + std::to_string(id) + ".jpg").body(pngOf(colour, 64, 36), "image/png");
    }
  }
  // One of the demo's answers, as `scripts/demo` serves it.
  base::Json demo(const std::string& path) {
    std::ifstream in(std::string(BL_SOURCE_DIR) + "/testing/fixtures/demo/service/svc/api/" + path);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    for (std::size_t at; (at = s.find("$ORIGIN")) != std::string::npos;) s.replace(at, 7, svc.origin());
    return base::parseJsonOrThrow(s);
  }
  void show(ui::Size size, std::function<ui::Ref()> page) {
    t.mount(ui::Nothing());
    settleExchanges();
    t.setWindow(size);
    t.setMedia(ui::MediaData{.size = size, .disableAnimations = true});
    mountPage(std::move(page));
    settle();
  }
  void resize(ui::Size size) {
    t.setWindow(size);
    t.setMedia(ui::MediaData{.size = size, .disableAnimations = true});
    settle();
  }
  // Held still, the clock stays where it is: a page between two timed steps.
  void settle(bool still = false) {
    settleExchanges();
    // Pictures decode on workers: frames and the loop run a while, and on until every load asked
    // for has landed (a loaded machine decodes slowly).
    auto landed = [] { return ui::ImageCache::instance().pendingCount() == 0; };
    for (int i = 0; i < 40 || (i < 400 && !landed()); ++i) {
      base::runUntil(i < 40 ? std::function<bool()>([] { return false; }) : landed, 5);
      if (!still) t.clock().advance(50);
      t.pump();
    }
    settleExchanges();
  }
  ::testing::AssertionResult picture(const std::string& name) {
    return testing_pictures::matches(t, "docs/pictures/games/" + name);
  }
};

}  // namespace bl::test
