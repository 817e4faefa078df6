// The cast bar, the TV chooser, the title line and the remote as they look, at 1280x720 and in the narrow
// layout, against their committed pictures.
#include "features/cast/cast_bar.h"
#include "features/cast/cast_remote_screen.h"
#include "features/cast/cast_screen_fixture.h"
#include "features/cast/cast_sheet.h"
#include "features/cast/cast_title_line.h"
#include "core/theme/app_colors.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

using base::Json;

struct Layout {
  const char* name;
  ui::Size size;
  double barGap;  // as the shell lays the bar: over the dock in the narrow layout
};
constexpr Layout kLayouts[] = {{"1280x720", {1280, 720}, 24}, {"420x860", {420, 860}, 88}};

Json film(std::int64_t at) {
  return {{"contentId", 42}, {"title", "Salt and Cedar"}, {"label", "S1 E2"}, {"position", 300},
          {"duration", 1200}, {"seq", 3}, {"paused", false}, {"at", at}};
}

// A page as the shell's body paints it.
ui::Ref body() {
  return ui::Builder([](ui::Context& cx) -> ui::Ref {
    const AppColors& c = AppColors::of(cx);
    return ui::ColoredBox(c.background, ui::Center(ui::Text("Home", {.style = {.color = c.muted}})));
  });
}

class CastPicturesTest : public CastScreenTest {
 protected:
  void read(Json devices) {
    tvs(std::move(devices));
    ASSERT_TRUE(base::runUntil(cast().refresh(true)));
    t.pump();
  }
  void settleShown() {
    for (int i = 0; i < 8; ++i) {
      settle();
      t.pump(100);
    }
  }
  // Nothing shown and no TV known, for the next case.
  void clear() {
    cast().disconnect();
    t.mount(ui::Nothing());
    t.pump();
    CastController::resetForTest();
  }
  bool matches(const std::string& name, const Layout& l) {
    return testing_pictures::matches(t, "docs/pictures/cast/" + name + "-" + l.name + ".png");
  }
};

TEST_F(CastPicturesTest, TheBarConnectedAndOfferedInBothLayouts) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    t.setWindow(l.size, 1);
    const double gap = l.barGap;
    mountPage([gap] { return CastBarOver(body(), gap); });
    read(Json::array({device("den", "Living room TV", true, film(clock->wallMs()))}));
    settleShown();
    ASSERT_TRUE(t.exists(ui::find::text("Remote")));
    EXPECT_TRUE(matches("bar-offered", l));
    cast().connect(cast().devices().at(0));
    settleShown();
    ASSERT_TRUE(t.exists(ui::find::text("S1 E2 · Playing on Living room TV")));
    EXPECT_TRUE(matches("bar-playing", l));
    clear();
  }
}

TEST_F(CastPicturesTest, TheChooserInBothLayouts) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    t.setWindow(l.size, 1);
    mountPage(body);
    read(Json::array({device("den", "Living room TV", true, film(clock->wallMs())), device("attic", "Attic TV")}));
    base::spawn(base::launch([&]() -> base::Task<> { co_await showCastSheet(t.one(ui::find::text("Home"))); }));
    settleShown();
    ASSERT_TRUE(t.exists(ui::find::text("Your TVs")));
    EXPECT_TRUE(matches("chooser", l));
    clear();
  }
}

// The title page's line with one TV, and with two (which asks which).
TEST_F(CastPicturesTest, TheTitleLineNamesItsTvOrAsksWhich) {
  const Layout& l = kLayouts[0];
  for (bool two : {false, true}) {
    Json devices = Json::array({device("den", "Living room TV")});
    if (two) devices.push_back(device("attic", "Attic TV"));
    read(devices);
    mountPage([] {
      return ui::Builder([](ui::Context& cx) -> ui::Ref {
        return ui::ColoredBox(AppColors::of(cx).background,
                              ui::Padding({.all = 24}, ui::Column({ui::make<CastTitleLine>(42, "Film", std::nullopt)})));
      });
    });
    settleShown();
    ASSERT_TRUE(t.exists(ui::find::text(two ? "Play on a TV" : "Play on Living room TV")));
    EXPECT_TRUE(matches(two ? "title-line-two-tvs" : "title-line", l));
    clear();
  }
}

TEST_F(CastPicturesTest, TheRemotePlayingAndItsSubtitleListInBothLayouts) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    t.setWindow(l.size, 1);
    mountPage([] { return ui::Text("Home"); });
    Json state = film(clock->wallMs());
    state["subs"] = {"English", "Amharic"};
    read(Json::array({device("den", "Den", true, state)}));
    cast().connect(cast().devices().at(0));
    base::spawn(openCastRemote(t.one(ui::find::text("Home"))));
    settleShown();
    ASSERT_TRUE(t.exists(ui::find::byType<CastRemoteScreen>()));
    if (l.size.width < 900) {
      EXPECT_TRUE(matches("remote-playing", l));
    }
    ASSERT_TRUE(t.perform({"Subtitles off", ui::SemanticsRole::button}, ui::SemanticsAction::tap));
    settleShown();
    ASSERT_TRUE(t.exists(ui::find::text("Amharic")));
    EXPECT_TRUE(matches("remote-subtitles", l));
    clear();
  }
}

}  // namespace
}  // namespace bl
