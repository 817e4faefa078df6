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
#include "ui/semantics_checks.h"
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
      // Posters decode on workers: the loop runs a while in real time.
      base::runUntil([] { return false; }, 10);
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
  for (const Layout& l : kLayouts) for (bool two : {false, true}) {
    SCOPED_TRACE(l.name);
    t.setWindow(l.size, 1);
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

// The remote in each phase, with the title's poster, and its two choice lists.
TEST_F(CastPicturesTest, TheRemoteInEachPhaseAndItsListsInBothLayouts) {
  svc.on("GET", "/img/salt.png").body(testing_pictures::solidPng(0x3d5a73, 160, 240), "image/png");
  svc.on("GET", "/svc/api/content/42").json({{"id", 42}, {"poster", svc.origin() + "/img/salt.png"}});
  fake::EventStream* events = &svc.on("GET", "/svc/api/cast/devices/*/events").events();
  struct Face {
    const char* name;
    const char* field;  // set true in the report, or none
    bool online = true;
    bool idle = false;      // a report without a title
    bool sending = false;   // a title just sent from here
    const char* status;
    const char* list = nullptr;  // the chip that opens a list, and the row it shows
    const char* row = nullptr;
  };
  const Face faces[] = {
      {"starting", nullptr, true, true, true, "Starting on Living room TV…"},
      {"playing", nullptr, true, false, false, "S1 E2 · Playing on Living room TV"},
      {"paused", "paused", true, false, false, "S1 E2 · Paused on Living room TV"},
      {"buffering", "buffering", true, false, false, "S1 E2 · Loading on the TV…"},
      {"idle", nullptr, true, true, false, "Find something on this device and press Stream. It plays on the TV."},
      {"ended", "ended", true, false, false, "S1 E2 · Finished"},
      {"error", nullptr, true, false, false, "The file could not be read on the TV."},
      {"offline", nullptr, false, true, true,
       "Check it is on, with Brisalune open on it. The remote picks up again by itself."},
      {"subtitles", nullptr, true, false, false, "S1 E2 · Playing on Living room TV", "Subtitles off", "Amharic"},
      {"audio", nullptr, true, false, false, "S1 E2 · Playing on Living room TV", "Original", "Amharic dub"},
  };
  for (const Layout& l : kLayouts) {
    t.setWindow(l.size, 1);
    for (const Face& f : faces) {
      SCOPED_TRACE(std::string(l.name) + " " + f.name);
      mountPage([] { return ui::Text("Home"); });
      Json state = Json::object();
      if (!f.idle) {
        state = film(clock->wallMs());
        state["hasPrev"] = true;
        state["hasNext"] = true;
        state["subs"] = {"English", "Amharic"};
        state["audio"] = {"Original", "Amharic dub"};
        if (f.field) state[f.field] = true;
        if (std::string(f.name) == "error") state["error"] = "The file could not be read on the TV.";
      }
      read(Json::array({device("den", "Living room TV", true, state)}));
      const CastDevice tv = cast().devices().at(0);
      if (f.sending)
        base::spawn(cast().cast(tv, CastLoad{.contentId = 42},
                                SentTitle{42, "Salt and Cedar", svc.origin() + "/img/salt.png"}));
      else
        cast().connect(tv);
      base::spawn(openCastRemote(t.one(ui::find::text("Home"))));
      settleShown();
      if (!f.online) {
        // Gone while it started the title sent from here: the remote keeps its poster, dimmed.
        ASSERT_TRUE(base::runUntil([&] { return events->hasClients(); }, 5000));
        events->send(R"({"online":false})", "presence");
        settleShown();
      }
      ASSERT_TRUE(t.exists(ui::find::text(f.status))) << t.dumpSemantics();
      if (f.list) {
        ASSERT_TRUE(t.perform({f.list, ui::SemanticsRole::button}, ui::SemanticsAction::tap));
        settleShown();
        ASSERT_TRUE(t.exists(ui::find::text(f.row)));
      }
      EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
      EXPECT_TRUE(matches(std::string("remote-") + f.name, l));
      clear();
    }
  }
}

}  // namespace
}  // namespace bl
